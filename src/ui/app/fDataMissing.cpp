/*
 * Runs the dialog that settles on a data folder. The path field is the shared state: browsing, a
 * finished search and the Default button all write their result into it, and OK checks it and
 * closes the dialog, after which the caller reads it through folderText. The search runs in its
 * own thread and reports back through queued signals, so the widgets are touched only on the
 * interface thread. Closing the dialog by any button, or destroying it, first stops that thread
 * and waits for it.
 */
#include "ui/app/fDataMissing.h"

#include "core/common/busycursor.h"

#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/datastore/datafolder.h"
#include "core/session/foldersearch.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDataMissing::TfrmDataMissing(const QString& folder, const QString& missingFiles, FolderTest searchTest,
                                 BlankCreator createBlank, QWidget* parent)
    : QDialog(parent), m_folder(folder), m_missingFiles(missingFiles), m_searchTest(std::move(searchTest)),
      m_createBlank(std::move(createBlank)) {
    setObjectName(QStringLiteral("frmDataMissing"));
    setWindowTitle(QStringLiteral("Data missing"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Label1 gets no text here: showEvent builds it, because setProblem can be called only after
    // construction and must still affect the wording.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    diredtDataPath = new QLineEdit(this);
    diredtDataPath->setObjectName(QStringLiteral("diredtDataPath"));
    diredtDataPath->setToolTip(QStringLiteral("Location of data folder"));
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setToolTip(QStringLiteral("Location of data folder"));
    connect(btnBrowse, &QToolButton::clicked, this, &TfrmDataMissing::btnBrowseClick);

    const auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. With this off, Enter goes to OK, the default button set
        // below.
        b->setAutoDefault(false);
        return b;
    };
    btnDefault = button("btnDefault", "&Default", "Create Data Folder");
    btnSearch = button("btnSearch", "&Search", "Search for Data Folder");
    OKBtn = button("OKBtn", "&OK", "Quit and Save Changes");
    CancelBtn = button("CancelBtn", "&Cancel", "Quit and Do Not Save Changes");
    OKBtn->setDefault(true);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmDataMissing::btnDefaultClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmDataMissing::btnSearchClick);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmDataMissing::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    panelState = new QLabel(StatusBar1);
    panelState->setMinimumWidth(75);
    panelMessage = new QLabel(StatusBar1);
    panelMessage->setMinimumWidth(50);
    // A long folder name must not widen the dialog.
    panelMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(panelState);
    StatusBar1->addWidget(panelMessage, 1);

    auto* edit = new QHBoxLayout;
    edit->setSpacing(2);
    edit->addWidget(diredtDataPath, 1);
    edit->addWidget(btnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addWidget(btnSearch);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 8);
    body->setSpacing(10);
    body->addWidget(Label1, 1);
    body->addLayout(edit);
    body->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(body, 1);
    outer->addWidget(StatusBar1);

    resize(444, 306);
}

TfrmDataMissing::~TfrmDataMissing() {
    stopSearch();
}

QString TfrmDataMissing::folderText() const {
    return diredtDataPath->text();
}

void TfrmDataMissing::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();

    // Calling an empty std::function throws, so the button that calls m_createBlank is enabled
    // only when one was given. The last sentence of the explanation depends on this state too, so
    // this must come first.
    btnDefault->setEnabled(bool(m_createBlank));
    QString text;
    if (m_missingFiles == QLatin1String("all"))
        text = QStringLiteral("All data files ");
    else if (!m_missingFiles.isEmpty())
        text = QStringLiteral("The following data files: ") + m_missingFiles + QLatin1Char('\n');
    else
        text = QStringLiteral("At least some data files ");
    text += QStringLiteral("are missing from ") + m_folder + QLatin1Char('.');
    // A problem text replaces the whole opening built so far, including any list of missing files;
    // the advice below is added in both cases.
    if (!m_problem.isEmpty()) text = m_problem + QLatin1Char('.');
    text += QStringLiteral(
        " Press cancel and attempt re-installation or enter new data folder location or enter a "
        "volume name and perform a search.");
    // Never offered over a database the folder holds already, however damaged or busy.
    if (btnDefault->isEnabled() && !QFileInfo(qv::DatabaseFileIn(m_folder)).isFile())
        text += QStringLiteral(" Press Default to setup a new blank database.");
    Label1->setText(text);
    // Only an empty field is filled, so a path already entered survives hiding and showing the
    // dialog again.
    if (diredtDataPath->text().isEmpty()) diredtDataPath->setText(m_folder);
    // Hidden without a folder test, because the thread would have nothing to judge folders by.
    btnSearch->setVisible(bool(m_searchTest));
}

void TfrmDataMissing::btnBrowseClick() {
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"),
                                                             diredtDataPath->text().trimmed());
    // A cancelled folder dialog returns an empty string, and the path already entered is then
    // kept.
    if (!chosen.isEmpty()) diredtDataPath->setText(QDir::toNativeSeparators(chosen) + QDir::separator());
}

