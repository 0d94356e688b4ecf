/*
 * Connects a table view to the record cursor of a data source, in both directions. A move by the
 * user reaches currentChanged, which asks the model to move the cursor; a move of the cursor comes
 * back through currentRowChanged to followCursor, and m_syncing keeps the two from calling each
 * other in a circle. Typing in a cell puts the record into edit state through the delegate, and
 * commitEditor writes the cell's text through the model. The row margin paints itself from the
 * table's state and the selection, so changes of either must repaint it explicitly.
 */
#include "ui/dbkit/tablegrid.h"

#include "ui/common/showerror.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/tablegridmodel.h"

#include "core/common/prompter.h"
#include "core/datastore/table.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>

using qv::TTable;

namespace {

// The width holds the record mark and the check box side by side. In a section from 0 to 33 the
// mark covers 3 to 12 and the box starts at 33 - 13 - 3 = 17 and ends at 29.
constexpr int kIndicatorWidth = 34;
constexpr int kCheckSize = 13;

} // namespace

// The cell editors report the first keystroke to the grid.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // textEdited fires for the user's typing but not for setText, so filling the editor with the
    // stored value does not begin an edit. Editors that are not line edits are returned without
    // this link. The row is taken when the editor opens, and beginRowEdit checks it against the
    // cursor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QObject::connect(line, &QLineEdit::textEdited, m_grid,
                             [grid = m_grid, row = index.row()] { grid->beginRowEdit(row); });
        return editor;
    }

private:
    TDBGrid* m_grid;
};

// ---------------------------------------------------------------- indicator

TGridIndicator::TGridIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // Clicks are handled in mousePressEvent below, where they toggle the check box instead of
    // selecting in the header's usual way.
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize TGridIndicator::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setWidth(kIndicatorWidth);
    return s;
}

void TGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The base class may leave its pen, font or clipping changed, which would spoil the box and
    // the mark drawn after it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // The header is a child of the grid it belongs to. Without a grid or a model just the plain
    // section is painted.
    auto* grid = qobject_cast<TDBGrid*>(parentWidget());
    if (!grid || !grid->gridModel()) return;
    TTableGridModel* m = grid->gridModel();

    QStyleOptionButton box;
    box.rect =
        QRect(rect.right() - kCheckSize - 3, rect.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
    // isRowSelected asks for the whole row, so the box mirrors the view's selection and has no
    // state of its own.
    box.state = QStyle::State_Enabled |
                (grid->selectionModel() && grid->selectionModel()->isRowSelected(logicalIndex, {})
                     ? QStyle::State_On
                     : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);

    // The mark belongs to the record cursor's row, which can differ from the rows that are
    // checked.
    if (logicalIndex != m->currentRow() || !m->table()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::WindowText));
    const QRect mark(rect.left() + 3, rect.center().y() - 5, 10, 10);
    switch (m->table()->state()) {
    case TTable::State::Edit: { // an I-beam: the row is being edited
        painter->setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        const int x = mark.center().x();
        painter->drawLine(x, mark.top(), x, mark.bottom());
        painter->drawLine(x - 3, mark.top(), x + 3, mark.top());
        painter->drawLine(x - 3, mark.bottom(), x + 3, mark.bottom());
        break;
    }
    case TTable::State::Insert: // a star: a new row
        painter->setFont(QFont(font().family(), font().pointSize() + 2, QFont::Bold));
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(mark.adjusted(-2, -2, 2, 4), Qt::AlignCenter, QStringLiteral("*"));
        break;
    default: { // a triangle: the current row
        QPainterPath p;
        p.moveTo(mark.left() + 2, mark.top());
        p.lineTo(mark.right() - 1, mark.center().y());
        p.lineTo(mark.left() + 2, mark.bottom());
        p.closeSubpath();
        painter->drawPath(p);
    }
    }
    painter->restore();
}

void TGridIndicator::mousePressEvent(QMouseEvent* event) {
    auto* grid = qobject_cast<TDBGrid*>(parentWidget());
    const int row = logicalIndexAt(event->position().toPoint());
    if (grid && grid->gridModel() && row >= 0 && grid->selectionModel()) {
        // Toggle adds or removes this one row and leaves the other selected rows alone. The
        // current index is not touched, so checking a box does not move the record cursor or post
        // an edit.
        grid->selectionModel()->select(grid->gridModel()->index(row, 0),
                                       QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        viewport()->update();
    }
    event->accept();
}

void TGridIndicator::mouseMoveEvent(QMouseEvent* event) {
    // Moves and releases stop here because the base class did not see the press; its dragging and
    // resizing have nothing to work on.
    event->accept();
}

void TGridIndicator::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

// ---------------------------------------------------------------- grid

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
    // Must come before the verticalHeader() settings below, which would otherwise go to the
    // default header that this call replaces.
    setVerticalHeader(new TGridIndicator(this));
    setItemDelegate(new TGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(true);
    setSortingEnabled(false);
    // Leaves 4 pixels round the text but at least 17 in total: a font 15 high gives 19, one 10
    // high gives 17 rather than 14. The fixed mode keeps rows at this height.
    const int rowHeight = std::max(17, fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    horizontalHeader()->setMinimumHeight(24);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_model) return;
        if (const qv::FieldDef* f = m_model->fieldAt(column)) emit titleClicked(f->name);
    });
}

