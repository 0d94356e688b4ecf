#pragma once

// TDBDateTimePicker: a date picker (date only, drop-down calendar, short date format) tied to
// one field of a data source through DataSource and DataField.
//
// It shows the field's date; an empty field shows the picker's empty date (blank). Picking a
// date puts the record into edit state and writes the date at once; a date-time field keeps its
// time of day. A failed conversion or write is ignored. Leaving the picker writes a date the
// user changed but could not yet write; if that fails, focus returns to the picker.
// Merely moving through the picker writes nothing, so an empty date stays empty and a
// date-time keeps its time.

#include <QDateEdit>
#include <QPointer>

class TDataSource;
class TFieldDataLink;

class TDBDateTimePicker : public QDateEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
public:
    explicit TDBDateTimePicker(QWidget* parent = nullptr);

    // The date shown for an empty field (day 0 of the stored date-times, 1899-12-30).
    static QDate emptyDate() { return QDate(1899, 12, 30); }

    TDataSource* DataSource() const;
    void setDataSource(TDataSource* source);
    QString DataField() const;
    void setDataField(const QString& field);
    TFieldDataLink* link() const { return m_link; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onUserDate(const QDate& date);
    QVariant valueToStore() const;

    TFieldDataLink* m_link;
    bool m_loading = false;
    bool m_pending = false;
};
