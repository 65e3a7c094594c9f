/*
 * A table view with fixed left columns, a footer strip, in-cell buttons, drop-down cells and
 * keyboard movement between editable cells. The column records in the GridModel are the source of
 * visibility and widths: syncColumns copies them to the header, and onSectionResized writes a
 * user's resizing back, with m_syncing telling the two directions apart. The fixed columns are a
 * second view laid over the first, sharing its model and selection, and it is laid out afresh
 * after column, size or geometry changes. The delegate draws the buttons and asks the grid which
 * cell is current or was current at the mouse press. Enter, Tab and a closing editor all look for
 * their next cell through nextEditableCell.
 */
#include "ui/kit/DataGrid.h"

#include "ui/kit/GridRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace meddesk {

// ---------------------------------------------------------------------------------------------
// Footer

GridFooter::GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setAutoFillBackground(false);
    // Qt no longer erases the background under this attribute, so paintEvent has to cover the
    // whole rectangle itself, which is why it fills it before looking for a model.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize GridFooter::sizeHint() const
{
    // placeFooter and updateGeometries take only the height from this hint; the width of 100 gives
    // way to the viewport's width.
    return {100, fontMetrics().height() + 6};
}

QString GridFooter::cellText(int column) const
{
    return m_grid->gridModel() ? m_grid->gridModel()->footerText(column) : QString();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    GridModel *model = m_grid->gridModel();
    if (!model)
        return;
    QTableView *frozen = m_grid->frozenColumns() > 0 ? m_grid->frozenView() : nullptr;
    const QColor line = palette().mid().color();
    auto paintCell = [&](int c, int x, int w) {
        const QRect cell(x, 0, w, height());
        p.fillRect(cell, palette().button());
        p.setPen(line);
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = model->footerText(c);
        // The separator line is already drawn at this point, so a column without a total still
        // shows its border.
        if (text.isEmpty())
            return;
        const ColumnKind k = model->kindOf(c);
        const Qt::Alignment a = (k == ColumnKind::Decimal || k == ColumnKind::Integer) ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(palette().buttonText().color());
        p.drawText(cell.adjusted(3, 0, -3, 0), a | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    // Stays -1 without frozen columns. The first loop below then covers the whole range and the
    // second runs zero times, so the null frozen pointer is not used.
    int lastFrozen = -1;
    if (frozen) {
        int shown = 0;
        for (int c = 0; c < model->columnCount() && shown < m_grid->frozenColumns(); ++c)
            if (!m_grid->isColumnHidden(c)) {
                ++shown;
                lastFrozen = c;
            }
    }
    for (int c = lastFrozen + 1; c < model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            paintCell(c, m_grid->columnViewportPosition(c), m_grid->columnWidth(c));
    // Frozen cells come last because a scrolled column may have a position beneath them; painting
    // in the other order would let its text cover theirs.
    for (int c = 0; c <= lastFrozen; ++c)
        if (!m_grid->isColumnHidden(c))
            paintCell(c, frozen->columnViewportPosition(c), frozen->columnWidth(c));
    // Drawn after the cells, whose background fills would otherwise wipe out the top line.
    p.setPen(line);
    p.drawLine(rect().topLeft(), rect().topRight());
}

// ---------------------------------------------------------------------------------------------
// Delegate

GridDelegate::GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// The button takes the rightmost 18 pixels, or the whole of a narrower cell. QRect::right() is the
// last pixel inside the cell, hence the + 1: for a cell from 0 to 99 the button starts at 99 - 18
// + 1 = 82 and ends at 99. Painting and hit testing both use this rectangle and must go on
// agreeing.
QRect GridDelegate::buttonRect(const QRect &cell)
{
    const int w = qMin(18, cell.width());
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridModel *model = m_grid->gridModel();
    if (model && index.isValid() && index.column() < model->columnCount() && !model->column(index.column()).pickList.isEmpty()) {
        // The base delegate moves values in and out of an editor through its user property, which
        // for a combo box is the current text, so no setEditorData or setModelData is needed here.
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("PickList"));
        box->addItems(model->column(index.column()).pickList);
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

bool GridDelegate::showsButton(const QModelIndex &index) const
{
    const GridModel *model = m_grid->gridModel();
    if (!model || !index.isValid() || index.column() >= model->columnCount())
        return false;
    const GridColumn &c = model->column(index.column());
    return c.editButton && (c.editButtonAlways || m_grid->currentIndex() == index);
}

// The counterpart of showsButton for mouse events. The press itself makes the clicked cell current
// before the delegate sees the event, so testing currentIndex() would accept a click on a button
// that was not yet drawn. The comparison is therefore with the cell that was current before the
// press.
bool GridDelegate::buttonWasShown(const QModelIndex &index) const
{
    const GridModel *model = m_grid->gridModel();
    if (!model || !index.isValid() || index.column() >= model->columnCount())
        return false;
    const GridColumn &c = model->column(index.column());
    return c.editButton && (c.editButtonAlways || m_grid->currentAtPress() == index);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!showsButton(index))
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
         || event->type() == QEvent::MouseButtonDblClick)
        && buttonWasShown(index)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
            // The signal goes out on release only, so one click gives one signal. Press and double
            // click on the button are still swallowed by the return below, which keeps the view
            // from opening a cell editor.
            if (event->type() == QEvent::MouseButtonRelease)
                emit m_grid->editButtonClicked(index.row(), index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------------------------------------
// Grid

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new GridDelegate(this));
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fitting a column to its contents measures the rows in view and a few hundred more.
    verticalHeader()->setResizeContentsPrecision(300);
    horizontalHeader()->setStretchLastSection(true);

    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("FrozenColumns"));
    // Keyboard focus stays with the main grid, so the key handling and cursor movement below also
    // serve the frozen columns.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    // Both views need the same row height, or the frozen cells would drift away from the rows they
    // belong to.
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // A delegate of its own: if two views shared one, each would receive the editor signals meant
    // for the other.
    m_frozen->setItemDelegate(new GridDelegate(this));
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->hide();
    viewport()->stackUnder(m_frozen);

    m_footer = new GridFooter(this);
    m_footer->setObjectName(QStringLiteral("GridFooter"));
    m_footer->hide();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    // The two scroll bars drive each other. This does not loop, because a slider emits
    // valueChanged only when its value really changes. Both views scroll per pixel, so the values
    // have the same unit.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_titleSort)
            SortGridByTitle(this, section);
    });
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_titleSort)
            SortGridByTitle(this, section);
    });
    // Passed on as the grid's own signal, so listeners need only one connection; the index is
    // valid for them because both views show the same model.
    connect(m_frozen, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
}

