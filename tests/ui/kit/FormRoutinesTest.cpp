// The lists of lookups that found several rows, record stepping, the read-only viewer, the key
// chord, pending edits, combo items from a query and the import dialog's caption drop-down.
#include "KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ShowListForm.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Builds rows S1/器械1, S2/器械2 and so on. The other columns stay empty; they are there so that the
// tests can see which of them a list shows, above all the price columns PFJ, LSJ, P1 and JJ.
RowSet goodsRows(int count)
{
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}, {QStringLiteral("MC"), FieldType::Text},
                 {QStringLiteral("XHGG"), FieldType::Text}, {QStringLiteral("CLMC"), FieldType::Text},
                 {QStringLiteral("SCCJ"), FieldType::Text}, {QStringLiteral("ZCZH"), FieldType::Text},
                 {QStringLiteral("JLDW"), FieldType::Text}, {QStringLiteral("JP"), FieldType::Text},
                 {QStringLiteral("PFJ"), FieldType::Number}, {QStringLiteral("LSJ"), FieldType::Number},
                 {QStringLiteral("P1"), FieldType::Number}, {QStringLiteral("JJ"), FieldType::Number}});
    for (int i = 0; i < count; ++i) {
        const int r = rows.appendRow();
        rows.setValue(r, u"BM", QStringLiteral("S%1").arg(i + 1));
        rows.setValue(r, u"MC", QStringLiteral("器械%1").arg(i + 1));
    }
    return rows;
}

// Runs `act` on the modal list once it is up.
void whenListShows(const QString &objectName, const std::function<void(TFormShowList *)> &act)
{
    // The timer fires when an event loop next runs, which is the loop of the modal list. The
    // helper must therefore be called before the call that opens the list, since that call blocks.
    // The name and the action are captured by value because the helper has returned by then.
    QTimer::singleShot(0, [objectName, act] {
        auto *list = qobject_cast<TFormShowList *>(QApplication::activeModalWidget());
        QVERIFY(list);
        QCOMPARE(list->objectName(), objectName);
        act(list);
    });
}

// Keeps the column order, so a comparison checks both which columns show and in what sequence.
QStringList visibleFields(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        if (c.visible)
            out << c.field;
    return out;
}

} // namespace

// Each test works on its own account set, made in init and dropped in cleanup. Modal lists are
// driven by an action booked beforehand with whenListShows, or bypassed by a function set in
// Pickers, which is shared state and is therefore cleared after each test.
class FormRoutinesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void goodsListTakesOneRowAtOnceAndEmptiesOnCancel();
    void partnerListReopensOnTheRowItStoodOn();
    void stepRecordMovesAndSetsTheButtons();
    void readOnlyViewerLocksTaggedControls();
    void keyChordAndPendingEdits();
    void importOffersTheSheetCaptions();

private:
    std::unique_ptr<KitAccountSet> m_set;
};

void FormRoutinesTest::init()
{
    m_set = std::make_unique<KitAccountSet>();
    CurrentLogin().AllowBeep = false;
}

void FormRoutinesTest::cleanup()
{
    // The goods test installs a lambda that refers to its own locals. Qt Test runs cleanup after a
    // failed test as well, so clearing the pickers here keeps a later test from calling into a
    // dead stack frame.
    Pickers().goodsList = nullptr;
    Pickers().partnerList = nullptr;
    m_set.reset();
}

