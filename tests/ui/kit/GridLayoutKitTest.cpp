// Layouts, decimals, cost hiding and the column-settings dialog against a file account set.
#include "KitTestSupport.h"

#include "services/GridLayout.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/SetDisplayStyleForm.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// One row is enough for the layout tests. The prices are built from strings so that they are exact
// decimals, and 1.23456 has more places than the tested formats show, so that rounding becomes
// visible.
RowSet deviceRows()
{
    RowSet rs({{QStringLiteral("BM"), FieldType::Text},   {QStringLiteral("MC"), FieldType::Text},
               {QStringLiteral("JJ"), FieldType::Number}, {QStringLiteral("LSJ"), FieldType::Number},
               {QStringLiteral("CBJJ"), FieldType::Number}, {QStringLiteral("BZ"), FieldType::Text}});
    rs.appendRow({QStringLiteral("0001"), QStringLiteral("体温计"), QVariant::fromValue(Decimal::fromString(u"1.23456")),
                  QVariant::fromValue(Decimal::fromString(u"12.5")), QVariant::fromValue(Decimal::fromString(u"1.3")),
                  QStringLiteral("x")});
    return rs;
}

// A device grid as a window designs it: the remark column is left out of the settings (Tag 1).
struct DeviceGrid {
    // Declared before the grid and thus destroyed after it, since the grid points to the model.
    GridModel model;
    DataGrid grid;
    DeviceGrid()
    {
        const auto col = [](const char *f, const QString &caption, int width) {
            GridColumn c;
            c.field = QLatin1String(f);
            c.caption = caption;
            c.width = width;
            return c;
        };
        GridColumn bz = col("BZ", QStringLiteral("备注"), 60);
        bz.tag = 1;
        model.setColumns({col("BM", QStringLiteral("编码"), 80), col("MC", QStringLiteral("名称"), 100),
                          col("JJ", QStringLiteral("进价"), 70), col("LSJ", QStringLiteral("零售价"), 70),
                          col("CBJJ", QStringLiteral("成本均价"), 70), bz});
        model.setRowSet(deviceRows());
        grid.setGridModel(&model);
        grid.resize(700, 300);
    }
    // Reads the model and includes hidden columns, so the list always has the same length as the
    // column set.
    QStringList captions() const
    {
        QStringList out;
        for (const GridColumn &c : model.columns())
            out << c.caption;
        return out;
    }
    // Asks the grid and not the columns' own flag, so the tests see what is really on screen, cost
    // hiding included.
    QList<bool> shown() const
    {
        QList<bool> out;
        for (int c = 0; c < model.columnCount(); ++c)
            out << !grid.isColumnHidden(c);
        return out;
    }
};

// Builds a context with fixed answers. The right is denied when `setupRight` is false, but the
// denial is recorded only if an owner is passed, as that is the case in which a user would get a
// message. The lambda keeps the bare `denials` pointer, so the list must outlive the context.
GridContext contextFor(Connection &db, const QString &user, bool hideCost, bool setupRight, QStringList *denials = nullptr)
{
    GridContext c;
    c.db = &db;
    c.userCode = user;
    c.hideCost = [hideCost] { return hideCost; };
    c.rightDenied = [setupRight, denials](QWidget *owner, const QString &right) {
        if (setupRight)
            return false;
        if (owner && denials)
            *denials << right;
        return true;
    };
    return c;
}

// Edits a row of the settings dialog the way its view would. Column 2 is the user's caption, 3 the
// width and 4 the shown mark, which needs CheckStateRole. A refused edit fails the test, so
// expected refusals call setData directly.
void setRow(GridModel *rows, int row, int column, const QVariant &value, int role = Qt::EditRole)
{
    QVERIFY(rows->setData(rows->index(row, column), value, role));
}

} // namespace

