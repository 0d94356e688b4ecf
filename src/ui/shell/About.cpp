/*
 * Builds the whole about box in its constructor: fixed captions, a table filled from the library
 * list, and a layout that sets the window's size. The version line is composed once at
 * construction, while the build line is composed anew at each show, just before the window is
 * brought to the front.
 */
#include "ui/shell/About.h"

#include "core/common/about.h"
#include "core/config/translate.h"
#include "ui/common/help.h"
#include "ui/common/programfont.h"
#include "ui/common/windowlanguage.h"
#include "ui/shell/mainicons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Quorvin"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(qv::mainIcon(qv::MainIcon::AutoSchedule).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    ProductName = new QLabel(QStringLiteral("Quorvin\u2122"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setBold(true);
    // Relative to the label's own font: a default of 9 points gives a name of 15.
    big.setPointSize(big.pointSize() + 6);
    ProductName->setFont(big);
    CompanyName = new QLabel(QStringLiteral("Veltrane\u00ae"), this);
    CompanyName->setObjectName(QStringLiteral("CompanyName"));
    // Composed from the translated word and the number in the user's format.
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    qv::KeepOwnCaption(Version);
    Build = new QLabel(this);
    Build->setObjectName(QStringLiteral("Build"));
    qv::KeepOwnCaption(Build);
    Copyright = new QLabel(QStringLiteral("Copyright \u00a9 Veltrane. All rights reserved."), this);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    lblLibraries = new QLabel(QStringLiteral("Built with these libraries:"), this);
    lblLibraries->setObjectName(QStringLiteral("lblLibraries"));

    const QList<qv::LibraryInfo> libraries = qv::LibrariesUsed();
    Libraries = new QTableWidget(int(libraries.size()), 3, this);
    Libraries->setObjectName(QStringLiteral("Libraries"));
    Libraries->setHorizontalHeaderLabels({qv::TranslateText(QStringLiteral("Library")),
                                          qv::TranslateText(QStringLiteral("Version")),
                                          qv::TranslateText(QStringLiteral("Licence"))});
    for (int i = 0; i < libraries.size(); ++i) {
        // The table takes ownership of the items, so nothing here deletes them.
        Libraries->setItem(i, 0, new QTableWidgetItem(libraries[i].name));
        Libraries->setItem(i, 1, new QTableWidgetItem(libraries[i].version));
        Libraries->setItem(i, 2, new QTableWidgetItem(libraries[i].licence));
    }
    Libraries->verticalHeader()->hide();
    Libraries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Libraries->setSelectionMode(QAbstractItemView::NoSelection);
    // The licence column takes the width the other two leave over.
    Libraries->horizontalHeader()->setStretchLastSection(true);
    Libraries->resizeColumnsToContents();
    // The height is the header, the rows and the frame above and below: a header of 25, ten rows
    // of 30 and a frame of 1 give 25 + 300 + 2 = 327. The hidden vertical header still sums the
    // row heights, so this has to come after the rows are filled.
    Libraries->setFixedHeight(Libraries->horizontalHeader()->height() +
                              Libraries->verticalHeader()->length() + 2 * Libraries->frameWidth());

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* names = new QVBoxLayout;
    // The order of this list is the order of the lines from top to bottom.
    for (QLabel* l : {ProductName, CompanyName, Version, Build, Copyright})
        names->addWidget(l);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    // With stretch 1 the text column takes the spare width and the icon keeps its own.
    top->addLayout(names, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* body = new QVBoxLayout(this);
    body->addLayout(top);
    body->addWidget(lblLibraries);
    body->addWidget(Libraries);
    body->addLayout(buttons);
    // The dialog follows its layout's size hint and cannot be resized by hand; a longer translated
    // text makes it wider.
    body->setSizeConstraint(QLayout::SetFixedSize);

    // Two decimals with the locale's decimal sign: 3.5 is shown as 3.50 or as 3,50.
    Version->setText(qv::TranslateText(QStringLiteral("Version")) + u' ' +
                     QLocale().toString(qv::ProgramVersion, 'f', 2));
    qv::ApplyProgramFont(this);
    // A shortcut covers the whole window by default, so F1 works whichever control has the focus.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { qv::ShowHelpContext(61); });
}

void TAboutBox::showEvent(QShowEvent* event) {
    // Set before the base class handles the event, so the text is there when the box appears.
    // Three decimals: 12.3 is shown as 12.300.
    Build->setText(qv::TranslateText(QStringLiteral("Build")) + u' ' +
                   QLocale().toString(qv::ProgramBuild, 'f', 3));
    QDialog::showEvent(event);
    raise();
    activateWindow();
}