// PickGoodsFromList answers the other way round from what its name suggests: false means a row
// stands chosen in `row`, true means the choice was cancelled and the row set was emptied. The
// checks below read oddly without this.
void FormRoutinesTest::goodsListTakesOneRowAtOnceAndEmptiesOnCancel()
{
    int asked = 0;
    QList<GridColumn> shown;
    bool answer = true;
    // Stands in for the modal list: it counts the calls, keeps the offered columns and always
    // points to row 1. Its result is true for a choice and false for a cancel, the reverse of what
    // PickGoodsFromList returns.
    Pickers().goodsList = [&](const RowSet &, const QList<GridColumn> &columns, int &row) {
        ++asked;
        shown = columns;
        row = 1;
        return answer;
    };
    RowSet one = goodsRows(1);
    int row = 0;
    QVERIFY(!PickGoodsFromList(one, row));
    // With a single row there is nothing to choose, so the list must not be opened at all.
    QCOMPARE(asked, 0);

    RowSet two = goodsRows(2);
    // The third argument lists the allowed price columns. Given P1, the list shows LSJ and P1 but
    // neither PFJ nor JJ, nine columns in all; the call without it drops LSJ too and leaves seven.
    QVERIFY(!PickGoodsFromList(two, row, QStringLiteral("P1")));
    QCOMPARE(row, 1);
    QCOMPARE(two.rowCount(), 2);
    QCOMPARE(visibleFields(shown), QStringList({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XHGG"),
                                                QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
                                                QStringLiteral("JLDW"), QStringLiteral("LSJ"), QStringLiteral("P1")}));
    QCOMPARE(shown.at(0).caption, QStringLiteral("器械编码"));
    QVERIFY(!PickGoodsFromList(two, row));
    QCOMPARE(visibleFields(shown).size(), 7);  // no price column without an allowed list

    answer = false;
    QVERIFY(PickGoodsFromList(two, row));
    QVERIFY(two.isEmpty());

    // The kit's own list: Enter takes the row moved to, Esc leaves without a choice.
    Pickers().goodsList = nullptr;
    RowSet three = goodsRows(3);
    row = 0;
    // Two Downs from row 0 reach row 2, the last of three, and Enter returns that index. Accepting
    // leaves the row set whole, so the same three rows serve for the Esc case that follows.
    whenListShows(QStringLiteral("FormShowSP"), [](TFormShowList *list) {
        QCOMPARE(list->windowTitle(), QStringLiteral("<<器械资料>>选择"));
        QTest::keyClick(list->grid(), Qt::Key_Down);
        QTest::keyClick(list->grid(), Qt::Key_Down);
        QTest::keyClick(list->grid(), Qt::Key_Return);
    });
    QVERIFY(!PickGoodsFromList(three, row));
    QCOMPARE(row, 2);
    whenListShows(QStringLiteral("FormShowSP"), [](TFormShowList *list) { QTest::keyClick(list->grid(), Qt::Key_Escape); });
    QVERIFY(PickGoodsFromList(three, row));
    QVERIFY(three.isEmpty());

    // A typed lookup: none warns, one is taken without a list.
    Connection &db = m_set->db();
    db.execute(QStringLiteral("insert into BM_SP (BM, MC, JP, LB, QY_FLAG) values ('A1', '血压计', 'XYJ', '1', 'T'), "
                              "('A2', '血糖仪', 'XTY', '1', 'T')"));
    Said said;
    RowSet goods;
    // The percent sign must be taken literally. As a wildcard it would match both XYJ and XTY and
    // open a list, whereas here nothing is found and one warning is given.
    QCOMPARE(LookupGoodsByText(db, QStringLiteral("X%"), goods, row), TextLookup::NotFound);
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的器械！"));
    QCOMPARE(LookupGoodsByText(db, QStringLiteral("XTY"), goods, row), TextLookup::Found);
    QCOMPARE(goods.text(row, u"BM"), QStringLiteral("A2"));
    // X fits both goods, so the list opens; rejecting it must be reported as Cancelled and not as
    // NotFound.
    whenListShows(QStringLiteral("FormShowSP"), [](TFormShowList *list) { list->reject(); });
    QCOMPARE(LookupGoodsByText(db, QStringLiteral("X"), goods, row), TextLookup::Cancelled);
}

