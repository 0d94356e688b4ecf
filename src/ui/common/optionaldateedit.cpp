/*
 * Wraps a QDateEdit, which can't be empty by itself, and lets its minimum date stand for no date.
 * The getter and setter translate between that date and the invalid QDate, so callers don't see
 * it. A flag held during setDate tells changes made by code from those made by the user, and only
 * the latter emit dateEdited.
 */
#include "ui/common/optionaldateedit.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>

namespace {
// The empty picker sits on its minimum, which shows as a blank.
const QDate kEmpty(1899, 12, 30);
} // namespace

TOptionalDateEdit::TOptionalDateEdit(QWidget* parent) : QWidget(parent) {
    m_edit = new QDateEdit(this);
    // Has to come before calendarWidget() below, which returns null without the calendar pop-up.
    m_edit->setCalendarPopup(true);
    m_edit->setMinimumDate(kEmpty);
    // A single space, because an empty special text would switch the feature off and show the
    // minimum date itself.
    m_edit->setSpecialValueText(QStringLiteral(" "));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Widens a two-digit year so the century can be seen and typed: "dd.MM.yy" becomes
    // "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    m_edit->setDisplayFormat(format);
    m_edit->setDate(kEmpty);
    m_edit->calendarWidget()->installEventFilter(this);
    setFocusProxy(m_edit);

    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("\u00d7"));
    m_clear->setToolTip(QStringLiteral("No date"));
    m_clear->setAutoRaise(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);

    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting) emit dateEdited(date());
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (isEmpty()) return;
        // clear() goes through setDate and is silent, so the signal for the user's click is sent
        // by hand.
        clear();
        emit dateEdited({});
    });
}

QDate TOptionalDateEdit::date() const {
    const QDate d = m_edit->date();
    return d == kEmpty ? QDate() : d;
}

void TOptionalDateEdit::setDate(const QDate& date) {
    m_setting = true;
    // Invalid dates and dates up to 30 December 1899 all leave the picker empty.
    m_edit->setDate(date.isValid() && date > kEmpty ? date : kEmpty);
    m_setting = false;
}

bool TOptionalDateEdit::eventFilter(QObject* watched, QEvent* event) {
    // An empty picker opens its calendar on the current month, not on its blank minimum.
    if (watched == m_edit->calendarWidget() && event->type() == QEvent::Show && isEmpty()) {
        const QDate today = QDate::currentDate();
        m_edit->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QWidget::eventFilter(watched, event);
}
