// The data grid and its model: model contract, sorting by title, tick boxes, read-only and blue
// columns, footers, frozen columns, two-line titles, edit buttons, row colours and fetching in
// slices.
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace meddesk;

namespace {

RowSet devices()
{
    RowSet rs({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text},
               {QStringLiteral("JE"), FieldType::Number}, {QStringLiteral("SL"), FieldType::Integer},
               {QStringLiteral("QY_FLAG"), FieldType::Text}, {QStringLiteral("RQ"), FieldType::DateTime}});
    rs.appendRow({QStringLiteral("003"), QStringLiteral("天津"), QVariant::fromValue(Decimal::fromString(u"10")), 1,
                  QStringLiteral("T"), QDateTime(QDate(2026, 1, 2), QTime(0, 0))});
    rs.appendRow({QStringLiteral("001"), QStringLiteral("北京"), QVariant::fromValue(Decimal::fromString(u"9.5")), 2,
                  QStringLiteral("F"), QDateTime(QDate(2026, 1, 3), QTime(8, 5, 9))});
    rs.appendRow({QStringLiteral("002"), QStringLiteral("上海"), QVariant::fromValue(Decimal::fromString(u"100.125")), 3,
                  QStringLiteral("T"), QVariant()});
    return rs;
}

GridColumn column(const char *field, const QString &caption)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.caption = caption;
    return c;
}

QList<GridColumn> deviceColumns()
{
    GridColumn flag = column("QY_FLAG", QStringLiteral("使用"));
    flag.checkBox = true;
    GridColumn je = column("JE", QStringLiteral("金额|合计"));
    je.decimals = 2;
    return {column("BM", QStringLiteral("编码")), column("MC", QStringLiteral("名称")), je, column("SL", QStringLiteral("数量")),
            flag, column("RQ", QStringLiteral("日期"))};
}

QStringList columnTexts(const GridModel &m, int column)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r, column)).toString();
    return out;
}

} // namespace

class DataGridTest : public QObject {
    Q_OBJECT
private slots:
    void modelPassesTheModelTester();
    void titleClicksSortAndToggleTheMarker();
    void cellsShowAndTakeTypedValues();
    void readOnlyAndBlueColumns();
    void enterAndTabWalkTheEditableCells();
    void footersFollowTheData();
    void frozenColumnsAndTwoLineTitles();
    void editButtonsAndRowColours();
    void longListsAreFetchedInSlices();
    void aViewShowsRowsItsOwnerWrites();
    void columnsWithoutAStoredWidthFitTheirContentsAndTheLastStretches();
};

void DataGridTest::modelPassesTheModelTester()
{
    GridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(deviceColumns());
    model.setRowSet(devices());
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("天津市")));
    QVERIFY(model.insertRows(1, 2));
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("009")));
    model.sortBy(0, false);
    QVERIFY(model.removeRows(0, 2));
    model.sortBy(2, true);
    model.updateColumn(2, [](GridColumn &c) { c.caption = QStringLiteral("金额"); });
    // A fetched list: slices come in as rows are asked for. (The tester is attached after the
    // first slice, because it fetches from inside its own reset handler.)
    GridModel fetched;
    fetched.setFetcher(
        [&](int offset, int limit, const QString &, bool) {
            RowSet rs = devices();
            rs.clearRows();
            for (int i = offset; i < qMin(offset + limit, 7); ++i)
                rs.appendRow({QStringLiteral("%1").arg(i), QStringLiteral("x"), QVariant::fromValue(Decimal(i)), i, QStringLiteral("T"), QVariant()});
            return rs;
        },
        7, 3);
    QAbstractItemModelTester fetchTester(&fetched, QAbstractItemModelTester::FailureReportingMode::QtTest);
    while (fetched.canFetchMore())
        fetched.fetchMore();
    QCOMPARE(fetched.rowCount(), 7);
    QVERIFY(fetched.setData(fetched.index(6, 1), QStringLiteral("y")));
    // An unsorted automatic model over a RowSet of its own.
    GridModel plain;
    QAbstractItemModelTester tester2(&plain, QAbstractItemModelTester::FailureReportingMode::QtTest);
    plain.setRowSet(devices());
    QCOMPARE(plain.columnCount(), 6);
    QCOMPARE(plain.headerData(1, Qt::Horizontal).toString(), QStringLiteral("MC"));
}