DataGrid::~DataGrid() = default;

void DataGrid::setGridModel(GridModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    m_frozen->setModel(model);
    // Must follow both setModel calls, since each of them gives its view a new selection model.
    // Sharing one keeps the current cell and the selection the same in both views.
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // A marker left from earlier would claim an order the reset model does not report.
            if (m_model->sortColumn() < 0)
                setSortMarker(-1, Qt::AscendingOrder);
            syncColumns();
        });
        connect(model, &QAbstractItemModel::columnsInserted, this, &DataGrid::syncColumns);
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
            if (o == Qt::Horizontal)
                syncColumns();
        });
        connect(model, &GridModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
            fitColumns();
            updateGeometries();
        });
    }
    syncColumns();
}

void DataGrid::syncColumns()
{
    if (!m_model)
        return;
    // Hiding or showing a section makes the header emit sectionResized. The flag keeps
    // onSectionResized from storing those sizes in the model as if the user had chosen them.
    m_syncing = true;
    const int n = m_model->columnCount();
    for (int c = 0; c < n; ++c) {
        const GridColumn &col = m_model->column(c);
        setColumnHidden(c, !col.visible);
    }
    m_syncing = false;
    fitColumns();
    updateFrozenView();
    m_footer->update();
}

// Changes the model's column record and not the header, because syncColumns sets the header from
// that record and would undo a direct change.
void DataGrid::setColumnVisible(int column, bool visible)
{
    if (m_model)
        m_model->updateColumn(column, [visible](GridColumn &c) { c.visible = visible; });
}