void FormRoutinesTest::partnerListReopensOnTheRowItStoodOn()
{
    Connection &db = m_set->db();
    db.execute(QStringLiteral("insert into BM_WLDW (BM, MC, JP, DZ) values ('W1', '甲公司', 'JGS', '杭州'), "
                              "('W2', '甲商行', 'JSH', '宁波')"));
    RowSet partners = FindPartnersByText(db, QStringLiteral("J"));
    QCOMPARE(partners.rowCount(), 2);
    int row = 0;
    whenListShows(QStringLiteral("FormShowWLDW"), [](TFormShowList *list) {
        QCOMPARE(list->model()->columnCount(), 5);
        QCOMPARE(list->model()->column(2).caption, QStringLiteral("地址"));
        QTest::keyClick(list->grid(), Qt::Key_Down);
        QTest::keyClick(list->grid(), Qt::Key_Escape);
    });
    QVERIFY(PickPartnerFromList(db, partners, row));   // cancelled
    // Cancelling differs from the goods list: the row set is cut down to the row the list stood on
    // instead of being emptied. One Down moved from W1 to W2, so 甲商行 is what remains, with all its
    // columns, the address DZ included.
    QCOMPARE(partners.rowCount(), 1);
    QCOMPARE(partners.text(0, u"MC"), QStringLiteral("甲商行"));
    QVERIFY(partners.hasColumn(u"DZ"));

    RowSet partner;
    // The plus key takes the current row just as a choice does. The list opens on the first row,
    // so W1 is returned.
    whenListShows(QStringLiteral("FormShowWLDW"), [](TFormShowList *list) {
        QTest::keyClick(list->grid(), Qt::Key_Plus);
    });
    QCOMPARE(LookupPartnerByText(db, QStringLiteral("J"), partner), TextLookup::Found);
    QCOMPARE(partner.text(0, u"BM"), QStringLiteral("W1"));
    Said said;
    // The underscore is literal as well. As a wildcard it could stand for the G in JGS.
    QCOMPARE(LookupPartnerByText(db, QStringLiteral("J_"), partner), TextLookup::NotFound);
    QCOMPARE(said.texts.value(0), QStringLiteral("无符合条件的往来单位！"));
}

void FormRoutinesTest::stepRecordMovesAndSetsTheButtons()
{
    QPushButton prior, next;
    GridModel model;
    model.setRowSet(goodsRows(3));
    DataGrid list;
    list.setGridModel(&model);
    list.setCurrentIndex(model.index(0, 0));
    // The cases run in order and each starts on the row the previous one left. An empty direction
    // moves nothing and just sets the buttons; P on row 0 and N on row 2 stay put. Prior is
    // enabled when the row is above 0, next when it is below 2.
    struct Case {
        const char *direction;
        int row;
        bool prior;
        bool next;
    } cases[] = {{"", 0, false, true}, {"P", 0, false, true}, {"N", 1, true, true},
                 {"N", 2, true, false}, {"N", 2, true, false}, {"P", 1, true, true}};
    for (const Case &c : cases) {
        QCOMPARE(StepRecord(&prior, &next, &list, QString::fromLatin1(c.direction)), c.row);
        QCOMPARE(list.currentIndex().row(), c.row);
        QCOMPARE(prior.isEnabled(), c.prior);
        QCOMPARE(next.isEnabled(), c.next);
    }
    // One row: both off. No list: both hidden.
    model.setRowSet(goodsRows(1));
    QCOMPARE(StepRecord(&prior, &next, &list, QStringLiteral("N")), 0);
    QVERIFY(!prior.isEnabled() && !next.isEnabled());
    // The buttons need a parent that is shown. A top-level widget that was never shown already
    // counts as hidden, so prior and next from above would pass the check whatever StepRecord did.
    QWidget holder;
    auto *p = new QPushButton(&holder);
    auto *n = new QPushButton(&holder);
    holder.show();
    QCOMPARE(StepRecord(p, n, nullptr, QString()), -1);
    QVERIFY(p->isHidden() && n->isHidden());
}