void DataGridTest::titleClicksSortAndToggleTheMarker()
{
    GridModel model;
    model.setColumns(deviceColumns() << [] {
        GridColumn calc;
        calc.caption = QStringLiteral("计算");
        calc.calculate = [](const RowSet &rows, int r) { return rows.text(r, u"BM") + u'!'; };
        return calc;
    }());
    model.setRowSet(devices());
    DataGrid grid;
    grid.setGridModel(&model);
    grid.setTitleSort(true);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.horizontalHeader();
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };

    clickTitle(2); // no marker: ascending
    QCOMPARE(columnTexts(model, 0), (QStringList{"001", "003", "002"}));
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickTitle(2); // ascending marker: descending
    QCOMPARE(columnTexts(model, 0), (QStringList{"002", "003", "001"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickTitle(2); // descending marker: ascending again
    QCOMPARE(columnTexts(model, 0), (QStringList{"001", "003", "002"}));
    clickTitle(1); // names in pinyin order
    QCOMPARE(columnTexts(model, 1), (QStringList{"北京", "上海", "天津"}));
    // A calculated column is not sorted, and its marker stays where it was.
    SortGridByTitle(&grid, 6);
    QCOMPARE(columnTexts(model, 1), (QStringList{"北京", "上海", "天津"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    // The RowSet itself keeps its order; the model maps.
    QCOMPARE(model.rowSet().text(0, u"BM"), QStringLiteral("003"));
    QCOMPARE(model.sourceRow(0), 1);
}

void DataGridTest::cellsShowAndTakeTypedValues()
{
    GridModel model;
    model.setColumns(deviceColumns());
    model.setRowSet(devices());
    // Decimals, dates (time shown only when there is one), tick boxes.
    QCOMPARE(columnTexts(model, 2), (QStringList{"10.00", "9.50", "100.13"}));
    QCOMPARE(columnTexts(model, 5), (QStringList{"2026-01-02", "2026-01-03 08:05:09", ""}));
    QCOMPARE(model.data(model.index(0, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(1, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.data(model.index(0, 4)).isNull());
    QVERIFY(model.flags(model.index(0, 4)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, 4)) & Qt::ItemIsEditable));

    QVERIFY(model.setData(model.index(1, 4), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(model.rowSet().text(1, u"QY_FLAG"), QStringLiteral("T"));
    QVERIFY(model.setData(model.index(0, 4), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model.rowSet().text(0, u"QY_FLAG"), QStringLiteral("F"));

    // Typed numbers are exact decimals, rounded to the stored places when the column has them.
    model.updateColumn(2, [](GridColumn &c) { c.storeDecimals = 2; });
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("12.345")));
    QCOMPARE(model.rowSet().decimal(0, u"JE"), Decimal::fromString(u"12.35"));
    QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("12,3x")));
    QVERIFY(!model.setData(model.index(0, 3), QStringLiteral("zwei")));
    QVERIFY(model.setData(model.index(0, 3), QString()));
    QVERIFY(model.rowSet().value(0, u"SL").isNull());
    QVERIFY(model.setData(model.index(2, 5), QStringLiteral("2026-05-01")));
    QCOMPARE(model.rowSet().dateTime(2, u"RQ"), QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    QCOMPARE(model.modifiedRows(), (QList<int>{0, 1, 2}));
    QVERIFY(model.isModified());

    // Refused by the window's edit filter.
    model.setEditFilter([](int row, int, const QVariant &) { return row != 1; });
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("x")));
    QCOMPARE(model.rowSet().text(1, u"MC"), QStringLiteral("北京"));

    // Deleting a loaded row keeps its values for the save; a new row just goes.
    model.clearPending();
    QVERIFY(model.insertRows(3, 1));
    QVERIFY(model.removeRows(3, 1));
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(model.deletedRows().size(), 1);
    QCOMPARE(model.deletedRows()[0][0].toString(), QStringLiteral("003"));
    QCOMPARE(model.rowCount(), 2);
    model.setInsertAllowed(false);
    QVERIFY(!model.insertRows(0, 1));
}

void DataGridTest::readOnlyAndBlueColumns()
{
    GridModel model;
    QList<GridColumn> cols = deviceColumns();
    cols << column("CKBM", QStringLiteral("仓库")) << column("CKMC", QStringLiteral("仓库名称"));
    RowSet rows = devices();
    rows.addColumn(QStringLiteral("CKBM"), FieldType::Text);
    rows.addColumn(QStringLiteral("CKMC"), FieldType::Text);
    model.setColumns(cols);
    model.setRowSet(rows);
    DataGrid grid;
    grid.setGridModel(&model);

    SetColumnsReadOnly(&grid, QStringLiteral("MC, ckbm"), false, Qt::blue);
    SetColumnsReadOnly(&grid, QStringLiteral("BM,SL"), true, Qt::black);
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    QVERIFY(model.column(6).editButton && model.column(6).editButtonAlways);
    QVERIFY(!model.column(1).editButton);
    // "MC" is listed, "M" would not be: names are matched whole.
    SetColumnsReadOnly(&grid, QStringLiteral("M"), true, Qt::red);
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    SetBlueColumnsReadOnly(&grid, true);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(model.index(0, 6)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    SetBlueColumnsReadOnly(&grid, false);
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    ShowWarehouseColumns(&grid, false);
    QVERIFY(grid.isColumnHidden(6) && grid.isColumnHidden(7));
    QVERIFY(!grid.isColumnHidden(1));
    ShowWarehouseColumns(&grid, true);
    QVERIFY(!grid.isColumnHidden(6) && !grid.isColumnHidden(7));
}

void DataGridTest::enterAndTabWalkTheEditableCells()
{
    GridModel model;
    model.setColumns(deviceColumns());
    model.setRowSet(devices());
    DataGrid grid;
    grid.setGridModel(&model);
    SetColumnsReadOnly(&grid, QStringLiteral("BM,SL"), true, Qt::black);
    grid.show();
    QApplication::setActiveWindow(&grid);
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    grid.setCurrentIndex(model.index(0, 1));
    auto at = [&] { return std::pair{grid.currentIndex().row(), grid.currentIndex().column()}; };

    // Enter passes the read-only 数量 and the tick box, and goes from the line's last editable
    // cell to the next line's first.
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(at(), std::pair(0, 2));
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(at(), std::pair(0, 5));
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(at(), std::pair(1, 1));
    QTest::keyClick(&grid, Qt::Key_Tab);
    QCOMPARE(at(), std::pair(1, 2));
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(at(), std::pair(1, 1));

    // In a cell editor Enter takes the value and opens the next editable cell; Tab does the same.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Beijing"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(model.rowSet().text(1, u"MC"), QStringLiteral("Beijing"));
    QCOMPARE(at(), std::pair(1, 2));
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7.5"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_COMPARE(model.rowSet().decimal(1, u"JE"), Decimal::fromString(u"7.5"));
    QCOMPARE(at(), std::pair(1, 5));

    // Without an editable cell Enter and Tab keep the table's meaning.
    SetColumnsReadOnly(&grid, QStringLiteral("MC,JE,RQ"), true, Qt::black);
    QApplication::focusWidget()->clearFocus();
    grid.setFocus();
    grid.setCurrentIndex(model.index(0, 0));
    QSignalSpy activated(&grid, &QAbstractItemView::activated);
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(at(), std::pair(0, 0));
}

void DataGridTest::footersFollowTheData()
{
    GridModel model;
    model.setColumns(deviceColumns());
    model.setRowSet(devices());
    DataGrid grid;
    grid.setGridModel(&model);
    grid.resize(600, 300);
    SetGridFooter(&grid, QStringLiteral("BM"), QStringLiteral("JE,SL"));
    QVERIFY(grid.isFooterVisible());
    QCOMPARE(grid.footer()->font().family(), QStringLiteral("宋体"));
    QCOMPARE(grid.footer()->font().pointSize(), 9);
    QCOMPARE(grid.footer()->cellText(0), QStringLiteral("合计(记录:3)"));
    QCOMPARE(grid.footer()->cellText(2), QStringLiteral("119.63"));  // 10 + 9.5 + 100.125
    QCOMPARE(grid.footer()->cellText(3), QString());                 // an integer column gets no sum
    QCOMPARE(grid.footer()->cellText(1), QString());
    // The sums follow edits and new rows; the label keeps the count of its call.
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("20")));
    QCOMPARE(grid.footer()->cellText(2), QStringLiteral("129.63"));
    QVERIFY(model.insertRows(3, 1));
    QVERIFY(model.setData(model.index(3, 2), QStringLiteral("0.37")));
    QCOMPARE(grid.footer()->cellText(2), QStringLiteral("130.00"));
    QCOMPARE(grid.footer()->cellText(0), QStringLiteral("合计(记录:3)"));
    // A count cell follows the rows.
    model.updateColumn(1, [](GridColumn &c) { c.footer = {GridFooterCell::Count, {}}; });
    QCOMPARE(grid.footer()->cellText(1), QStringLiteral("4"));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The footer sits over the bottom of the cells, as wide as they are.
    QCOMPARE(grid.footer()->geometry().bottom(), grid.viewport()->geometry().bottom());
    QCOMPARE(grid.footer()->width(), grid.viewport()->width());
}

void DataGridTest::frozenColumnsAndTwoLineTitles()
{
    GridModel model;
    model.setColumns(deviceColumns());
    model.setRowSet(devices());
    DataGrid grid;
    grid.setGridModel(&model);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("金额\n合计"));
    QCOMPARE(grid.horizontalHeader()->height() >= 2 * grid.fontMetrics().height(), true);

    grid.setColumnVisible(0, false);
    grid.setFrozenColumns(2);   // the first two shown columns: 名称 and 金额
    QTableView *frozen = grid.frozenView();
    QVERIFY(frozen->isVisible());
    QVERIFY(frozen->isColumnHidden(0));
    QVERIFY(!frozen->isColumnHidden(1) && !frozen->isColumnHidden(2));
    QVERIFY(frozen->isColumnHidden(3));
    QCOMPARE(frozen->width(), grid.columnWidth(1) + grid.columnWidth(2));
    // Scrolling sideways leaves the frozen part in place and moves the rest.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QCOMPARE(frozen->columnViewportPosition(1), 0);
    QVERIFY(grid.columnViewportPosition(1) < 0);
    // Widths follow a resize of a frozen column.
    grid.horizontalHeader()->resizeSection(1, 111);
    QCOMPARE(frozen->columnWidth(1), 111);
    QCOMPARE(model.column(1).width, 111);
    grid.setFrozenColumns(0);
    QVERIFY(!frozen->isVisible());
}

void DataGridTest::editButtonsAndRowColours()
{
    GridModel model;
    QList<GridColumn> cols = deviceColumns();
    cols[1].editButton = true;
    model.setColumns(cols);
    model.setRowSet(devices());
    model.setRowStyle([](const RowSet &rows, int r) {
        return rows.text(r, u"QY_FLAG") == u"F" ? GridRowStyle{Qt::yellow, Qt::red} : GridRowStyle{};
    });
    QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    QCOMPARE(model.data(model.index(1, 3), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(model.data(model.index(0, 0), Qt::BackgroundRole).isNull());

    DataGrid grid;
    grid.setGridModel(&model);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicks(&grid, &DataGrid::editButtonClicked);
    const QModelIndex cell = model.index(2, 1);
    grid.setCurrentIndex(cell);
    const QRect button = GridDelegate::buttonRect(grid.visualRect(cell));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks[0][0].toInt(), 2);
    QCOMPARE(clicks[0][1].toInt(), 1);
    // Only the current cell shows the button unless it is always shown.
    const QModelIndex other = model.index(0, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, GridDelegate::buttonRect(grid.visualRect(other)).center());
    QCOMPARE(clicks.count(), 1);
}

void DataGridTest::longListsAreFetchedInSlices()
{
    constexpr int total = 100000;
    QList<std::tuple<int, int, QString, bool>> calls;
    GridModel model;
    model.setFetcher(
        [&](int offset, int limit, const QString &order, bool desc) {
            calls.append({offset, limit, order, desc});
            RowSet rs({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text}});
            for (int i = offset; i < qMin(total, offset + limit); ++i)
                rs.appendRow({QStringLiteral("%1").arg(desc ? total - 1 - i : i, 6, 10, QChar(u'0')), QStringLiteral("器械")});
            return rs;
        },
        total, 100);
    DataGrid grid;
    grid.setGridModel(&model);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QVERIFY(model.rowCount() < 1000);
    QCOMPARE(std::get<0>(calls.first()), 0);
    // Scrolling to the end fetches the next slice, not the rest.
    const int before = model.rowCount();
    grid.scrollToBottom();
    QTest::qWait(50);
    QVERIFY(model.rowCount() > before);
    QVERIFY(model.rowCount() <= before + 200);
    for (const auto &call : calls)
        QCOMPARE(std::get<1>(call), 100);
    // A title sort asks the source for its order and starts again at the first slice.
    grid.setTitleSort(true);
    calls.clear();
    SortGridByTitle(&grid, 0);
    SortGridByTitle(&grid, 0);
    QCOMPARE(std::get<0>(calls.last()), 0);
    QCOMPARE(std::get<2>(calls.last()), QStringLiteral("BM"));
    QCOMPARE(std::get<3>(calls.last()), true);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("099999"));
}

void DataGridTest::aViewShowsRowsItsOwnerWrites()
{
    RowSet owned = devices();
    GridModel view;
    QAbstractItemModelTester tester(&view, QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.setColumns(deviceColumns());
    QList<QVariant> typed;
    view.setEditFilter([&](int, int, const QVariant &v) {
        typed << v;
        return true;
    });
    view.setRowView(&owned);
    QVERIFY(view.isView());
    QCOMPARE(view.rowCount(), 3);
    // A typed value reaches the owner through the filter only; the view neither stores it nor
    // adds or removes rows.
    QVERIFY(!view.setData(view.index(0, 1), QStringLiteral("天津市")));
    QCOMPARE(typed, QList<QVariant>{QStringLiteral("天津市")});
    QCOMPARE(owned.text(0, u"MC"), QStringLiteral("天津"));
    QVERIFY(!view.insertRows(0, 1));
    QVERIFY(!view.removeRows(0, 1));
    // The owner's change of a row reaches the shown row of a sorted view, with the footers.
    view.sortBy(0, false); // 001, 002, 003
    QSignalSpy changed(&view, &QAbstractItemModel::dataChanged);
    QSignalSpy footers(&view, &GridModel::footerChanged);
    owned.setValue(0, u"MC", QStringLiteral("天津市"));
    view.rowChanged(0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
    QCOMPARE(footers.count(), 1);
    QCOMPARE(view.data(view.index(2, 1)).toString(), QStringLiteral("天津市"));
    // Rows the owner removed read as empty until it resets the view.
    owned.removeRow(2);
    QVERIFY(!view.value(1, 0).isValid());
    view.rowsReset();
    QCOMPARE(view.rowCount(), 2);
    QCOMPARE(columnTexts(view, 0), (QStringList{QStringLiteral("003"), QStringLiteral("001")}));
}

void DataGridTest::columnsWithoutAStoredWidthFitTheirContentsAndTheLastStretches()
{
    RowSet rows({{QStringLiteral("ID"), FieldType::Text}, {QStringLiteral("JE"), FieldType::Number},
                 {QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("BZ"), FieldType::Text}});
    rows.appendRow({QStringLiteral("XSD2612280001"), QVariant::fromValue(Decimal::fromString(u"1234567.89")),
                    QStringLiteral("00012345678"), QStringLiteral("备注")});
    GridColumn id = column("ID", QStringLiteral("单号"));
    GridColumn je = column("JE", QStringLiteral("金额"));
    je.decimals = 2;
    GridColumn bm = column("BM", QStringLiteral("编码"));
    GridColumn bz = column("BZ", QStringLiteral("备注"));
    for (GridColumn *c : {&id, &je, &bm, &bz})
        c->width = 30;   // a declared width too narrow for the values
    GridModel model;
    model.setColumns({id, je, bm, bz});
    DataGrid grid;
    grid.setGridModel(&model);
    grid.resize(900, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    model.setRowSet(rows);
    QCoreApplication::processEvents();
    const QFontMetrics fm = grid.fontMetrics();
    // Number, amount and code are shown whole.
    for (int c = 0; c < 3; ++c) {
        const QString shown = model.data(model.index(0, c)).toString();
        QVERIFY2(grid.columnWidth(c) > fm.horizontalAdvance(shown), qPrintable(shown));
    }
    // The last column takes the width left.
    const int used = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2) + grid.columnWidth(3);
    QVERIFY2(used >= grid.viewport()->width() - 1, qPrintable(QString::number(used)));
    QCOMPARE(model.column(3).width, 30);

    // A width the user set (or a stored layout gave) stays as it is, through a reload too.
    grid.horizontalHeader()->resizeSection(0, 40);
    QCOMPARE(model.column(0).width, 40);
    QVERIFY(model.column(0).widthFixed);
    model.setRowSet(rows);
    QCoreApplication::processEvents();
    QCOMPARE(grid.columnWidth(0), 40);
    QVERIFY(grid.columnWidth(2) > fm.horizontalAdvance(QStringLiteral("00012345678")));
}

QTEST_MAIN(DataGridTest)
#include "DataGridTest.moc"