bool DataGrid::isColumnVisible(int column) const
{
    return m_model && column >= 0 && column < m_model->columnCount() && m_model->column(column).visible;
}

void DataGrid::setColumnWidthOf(int column, int width)
{
    if (m_model)
        m_model->updateColumn(column, [width](GridColumn &c) { c.width = width; });
}

// The stored width is a minimum and the contents may widen it up to kMaxFittedWidth. With a stored
// width of 80, contents of 130 give 130 if the cap allows it, and contents of 60 give 80. The cap
// limits the contents only, so a larger stored width still wins. Fixed columns and an empty table
// keep the stored width.
int DataGrid::fittedColumnWidth(int column) const
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return 0;
    const GridColumn &col = m_model->column(column);
    if (col.widthFixed || m_model->rowCount() == 0)
        return col.width;
    const int contents = qMin(sizeHintForColumn(column), kMaxFittedWidth);
    return qMax(col.width, contents);
}

// Goes through the header's visual order from the right, since that can differ from the column
// numbers. Returns -1 when every column is hidden.
int DataGrid::lastShownColumn() const
{
    const QHeaderView *header = horizontalHeader();
    for (int visual = header->count() - 1; visual >= 0; --visual)
        if (const int logical = header->logicalIndex(visual); !isColumnHidden(logical))
            return logical;
    return -1;
}

void DataGrid::fitColumns()
{
    if (!m_model)
        return;
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    // The stretched last column takes its width as the least it shows.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const GridColumn &col = m_model->column(c);
        if (!col.visible || col.width <= 0)
            continue;
        if (const int w = fittedColumnWidth(c); columnWidth(c) != w)
            setColumnWidth(c, w);
    }
    // Restores the earlier value instead of clearing it, so a caller that had already set the flag
    // stays protected.
    m_syncing = wasSyncing;
}

void DataGrid::onSectionResized(int logical, int, int newSize)
{
    // The stretched last column's width is the grid's, not the user's.
    const bool stretched = horizontalHeader()->stretchLastSection() && logical == lastShownColumn();
    // Only a resize by the user reaches the model. Hidden columns are left out too, because hiding
    // reports a size of 0, which would replace the width to be used when the column is shown
    // again.
    if (!m_syncing && !stretched && m_model && newSize > 0 && !isColumnHidden(logical))
        m_model->noteColumnWidth(logical, newSize);
    if (logical <= frozenLastColumn())
        m_frozen->setColumnWidth(logical, newSize);
    updateFrozenView();
    m_footer->update();
}

// Counts shown columns only, in model order. With a count of 2 and column 1 of three hidden, the
// result is 2. When fewer columns are shown than the count asks for, the result is -1 and
// updateFrozenView hides the overlay.
int DataGrid::frozenLastColumn() const
{
    if (!m_model || m_frozenCount <= 0)
        return -1;
    int shown = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        if (++shown == m_frozenCount)
            return c;
    }
    return -1;
}

void DataGrid::setFrozenColumns(int count)
{
    m_frozenCount = qMax(0, count);
    updateFrozenView();
    m_footer->update();
}

void DataGrid::updateFrozenView()
{
    if (!m_frozen)
        return;
    const int last = frozenLastColumn();
    if (!m_model || last < 0) {
        m_frozen->hide();
        return;
    }
    int width = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const bool inside = c <= last && !isColumnHidden(c);
        // The overlay holds the same model, so the columns outside the frozen range must be hidden
        // in it one by one.
        m_frozen->setColumnHidden(c, !inside);
        if (inside) {
            m_frozen->setColumnWidth(c, columnWidth(c));
            width += columnWidth(c);
        }
    }
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->horizontalHeader()->setSortIndicatorShown(m_markerColumn >= 0);
    m_frozen->horizontalHeader()->setSortIndicator(m_markerColumn, m_markerOrder);
    const int left = (verticalHeader()->isHidden() ? 0 : verticalHeader()->width()) + frameWidth();
    // The overlay starts right of the row header and covers the column header and the cells, but
    // not the horizontal scroll bar. With a row header of 30, a frame of 1 and shown widths of 80
    // and 60, it starts at 31 and is 140 wide.
    m_frozen->setGeometry(left, frameWidth(), width, viewport()->height() + horizontalHeader()->height());
    m_frozen->show();
    m_frozen->raise();
    if (m_footerVisible)
        m_footer->raise();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    updateGeometries();
    placeFooter();
}

