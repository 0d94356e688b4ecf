#include "ui/dbkit/dbcontrols.h"

#include "ui/dbkit/datasource.h"
#include "ui/common/showerror.h"

#include "core/datamanager/secretfields.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/sqldialect.h"
#include "core/datastore/table.h"

#include <QHBoxLayout>
#include <QListView>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>

using qv::TTable;

// ---------------------------------------------------------------- link

TFieldDataLink::TFieldDataLink(QWidget* control, std::function<void()> load, std::function<QVariant()> read)
    : QObject(control), m_control(control), m_load(std::move(load)), m_read(std::move(read)) {}

TFieldDataLink::~TFieldDataLink() {
    if (m_source && m_editorId) m_source->removeEditor(m_editorId);
}

void TFieldDataLink::setDataSource(TDataSource* source) {
    if (m_source == source) return;
    disconnect(m_conn);
    if (m_source && m_editorId) m_source->removeEditor(m_editorId);
    m_editorId = 0;
    m_source = source;
    if (source) {
        m_conn = connect(source, &TDataSource::dataChanged, this, &TFieldDataLink::onDataChanged);
        m_editorId = source->addEditor([this] { return writePending(); });
    }
    reload();
}

TDataSource* TFieldDataLink::dataSource() const {
    return m_source;
}

TTable* TFieldDataLink::table() const {
    return m_source ? m_source->dataSet() : nullptr;
}

bool TFieldDataLink::canShow() const {
    TTable* t = table();
    return t && t->active() && t->hasRow() && t->hasField(m_field);
}

QString TFieldDataLink::fieldText() const {
    return canShow() ? table()->text(m_field) : QString();
}

QVariant TFieldDataLink::fieldValue() const {
    return canShow() ? table()->value(m_field) : QVariant();
}

void TFieldDataLink::reload() {
    m_modified = false;
    m_loading = true;
    if (m_load) m_load();
    m_loading = false;
}

void TFieldDataLink::onDataChanged() {
    if (m_writing) return;
    TTable* t = table();
    // Keep what the user is typing while the record is being edited; anything else (a move, a
    // post, a cancel) shows the record as it is.
    if (m_modified && t && (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert)) return;
    reload();
}

bool TFieldDataLink::userChanged() {
    if (m_loading) return true;
    TTable* t = table();
    if (!t || !t->active() || !t->hasField(m_field)) return false;
    m_modified = true; // before edit(): its notification must not reload this control
    if (t->state() == TTable::State::Browse) {
        const bool ok = RunShowingErrors([t] {
            if (t->hasRow())
                t->edit();
            else
                t->append();
        });
        if (!ok) {
            reload();
            return false;
        }
    }
    return true;
}

bool TFieldDataLink::writePending() {
    if (!m_modified || m_writing) return true;
    return writeValue(m_read ? m_read() : QVariant());
}

bool TFieldDataLink::writeValue(const QVariant& value) {
    TTable* t = table();
    if (!t || !t->active() || m_writing) return false;
    if (!m_modified && !userChanged()) return false;
    m_writing = true;
    const bool ok = RunShowingErrors([&] { t->setValue(m_field, value); });
    m_writing = false;
    if (ok)
        reload();
    else if (m_control)
        m_control->setFocus();
    return ok;
}

// ---------------------------------------------------------------- edit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    m_link = new TFieldDataLink(
        this,
        [this] {
            const QString text = m_link->fieldText();
            setText(m_masked ? qv::SecretDisplayText(text) : text);
            setEnabled(m_link->table() && m_link->table()->active());
        },
        [this] { return QVariant(text()); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_link->userChanged()) m_link->reload();
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { m_link->writePending(); });
}

void TDBEdit::setMasked(bool masked) {
    m_masked = masked;
    setReadOnly(masked || isReadOnly());
    m_link->reload();
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // After the event: a refusal's message box must not run inside the focus change.
    QTimer::singleShot(0, m_link, [l = m_link] { l->writePending(); });
}

// ---------------------------------------------------------------- check box

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    m_link = new TFieldDataLink(
        this, [this] { setChecked(m_link->fieldValue().toBool()); },
        [this] { return QVariant(isChecked()); });
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_link->writeValue(checked)) m_link->reload();
    });
}

// ---------------------------------------------------------------- radio group

TDBRadioGroup::TDBRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 2, 6, 2);
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, this);
        b->setAutoExclusive(false); // a null value checks neither
        lay->addWidget(b);
        m_buttons << b;
    }
    lay->addStretch(1);
    m_link = new TFieldDataLink(
        this,
        [this] {
            const QVariant v = m_link->fieldValue();
            for (int i = 0; i < m_buttons.size(); ++i)
                m_buttons[i]->setChecked(v.isValid() && !v.isNull() && (v.toBool() == (i == 1)));
        },
        [this] { return QVariant(m_buttons.size() > 1 && m_buttons[1]->isChecked()); });
    for (int i = 0; i < m_buttons.size(); ++i)
        connect(m_buttons[i], &QRadioButton::clicked, this, [this, i] {
            if (!m_link->writeValue(i == 1)) m_link->reload();
        });
}

