/*
 * Shows a table's records as grid rows without loading them all: the order is held as a list of
 * row ids, and cell values are fetched a page at a time when asked for. The record being edited or
 * inserted is read from the table's own buffer instead, since its values are not stored yet.
 * Signals of the data source lead to reload, which rebuilds everything, or to onDataChanged, which
 * compares the table with the remembered state and reports the smallest change it can. Edits go
 * the other way: setData moves the cursor to the row, opens the edit and sets the field.
 */
#include "ui/dbkit/tablegridmodel.h"

#include "ui/common/showerror.h"
#include "ui/dbkit/datasource.h"

#include "core/datamanager/secretfields.h"
#include "core/datastore/database.h"
#include "core/datastore/sqldialect.h"
#include "core/datastore/storage.h"
#include "core/datastore/table.h"

#include <QSqlQuery>

using qv::FieldType;
using qv::TTable;

TTableGridModel::TTableGridModel(TDataSource* source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source) {
    connect(source, &TDataSource::dataSetChanged, this, &TTableGridModel::onDataSetChanged);
    connect(source, &TDataSource::dataChanged, this, &TTableGridModel::onDataChanged);
    connect(source, &TDataSource::rowsChanged, this, &TTableGridModel::reload);
    // The signals tell of later changes, so a table that the source already has is loaded here.
    onDataSetChanged();
}

TTable* TTableGridModel::table() const {
    return m_source->dataSet();
}

void TTableGridModel::readStructure() {
    TTable* t = table();
    // A closed table has no columns, but its name is still remembered for the comparison in
    // onDataChanged.
    m_fields = t && t->active() ? t->fieldDefs() : QList<qv::FieldDef>();
    m_tableName = t ? t->tableName() : QString();
}

// If the order cannot be read, the error is shown and the grid gets no rows, rather than an
// exception passing through the view.
QVector<qint64> TTableGridModel::readIds() const {
    TTable* t = table();
    if (!t || !t->active()) return {};
    try {
        return t->orderedRowIds();
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return {};
}

// Everything that depends on the row order is replaced inside one reset. m_index is the reverse of
// m_ids, from id to row, and must be rebuilt with it. Cached pages go as well, because they are
// filed by row position and a new order would put other records under the same page number.
void TTableGridModel::reload() {
    beginResetModel();
    readStructure();
    m_ids = readIds();
    m_index.clear();
    m_index.reserve(m_ids.size());
    for (int i = 0; i < m_ids.size(); ++i)
        m_index.insert(m_ids[i], i);
    m_pages.clear();
    m_pageUse.clear();
    TTable* t = table();
    m_newRow = t && t->state() == TTable::State::Insert;
    m_lastState = t ? int(t->state()) : 0;
    endResetModel();
    m_lastCurrent = currentRow();
    // Sent even when the row number is the same as before, because a reset makes the view forget
    // its current cell.
    emit currentRowChanged(m_lastCurrent);
}

void TTableGridModel::onDataSetChanged() {
    reload();
}

void TTableGridModel::onDataChanged() {
    TTable* t = table();
    if (!t || !t->active()) {
        // Once the model is empty, further signals from a closed table cause no more resets.
        if (!m_ids.isEmpty() || !m_fields.isEmpty() || m_newRow) reload();
        return;
    }
    if (m_fields.isEmpty() || m_tableName != t->tableName()) {
        reload();
        return;
    }
    const int state = int(t->state());
    // Worked out before m_lastState is overwritten: the steps below depend on the change from the
    // old state to the new one.
    const bool wasEditing =
        m_lastState == int(TTable::State::Edit) || m_lastState == int(TTable::State::Insert);
    m_lastState = state;
    if (wasEditing && state == int(TTable::State::Browse)) {
        // Posted or cancelled: the rows may have moved (a new key, a new row). Only when the
        // order is unchanged can the grid keep its place and selection.
        const QVector<qint64> ids = readIds();
        // While a new row was shown, a reload is needed even for equal ids, as after a cancelled
        // insert, to take the extra row away.
        if (ids != m_ids || m_newRow) {
            reload();
            return;
        }
        const int row = rowOfId(t->rowId());
        if (row >= 0) {
            // The cached values predate the post, so their page is dropped before views are told
            // to read again. If PageSize were 100, row 250 would be in page 250 / 100 = 2, with
            // rows 200 to 299.
            m_pages.remove(row / PageSize);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    } else if (state == int(TTable::State::Insert) && !m_newRow) {
        // The new row goes below the stored ones: with 5 ids it is row 5. rowCount depends on
        // m_newRow, so the flag may change only between the begin and end calls.
        beginInsertRows({}, int(m_ids.size()), int(m_ids.size()));
        m_newRow = true;
        endInsertRows();
    } else if (state == int(TTable::State::Edit) || state == int(TTable::State::Insert)) {
        const int row = currentRow();
        // An edit just begun changes only the row's indicator: a change of the cells would
        // reload the open cell editor and lose the keystroke that began the edit.
        if (row >= 0 && wasEditing)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        else if (row >= 0)
            emit headerDataChanged(Qt::Vertical, row, row);
    } else if (t->rowId() >= 0 && rowOfId(t->rowId()) < 0) {
        reload(); // a row that the order does not know yet (added elsewhere)
        return;
    }
    // Reached by the branches that did not reload; reload has sent its own signal. Repeats for an
    // unchanged row are held back.
    const int current = currentRow();
    if (current != m_lastCurrent) {
        m_lastCurrent = current;
        emit currentRowChanged(current);
    }
}

// Gives -1 when there is no such row: the table is closed, its id is not in the list, or an insert
// has begun that the model has not yet added as a row.
int TTableGridModel::currentRow() const {
    TTable* t = table();
    if (!t || !t->active()) return -1;
    if (t->state() == TTable::State::Insert) return m_newRow ? int(m_ids.size()) : -1;
    return rowOfId(t->rowId());
}

// The pointer leads into m_fields and is good until the next reload replaces that list; a column
// out of range gives null.
const qv::FieldDef* TTableGridModel::fieldAt(int column) const {
    return column >= 0 && column < m_fields.size() ? &m_fields[column] : nullptr;
}

int TTableGridModel::columnOfField(const QString& field) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TTableGridModel::cachedRowCount() const {
    int n = 0;
    for (const auto& page : m_pages)
        n += int(page.size());
    return n;
}

int TTableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_ids.size()) + (m_newRow ? 1 : 0);
}

int TTableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

// True for rows whose current values are in the table's buffer: the new row, which the database
// does not have, and the row in edit state, whose stored copy would hide what was typed.
bool TTableGridModel::rowFromBuffer(int row) const {
    TTable* t = table();
    if (!t || !t->active()) return false;
    if (isNewRow(row)) return true;
    return t->state() == TTable::State::Edit && idOfRow(row) == t->rowId();
}

// Returns the row's values in field order, reading its whole page on a miss. Null stands for a row
// without an id, a failed read or a record that is no longer there, and shows as blank cells. The
// pointer is good until its page is dropped.
const QVariantList* TTableGridModel::cachedRow(int row) const {
    const qint64 id = idOfRow(row);
    if (id < 0) return nullptr;
    const int page = row / PageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        TTable* t = table();
        const int from = page * PageSize;
        // The last page is usually short: if PageSize were 100, 250 ids would give page 2 the rows
        // 200 to 249.
        const int to = std::min<int>(from + PageSize, int(m_ids.size()));
        // The row id is selected as column 0, so field i is found at i + 1 in the result.
        QStringList cols{t->database().dialect().rowId()}, marks;
        for (const qv::FieldDef& f : m_fields)
            cols << qv::SqlDialect::quote(f.name);
        QVariantList binds;
        for (int r = from; r < to; ++r) {
            marks << QStringLiteral("?");
            binds << m_ids[r];
        }
        // IN does not return rows in the order of its list, so they are filed by id and not by
        // position.
        QHash<qint64, QVariantList> rows;
        try {
            QSqlQuery& q = t->database().prepared(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                    .arg(cols.join(QStringLiteral(", ")), qv::SqlDialect::quote(m_tableName),
                         t->database().dialect().rowId(), marks.join(QLatin1Char(','))));
            t->database().run(q, binds);
            while (q.next()) {
                QVariantList values;
                values.reserve(m_fields.size());
                for (int i = 0; i < m_fields.size(); ++i)
                    values << q.value(i + 1);
                rows.insert(q.value(0).toLongLong(), values);
            }
            q.finish();
        } catch (const std::exception&) {
            // A page that cannot be read shows empty; the next paint tries again.
            return nullptr;
        }
        // m_pageUse runs from the longest unused page to the latest, so the first entry is the one
        // to give up. Room is made before the new page is inserted.
        while (m_pages.size() >= MaxPages && !m_pageUse.isEmpty())
            m_pages.remove(m_pageUse.takeFirst());
        it = m_pages.insert(page, rows);
    }
    // Moves the page to the end of the list on hits as well as on reads; without this the page in
    // view could be the next one dropped.
    m_pageUse.removeOne(page);
    m_pageUse.append(page);
    auto r = it->constFind(id);
    return r == it->constEnd() ? nullptr : &*r;
}