TDataSource* TDBGrid::dataSource() const {
    return m_source;
}

// Swaps source and model together, so m_model is null when no source is given. The editor
// registration is withdrawn from the old source first, since its callback refers to this grid.
// Setting the same source again does nothing.
void TDBGrid::setDataSource(TDataSource* source) {
    if (m_source == source) return;
    if (m_source && m_editorId) m_source->removeEditor(m_editorId);
    m_editorId = 0;
    m_source = source;
    TTableGridModel* old = m_model;
    m_model = source ? new TTableGridModel(source, this) : nullptr;
    // The view is switched before the old model is deleted, so it lets go of it in an orderly way.
    // setModel also creates a new selection model, which is why the selection signal is connected
    // again further down.
    setModel(m_model);
    delete old;
    if (!m_model) return;
    // Gives the source a way to commit an open cell; the id is kept to remove the callback when
    // the source changes.
    m_editorId = source->addEditor([this] { return commitEditor(); });
    connect(m_model, &TTableGridModel::currentRowChanged, this, &TDBGrid::followCursor);
    // A reset clears the view's current index and may bring other fields, so the widths and the
    // cursor's row are set again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        sizeColumns();
        followCursor(m_model->currentRow());
    });
    // The view repaints its cells by itself, but the marks and boxes in the margin depend on table
    // state and selection that the header does not watch.
    connect(m_model, &QAbstractItemModel::dataChanged, verticalHeader()->viewport(),
            qOverload<>(&QWidget::update));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, verticalHeader()->viewport(),
            qOverload<>(&QWidget::update));
    sizeColumns();
    followCursor(m_model->currentRow());
}

void TDBGrid::sizeColumns() {
    if (!m_model) return;
    // From the fields' kinds and sizes: measuring the cells would read every row.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // With a digit 7 pixels wide, a string field of size 50 is held to 30 characters and gets 30 *
    // 7 + 12 = 222 pixels; one of size 2 is raised to 4 characters and gets 40. A title that needs
    // more room than that wins.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const qv::FieldDef* f = m_model->fieldAt(c);
        int chars = 10;
        switch (f->type) {
        case qv::FieldType::String:
            chars = std::clamp(f->size, 4, 30);
            break;
        case qv::FieldType::Boolean:
            chars = 3;
            break;
        case qv::FieldType::DateTime:
            chars = 19;
            break;
        default:
            break;
        }
        const int title = fontMetrics().horizontalAdvance(f->name) + 24;
        setColumnWidth(c, std::max(title, chars * digit + 12));
    }
}

QList<int> TDBGrid::selectedRows() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    // Ranges can cover several columns and arrive in the order of selection, so repeated rows are
    // skipped and the result is sorted into grid order.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!rows.contains(row)) rows << row;
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<qint64> TDBGrid::selectedRowIds() const {
    QList<qint64> ids;
    for (int row : selectedRows())
        if (const qint64 id = m_model->idOfRow(row); id >= 0) ids << id;
    return ids;
}