// ShowReadOnly decides by the Tag property what to hide, what to disable and what to leave alone.
// The window holds one sample of each case, and every control is checked after a single call.
void FormRoutinesTest::readOnlyViewerLocksTaggedControls()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    GridModel model;
    model.setRowSet(goodsRows(2));
    GridColumn code = MakeColumn(QStringLiteral("BM"), QStringLiteral("器械编码"), 80);
    code.titleColor = Qt::blue;
    code.editButton = true;
    model.setColumns({code, MakeColumn(QStringLiteral("MC"), QStringLiteral("器械名称"), 80)});
    auto *lines = new DataGrid(&window);
    lines->setGridModel(&model);
    auto *side = new DataGrid(&window);
    side->setProperty("Tag", 1);
    auto *hidden = new QWidget(&window);
    hidden->setProperty("Tag", 111);
    auto *p222 = new QWidget(&window);
    // Inside a container tagged 222 the check box, combo and date edit are disabled but stay in
    // place, the push button is disabled and also hidden, and the line edit remains enabled.
    p222->setProperty("Tag", 222);
    auto *check222 = new QCheckBox(p222);
    auto *combo222 = new QComboBox(p222);
    auto *date222 = new QDateEdit(p222);
    auto *button222 = new QPushButton(p222);
    auto *edit222 = new QLineEdit(p222);
    auto *p333 = new QWidget(&window);
    // Under 333 the rules differ: the check box is hidden, the combo disabled, and a push button
    // is hidden when it carries a Tag of its own. The untagged button beside it must stay visible
    // and usable.
    p333->setProperty("Tag", 333);
    auto *check333 = new QCheckBox(p333);
    auto *combo333 = new QComboBox(p333);
    auto *tagged333 = new QPushButton(p333);
    tagged333->setProperty("Tag", 5);
    auto *plain333 = new QPushButton(p333);
    for (QWidget *w : {static_cast<QWidget *>(lines), static_cast<QWidget *>(side), hidden, p222, p333})
        layout->addWidget(w);
    // The window has to be shown first, because isVisible is false for any child of a window that
    // is not.
    window.show();

    ShowReadOnly(&window);
    QVERIFY(model.isReadOnly());
    QVERIFY(!model.column(0).editButton);
    QCOMPARE(model.column(0).titleColor, window.palette().color(QPalette::WindowText));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(lines->isVisible());
    QVERIFY(side->isHidden());
    QVERIFY(hidden->isHidden());
    QVERIFY(!check222->isEnabled() && !combo222->isEnabled() && !date222->isEnabled());
    QVERIFY(!button222->isEnabled() && button222->isHidden());
    QVERIFY(edit222->isEnabled());
    QVERIFY(check333->isHidden() && !combo333->isEnabled());
    QVERIFY(tagged333->isHidden());
    QVERIFY(!plain333->isHidden() && plain333->isEnabled());
}

void FormRoutinesTest::keyChordAndPendingEdits()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    GridModel model;
    model.setRowSet(goodsRows(2));
    model.setColumns({MakeColumn(QStringLiteral("BM"), QStringLiteral("器械编码"), 80),
                      MakeColumn(QStringLiteral("MC"), QStringLiteral("器械名称"), 80)});
    auto *grid = new DataGrid(&window);
    grid->setGridModel(&model);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(grid);
    window.show();
    // Focus and key events depend on an active window. Without waiting for it, focusWidget could
    // be null and the chord would have no target.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    QCOMPARE(QApplication::focusWidget(), second);
    SendKeyChord(Qt::Key_Shift, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), first);

    // The cast picks the overload for a model, as a bare nullptr would fit the grid overload too.
    // No model means no pending changes.
    QVERIFY(!HasPendingChanges(static_cast<GridModel *>(nullptr)));
    QVERIFY(!HasPendingChanges(grid));
    const QModelIndex cell = model.index(1, 1);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // Opening the cell gives its editor the focus, so the focus widget is the way to reach it.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(QStringLiteral("改过"));
    QVERIFY(HasPendingChanges(grid));       // the open edit is posted first
    QCOMPARE(model.rowSet().text(1, u"MC"), QStringLiteral("改过"));
    model.clearPending();
    QVERIFY(!HasPendingChanges(grid));

    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    m_set->db().execute(QStringLiteral("insert into BM_ZY (BM, MC) values ('01', '货款'), ('02', '运费'), ('03', '其它')"));
    FillComboFromQuery(&combo, m_set->db(), QStringLiteral("select MC from BM_ZY where BM <> ? order by BM"),
                       {QStringLiteral("02")});
    // The old entry is gone and the bound parameter left out 02, so two of the three rows remain:
    // filling replaces the items and does not append to them.
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("货款"));
    QCOMPARE(combo.itemText(1), QStringLiteral("其它"));
}