QVariant TTableGridModel::storedAt(int row, int column) const {
    if (rowFromBuffer(row)) return table()->storedValue(m_fields[column].name);
    const QVariantList* values = cachedRow(row);
    return values && column < values->size() ? values->at(column) : QVariant();
}

QString TTableGridModel::firstFieldText(int row) const {
    if (m_fields.isEmpty()) return {};
    return qv::storageText(m_fields[0].type, storedAt(row, 0));
}

QVariant TTableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_fields.size()) return {};
    const qv::FieldDef& f = m_fields[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Booleans have no text, or it would appear beside the check box.
        if (f.type == FieldType::Boolean) return {};
        const QString text = qv::storageText(f.type, storedAt(index.row(), index.column()));
        // The editor of a secret field starts empty, so the stored value is not placed in it, and
        // the cell shows what SecretDisplayText makes of it.
        if (qv::SecretFieldKind(m_tableName, f.name) != qv::SecretKind::None)
            return role == Qt::EditRole ? QString() : qv::SecretDisplayText(text);
        return text;
    }
    case Qt::CheckStateRole:
        if (f.type != FieldType::Boolean) return {};
        return qv::fromStorage(f.type, storedAt(index.row(), index.column())).toBool() ? Qt::Checked
                                                                                       : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::Currency:
        case FieldType::Float:
        case FieldType::AutoInc:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

Qt::ItemFlags TTableGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= m_fields.size()) return Qt::NoItemFlags;
    const qv::FieldDef& f = m_fields[index.column()];
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Such cells can be selected but not edited. Booleans below are toggled by their check box and
    // open no editor.
    if (f.type == FieldType::AutoInc ||
        qv::SecretFieldKind(m_tableName, f.name) == qv::SecretKind::ProtectedCard)
        return flags;
    if (f.type == FieldType::Boolean) return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

QVariant TTableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields[section].name;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return {}; // the indicator draws itself
    return QAbstractTableModel::headerData(section, orientation, role);
}

// True means that the record cursor may be taken to be on the row, including when it was there
// already. False means that pending input was refused or the move failed, and the caller must not
// write to the row.
bool TTableGridModel::moveCursorTo(int row) {
    TTable* t = table();
    if (!t || !t->active() || row < 0 || row == currentRow()) return true;
    if (!m_source->updateRecord()) return false;
    return RunShowingErrors([&] {
        // A new record in which nothing was set is dropped on leaving it, so passing over the new
        // row leaves no empty record behind.
        if (t->state() == TTable::State::Insert && !t->modified()) t->cancel();
        if (isNewRow(row)) return;
        const qint64 id = idOfRow(row);
        if (id >= 0 && !t->gotoRowId(id)) m_source->notifyRowsChanged(); // deleted meanwhile
    });
}

// Raises m_writeRefused when the cursor cannot move or the table rejects the value, because the
// view's commit has no result of its own.
bool TTableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() >= m_fields.size()) return false;
    // A copy, not a reference: moving the cursor below can cause a reload, which replaces
    // m_fields.
    const qv::FieldDef f = m_fields[index.column()];
    if (role != Qt::EditRole && !(role == Qt::CheckStateRole && f.type == FieldType::Boolean)) return false;
    const bool secret = qv::SecretFieldKind(m_tableName, f.name) != qv::SecretKind::None;
    // Secret fields are left out of this test: their edit text reads as empty, so clearing one
    // would be taken for no change.
    if (role == Qt::EditRole && !secret && value.toString() == data(index, Qt::EditRole).toString())
        return true; // an editor closed without a change leaves the row as it was
    // setValue writes to the cursor's record, so the cursor has to be on this row first.
    if (!moveCursorTo(index.row())) {
        m_writeRefused = true;
        return false;
    }
    TTable* t = table();
    const bool ok = RunShowingErrors([&] {
        QVariant v = value;
        // The check box delivers a number for its state, so it is turned into true or false before
        // it reaches the field.
        if (role == Qt::CheckStateRole) v = value.toInt() == Qt::Checked;
        // The editor of a password starts empty: leaving it empty keeps the stored one. What is
        // typed is hashed by the Security table's own rule when the row is posted.
        if (qv::SecretFieldKind(m_tableName, f.name) == qv::SecretKind::Password && value.toString().isEmpty())
            return;
        // A row already in edit or insert state goes on collecting values; with no row to edit,
        // the value starts a new record.
        if (t->state() == TTable::State::Browse) {
            if (t->hasRow())
                t->edit();
            else
                t->append();
        }
        t->setValue(f.name, v);
    });
    if (!ok) m_writeRefused = true;
    return ok;
}
