/*
 * Keeps a date-only picker in step with one field of the current record. The link calls the load
 * lambda to show the field; a date the user changes goes through onUserDate, which asks the link
 * for edit state and then writes. m_loading tells dates set by the program from dates set by the
 * user, and m_pending marks a change not yet written, which focusOutEvent tries again.
 */
#include "ui/dbkit/DBDateTimePicker.h"

#include "ui/dbkit/dbcontrols.h"

#include "core/datastore/table.h"

#include <QLocale>
#include <QTimer>

TDBDateTimePicker::TDBDateTimePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setMinimumDate(emptyDate());
    setSpecialValueText(QStringLiteral(" ")); // the empty date shows blank
    m_link = new TFieldDataLink(
        this,
        [this] {
            m_loading = true;
            const QVariant v = m_link->fieldValue();
            QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            if (!d.isValid() || d < emptyDate()) d = emptyDate();
            setDate(d);
            setEnabled(m_link->table() && m_link->table()->active());
            m_loading = false;
            m_pending = false;
        },
        [this] { return valueToStore(); });
    connect(this, &QDateEdit::dateChanged, this, &TDBDateTimePicker::onUserDate);
}

TDataSource* TDBDateTimePicker::DataSource() const {
    return m_link->dataSource();
}

void TDBDateTimePicker::setDataSource(TDataSource* source) {
    m_link->setDataSource(source);
}

QString TDBDateTimePicker::DataField() const {
    return m_link->dataField();
}

void TDBDateTimePicker::setDataField(const QString& field) {
    m_link->setDataField(field);
}

QVariant TDBDateTimePicker::valueToStore() const {
    if (date() <= emptyDate()) return QVariant();
    const QVariant old = m_link->fieldValue();
    // Changing 5 March 14:30 to 6 March stores 6 March 14:30.
    if (old.typeId() == QMetaType::QDateTime && old.toDateTime().isValid())
        return QDateTime(date(), old.toDateTime().time());
    if (m_link->table() && m_link->table()->hasField(m_link->dataField()) &&
        m_link->table()->fieldDef(m_link->dataField()).type == qv::FieldType::DateTime)
        return QDateTime(date(), QTime(0, 0));
    return date();
}

void TDBDateTimePicker::onUserDate(const QDate&) {
    if (m_loading || m_link->loading()) return;
    m_pending = true;
    if (!m_link->userChanged()) return;
    // Typing a date goes through partial dates; only a complete one is written, and a failure
    // is left for the focus change to report.
    try {
        qv::TTable* t = m_link->table();
        if (t && t->active()) {
            // Goes to the table directly, because writeValue would report a failure and move the
            // focus while the date is still being typed.
            t->setValue(m_link->dataField(), valueToStore());
            m_pending = false;
        }
    } catch (const std::exception&) {
    }
}

void TDBDateTimePicker::focusOutEvent(QFocusEvent* event) {
    QDateEdit::focusOutEvent(event);
    if (!m_pending) return;
    QTimer::singleShot(0, this, [this] {
        qv::TTable* t = m_link->table();
        // Checked again because a reload between the focus change and this call clears m_pending,
        // and the table may have been closed or replaced.
        if (!m_pending || !t || !t->active()) return;
        try {
            t->setValue(m_link->dataField(), valueToStore());
            m_pending = false;
            m_link->reload();
        } catch (const std::exception&) {
            setFocus(); // the error itself is swallowed
        }
    });
}