void FormRoutinesTest::importOffersTheSheetCaptions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.xlsx"));
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    const char *captions[] = {"编码", "名称", "数量"};
    for (int c = 0; c < 3; ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), captions[c], nullptr);
    worksheet_write_string(ws, 1, 0, "A001", nullptr);
    // libxlsxwriter writes the file on closing, so this has to succeed before the dialog can read
    // the captions.
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

    GridModel targetModel;
    targetModel.setRowSet(RowSet({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SL"), FieldType::Number}}));
    targetModel.setColumns({MakeColumn(QStringLiteral("SPBM"), QStringLiteral("器械编码"), 80),
                            MakeColumn(QStringLiteral("SL"), QStringLiteral("数量"), 80)});
    DataGrid target;
    target.setGridModel(&targetModel);
    // The dialog is given a pointer to the target grid, so the grid is declared first and is
    // destroyed after the dialog.
    TFormImportData dialog(nullptr, m_set->db(), QStringLiteral("XSD"), &target);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *grid = dialog.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(grid);
    GridModel *mapping = dialog.mappingModel();
    const int bl = mapping->columnOf(QStringLiteral("BL"));

    // Before a file is read the drop-down offers only the empty entry.
    grid->setFocus();
    grid->setCurrentIndex(mapping->index(1, bl));
    grid->edit(mapping->index(1, bl));
    auto *box = grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL"));
    QVERIFY(box);
    QCOMPARE(box->count(), 1);
    PostGridEdit(grid);
    // The closed editor goes away through the event loop, not at once. Without this wait the next
    // search by name could return the old box.
    QTRY_VERIFY(!grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL")));

    QVERIFY(dialog.chooseFile(path));
    QCOMPARE(dialog.sheetCaptions(), QStringList({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量")}));
    grid->edit(mapping->index(1, bl));
    box = grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL"));
    QVERIFY(box);
    // One empty entry plus the three captions of the sheet's first row, so index 3 is 数量 and index
    // 0 clears the choice.
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemText(3), QStringLiteral("数量"));
    box->setCurrentIndex(3);
    PostGridEdit(grid);
    QCOMPARE(dialog.mapping().at(1).bl, QStringLiteral("数量"));
    QVERIFY(dialog.mapping().at(1).xz);                // choosing a caption ticks the row
    QTRY_VERIFY(!grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL")));

    // The empty entry clears the mapping and unticks the row.
    grid->edit(mapping->index(1, bl));
    box = grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL"));
    QVERIFY(box);
    QCOMPARE(box->currentText(), QStringLiteral("数量"));
    box->setCurrentIndex(0);
    PostGridEdit(grid);
    QVERIFY(dialog.mapping().at(1).bl.isEmpty());
    QVERIFY(!dialog.mapping().at(1).xz);

    // Closing with a cell editor still open commits it safely while the dialog goes.
    QTRY_VERIFY(!grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL")));
    grid->edit(mapping->index(0, bl));
    box = grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbBL"));
    QVERIFY(box);
    // No check follows, because the test is the destruction itself: the editor is still open with
    // a changed entry when the function ends, and the dialog is destroyed before the target grid
    // and its model.
    box->setCurrentIndex(1);
}

QTEST_MAIN(FormRoutinesTest)
#include "FormRoutinesTest.moc"