// Accepts any existing folder without looking for data in it. That is left to the caller:
// settleDataFolder inspects the folder again and reopens the question if it is not ready. A
// rejected entry leaves the dialog open.
void TfrmDataMissing::OKBtnClick() {
    const QString typed = diredtDataPath->text().trimmed();
    if (typed.isEmpty()) {
        panelMessage->setText(QStringLiteral("You must enter a data folder location."));
        return;
    }
    // A relative name would depend on the folder the program happened to start in.
    const QString folder = qv::AbsoluteFolderPath(typed);
    if (!QFileInfo(folder).isDir()) {
        qv::MsgBox(QStringLiteral("The folder ") + QDir::toNativeSeparators(folder) +
                       QStringLiteral(" does not exist. Enter an existing folder, or press Default to make a "
                                      "new data folder there."),
                   qv::MsgIcon::Warning);
        return;
    }
    // The absolute form is written back before accept(), because the caller reads the field
    // through folderText once the dialog has closed.
    diredtDataPath->setText(folder);
    accept();
}

// One button serves three states. Without a thread it starts a search; with one running it pauses
// it, although the caption says Stop; with one paused it resumes it. The thread object lives on
// through a pause, so m_thread being set means a search is under way, not that it is moving.
void TfrmDataMissing::btnSearchClick() {
    if (m_thread) {
        if (m_thread->isPaused()) {
            m_thread->resume();
            btnSearch->setText(QStringLiteral("&Stop"));
        } else {
            m_thread->pause();
            btnSearch->setText(QStringLiteral("&Resume"));
        }
        return;
    }
    // Kept apart from the field, which the user can edit during the search, so that the closing
    // message names the text that was really searched.
    m_searchText = diredtDataPath->text();
    if (m_searchText.trimmed().isEmpty()) {
        panelMessage->setText(QStringLiteral("You must enter a search path."));
        return;
    }
    // Tabs separate several places to search: "D:\A", a tab and "E:\B" give the thread a list of
    // two entries. Text without a tab gives a list of one.
    m_thread = std::make_unique<qv::TMyThread>(m_searchText.split(QLatin1Char('\t')), m_searchTest);
    // The thread only walks folders; its signals arrive here, on the interface thread.
    connect(m_thread.get(), &qv::TMyThread::visiting, this, &TfrmDataMissing::searchVisiting,
            Qt::QueuedConnection);
    connect(m_thread.get(), &qv::TMyThread::searchDone, this, &TfrmDataMissing::searchDone,
            Qt::QueuedConnection);
    panelState->setText(QStringLiteral("Searching:"));
    btnSearch->setText(QStringLiteral("&Stop"));
    m_thread->start();
}

void TfrmDataMissing::searchVisiting() {
    // The signal is queued, so it can be delivered after the thread object was released; the
    // folder is read from the thread only while it is still held.
    if (m_thread) panelMessage->setText(m_thread->currentFolder());
}

// Ends a search that ran to its finish. A folder found is only placed in the field, and the user
// still has to press OK; an empty result leaves the field as it was.
void TfrmDataMissing::searchDone(const QString& found) {
    if (!found.isEmpty()) {
        panelMessage->setText(QStringLiteral("Data found in: ") + found);
        diredtDataPath->setText(found);
    } else {
        panelMessage->setText(QStringLiteral("No data files could be found anywhere in: ") + m_searchText);
    }
    btnSearch->setText(QStringLiteral("&Search"));
    // Releasing the thread makes the next click on the button start a new search instead of
    // pausing this one.
    m_thread.reset();
}

// Called from both done and the destructor; the second call finds no thread and returns. The order
// matters: ask the thread to stop, wait until it has ended, then free it, so that it is not
// destroyed while running.
void TfrmDataMissing::stopSearch() {
    if (!m_thread) return;
    m_thread->stop();
    m_thread->wait();
    m_thread.reset();
}

// Accepting and rejecting, Esc included, both end in done, so this one override stops the search
// for each way of closing the dialog.
void TfrmDataMissing::done(int result) {
    stopSearch();
    QDialog::done(result);
}

// Creates the folder if needed and a blank database in it, but leaves the dialog open even on
// success. The field then holds the new folder, ready for OK.
void TfrmDataMissing::btnDefaultClick() {
    if (diredtDataPath->text().trimmed().isEmpty()) {
        panelMessage->setText(QStringLiteral("You must enter a data folder location."));
        return;
    }
    const QString folder = qv::AbsoluteFolderPath(diredtDataPath->text());
    diredtDataPath->setText(folder);
    // A blank database is made only where there is none: never over a school's own file, however
    // damaged or busy it is.
    const QString existing = qv::DatabaseFileIn(folder);
    if (QFileInfo(existing).isFile()) {
        qv::MsgBox(QDir::toNativeSeparators(existing) +
                       QStringLiteral(" already exists. Default makes a blank database only in a folder "
                                      "without one."),
                   qv::MsgIcon::Warning);
        return;
    }
    QString error;
    // mkpath also succeeds when the folder already exists, so an existing folder without a
    // database goes on to the creation step.
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Could not create the folder ") + folder;
    } else {
        bool created;
        {
            // The inner scope ends the wait cursor before either message box opens.
            qv::BusyCursor busy;
            created = m_createBlank(folder, error);
        }
        if (created) {
            qv::MsgBox(QStringLiteral("Database created."), qv::MsgIcon::None);
            return;
        }
    }
    qv::MsgBox(
        QStringLiteral("Error: ") + error + QLatin1Char(' ') +
            QStringLiteral("Not all tables could be restored. Make sure no one else is using the software."),
        qv::MsgIcon::None);
}