// A name that columnOfField does not find gives -1, which hides the arrow. This changes the
// display alone; no rows are reordered here.
void TDBGrid::markSorted(const QString& field) {
    const int column = m_model ? m_model->columnOfField(field) : -1;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    if (column >= 0) horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

// True means that nothing stands in the way: no cell is open, or its text was accepted. False
// means that the model refused the text, and the caller should not go on.
bool TDBGrid::commitEditor() {
    if (state() != QAbstractItemView::EditingState) return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return true;
    // commitData returns nothing, so the outcome comes back through this flag, which setData
    // raises on a refusal. It has to be cleared first or an earlier refusal would count for this
    // cell.
    m_model->clearWriteRefused();
    commitData(editor);
    if (m_model->writeRefused()) return false; // the editor stays open for a correction
    // commitData leaves the editor open; NoHint closes it without moving to another cell.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Puts the view on the record cursor's row and scrolls it into view. Without a usable row, such as
// -1 for a closed table, it just repaints.
void TDBGrid::followCursor(int row) {
    if (!m_model || row < 0 || row >= m_model->rowCount()) {
        viewport()->update();
        verticalHeader()->viewport()->update();
        return;
    }
    // setCurrentIndex calls currentChanged before it returns; the flag stops that call from
    // sending the same move back to the table.
    m_syncing = true;
    const int column = std::max(0, currentIndex().column());
    // The user's column is kept where possible: column 5 in a table of 3 columns becomes column 2.
    const QModelIndex idx = m_model->index(row, std::min(column, std::max(0, m_model->columnCount() - 1)));
    // NoUpdate moves the current cell and leaves the checked rows as they are.
    if (currentIndex().row() != row) selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    scrollTo(idx);
    m_syncing = false;
    verticalHeader()->viewport()->update();
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    verticalHeader()->viewport()->update();
    // A step to another column of the same row is no record move, so an edit goes on across the
    // cells of its row.
    if (m_syncing || !m_model || !current.isValid() || current.row() == previous.row()) return;
    if (!m_model->moveCursorTo(current.row())) {
        // The edit could not be posted: stay on the row being edited.
        QTimer::singleShot(0, this, [this] { followCursor(m_model ? m_model->currentRow() : -1); });
    }
}

// Called for every keystroke in the editor, but the Browse test lets just the first one through.
// The row must be the cursor's own, or another record would go into edit state. In a table without
// rows the typing begins a new record.
void TDBGrid::beginRowEdit(int row) {
    TTable* t = m_model ? m_model->table() : nullptr;
    if (!t || !t->active() || t->state() != TTable::State::Browse || m_model->currentRow() != row) return;
    RunShowingErrors([t] {
        if (t->hasRow())
            t->edit();
        else
            t->append();
    });
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Esc in a cell: an edit that the typing began and that changed nothing ends with it.
        QTableView::closeEditor(editor, hint);
        TTable* t = m_model ? m_model->table() : nullptr;
        // modified() tells whether a value has already been set in this record. If an earlier cell
        // was changed, the edit stays open and Esc discards this cell's text alone.
        if (t && t->state() == TTable::State::Edit && !t->modified()) RunShowingErrors([t] { t->cancel(); });
        return;
    }
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // Enter moves on like Tab.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
        if (next.isValid()) setCurrentIndex(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// Screen heights grow downwards, so an earlier click with a smaller y lies above and the walk goes
// up. For a click on row 7 at 300 after one on row 3 at 200, it visits 7, 6, 5, 4 and 3 and
// selects 3 to 7, if no row between matches sooner. Equal heights walk down. If no row matches,
// the walk runs to the edge of the table.
void TDBGrid::rangeSelect(int clickedRow, int clickY) {
    const bool upwards = m_lastClickY < clickY;
    int row = clickedRow;
    int first = row, last = row;
    while (row >= 0 && row < m_model->rowCount()) {
        first = std::min(first, row);
        last = std::max(last, row);
        if (m_model->firstFieldText(row) == m_lastClickText) break;
        row += upwards ? -1 : 1;
    }
    // Select without Clear adds the range to what was already selected.
    selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex idx = indexAt(event->position().toPoint());
    const int y = event->globalPosition().toPoint().y();
    if (m_model && idx.isValid() && (event->modifiers() & Qt::ShiftModifier) && m_hasLastClick &&
        event->button() == Qt::LeftButton) {
        rangeSelect(idx.row(), y);
        // The base class is bypassed for a Shift click, so the cursor is moved here; NoUpdate
        // keeps the range just selected.
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        event->accept();
    } else {
        QTableView::mousePressEvent(event);
    }
    // A Shift click is remembered too, so the next one walks towards this row and not towards the
    // first click.
    if (m_model && idx.isValid()) {
        m_lastClickY = y;
        m_lastClickText = m_model->firstFieldText(idx.row());
        m_hasLastClick = true;
    }
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    // The shortcuts below work on the table, so without one the keys keep their plain meaning.
    if (!m_model || !m_model->table()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // While a cell is open, Enter and Esc belong to its editor and arrive through closeEditor
    // instead; here they act on the grid as a whole.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        const QModelIndex next = moveCursor(QAbstractItemView::MoveNext, Qt::NoModifier);
        if (next.isValid()) setCurrentIndex(next);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        insertRow();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        deleteCurrent();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && state() != EditingState) {
        cancelEdit();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Pending input has to be accepted first, so a refused edit keeps its row and no new one is begun.
// The source is tested before m_model is used, because both are set together. Unlike the
// navigator's Insert, this calls append.
void TDBGrid::insertRow() {
    if (!m_source || !m_source->updateRecord()) return;
    TTable* t = m_model->table();
    RunShowingErrors([t] { t->append(); });
}

// Works on the record cursor's row, not on the checked rows. The confirmation comes after the
// tests, so the user is not asked when there is nothing to delete.
void TDBGrid::deleteCurrent() {
    TTable* t = m_model->table();
    if (!t || !t->active() || !t->hasRow()) return;
    if (qv::ConfirmBox(QStringLiteral("Delete record?"), qv::BtnOkCancel) != qv::BtnOk) return;
    RunShowingErrors([t] { t->deleteRecord(); });
    m_source->notifyRowsChanged();
}

void TDBGrid::cancelEdit() {
    TTable* t = m_model->table();
    // In browse state Esc has nothing to discard and the table is left alone.
    if (t && (t->state() == TTable::State::Edit || t->state() == TTable::State::Insert)) t->cancel();
}

// Select All and Unselect All change the row check boxes; the record entries share their methods
// with the Insert and Ctrl+Delete keys.
void TDBGrid::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Select &All"), this, [this] { selectAll(); });
    menu.addAction(QStringLiteral("&Unselect All"), this, [this] { clearSelection(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Insert Record"), this, [this] { insertRow(); });
    menu.addAction(QStringLiteral("&Delete Record"), this, [this] { deleteCurrent(); });
    menu.exec(event->globalPos());
}
