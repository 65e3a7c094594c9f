// The export button: what a grid shows goes into the workbook, and reads back the same.
#include "KitTestSupport.h"
#include "engine/services/XlsxReadBack.h"

#include "ui/kit/DataGrid.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/SaveAsExcel.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace meddesk;
using namespace meddesk::test;

// Both tests build a small grid and answer the save question through a replaced callback, then
// judge the export by its return value, by the messages caught in Said and by the file itself.
// That callback outlives a single test, so each test keeps the previous one and puts it back.
class ExportToExcelTest : public QObject {
    Q_OBJECT
private slots:
    void exportsTheShownColumnsInTheGridsOrder();
    void cancelAndFailure();
};

namespace {

// Sets field and caption and leaves the rest at the GridColumn defaults, so a test changes just
// the property it is about.
GridColumn col(const char *field, const QString &caption)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.caption = caption;
    return c;
}

} // namespace

void ExportToExcelTest::exportsTheShownColumnsInTheGridsOrder()
{
    KitAccountSet set;
    Connection &db = set.db();
    auto insert = db.prepare(QStringLiteral("insert into BM_SP(BM, MC, XHGG, JJ, LSJ, YXQX, QY_FLAG) values(?, ?, ?, ?, ?, ?, ?)"));
    insert.exec({QStringLiteral("0002"), QStringLiteral("血压计"), QStringLiteral("HEM-7121"), QStringLiteral("80.5"),
                 QStringLiteral("199"), 730, QStringLiteral("T")});
    insert.exec({QStringLiteral("0010"), QStringLiteral("医用口罩"), QStringLiteral("17.5cm"), QStringLiteral("0.3"),
                 QStringLiteral("1.5"), 365, QStringLiteral("F")});
    RowSet rows = db.select(QStringLiteral("select BM, MC, XHGG, JJ, LSJ, YXQX, QY_FLAG from BM_SP order by BM"));
    // The query does not return ZDRQ; it is added in memory to give the export a date-time column.
    // Row 0 (0002) gets a value and row 1 (0010) stays empty, which the empty cell at row 4,
    // column 6 relies on.
    rows.addColumn(QStringLiteral("ZDRQ"), FieldType::DateTime);
    rows.setValue(0, u"ZDRQ", QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0)));

    GridModel model;
    GridColumn xhgg = col("XHGG", QStringLiteral("型号规格"));
    xhgg.visible = false;
    GridColumn flag = col("QY_FLAG", QStringLiteral("使用"));
    flag.checkBox = true;
    // The bar in the caption has to come out as a space in the sheet: 制单|时间 is read back as 制单 时间.
    GridColumn zdrq = col("ZDRQ", QStringLiteral("制单|时间"));
    zdrq.tag = 1;
    model.setColumns({col("BM", QStringLiteral("编码")), col("MC", QStringLiteral("名称")), xhgg, col("JJ", QStringLiteral("进价")),
                      col("LSJ", QStringLiteral("零售价")), col("YXQX", QStringLiteral("有效期")), flag, zdrq});
    model.setRowSet(rows);
    DataGrid grid;
    grid.setGridModel(&model);
    GridContext context;
    context.db = &db;
    context.userCode = QStringLiteral("0001");
    // Hiding cost takes out 进价. With 型号规格 hidden as well, six of the eight columns remain, hence
    // the title merged over A1:F1.
    context.hideCost = [] { return true; };
    ApplyGridLayout(&grid, context, QStringLiteral("FormZL_SP"), {});
    // The index counts hidden columns too: BM 0, MC 1, XHGG 2, JJ 3, LSJ 4. After the second call
    // 199 stands above 1.5, so 0002 is on sheet row 3 and 0010 on row 4.
    SortGridByTitle(&grid, 4);
    SortGridByTitle(&grid, 4);   // descending by 零售价

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("器械资料.xlsx"));
    QStringList asked;
    const SaveFileQuestion previous = SetSaveFileQuestion([&](QWidget *, const QString &caption, const QString &proposed,
                                                              const QString &filter) {
        asked << caption << proposed << filter;
        return file;
    });
    Said said;
    QVERIFY(ExportToExcel(&grid, QStringLiteral("器械资料")));
    // The lambda refers to locals of this test, and a failing check returns at once, so the old
    // callback goes back before the checks that follow.
    SetSaveFileQuestion(previous);
    // The first export proposes the user's documents folder (or the folder of an earlier one),
    // the next the folder the last one went to.
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0], QStringLiteral("另存为"));
    QCOMPARE(QFileInfo(asked[1]).fileName(), QStringLiteral("器械资料"));
    QVERIFY2(QFileInfo(asked[1]).isAbsolute(), qPrintable(asked[1]));
    QCOMPARE(asked[2], QStringLiteral("Excel files (*.xlsx)"));
    QVERIFY(said.texts.isEmpty());
    asked.clear();
    SetSaveFileQuestion([&](QWidget *, const QString &, const QString &proposed, const QString &) {
        asked << proposed;
        return QString();
    });
    QVERIFY(!ExportToExcel(&grid, QStringLiteral("器械资料")));
    SetSaveFileQuestion(previous);
    // The lambda now records the proposal alone, so one entry is expected. Its folder is the one
    // the first export wrote to.
    QCOMPARE(asked, QStringList{dir.filePath(QStringLiteral("器械资料"))});

    const XlsxSheet sheet = ReadXlsx(file);
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.text(1, 1), QStringLiteral("器械资料"));
    QCOMPARE(sheet.merges, QStringList{QStringLiteral("A1:F1")});
    // The hidden column and the cost column 进价 stay out; no gaps.
    QStringList captions;
    // Reads one column past the sixth, so a stray seventh caption would show up as a non-empty
    // last entry.
    for (int c = 1; c <= 7; ++c)
        captions << sheet.text(2, c);
    QCOMPARE(captions, (QStringList{"编码", "名称", "零售价", "有效期", "使用", "制单 时间", ""}));
    // Rows in the grid's order, values as stored, formats by kind.
    QCOMPARE(sheet.text(3, 1), QStringLiteral("0002"));
    // The text format keeps the leading zeros of 0002; as a number it would read 2.
    QCOMPARE(sheet.cell(3, 1).numFormat, QStringLiteral("@"));
    QCOMPARE(sheet.text(3, 2), QStringLiteral("血压计"));
    QCOMPARE(sheet.text(3, 3).toDouble(), 199.0);
    QCOMPARE(sheet.cell(3, 3).numFormat, QStringLiteral("0.00"));
    QCOMPARE(sheet.text(3, 4), QStringLiteral("730"));
    QCOMPARE(sheet.cell(3, 4).numFormat, QStringLiteral("0_ "));
    QCOMPARE(sheet.text(3, 5), QStringLiteral("T"));
    QCOMPARE(SerialText(sheet.text(3, 6)), QStringLiteral("2026-04-01 09:30:00"));
    QCOMPARE(sheet.cell(3, 6).numFormat, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    QCOMPARE(sheet.text(4, 1), QStringLiteral("0010"));
    QCOMPARE(sheet.text(4, 3).toDouble(), 1.5);
    QCOMPARE(sheet.text(4, 5), QStringLiteral("F"));
    QVERIFY(sheet.cell(4, 6).value.isEmpty());
    // One title row, one caption row and two data rows make four; nothing may follow them.
    QCOMPARE(sheet.maxRow, 4);
}

