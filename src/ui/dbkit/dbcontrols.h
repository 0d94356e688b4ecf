#pragma once

// Data-aware controls: each shows one field of the current record of its data source and
// writes what the user enters back through the table component, so the data module's rules
// apply. Typing puts the record into edit state (a table without rows gets a new one); the
// value is written when the control is left, when Enter is pressed, or before the navigator
// acts. A refused value is reported and the control keeps it for correction.
//
//   auto* e = new TDBEdit(page);
//   e->link()->setDataSource(&ds);
//   e->link()->setDataField("Days");

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <functional>

class QCompleter;
class QRadioButton;
class QTimer;
class TDataSource;
namespace qv {
class TTable;
class TDM;
} // namespace qv

// The tie between one control and one field.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    // load: shows the field's current value; read: the control's value to store.
    TFieldDataLink(QWidget* control, std::function<void()> load, std::function<QVariant()> read);
    ~TFieldDataLink() override;

    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const;
    void setDataField(const QString& field) {
        m_field = field;
        reload();
    }
    QString dataField() const { return m_field; }
    qv::TTable* table() const;
    // The table is open, has the field and a current (or new) row.
    bool canShow() const;
    // The field's stored text / typed value in the current record ("" / null when none).
    QString fieldText() const;
    QVariant fieldValue() const;

    // The user changed the control: the record goes into edit state. False when it cannot.
    bool userChanged();
    bool modified() const { return m_modified; }
    // Writes a pending value; false (after telling the user) when it was refused.
    bool writePending();
    // Writes a value at once (check boxes, lists, picker buttons).
    bool writeValue(const QVariant& value);
    void reload();
    bool loading() const { return m_loading; }

private:
    void onDataChanged();

    QPointer<QWidget> m_control;
    std::function<void()> m_load;
    std::function<QVariant()> m_read;
    QPointer<TDataSource> m_source;
    QString m_field;
    int m_editorId = 0;
    bool m_modified = false;
    bool m_loading = false;
    bool m_writing = false;
    QMetaObject::Connection m_conn;
};

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    TFieldDataLink* link() const { return m_link; }
    // Shows a mask instead of the value and never edits (protected values).
    void setMasked(bool masked);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    TFieldDataLink* m_link;
    bool m_masked = false;
};

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);
    TFieldDataLink* link() const { return m_link; }

private:
    TFieldDataLink* m_link;
};

// Two choices: the first stores false, the second true.
class TDBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TDBRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    TFieldDataLink* link() const { return m_link; }
    QRadioButton* button(int i) const { return m_buttons.value(i); }

private:
    TFieldDataLink* m_link;
    QList<QRadioButton*> m_buttons;
};

// A drop-down of fixed choices. Storing text, it also accepts typed text; storing the position,
// the field holds the chosen item's index.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    TDBComboBox(const QStringList& items, bool storeIndex, QWidget* parent = nullptr);
    TFieldDataLink* link() const { return m_link; }

private:
    TFieldDataLink* m_link;
    bool m_storeIndex;
};

// Rows of a lookup: the key stored and the text shown.
class TLookupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // The rows offered; a list to choose from starts with the empty key.
    void setRows(QList<QPair<QString, QString>> rows, bool emptyFirst = true);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    int rowOfKey(const QString& key) const;
    QString keyAt(int row) const;
    // An extra last row for a stored key the lookup rows lack ("" removes it).
    void setStray(const QString& key);

private:
    QList<QPair<QString, QString>> m_rows;
    QHash<QString, int> m_index;
    QString m_stray;
};

// A drop-down of another table's rows that stores the chosen row's key. A stored key that the
// lookup table lacks is still shown as it is. A lookup table of more than ListAllLimit rows (the
// students of a large school) is never read whole: the control shows the current key's row, read
// by its key, and completes what the user types from at most MatchLimit matching rows.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int ListAllLimit = 1000;
    static constexpr int MatchLimit = 50;

    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    TFieldDataLink* link() const { return m_link; }
    // Lookup table, its key field and the columns shown; `roomTypes` takes the distinct room
    // types of the data module's room-type query instead.
    void setLookup(qv::TDM* dm, const QString& table, const QString& key, const QStringList& show,
                   bool roomTypes);
    // Re-reads the lookup rows (or, for a large lookup table, only the current one).
    void refreshItems();
    QString currentKey() const;
    // Whether the lookup reads rows by key and by typed text instead of listing them all.
    bool completing() const { return m_completing; }
    // Lookup rows held in memory now: the list, or the current row and the last matches.
    int heldRows() const;
    // The rows matching the typed text, as the completer offers them.
    QAbstractItemModel* matches() const;
    // Reads the matches of this text now (typing does it after a short pause).
    void findMatches(const QString& text);

    void showPopup() override;

private:
    void setCompleting(bool on);
    void showKey(const QString& key);
    QString shownTextOf(const QString& key) const;
    QString typedKey() const;
    QString selectColumns() const;

    TFieldDataLink* m_link;
    TLookupListModel* m_model;
    TLookupListModel* m_matches;
    QCompleter* m_completer = nullptr;
    QTimer* m_matchTimer;
    qv::TDM* m_dm = nullptr;
    QString m_table, m_key;
    QStringList m_show;
    bool m_roomTypes = false;
    bool m_completing = false;
    QString m_shownKey, m_shownText; // completing: the stored key shown and its text
};
