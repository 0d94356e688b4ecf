#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;
class QToolButton;

// A date picker that may also hold no date: a date field with a calendar pop-up and a button
// that empties it. Empty, it shows nothing and holds the invalid date (stored as null).
class TOptionalDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit TOptionalDateEdit(QWidget* parent = nullptr);

    QDate date() const;              // invalid when empty
    void setDate(const QDate& date); // an invalid date empties the picker; emits no dateEdited
    void clear() { setDate({}); }
    bool isEmpty() const { return !date().isValid(); }

    QDateEdit* editor() const { return m_edit; }
    QToolButton* clearButton() const { return m_clear; }

signals:
    // The user picked, typed or cleared a date.
    void dateEdited(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateEdit* m_edit = nullptr;
    QToolButton* m_clear = nullptr;
    bool m_setting = false;
};
