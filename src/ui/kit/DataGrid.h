#pragma once

#include "ui/kit/GridModel.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>

namespace meddesk {

class DataGrid;

// The footer row under a grid's cells: one cell per shown column, aligned with the titles.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid *grid);
    QSize sizeHint() const override;
    // The text of a column's footer cell as painted.
    QString cellText(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
};

// Paints the ellipsis button of edit-button columns and reports clicks on it.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(DataGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // A drop-down list for a column with a pick list, else the default editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The button's place within a cell.
    static QRect buttonRect(const QRect &cell);

private:
    bool showsButton(const QModelIndex &index) const;
    bool buttonWasShown(const QModelIndex &index) const;
    DataGrid *m_grid;
};

// The data grid of every list, document and report window: a table view over a GridModel with
// title sorting, a footer row, frozen columns on the left, two-line titles, read-only and
// editable columns (blue titles), "T"/"F" tick boxes, ellipsis buttons and row colours. The
// model's columns are the grid's columns: widths and visibility live there and the view follows.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }

    // Shows the model's column settings (widths, visibility, titles).
    void syncColumns();
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidthOf(int column, int width);
    // The width a column is shown with: a stored or user-set width as it is, a declared one
    // widened to the cells' contents up to kMaxFittedWidth, so numbers and codes are never cut.
    // The last shown column stretches over the width left.
    int fittedColumnWidth(int column) const;
    static constexpr int kMaxFittedWidth = 360;

    // The first `count` shown columns stay in place when the grid scrolls sideways.
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    QTableView *frozenView() const { return m_frozen; }

    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }
    GridFooter *footer() const { return m_footer; }

    // Title clicks sort through SortGridByTitle.
    void setTitleSort(bool enabled);
    bool titleSort() const { return m_titleSort; }
    // The sort marker a title shows (column -1: none).
    void setSortMarker(int column, Qt::SortOrder order);
    int sortMarkerColumn() const { return m_markerColumn; }
    Qt::SortOrder sortMarkerOrder() const { return m_markerOrder; }

    // The cell Enter and Tab move to from `from`: the next shown cell that can be edited, passing
    // read-only and hidden columns, past a line's last one the first of the next line (backwards
    // with `forward` false); invalid when there is none.
    QModelIndex nextEditableCell(const QModelIndex &from, bool forward = true) const;
    // Whether Enter and Tab walk the editable cells: the grid edits and a shown line has an
    // editable cell. Otherwise Enter and Tab keep the table's own meaning.
    bool walksEditableCells() const;
    // Where Enter and Tab go past the last editable cell of the last line: the owner may add a
    // line and answer the cell to go to; an invalid answer (or none set) keeps the table's way.
    void setPastLastCell(std::function<QModelIndex()> next) { m_pastLastCell = std::move(next); }

    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }

    // The current cell as it was when the mouse button went down.
    QModelIndex currentAtPress() const { return m_currentAtPress; }
    // The value being typed was refused: the editor closing now stays on its cell instead of
    // moving on to the next one.
    void stayOnCell();

signals:
    // The ellipsis button of a cell was pressed.
    void editButtonClicked(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void commitData(QWidget *editor) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_stay = false;
    void updateFrozenView();
    void placeFooter();
    void onSectionResized(int logical, int oldSize, int newSize);
    void fitColumns();
    int lastShownColumn() const;
    int frozenLastColumn() const;   // the last model column inside the frozen part, -1 for none

    QPointer<GridModel> m_model;
    QTableView *m_frozen = nullptr;
    GridFooter *m_footer = nullptr;
    int m_frozenCount = 0;
    bool m_footerVisible = false;
    bool m_titleSort = false;
    bool m_inGeometry = false;
    bool m_syncing = false;
    int m_markerColumn = -1;
    Qt::SortOrder m_markerOrder = Qt::AscendingOrder;
    QPersistentModelIndex m_currentAtPress;
    std::function<QModelIndex()> m_pastLastCell;
    const QMetaObject *m_windowClass = nullptr; // the class of the window the grid was shown in
};

} // namespace meddesk
