/*
 * Connects Qt widgets to one field of a table's current record. A control gives its TFieldDataLink
 * two callbacks, one that shows the field and one that reads the widget. User input passes through
 * userChanged, which puts the record into edit state, and through writeValue into the table, after
 * which the link reloads the control. Table notifications return through the data source to the
 * link, whose flags decide whether they may replace what the control shows. The lookup combo box
 * either lists its whole table or, above a size limit, queries for matches as the user types.
 */
#include "ui/dbkit/dbcontrols.h"

#include "ui/common/showerror.h"
#include "ui/common/windowlanguage.h"
#include "ui/dbkit/datasource.h"

#include "core/datamanager/secretfields.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/sqldialect.h"
#include "core/datastore/table.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>

using qv::TTable;

// ---------------------------------------------------------------- link

TFieldDataLink::TFieldDataLink(QWidget* control, std::function<void()> load, std::function<QVariant()> read)
    : QObject(control), m_control(control), m_load(std::move(load)), m_read(std::move(read)) {}

// The source holds a callback that captures this link, so it has to be removed here. m_source is a
// QPointer and reads as null if the source was destroyed first.
TFieldDataLink::~TFieldDataLink() {
    if (m_source && m_editorId) m_source->removeEditor(m_editorId);
}

void TFieldDataLink::setDataSource(TDataSource* source) {
    if (m_source == source) return;
    disconnect(m_conn);
    // An editor id means something only to the source that issued it, so it is given back before
    // m_source changes. Ids start at 1, which leaves 0 to mean "not registered".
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
    // Clearing the flag drops any typed value that was not written. m_loading is raised around the
    // callback so that change signals caused by filling the widget are not taken for user input.
    m_modified = false;
    m_loading = true;
    if (m_load) m_load();
    m_loading = false;
}

void TFieldDataLink::onDataChanged() {
    // Notifications caused by this link's own write are skipped; writeValue reloads once, after
    // the write has succeeded.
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
            // Puts the stored value back and clears m_modified, so a record that cannot be edited
            // leaves no pending value behind.
            reload();
            return false;
        }
    }
    return true;
}

bool TFieldDataLink::writePending() {
    // With nothing pending this succeeds without touching the table, so Enter, loss of focus and
    // updateRecord can all call it for the same input. A call that arrives during a running write
    // is ignored the same way.
    if (!m_modified || m_writing) return true;
    return writeValue(m_read ? m_read() : QVariant());
}

bool TFieldDataLink::writeValue(const QVariant& value) {
    TTable* t = table();
    if (!t || !t->active() || m_writing) return false;
    // A value chosen without typing, such as a click, has not yet put the record into edit state,
    // so that happens here. On success the reload shows the value as the table holds it. On
    // failure m_modified stays set and the input remains, unless the caller reloads, as the click
    // and list handlers do.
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
    // The link's constructor does not run the load callback, so m_link is assigned before the
    // callback first uses it.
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
    // While masked, the widget's text is the mask, and the read callback would return it. A
    // read-only line edit raises no textEdited, so the link is not marked modified and the mask is
    // not written to the field.
    setReadOnly(masked || isReadOnly());
    m_link->reload();
}

// The link is the timer's context object, so a control destroyed before the timer fires drops the
// call.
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
    // Listens to clicked, which setChecked does not raise, so showing a record writes nothing.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_link->writeValue(checked)) m_link->reload();
    });
}

// ---------------------------------------------------------------- radio group

TDBRadioGroup::TDBRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    qv::TranslateItems(this); // the choice is stored by position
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
    // With auto-exclusion off, a click does not clear the other button and can even uncheck the
    // one clicked. The value written depends only on the position, and the reload that follows,
    // after success or refusal, sets both buttons from the field.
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
    // Storing the position, the items are captions only and may be translated.
    if (storeIndex) qv::TranslateItems(this);
    setInsertPolicy(QComboBox::NoInsert);
    m_link = new TFieldDataLink(
        this,
        [this] {
            if (m_storeIndex) {
                const QVariant v = m_link->fieldValue();
                // A null field selects no item; toInt alone would turn it into 0 and show the
                // first choice.
                setCurrentIndex(v.isValid() && !v.isNull() ? v.toInt() : -1);
            } else {
                // Dropping the selection first lets the edit text show a stored value that is not
                // among the items.
                setCurrentIndex(-1);
                setEditText(m_link->fieldText());
            }
        },
        [this] {
            return m_storeIndex ? QVariant(currentIndex() < 0 ? QVariant() : currentIndex())
                                : QVariant(currentText());
        });
    // Qt raises activated only for a choice by the user, not for setCurrentIndex, so loading does
    // not write.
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

