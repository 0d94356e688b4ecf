#pragma once

// TDBGrid: the data manager's editable grid over one table component. Its left margin shows the
// record indicator and a selection check box per row; rows are multi-selected with Ctrl (or the
// check box) and with Shift, which walks from the clicked row towards the row clicked before,
// selecting each row, until it meets a row whose first field equals the one remembered from that
// click. Boolean fields are check boxes, Enter moves on like Tab, Insert adds a row, Ctrl+Delete
// deletes the current row after "Delete record?", Esc cancels the edit. Clicking a column title
// emits titleClicked; the window decides the order.

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

class TDataSource;
class TTableGridModel;

// The record indicator and selection check boxes at the left of the grid.
class TGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit TGridIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void setDataSource(TDataSource* source);
    TDataSource* dataSource() const;
    TTableGridModel* gridModel() const { return m_model; }

    // Row identities of the selected rows, in grid order (the new row has none).
    QList<qint64> selectedRowIds() const;
    QList<int> selectedRows() const;
    // Shows the column of this field as sorted ascending (none for an empty field).
    void markSorted(const QString& field);
    // Writes a cell editor's pending text into the record (before a post or a page change).
    bool commitEditor();

signals:
    void titleClicked(const QString& field);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TGridDelegate;
    // The user typed the first change into a cell editor of this row: the record goes into edit
    // state at once, so that Post is offered while the editor is still open.
    void beginRowEdit(int row);
    void followCursor(int row);
    void rangeSelect(int clickedRow, int clickY);
    void deleteCurrent();
    void insertRow();
    void cancelEdit();
    void sizeColumns();

    QPointer<TDataSource> m_source;
    TTableGridModel* m_model = nullptr;
    bool m_syncing = false;
    int m_editorId = 0;
    // The last click: its screen height and the first field's text of the row clicked.
    int m_lastClickY = -1;
    QString m_lastClickText;
    bool m_hasLastClick = false;
};