// ---------------------------------------------------------------- list

TDBComboBox::TDBComboBox(const QStringList& items, bool storeIndex, QWidget* parent)
    : QComboBox(parent), m_storeIndex(storeIndex) {
    setEditable(!storeIndex);
    addItems(items);
    setInsertPolicy(QComboBox::NoInsert);
    m_link = new TFieldDataLink(
        this,
        [this] {
            if (m_storeIndex) {
                const QVariant v = m_link->fieldValue();
                setCurrentIndex(v.isValid() && !v.isNull() ? v.toInt() : -1);
            } else {
                setCurrentIndex(-1);
                setEditText(m_link->fieldText());
            }
        },
        [this] {
            return m_storeIndex ? QVariant(currentIndex() < 0 ? QVariant() : currentIndex())
                                : QVariant(currentText());
        });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_link->writeValue(m_storeIndex ? QVariant(index) : QVariant(itemText(index)))) m_link->reload();
    });
    if (lineEdit()) {
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!m_link->userChanged()) m_link->reload();
        });
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { m_link->writePending(); });
    }
}

// ---------------------------------------------------------------- lookup

void TLookupListModel::setRows(QList<QPair<QString, QString>> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_rows.prepend({QString(), QString()});
    m_index.clear();
    m_index.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_index.contains(m_rows[i].first)) m_index.insert(m_rows[i].first, i);
    m_stray.clear();
    endResetModel();
}

void TLookupListModel::setStray(const QString& key) {
    if (key == m_stray) return;
    if (!m_stray.isEmpty()) {
        beginRemoveRows({}, int(m_rows.size()), int(m_rows.size()));
        m_stray.clear();
        endRemoveRows();
    }
    if (!key.isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
        m_stray = key;
        endInsertRows();
    }
}

int TLookupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_stray.isEmpty() ? 0 : 1);
}

QVariant TLookupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (index.row() == m_rows.size()) return m_stray;
    return index.row() < m_rows.size() ? m_rows[index.row()].second : QVariant();
}

int TLookupListModel::rowOfKey(const QString& key) const {
    const int row = m_index.value(key, -1);
    if (row >= 0) return row;
    return !m_stray.isEmpty() && key == m_stray ? int(m_rows.size()) : -1;
}

QString TLookupListModel::keyAt(int row) const {
    if (row == m_rows.size()) return m_stray;
    return row >= 0 && row < m_rows.size() ? m_rows[row].first : QString();
}

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    m_model = new TLookupListModel(this);
    auto* view = new QListView(this);
    view->setUniformItemSizes(true); // thousands of students stay quick
    setView(view);
    setModel(m_model);
    m_link = new TFieldDataLink(
        this, [this] { showKey(m_link->fieldText()); }, [this] { return QVariant(currentKey()); });
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (!m_link->writeValue(m_model->keyAt(row))) m_link->reload();
    });
}

void TDBLookupComboBox::setLookup(qv::TDM* dm, const QString& table, const QString& key,
                                  const QStringList& show, bool roomTypes) {
    m_dm = dm;
    m_table = table;
    m_key = key;
    m_show = show;
    m_roomTypes = roomTypes;
}

void TDBLookupComboBox::refreshItems() {
    QList<QPair<QString, QString>> rows;
    if (m_dm && m_dm->DB.connected()) {
        try {
            if (m_roomTypes) {
                qv::TQuery& q = m_dm->qryRoomTypes;
                q.close();
                q.open();
                for (bool ok = q.first(); ok; ok = q.next())
                    if (!q.text(QStringLiteral("RoomType")).isEmpty())
                        rows.append({q.text(QStringLiteral("RoomType")), q.text(QStringLiteral("RoomType"))});
            } else {
                using D = qv::SqlDialect;
                QStringList cols{D::quote(m_key)};
                for (const QString& c : m_show)
                    cols << D::quote(c);
                const QString sql =
                    QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(cols.join(QStringLiteral(", ")), D::quote(m_table), D::quote(m_key));
                QSqlQuery& q = m_dm->DB.prepared(sql);
                m_dm->DB.run(q, {});
                while (q.next()) {
                    QStringList shown;
                    for (int i = 0; i < m_show.size(); ++i)
                        shown << q.value(i + 1).toString();
                    rows.append({q.value(0).toString(), shown.join(QStringLiteral(" - "))});
                }
                q.finish();
            }
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    m_model->setRows(std::move(rows));
    m_link->reload();
}

QString TDBLookupComboBox::currentKey() const {
    return m_model->keyAt(currentIndex());
}

void TDBLookupComboBox::showKey(const QString& key) {
    setEnabled(m_link->table() && m_link->table()->active());
    int row = m_model->rowOfKey(key);
    if (row < 0) {
        m_model->setStray(key);
        row = m_model->rowOfKey(key);
    } else if (m_model->keyAt(row) == key && row < m_model->rowCount() - 1) {
        m_model->setStray(QString());
    }
    setCurrentIndex(row);
}
