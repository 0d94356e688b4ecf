/*
 * Shows one tip at a time from the list it is given, with m_current as the position that all the
 * handlers share. Next Tip moves the position through qv::NextTip and redraws the label. OK and
 * Esc move it once more without redrawing and then close the dialog as accepted, so after closing
 * the position has already been advanced past the last display.
 */
#include "ui/shell/tipbox.h"

#include "core/common/tips.h"
#include "core/config/translate.h"
#include "ui/common/windowlanguage.h"
#include "ui/shell/mainicons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TTipOfTheDayForm::TTipOfTheDayForm(const QStringList& tips, int current, bool showOnStart, QWidget* parent)
    : QDialog(parent), m_tips(tips), m_current(current) {
    setObjectName(QStringLiteral("TipOfTheDayForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    // No title-bar buttons: the window closes through OK.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* bulb = new QLabel(this);
    bulb->setObjectName(QStringLiteral("imgBulb"));
    bulb->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    bulb->setAlignment(Qt::AlignTop);
    lblHeading = new QLabel(QStringLiteral("Did you know..."), this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont heading = lblHeading->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 3);
    lblHeading->setFont(heading);
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    qv::KeepOwnCaption(lblTip); // the tips are messages
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblTip->setMinimumSize(360, 110);
    // Plain text keeps Qt from reading characters such as < in a tip as markup.
    lblTip->setTextFormat(Qt::PlainText);
    chkShowOnStart = new QCheckBox(QStringLiteral("Show Tips at Startup"), this);
    chkShowOnStart->setObjectName(QStringLiteral("chkShowOnStart"));
    chkShowOnStart->setChecked(showOnStart);
    btnNext = new QPushButton(QStringLiteral("&Next Tip"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    // An auto-default button would take over Enter when it gets the focus; switching that off
    // leaves OK as the default.
    btnNext->setAutoDefault(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto* text = new QVBoxLayout;
    text->addWidget(lblHeading);
    text->addWidget(lblTip, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(bulb);
    top->addLayout(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkShowOnStart);
    bottom->addStretch(1);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnOK);
    auto* body = new QVBoxLayout(this);
    body->addLayout(top, 1);
    body->addLayout(bottom);

    connect(btnNext, &QPushButton::clicked, this, &TTipOfTheDayForm::btnNextClick);
    connect(btnOK, &QPushButton::clicked, this, &TTipOfTheDayForm::btnOKClick);
    // Must come after lblTip is created, since it writes the first tip into it.
    showTip();
}

// Reads the check box itself, so the answer is current even after the dialog has closed, as long
// as the object exists.
bool TTipOfTheDayForm::showOnStart() const {
    return chkShowOnStart->isChecked();
}

QString TTipOfTheDayForm::shownTip() const {
    return lblTip->text();
}

void TTipOfTheDayForm::showTip() {
    // The upper bound keeps the index inside the list: with 5 tips, index 5 is not read and the
    // label keeps its text. Tips are translated on display, so m_tips holds them as passed in.
    if (m_current > 0 && m_current < m_tips.size()) lblTip->setText(qv::TranslateText(m_tips[m_current]));
}

void TTipOfTheDayForm::btnNextClick() {
    m_current = qv::NextTip(m_current, int(m_tips.size()));
    showTip();
}

void TTipOfTheDayForm::btnOKClick() {
    // Advances before closing but skips showTip, so the text does not change while the window goes
    // away.
    m_current = qv::NextTip(m_current, int(m_tips.size()));
    accept();
}

// Esc counts as OK.
void TTipOfTheDayForm::reject() {
    // The position must advance here too, because Esc does not pass through btnOKClick. Calling
    // QDialog::accept makes the modal result Accepted instead of Rejected.
    m_current = qv::NextTip(m_current, int(m_tips.size()));
    QDialog::accept();
}