void DataGrid::placeFooter()
{
    if (!m_footer || !m_footerVisible)
        return;
    const QRect vp = viewport()->geometry();
    const int h = m_footer->sizeHint().height();
    // bottom() is the last row of pixels inside the viewport, hence the + 1. A viewport from 25 to
    // 224 with a footer of 20 gives a top of 205, so the footer ends exactly at 224.
    m_footer->setGeometry(vp.left(), vp.bottom() + 1 - h, vp.width(), h);
    m_footer->raise();
    m_footer->update();
}

void DataGrid::setTitleSort(bool enabled)
{
    m_titleSort = enabled;
    horizontalHeader()->setSectionsClickable(enabled);
    m_frozen->horizontalHeader()->setSectionsClickable(enabled);
}

// Shows the arrow only and sorts nothing; a column of -1 hides it. The values are kept so that
// updateFrozenView can apply them to the overlay's header again.
void DataGrid::setSortMarker(int column, Qt::SortOrder order)
{
    m_markerColumn = column;
    m_markerOrder = order;
    for (QHeaderView *h : {horizontalHeader(), m_frozen->horizontalHeader()}) {
        h->setSortIndicatorShown(column >= 0);
        h->setSortIndicator(column, order);
    }
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    // Must come before the base call, which moves the current cell; GridDelegate::buttonWasShown
    // depends on the earlier one.
    m_currentAtPress = currentIndex();
    QTableView::mousePressEvent(event);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenView();
    placeFooter();
}

void DataGrid::updateGeometries()
{
    // The constructor's own setup calls can lead here before the footer exists.
    if (!m_footer) {
        QTableView::updateGeometries();
        return;
    }
    // Changing scroll bars and viewport can call this method again from inside the base call; the
    // flag ends that recursion.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries();
    if (m_footerVisible) {
        // The footer lies over the bottom of the cells; the last rows can scroll above it.
        const int h = m_footer->sizeHint().height();
        // With rows 1000 high, a footer of 20 and a viewport of 300, the maximum becomes 720
        // instead of 700. At 720 the last row ends at 280, where the footer begins.
        const int needed = verticalHeader()->length() + h - viewport()->height();
        if (needed > verticalScrollBar()->maximum())
            verticalScrollBar()->setRange(0, qMax(0, needed));
    }
    m_inGeometry = false;
    updateFrozenView();
    placeFooter();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Footer texts follow the column positions, so only horizontal scrolling calls for a repaint.
    if (dx != 0 && m_footer)
        m_footer->update();
}

// Searches in the order seen on screen, beginning one step beyond the given cell and going on row
// by row, skipping hidden rows and columns. From the last of 4 columns the start is 4, so the
// inner loop does not run and the search continues at 0 in the next row. An invalid index means
// that no editable cell is left in that direction.
QModelIndex DataGrid::nextEditableCell(const QModelIndex &from, bool forward) const
{
    QAbstractItemModel *m = model();
    if (!m || !from.isValid())
        return {};
    const QHeaderView *header = horizontalHeader();
    const int columns = m->columnCount();
    const int rows = m->rowCount();
    const int step = forward ? 1 : -1;
    int row = from.row();
    int visual = header->visualIndex(from.column()) + step;
    while (row >= 0 && row < rows) {
        if (!isRowHidden(row)) {
            for (; visual >= 0 && visual < columns; visual += step) {
                const int column = header->logicalIndex(visual);
                if (isColumnHidden(column))
                    continue;
                const QModelIndex at = m->index(row, column);
                if (at.flags() & Qt::ItemIsEditable)
                    return at;
            }
        }
        row += step;
        visual = forward ? 0 : columns - 1;
    }
    return {};
}