void ExportToExcelTest::cancelAndFailure()
{
    GridModel model;
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}});
    rows.appendRow({QStringLiteral("1")});
    model.setRowSet(rows);
    DataGrid grid;
    grid.setGridModel(&model);
    QTemporaryDir dir;
    Said said;

    // This is the original callback. The second replacement below ignores its return value, which
    // would be this cancelling lambda.
    SaveFileQuestion previous = SetSaveFileQuestion([](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
    QVERIFY(!ExportToExcel(&grid, QStringLiteral("t")));
    QVERIFY(said.texts.isEmpty());

    // The parent folders do not exist in the temporary directory, so writing the workbook must
    // fail.
    const QString bad = dir.filePath(QStringLiteral("missing/folder/t.xlsx"));
    SetSaveFileQuestion([&](QWidget *, const QString &, const QString &, const QString &) { return bad; });
    QVERIFY(!ExportToExcel(&grid, QStringLiteral("t")));
    QCOMPARE(said.texts.size(), 1);
    QCOMPARE(said.captions, QStringList{QStringLiteral("提示：")});
    QVERIFY(!QFile::exists(bad));
    // A failed export must not leave the grid with its repainting switched off.
    QVERIFY(grid.updatesEnabled());
    SetSaveFileQuestion(previous);
}

QTEST_MAIN(ExportToExcelTest)
#include "ExportToExcelTest.moc"