void TLookupListModel::setRows(QList<QPair<QString, QString>> rows, bool emptyFirst) {
    beginResetModel();
    m_rows = std::move(rows);
    if (emptyFirst) m_rows.prepend({QString(), QString()});
    m_index.clear();
    m_index.reserve(m_rows.size());
    // For duplicate keys the first row wins. Keys A, B, A after the empty row give the index ""=0,
    // A=1, B=2; the second A at row 3 can be picked, but rowOfKey does not return it.
    for (int i = 0; i < m_rows.size(); ++i)
        if (!m_index.contains(m_rows[i].first)) m_index.insert(m_rows[i].first, i);
    m_stray.clear();
    endResetModel();
}

void TLookupListModel::setStray(const QString& key) {
    if (key == m_stray) return;
    // The stray row always sits just past m_rows, at row m_rows.size(). Replacing it is a removal
    // followed by an insertion, with m_stray changed between each begin and end call because
    // rowCount is derived from it.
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

// A row out of range, including the -1 of an empty selection, yields the empty key.
QString TLookupListModel::keyAt(int row) const {
    if (row == m_rows.size()) return m_stray;
    return row >= 0 && row < m_rows.size() ? m_rows[row].first : QString();
}

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    m_model = new TLookupListModel(this);
    // Search results have their own model, so a search does not disturb the combo box's rows or
    // its current index.
    m_matches = new TLookupListModel(this);
    auto* view = new QListView(this);
    view->setUniformItemSizes(true);
    setView(view);
    setModel(m_model);
    m_matchTimer = new QTimer(this);
    m_matchTimer->setSingleShot(true);
    // Typing restarts the timer, so a query runs only after a pause of 200 ms: keystrokes at 0,
    // 100 and 150 ms cause one search at about 350 ms.
    m_matchTimer->setInterval(200);
    connect(m_matchTimer, &QTimer::timeout, this, [this] {
        // By the time the timer fires, the control may have been hidden or have lost its line edit
        // by leaving completing mode.
        if (!lineEdit() || !isVisible()) return;
        findMatches(lineEdit()->text());
        if (m_completer) m_completer->complete();
    });
    m_link = new TFieldDataLink(
        this, [this] { showKey(m_link->fieldText()); },
        [this] { return QVariant(m_completing ? typedKey() : currentKey()); });
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (m_completing) return; // the completer's choice writes the key
        if (!m_link->writeValue(m_model->keyAt(row))) m_link->reload();
    });
}

void TDBLookupComboBox::setLookup(qv::TDM* dm, const QString& table, const QString& key,
                                  const QStringList& show, bool roomTypes) {
    // Only records the lookup; no row is read until refreshItems runs. The data module is held by
    // plain pointer and has to outlive its use here.
    m_dm = dm;
    m_table = table;
    m_key = key;
    m_show = show;
    m_roomTypes = roomTypes;
}

QString TDBLookupComboBox::selectColumns() const {
    using D = qv::SqlDialect;
    // The key has to come first, because readLookupRows takes column 0 as the key and the columns
    // after it as the shown text.
    QStringList cols{D::quote(m_key)};
    for (const QString& c : m_show)
        cols << D::quote(c);
    return cols.join(QStringLiteral(", "));
}