// Looks at a single row, the current one or else the first. If that row has no shown editable
// cell, Enter and Tab keep the behaviour of QTableView.
bool DataGrid::walksEditableCells() const
{
    QAbstractItemModel *m = model();
    if (!m || editTriggers() == NoEditTriggers || m->rowCount() == 0)
        return false;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    for (int column = 0; column < m->columnCount(); ++column)
        if (!isColumnHidden(column) && (m->index(row, column).flags() & Qt::ItemIsEditable))
            return true;
    return false;
}

// The next closeEditor call uses the flag up and leaves the cursor where it is. If no editor
// closes, the timer clears it on return to the event loop, so a later editor is not held back by
// mistake.
void DataGrid::stayOnCell()
{
    m_stay = true;
    // Only the editor closing with this refusal.
    QTimer::singleShot(0, this, [this] { m_stay = false; });
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on like Tab: to the next cell that can be edited.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // On a cell that holds a refused text, Enter offers that text again.
    if (enter && state() != EditingState && m_model && !(event->modifiers() & ~Qt::KeypadModifier))
        if (const std::optional<QString> held = m_model->heldText(currentIndex())) {
            // The held text goes through setData again just as a typed value would, and the cursor
            // does not move on.
            m_model->setData(currentIndex(), *held, Qt::EditRole);
            event->accept();
            return;
        }
    // The keypad modifier is tolerated because Enter on the numeric keypad carries it; Enter with
    // Shift or Ctrl goes to the base class.
    if (enter && state() != EditingState && !(event->modifiers() & ~Qt::KeypadModifier) && walksEditableCells()) {
        QModelIndex next = nextEditableCell(currentIndex());
        if (!next.isValid() && m_pastLastCell)
            next = m_pastLastCell();
        if (next.isValid())
            setCurrentIndex(next);
        // Accepted even when there is no further cell, since an ignored Enter would pass to the
        // parent, where a dialog presses its default button.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter in a cell editor (the delegate's "submit" close) takes the value and moves on as Tab
    // does, opening the next editable cell.
    if (m_stay) {
        m_stay = false;
        hint = QAbstractItemDelegate::NoHint;
    } else if (hint == QAbstractItemDelegate::SubmitModelCache && walksEditableCells()) {
        // For this hint the base class calls moveCursor(MoveNext) and edits the cell it returns,
        // so Enter follows the same path as Tab, including m_pastLastCell.
        hint = QAbstractItemDelegate::EditNextItem;
    }
    QTableView::closeEditor(editor, hint);
}

void DataGrid::commitData(QWidget *editor)
{
    // A window being freed with a cell editor open: its own class is already gone (and with it
    // the document the value would go to), so the editor's value is dropped.
    if (const QWidget *w = window(); w != this && m_windowClass && w->metaObject() != m_windowClass)
        return;
    QTableView::commitData(editor);
}

void DataGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // metaObject() is virtual and reports only a base class once the window's own destructor has
    // finished. Comparing with the class stored here lets commitData recognise that moment.
    m_windowClass = window()->metaObject();
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if ((cursorAction == MoveNext || cursorAction == MovePrevious) && walksEditableCells()) {
        // Past the last editable cell Tab leaves the grid, unless the owner adds a line.
        const QModelIndex next = nextEditableCell(currentIndex(), cursorAction == MoveNext);
        if (!next.isValid() && cursorAction == MoveNext && m_pastLastCell)
            return m_pastLastCell();
        return next;
    }
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int last = frozenLastColumn();
    if (cursorAction == MoveLeft && current.isValid() && current.column() > last && last >= 0) {
        const int frozenWidth = m_frozen->width();
        const int x = visualRect(current).topLeft().x();
        // A cell left of the overlay's right edge would be hidden beneath it. With an overlay of
        // 140 and a cell at 100, the scroll value drops by 40 and the cell moves to 140.
        if (x < frozenWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth);
    }
    return current;
}

} // namespace meddesk