// The tests share one path: a context says who the user is and what they may do, ApplyGridLayout
// brings the stored layout, decimals and cost hiding to a grid, and the settings dialog edits that
// layout and applies it on closing. Each test has its own account set, so nothing stored by one
// reaches another.
class GridLayoutKitTest : public QObject {
    Q_OBJECT
private slots:
    void savedLayoutComesBackForTheSameUserAndKeyOnly();
    void costColumnsVanishWithoutSeeCb();
    void decimalsFollowGgTbXs();
    void frozenColumnsNeedShownColumnsBehindThem();
    void withoutSetupBlOnlyCaptionsChange();
    void priceColumnsEditControlsAndAddedFields();
};

// Follows one layout through its whole life: edited and saved in the dialog, applied to the first
// grid, loaded into a second, withheld from another user and another key, and finally cleared and
// seeded anew.
void GridLayoutKitTest::savedLayoutComesBackForTheSameUserAndKeyOnly()
{
    KitAccountSet set;
    Said said;
    const GridContext mine = contextFor(set.db(), QStringLiteral("0001"), false, true);
    DeviceGrid first;
    ApplyGridLayout(&first.grid, mine, QStringLiteral("FormZL_SP"), {});
    {
        TFormSetDisplayStyle dialog(&first.grid, QStringLiteral("FormZL_SP"), {}, mine);
        // Watches the dialog's model for broken signals or indexes during all the edits below. It
        // is declared after the dialog, so it goes before the model it watches.
        QAbstractItemModelTester tester(dialog.rowsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("表栏设置"));
        GridModel *rows = dialog.rowsModel();
        // One row per column but the Tag-1 remark.
        QCOMPARE(rows->rowCount(), 5);
        QCOMPARE(rows->data(rows->index(1, 1)).toString(), QStringLiteral("名称"));
        QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("栏名\n默认"));
        // The rows mirror the grid's columns, so a view must not be able to add one.
        QVERIFY(!rows->insertRows(0, 1));
        setRow(rows, 1, 2, QStringLiteral("器械名称"));
        setRow(rows, 0, 3, 150);
        setRow(rows, 3, 4, Qt::Unchecked, Qt::CheckStateRole);
        dialog.frozenEdit()->setText(QStringLiteral("1"));
        dialog.show();
        // Saving stores the layout but leaves the dialog open; the grid itself changes when the
        // dialog is closed. The buttons are found by object name, so renaming them would break the
        // test.
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbSave")), Qt::LeftButton);
        QCOMPARE(said.texts, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(said.captions, QStringList{QStringLiteral("提示：")});
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbExit")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }
    // Closing applied the rows to the grid it was opened for.
    QCOMPARE(first.model.column(1).caption, QStringLiteral("器械名称"));
    QCOMPARE(first.grid.columnWidth(0), 150);
    QVERIFY(first.grid.isColumnHidden(3));
    QCOMPARE(first.grid.frozenColumns(), 1);
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from GG_TB_GS where CZYBM = '0001' and BBName = 'FormZL_SP'")).toInt(), 5);

    // The same user and key get it back in a new window ...
    DeviceGrid again;
    ApplyGridLayout(&again.grid, mine, QStringLiteral("FormZL_SP"), {});
    QCOMPARE(again.captions(), (QStringList{"编码", "器械名称", "进价", "零售价", "成本均价", "备注"}));
    QCOMPARE(again.model.column(0).width, 150);
    // The remark column has no stored row, yet it stays visible: a column that the layout does not
    // mention keeps its design.
    QCOMPARE(again.shown(), (QList<bool>{true, true, true, false, true, true}));
    QCOMPARE(again.grid.frozenColumns(), 1);
    // ... another user, or another grid key, do not.
    for (const auto &[user, key] : {std::pair{QStringLiteral("0002"), QStringLiteral("FormZL_SP")},
                                    std::pair{QStringLiteral("0001"), QStringLiteral("CLD")}}) {
        DeviceGrid other;
        ApplyGridLayout(&other.grid, contextFor(set.db(), user, false, true), key, {});
        QCOMPARE(other.captions(), (QStringList{"编码", "名称", "进价", "零售价", "成本均价", "备注"}));
        QCOMPARE(other.model.column(0).width, 80);
        QCOMPARE(other.shown(), (QList<bool>{true, true, true, true, true, true}));
        QCOMPARE(other.grid.frozenColumns(), 0);
    }

    // A reopened dialog takes the grid's current widths into the stored rows; clearing and
    // saving removes them, and the next opening seeds them again.
    again.grid.horizontalHeader()->resizeSection(1, 222);
    {
        TFormSetDisplayStyle dialog(&again.grid, QStringLiteral("FormZL_SP"), {}, mine);
        // The width comes from the grid (222, just dragged) while the caption in the same row
        // still comes from the store, so both sources must be merged on opening.
        QCOMPARE(dialog.rowsModel()->data(dialog.rowsModel()->index(1, 3)).toInt(), 222);
        QCOMPARE(dialog.rowsModel()->data(dialog.rowsModel()->index(1, 2)).toString(), QStringLiteral("器械名称"));
        // Deleting empties the rows in the dialog; it is the save after it that removes them from
        // the table. Both clicks are needed for the count of 0 below.
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbDelete")), Qt::LeftButton);
        QCOMPARE(dialog.rowsModel()->rowCount(), 0);
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbSave")), Qt::LeftButton);
        dialog.reject();
    }
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from GG_TB_GS where CZYBM = '0001'")).toInt(), 0);
    // With nothing stored, the dialog builds its rows from the grid again, five of them because
    // the remark is still left out.
    TFormSetDisplayStyle reseeded(&again.grid, QStringLiteral("FormZL_SP"), {}, mine);
    QCOMPARE(reseeded.rowsModel()->rowCount(), 5);
}

void GridLayoutKitTest::costColumnsVanishWithoutSeeCb()
{
    KitAccountSet set;
    Said said;
    // The stored layout shows every column, cost columns included.
    QList<GridLayoutRow> rows;
    const QStringList captions{"编码", "名称", "进价", "零售价", "成本均价"};
    // The index ties each row to a column by position, so the captions must stand in the order in
    // which DeviceGrid designs its columns.
    for (int i = 0; i < captions.size(); ++i)
        rows.append({i, captions[i], QString(), 70, true});
    SaveGridLayout(set.db(), QStringLiteral("0001"), QStringLiteral("FormZL_SP"), rows, 0);

    const GridContext noCost = contextFor(set.db(), QStringLiteral("0001"), true, true);
    DeviceGrid grid;
    ApplyGridLayout(&grid.grid, noCost, QStringLiteral("FormZL_SP"), {});
    // Columns 2 (进价) and 4 (成本均价) are hidden although their stored rows say shown: the missing
    // right outranks the layout.
    QCOMPARE(grid.shown(), (QList<bool>{true, true, false, true, false, true}));
    // A window's own extra cost columns go too.
    DeviceGrid extra;
    ApplyGridLayout(&extra.grid, noCost, QStringLiteral("FormZL_SP"), QStringLiteral("[LSJ]"));
    QCOMPARE(extra.shown(), (QList<bool>{true, true, false, false, false, true}));
    // Without a grid key the cost hiding still applies.
    DeviceGrid keyless;
    ApplyGridLayout(&keyless.grid, noCost, {}, {});
    QCOMPARE(keyless.shown(), (QList<bool>{true, true, false, true, false, true}));

    // In the dialog the cost rows cannot be switched, and closing keeps them hidden.
    {
        TFormSetDisplayStyle dialog(&grid.grid, QStringLiteral("FormZL_SP"), {}, noCost);
        GridModel *m = dialog.rowsModel();
        // Switching a cost row is refused and its mark stays checked. The stored layout thus keeps
        // the column as shown for the day the user has the right, while the grid goes on hiding
        // it.
        QVERIFY(!m->setData(m->index(4, 4), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!m->setData(m->index(2, 4), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(m->setData(m->index(1, 4), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(m->data(m->index(4, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        dialog.reject();
    }
    // 名称 is now hidden by the user's own choice and the two cost columns still by the right, so
    // closing has to apply both.
    QCOMPARE(grid.shown(), (QList<bool>{true, false, false, true, false, true}));

    // A user with SEE_CB sees them.
    DeviceGrid seeing;
    ApplyGridLayout(&seeing.grid, contextFor(set.db(), QStringLiteral("0001"), false, true), QStringLiteral("FormZL_SP"), {});
    // 名称 is visible again because the dialog above was closed without saving, so the stored layout
    // never changed.
    QCOMPARE(seeing.shown(), (QList<bool>{true, true, true, true, true, true}));
    QVERIFY(said.texts.isEmpty());
}

void GridLayoutKitTest::decimalsFollowGgTbXs()
{
    KitAccountSet set;
    // Starts from an empty table so that the two rows below are the only rules. FW lists the
    // fields between commas, with one before the first and one after the last, and XSW is the
    // number of places.
    set.db().execute(QStringLiteral("delete from GG_TB_XS"));
    set.db().execute(QStringLiteral("insert into GG_TB_XS(XM, XSW, FW) values('零售价', 0, ',LSJ,P1,')"));
    set.db().execute(QStringLiteral("insert into GG_TB_XS(XM, XSW, FW) values('进价', 3, ',JJ,')"));
    DeviceGrid grid;
    ApplyGridLayout(&grid.grid, contextFor(set.db(), QStringLiteral("0001"), false, true), {}, {});
    // Zero places give a format that ends in the point, three give 0.000. CBJJ is in no rule and
    // falls back to two places, and a text column gets no format.
    QCOMPARE(grid.model.column(3).displayFormat, QStringLiteral("0."));
    QCOMPARE(grid.model.column(2).displayFormat, QStringLiteral("0.000"));
    QCOMPARE(grid.model.column(4).displayFormat, QStringLiteral("0.00"));
    QCOMPARE(grid.model.column(0).displayFormat, QString());
    // A half is rounded up here: 12.5 shows as 13, where rounding to the even digit would give 12.
    QCOMPARE(grid.model.data(grid.model.index(0, 3)).toString(), QStringLiteral("13"));      // 12.5
    QCOMPARE(grid.model.data(grid.model.index(0, 2)).toString(), QStringLiteral("1.235"));   // 1.23456
    QCOMPARE(grid.model.data(grid.model.index(0, 4)).toString(), QStringLiteral("1.30"));
    // The value is tested as a bit mask because it may carry vertical alignment flags too.
    QVERIFY(grid.model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(grid.model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    // Typed values take the places of a list loaded from the database ...
    QVERIFY(grid.model.setData(grid.model.index(0, 2), QStringLiteral("2.34567")));
    // The value itself is rounded on entry, not just its display: 2.34567 is stored as 2.346 by
    // the three places for JJ.
    QCOMPARE(grid.model.rowSet().decimal(0, u"JJ"), Decimal::fromString(u"2.346"));
    // ... but an in-memory document keeps what it computes.
    DeviceGrid document;
    // With this flag the model stores all the digits typed and rounds for display alone, so
    // 2.34567 stays in the row set while the cell shows 2.346.
    document.model.setClientDataSet(true);
    ApplyGridLayout(&document.grid, contextFor(set.db(), QStringLiteral("0001"), false, true), {}, {});
    QVERIFY(document.model.setData(document.model.index(0, 2), QStringLiteral("2.34567")));
    QCOMPARE(document.model.rowSet().decimal(0, u"JJ"), Decimal::fromString(u"2.34567"));
    QCOMPARE(document.model.data(document.model.index(0, 2)).toString(), QStringLiteral("2.346"));

    // The same places for a model without a grid.
    GridModel bare;
    bare.setRowSet(deviceRows());
    ApplyDecimalFormats(&bare, DecimalFormats::load(set.db()));
    QCOMPARE(bare.column(3).displayFormat, QStringLiteral("0."));
    QCOMPARE(bare.column(4).displayFormat, QStringLiteral("0.00"));
    QCOMPARE(bare.column(0).displayFormat, QString());
}

void GridLayoutKitTest::frozenColumnsNeedShownColumnsBehindThem()
{
    KitAccountSet set;
    Said said;
    const GridContext mine = contextFor(set.db(), QStringLiteral("0001"), false, true);
    // A stored count equal to the column count freezes nothing.
    SaveGridLayout(set.db(), QStringLiteral("0001"), QStringLiteral("K"), {}, 6);
    DeviceGrid grid;
    ApplyGridLayout(&grid.grid, mine, QStringLiteral("K"), {});
    // DeviceGrid has six columns, so freezing six would leave none to scroll.
    QCOMPARE(grid.grid.frozenColumns(), 0);

    TFormSetDisplayStyle dialog(&grid.grid, QStringLiteral("K"), {}, mine);
    GridModel *rows = dialog.rowsModel();
    // The dialog shows the stored 6, not the 0 in effect in the grid.
    QCOMPARE(dialog.frozenEdit()->text(), QStringLiteral("6"));
    setRow(rows, 3, 4, Qt::Unchecked, Qt::CheckStateRole);
    setRow(rows, 4, 4, Qt::Unchecked, Qt::CheckStateRole);  // 3 rows shown
    // Three of the five rows are still shown, and three frozen columns need at least four, which
    // is the number in the message. The remark column is visible in the grid but has no row here,
    // so it does not count.
    dialog.frozenEdit()->setText(QStringLiteral("3"));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbExit")), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(said.texts, QStringList{QStringLiteral("显示列不能少于4！")});
    QCOMPARE(said.captions, QStringList{QStringLiteral("提示：")});
    // Escape takes the same check as the exit button, so it cannot be used to get round the
    // refusal. With 2 frozen and 3 shown the next Escape closes.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.frozenEdit()->setText(QStringLiteral("2"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(grid.grid.frozenColumns(), 2);
    QCOMPARE(grid.shown(), (QList<bool>{true, true, true, false, false, true}));
}

void GridLayoutKitTest::withoutSetupBlOnlyCaptionsChange()
{
    KitAccountSet set;
    Said said;
    QStringList denials;
    const GridContext limited = contextFor(set.db(), QStringLiteral("0003"), false, false, &denials);
    DeviceGrid grid;
    // Set beforehand so that the last check can tell a count left alone from one reset to 0.
    grid.grid.setFrozenColumns(1);
    TFormSetDisplayStyle dialog(&grid.grid, QStringLiteral("FormZL_SP"), {}, limited);
    GridModel *rows = dialog.rowsModel();
    // The dialog accepts all three edits even without the right. The difference comes on closing,
    // when the caption is applied and the width 300 and the hidden mark are dropped.
    setRow(rows, 1, 2, QStringLiteral("品名"));
    setRow(rows, 0, 3, 300);
    setRow(rows, 2, 4, Qt::Unchecked, Qt::CheckStateRole);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbSave")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("tbDelete")), Qt::LeftButton);
    // Each denied attempt shows the rights message (through the rights test with an owner).
    QCOMPARE(denials, (QStringList{"SetupBL", "SetupBL"}));
    QCOMPARE(rows->rowCount(), 5);
    // No message is caught because the context's rights test merely records the denial; neither
    // the save nor the delete may add one of its own.
    QVERIFY(said.texts.isEmpty());
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 0);
    dialog.reject();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(grid.model.column(1).caption, QStringLiteral("品名"));
    QCOMPARE(grid.model.column(0).width, 80);
    QCOMPARE(grid.shown(), (QList<bool>{true, true, true, true, true, true}));
    QCOMPARE(grid.grid.frozenColumns(), 1);
}

void GridLayoutKitTest::priceColumnsEditControlsAndAddedFields()
{
    // No columns are set, so the model takes them from the row set: BM at 0, the seven sale prices
    // at 1 to 7 and JJ at 8.
    GridModel model;
    RowSet rs({{QStringLiteral("BM"), FieldType::Text}});
    for (const char *f : {"PFJ", "LSJ", "P1", "P2", "P3", "P4", "P5", "JJ"})
        rs.addColumn(QLatin1String(f), FieldType::Number);
    model.setRowSet(rs);
    DataGrid grid;
    grid.setGridModel(&model);
    // Gives one character per column, plus for shown and minus for hidden, in the order BM, PFJ,
    // LSJ, P1 to P5, JJ.
    const auto shown = [&] {
        QString s;
        for (int c = 0; c < model.columnCount(); ++c)
            s += grid.isColumnHidden(c) ? u'-' : u'+';
        return s;
    };
    ShowPriceColumns(&grid, QString(), false);
    QCOMPARE(shown(), QStringLiteral("+++++++++"));
    ShowPriceColumns(&grid, QString(), true);          // an empty list changes nothing but JJ
    QCOMPARE(shown(), QStringLiteral("++++++++-"));
    ShowPriceColumns(&grid, QStringLiteral("LSJ,P3"), false);
    // A non-empty list hides every sale price that it does not name: LSJ at 2 and P3 at 5 stay,
    // while BM is no price and is not touched.
    QCOMPARE(shown(), QStringLiteral("+-+--+---"));    // JJ left as it was
    grid.setColumnVisible(8, true);
    // The model variant follows the same rule, and the grid attached to the model must follow it.
    // JJ was shown again by hand and stays so.
    ShowPriceFields(&model, QStringLiteral("PFJ"), false);
    QCOMPARE(shown(), QStringLiteral("++------+"));

    // Edit controls by their Tag.
    QWidget form;
    auto *low = new QLineEdit(&form);
    auto *high = new QComboBox(&form);
    auto *button = new QPushButton(&form);
    auto *tool = new QToolButton(&form);
    high->setProperty("Tag", 2);
    button->setProperty("Tag", 5);
    tool->setProperty("Tag", 5);
    // The last argument is the lowest Tag affected, itself included: Tag 2 and 5 are disabled,
    // while the line edit without a Tag is left alone.
    EnableEditControls(&form, false, 2);
    QVERIFY(low->isEnabled());
    QVERIFY(!high->isEnabled());
    QVERIFY(!button->isEnabled());
    QVERIFY(tool->isEnabled());   // tool buttons are not edit controls
    EnableEditControls(&form, true, 0);
    QVERIFY(high->isEnabled() && button->isEnabled());

    // Fields added at run time.
    const int rq = AddDataField(&model, QStringLiteral("RQ"), QStringLiteral("日期"), true, 0, 10, 11);
    const int je = AddDataField(&model, QStringLiteral("HJJE"), QStringLiteral("合计金额"), false, 12, 0, 8);
    // The last argument selects the kind: 11 gave a date-time column and 8 a decimal one, but 7 is
    // refused with -1 and adds nothing. Hence 9 columns plus 2 make 11.
    QCOMPARE(AddDataField(&model, QStringLiteral("X"), QString(), true, 0, 0, 7), -1);
    QCOMPARE(model.columnCount(), 11);
    QCOMPARE(model.column(rq).caption, QStringLiteral("日期"));
    QCOMPARE(model.kindOf(rq), ColumnKind::DateTime);
    QVERIFY(model.column(rq).width > 0);
    QCOMPARE(model.kindOf(je), ColumnKind::Decimal);
    QVERIFY(grid.isColumnHidden(je));
    QVERIFY(model.rowSet().hasColumn(u"HJJE"));
    // The row set has been empty so far; a row is needed before the new fields can take values.
    QVERIFY(model.insertRows(0, 1));
    QVERIFY(model.setData(model.index(0, je), QStringLiteral("1.23456")));
    // The total keeps four places, so 1.23456 becomes 1.2346. The view row goes through sourceRow
    // because the row set need not be in the view's order.
    QCOMPARE(model.rowSet().decimal(model.sourceRow(0), u"HJJE"), Decimal::fromString(u"1.2346"));
    QVERIFY(model.setData(model.index(0, rq), QStringLiteral("2026-02-03 10:11:12")));
    // The time part is typed but not displayed: the column shows the date alone although its kind
    // is date-time.
    QCOMPARE(model.data(model.index(0, rq)).toString(), QStringLiteral("2026-02-03"));
}

QTEST_MAIN(GridLayoutKitTest)
#include "GridLayoutKitTest.moc"