namespace {

// Reads key and shown columns of every row of a statement into lookup rows.
QList<QPair<QString, QString>> readLookupRows(qv::TDM& dm, const QString& sql, const QVariantList& binds,
                                              int shown) {
    QList<QPair<QString, QString>> rows;
    QSqlQuery& q = dm.DB.prepared(sql);
    dm.DB.run(q, binds);
    while (q.next()) {
        QStringList texts;
        // The number passed in has to match the columns after the key. With two of them, a row 7,
        // Smith, Anna becomes key "7" and text "Smith - Anna".
        for (int i = 0; i < shown; ++i)
            texts << q.value(i + 1).toString();
        rows.append({q.value(0).toString(), texts.join(QStringLiteral(" - "))});
    }
    // The query object is only referenced here, so leaving the function would not release its
    // result set.
    q.finish();
    return rows;
}

} // namespace

void TDBLookupComboBox::refreshItems() {
    QList<QPair<QString, QString>> rows;
    bool completing = false;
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
                // Counting stops at the limit: a large table is not read to learn that it is.
                completing = !m_dm->DB
                                  .scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1 OFFSET %2")
                                              .arg(D::quote(m_table))
                                              .arg(ListAllLimit))
                                  .isNull();
                // The probe skips 1000 rows: a table of exactly 1000 yields nothing and is listed
                // whole, while one of 1001 yields a row and switches to completing.
                if (!completing)
                    rows = readLookupRows(*m_dm,
                                          QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                              .arg(selectColumns(), D::quote(m_table), D::quote(m_key)),
                                          {}, int(m_show.size()));
            }
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    // The mode and the rows have to be in place before the reload, since showKey chooses its path
    // by m_completing and looks the key up in the new rows. After a failed read the list holds
    // only the empty row, and the stored key is still shown as a stray.
    setCompleting(completing);
    m_model->setRows(std::move(rows));
    m_matches->setRows({}, false);
    m_link->reload();
}

void TDBLookupComboBox::setCompleting(bool on) {
    if (on == m_completing) return;
    m_completing = on;
    // Turning this on creates the line edit that the connections below need. Turning it off
    // discards the line edit, and those connections go with it.
    setEditable(on);
    delete m_completer;
    m_completer = nullptr;
    if (!on) return;
    setInsertPolicy(QComboBox::NoInsert);
    m_completer = new QCompleter(m_matches, this);
    // The SQL has already chosen the rows by a match anywhere in the columns. The completer's own
    // prefix filter would hide "Smith - Anna" when "anna" is typed.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setMaxVisibleItems(12);
    lineEdit()->setCompleter(m_completer);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_link->userChanged()) {
            m_link->reload();
            return;
        }
        m_matchTimer->start();
    });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // While the matches are open the entry is not finished; picking one writes its key through
        // the handler below.
        if (m_completer && m_completer->popup() && m_completer->popup()->isVisible()) return;
        m_link->writePending();
    });
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                // The index refers to the completer's proxy model, so it is mapped back before its
                // row is used in m_matches.
                auto* proxy = qobject_cast<QAbstractProxyModel*>(m_completer->completionModel());
                const int row = proxy ? proxy->mapToSource(index).row() : index.row();
                const QString key = m_matches->keyAt(row);
                if (!m_link->writeValue(key)) m_link->reload();
            });
}

int TDBLookupComboBox::heldRows() const {
    return m_model->rowCount() + m_matches->rowCount();
}

QAbstractItemModel* TDBLookupComboBox::matches() const {
    return m_matches;
}

void TDBLookupComboBox::findMatches(const QString& text) {
    if (!m_completing || !m_dm || !m_dm->DB.connected()) return;
    using D = qv::SqlDialect;
    QList<QPair<QString, QString>> rows;
    try {
        // Text equal to what showKey put there counts as nothing typed. Opening the list on an
        // untouched entry then offers the rows from the stored key onwards instead of searching
        // for its text.
        const QString typed = text == m_shownText ? QString() : text.trimmed();
        QString sql;
        QVariantList binds;
        if (typed.isEmpty()) {
            // Nothing typed: the rows from the current one on, in key order.
            sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? ORDER BY %3 LIMIT %4")
                      .arg(selectColumns(), D::quote(m_table), D::quote(m_key))
                      .arg(MatchLimit);
            binds << m_shownKey;
        } else {
            // The typed text anywhere in the key or a shown column, as typed (never as SQL).
            QString pattern = typed;
            // The backslash is doubled first; later it would also double the ones added for % and
            // _. Typing 50%_a ends up as the pattern %50\%\_a%.
            pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
            QStringList conditions;
            // Each searched column adds one condition and one bound value, so the two stay equal
            // in number: a key and two shown columns give three of each.
            for (const QString& c : QStringList(m_key) + m_show) {
                conditions << D::quote(c) + QStringLiteral(" LIKE ? ESCAPE '\\'");
                binds << pattern;
            }
            sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT %5")
                      .arg(selectColumns(), D::quote(m_table), conditions.join(QStringLiteral(" OR ")),
                           D::quote(m_key))
                      .arg(MatchLimit);
        }
        rows = readLookupRows(*m_dm, sql, binds, int(m_show.size()));
    } catch (const std::exception& e) {
        ShowError(e);
    }
    // Also reached after a failed query, which empties the list so that matches for an earlier
    // text are not offered for this one.
    m_matches->setRows(std::move(rows), false);
}

void TDBLookupComboBox::showPopup() {
    if (!m_completing) {
        QComboBox::showPopup();
        return;
    }
    // The combo box's own list holds no lookup rows in this mode, so the drop-down button opens
    // the completer's popup with fresh matches instead.
    findMatches(lineEdit()->text());
    m_completer->complete();
}

// In completing mode this runs on every reload and costs a query by key each time.
QString TDBLookupComboBox::shownTextOf(const QString& key) const {
    if (key.isEmpty() || !m_dm || !m_dm->DB.connected()) return key;
    try {
        const auto rows = readLookupRows(
            *m_dm,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(selectColumns(), qv::SqlDialect::quote(m_table), qv::SqlDialect::quote(m_key)),
            {key}, int(m_show.size()));
        if (!rows.isEmpty()) return rows.first().second;
    } catch (const std::exception&) {
        // Shown as the bare key, as a key the lookup table lacks is.
    }
    return key;
}

QString TDBLookupComboBox::typedKey() const {
    const QString text = lineEdit() ? lineEdit()->text().trimmed() : QString();
    // Untouched text leads straight back to the stored key. Without this, a shown text such as
    // "Smith - Anna" could itself be stored as the key when m_matches does not hold its row.
    if (text == m_shownText.trimmed()) return m_shownKey;
    // A row offered for the text, by its shown text or its key.
    for (int r = 0; r < m_matches->rowCount(); ++r) {
        // The whole text has to match, ignoring case, so "smith" alone does not select "Smith -
        // Anna". Matches are in key order, and of several rows with the same shown text the first
        // is taken.
        const QModelIndex i = m_matches->index(r);
        if (i.data().toString().compare(text, Qt::CaseInsensitive) == 0 ||
            m_matches->keyAt(r).compare(text, Qt::CaseInsensitive) == 0)
            return m_matches->keyAt(r);
    }
    return text; // a key typed as it is; the record's rules decide
}

QString TDBLookupComboBox::currentKey() const {
    if (m_completing) return typedKey();
    return m_model->keyAt(currentIndex());
}

void TDBLookupComboBox::showKey(const QString& key) {
    setEnabled(m_link->table() && m_link->table()->active());
    if (m_completing) {
        // The key and its text are kept as a pair: typedKey and findMatches compare the line edit
        // with the text to tell whether the user changed it.
        m_shownKey = key;
        m_shownText = shownTextOf(key);
        lineEdit()->setText(m_shownText);
        lineEdit()->setCursorPosition(0);
        return;
    }
    int row = m_model->rowOfKey(key);
    if (row < 0) {
        // Replaces the stray of an earlier record, if there is one. With the rows "" and A, a
        // stored key X becomes row 2.
        m_model->setStray(key);
        row = m_model->rowOfKey(key);
    } else if (m_model->keyAt(row) == key && row < m_model->rowCount() - 1) {
        // The key is a regular row, so a stray left by an earlier record is removed. The row test
        // keeps a stray that is itself the key: with "", A and stray X there are 3 rows, and X at
        // row 2 fails 2 < 2.
        m_model->setStray(QString());
    }
    setCurrentIndex(row);
}
