// The condition dialog's kept conditions, the spreadsheet import of lines from .xlsx and .xls
// files, the serial-number dialogs and the password signature.
#include "KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "context/LoginContext.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/DialogKeys.h"
#include "ui/kit/InputQueryForm.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/InputPSID1Form.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/SignForm.h"
#include "support/XlsParts.h"

#include <xlsxwriter.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// QVERIFY contains a plain return, so a helper that uses it has to return void.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Writes one sheet with the cells in place, row 0 first. Text stays text and any other value is
// stored as a number, so 3 and 5.5 reach the import as numeric cells.
void writeXlsx(const QString &path, const char *sheetName, const QList<QVariantList> &cells)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName);
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c) {
            const QVariant &v = cells[r][c];
            if (v.typeId() == QMetaType::QString)
                worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), v.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), v.toDouble(), nullptr);
        }
    // Closing is what writes the file and frees the workbook, so wb and ws must not be used after
    // it.
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
}

// Row 0 holds the captions that the column mapping refers to; the two rows after it are the data.
// 5.5 is there to show that a fraction survives the import.
const QList<QVariantList> kCells = {
    {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量")},
    {QStringLiteral("A001"), QStringLiteral("血压计"), 3},
    {QStringLiteral("A002"), QStringLiteral("体温计"), 5.5},
};

// A target grid of three visible columns.
struct TargetGrid {
    // Declared before the grid, so the grid is destroyed first and never outlives the model it
    // points to.
    GridModel model;
    DataGrid grid;
    TargetGrid()
    {
        model.setRowSet(RowSet({{QStringLiteral("SPBM"), FieldType::Text},
                                {QStringLiteral("SPMC"), FieldType::Text},
                                {QStringLiteral("SL"), FieldType::Number}}));
        model.setColumns({MakeColumn(QStringLiteral("SPBM"), QStringLiteral("器械编码"), 80),
                          MakeColumn(QStringLiteral("SPMC"), QStringLiteral("器械名称"), 80),
                          MakeColumn(QStringLiteral("SL"), QStringLiteral("数量"), 80)});
        grid.setGridModel(&model);
    }
};

// Assigns a source caption to one mapping row through the model, as an edit in the dialog would.
void mapRow(GridModel *mapping, int row, const QString &caption)
{
    QVERIFY(mapping->setData(mapping->index(row, mapping->columnOf(QStringLiteral("BL"))), caption));
}

} // namespace

// Every test slot gets a new folder and account set from init(), so kept conditions, mappings and
// settings do not pass from one test to the next.
class SharedDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void conditionDialogKeepsConditionsWithAutoSave();
    void importMapsColumnsFromXlsxAndXls();
    void importRefusesWrongFilesAndAppendsNothing();
    void serialEntryRefusesDuplicatesAndDropsEmptyRows();
    void serialChoicePreticksAndRetailReturnsTheRow();
    void signatureRefusesAWrongPassword();
    void enterInADialogMovesOnAndTheButtonConfirms();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<KitAccountSet> m_set;
};

// The folder is opened before the account set is built. The working date matters to the condition
// dialog, and the user code 000 is the owner under which kept conditions are counted.
void SharedDialogsTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_folder->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&m_set->db());
    LoginContext &ctx = CurrentLogin();
    ctx.UserLoginName = QStringLiteral("admin");
    ctx.UserCode = QStringLiteral("000");
    ctx.UserDisplayName = QStringLiteral("管理员");
    ctx.WorkingDate = QDate(2024, 3, 15);
}

void SharedDialogsTest::cleanup()
{
    // Cleared while the account set still exists, because the registered pointer refers to its
    // connection.
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_folder.reset();
}

// Runs the dialog three times: conditions built and kept, the kept ones reloaded and then
// discarded, and the finder form, which has no report to keep conditions for.
void SharedDialogsTest::conditionDialogKeepsConditionsWithAutoSave()
{
    Connection &db = m_set->db();
    // One item for each kind of input: a lookup with its choices in Z2, a plain text and a date.
    // Their positions in XH order are the indexes passed to selectItem() below.
    db.execute(QStringLiteral("insert into GG_CXXM (BB, XH, XM, LX, Z1, Z2, ZD) values "
                              "('XS_MX', 1, '性别', 'Lookup1', '', '男-男;女-女;', 'XB'), "
                              "('XS_MX', 2, '器械名称', 'string', '', '', 'SPMC'), "
                              "('XS_MX', 3, '单据日期', 'date', '', '', 'Z.RQ')"));
    Said said;
    {
        TFormCX_TJ dialog(nullptr, db, QStringLiteral("XS_MX"));
        QCOMPARE(dialog.items().size(), 3);
        auto *list = dialog.findChild<QComboBox *>(QStringLiteral("cbList"));
        // The text in Z2 splits at the semicolons into two choices; the semicolon at the end adds
        // no empty third one.
        QCOMPARE(list->count(), 2);
        dialog.addCondition();                      // nothing chosen: nothing added
        QVERIFY(dialog.conditions().isEmpty());
        list->setCurrentIndex(1);
        dialog.addCondition();
        dialog.selectItem(1);
        // An apostrophe would end a quoted SQL string, so this shows that the value travels as a
        // parameter and comes back unchanged after storing.
        dialog.findChild<QLineEdit *>(QStringLiteral("edText"))->setText(QStringLiteral("O'K"));
        dialog.addCondition();
        dialog.selectItem(2);
        dialog.findChild<QDateEdit *>(QStringLiteral("deFrom"))->setDate(QDate(2024, 3, 1));
        // Adds two conditions at once, the lower and the upper bound, so the total is 1 + 1 + 2 =
        // 4.
        dialog.addCondition();
        QCOMPARE(dialog.conditions().size(), 4);
        dialog.findChild<QCheckBox *>(QStringLiteral("cbAutoSave"))->setChecked(true);
        dialog.confirm();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The column names go into the text and the values into params, in the same order as the
        // question marks.
        QCOMPARE(dialog.condition().text,
                 QStringLiteral("XB = ? and SPMC like ? escape '!' and Z.RQ >= ? and Z.RQ <= ?"));
        QCOMPARE(dialog.condition().params.value(1).toString(), QStringLiteral("%O'K%"));
        // The upper date was left at the working date. It is bound as the last second of that day,
        // so documents made during 2024-03-15 are included.
        QCOMPARE(dialog.condition().params.value(3).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59)));
    }
    // One row is kept for each condition, so the date range takes two.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from GG_CXTJ where CZYBM = '000' and BB = 'XS_MX'")).toInt(), 4);
    QVERIFY(DefaultIni().readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave")));
    {
        TFormCX_TJ again(nullptr, db, QStringLiteral("XS_MX"));
        QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("cbAutoSave"))->isChecked());
        QCOMPARE(again.conditions().size(), 4);
        QCOMPARE(again.conditions().at(0).z1, QStringLiteral("女"));
        QCOMPARE(again.conditions().at(1).z1, QStringLiteral("O'K"));
        // Removes the lookup and leaves the text and the two date bounds, which gives the three
        // parameters checked below.
        again.deleteCondition(0);
        again.findChild<QCheckBox *>(QStringLiteral("cbAutoSave"))->setChecked(false);
        again.confirm();
        QCOMPARE(again.condition().params.size(), 3);
    }
    // Confirming with the box off deletes the rows kept earlier, including those of conditions
    // still in use for this run.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from GG_CXTJ where BB = 'XS_MX'")).toInt(), 0);
    {
        // The document finder: the box is off and disabled, and OK writes it off.
        TFormCX_TJ finder(nullptr, db, QString(), {{QStringLiteral("单位"), QStringLiteral("DW")}});
        QVERIFY(!finder.findChild<QCheckBox *>(QStringLiteral("cbAutoSave"))->isEnabled());
        finder.confirm();
        QVERIFY(finder.condition().text.isEmpty());
    }
    // The fallback is true, so a missing setting would fail here; only a stored false passes.
    QVERIFY(!DefaultIni().readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), true));
}

// Runs the same steps on an .xlsx and an .xls file with equal content, so both readers must give
// the same rows.
void SharedDialogsTest::importMapsColumnsFromXlsxAndXls()
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("lines.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("lines.xls"));
    writeXlsx(xlsx, "Sheet1", kCells);
    writeFile(xls, compoundFile(xlsWorkbook(QStringLiteral("Sheet1"), kCells)));
    for (const QString &file : {xlsx, xls}) {
        // Drops the mapping saved in the previous pass; otherwise the second file would open with
        // its columns already mapped.
        m_set->db().execute(QStringLiteral("delete from GG_IMPORT"));
        Said said;
        ScriptedPrompts prompts({IdYes, IdYes});
        TargetGrid target;
        {
            TFormImportData dialog(nullptr, m_set->db(), QStringLiteral("RKD"), &target.grid);
            QAbstractItemModelTester tester(dialog.mappingModel());
            QCOMPARE(dialog.mapping().size(), 3);  // proposed from the grid, nothing ticked
            QVERIFY(dialog.chooseFile(file));
            // No row is ticked yet, so this call must stop with a message before it adds anything.
            dialog.importRows();
            QCOMPARE(said.texts.value(0), QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"));
            mapRow(dialog.mappingModel(), 0, QStringLiteral("编码"));
            mapRow(dialog.mappingModel(), 2, QStringLiteral("数量"));
            // Giving a row a caption also ticks it; row 1 got none and stays out of the import.
            QVERIFY(dialog.mapping().at(0).xz);
            QVERIFY(!dialog.mapping().at(1).xz);
            dialog.saveMapping();
            dialog.importRows();
        }
        QCOMPARE(said.texts.last(), QStringLiteral("导入成功！"));
        const RowSet &rows = target.model.rowSet();
        // Three sheet rows give two lines, because the caption row is not data.
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.text(1, u"SPBM"), QStringLiteral("A002"));
        // The name column was not mapped, so the cell is left null and not filled by position.
        QVERIFY(rows.value(1, u"SPMC").isNull());
        QCOMPARE(rows.decimal(1, u"SL"), Decimal::fromString(QStringLiteral("5.5")));
        QVERIFY(target.model.isModified());
        const QList<ImportMapping> kept = LoadImportMapping(m_set->db(), QStringLiteral("RKD"));
        // All three rows are stored, the unticked one too, so index 2 is still the quantity.
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.at(2).bl, QStringLiteral("数量"));
    }
}

void SharedDialogsTest::importRefusesWrongFilesAndAppendsNothing()
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.xlsx"));
    // The cells are good but the sheet is not called Sheet1, and that name alone must make the
    // file unusable.
    writeXlsx(other, "数据", kCells);
    const QString otherXls = dir.filePath(QStringLiteral("other.xls"));
    writeFile(otherXls, compoundFile(xlsWorkbook(QStringLiteral("数据"), kCells)));
    const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
    // Starts with the signature of a zip archive, which an .xlsx file is, so the first bytes look
    // right and the failure comes from what follows.
    writeFile(broken, QByteArray("PK\x03\x04 not really a workbook"));
    const QString brokenXls = dir.filePath(QStringLiteral("broken.xls"));
    writeFile(brokenXls, QByteArray(600, 'x'));
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    // A copy, since kCells is shared by the tests. Writing to it detaches the copy and leaves
    // kCells as it is.
    QList<QVariantList> bad = kCells;
    // Puts a word in the quantity of the second data row, a column that takes numbers in the
    // target grid.
    bad[2][2] = QStringLiteral("很多");
    writeXlsx(good, "Sheet1", bad);

    Said said;
    ScriptedPrompts prompts({IdYes, IdYes});
    TargetGrid target;
    // Saved before the dialog is built, because the dialog loads the mapping on opening. It holds
    // two rows, so index 1 is SL here and not the name column.
    SaveImportMapping(m_set->db(), QStringLiteral("RKD"),
                      {{1, QStringLiteral("SPBM"), QStringLiteral("器械编码"), QStringLiteral("编码"), true},
                       {2, QStringLiteral("SL"), QStringLiteral("数量"), QStringLiteral("数量"), true}});
    TFormImportData dialog(nullptr, m_set->db(), QStringLiteral("RKD"), &target.grid);
    for (const QString &file : {other, otherXls, broken, brokenXls}) {
        // Empties the record for each file, so that value(0) below is the first message about this
        // file.
        said.clear();
        QVERIFY(!dialog.chooseFile(file));
        QVERIFY2(said.texts.value(0).startsWith(QStringLiteral("打开数据源文件失败！\n\n失败原因：")), qPrintable(file));
        QVERIFY(said.texts.value(0).endsWith(QStringLiteral("解决方法：请先关闭[") + file + QStringLiteral("]，然后再尝试导入!")));
    }
    said.clear();
    // A missing file has its own message and is told apart from one that exists but cannot be
    // read.
    QVERIFY(!dialog.chooseFile(dir.filePath(QStringLiteral("none.xls"))));
    QCOMPARE(said.texts.value(0), QStringLiteral("[数据源文件]不存在！"));

    // A value the target cannot take stops at its row; the rows before it stay.
    QVERIFY(dialog.chooseFile(good));
    said.clear();
    dialog.importRows();
    QVERIFY(said.texts.value(0).startsWith(QStringLiteral("导入失败！原因：")));
    // The row with 3 was already added when the word in the next row stopped the run; the import
    // does not take it back.
    QCOMPARE(target.model.rowSet().rowCount(), 1);

    // A caption the sheet no longer has stops before any row.
    mapRow(dialog.mappingModel(), 1, QStringLiteral("件数"));
    said.clear();
    dialog.importRows();
    QCOMPARE(said.texts.value(0), QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
    // Still the one row from the run before, so this run added nothing.
    QCOMPARE(target.model.rowSet().rowCount(), 1);
}

// Starts from one row holding SN1 and checks both number columns for duplicates, then the
// renumbering after a delete and the clearing of empty rows on confirm.
void SharedDialogsTest::serialEntryRefusesDuplicatesAndDropsEmptyRows()
{
    Said said;
    TFormInputPSID1 dialog(nullptr, QStringLiteral("SN1"), QString());
    QAbstractItemModelTester tester(dialog.model());
    dialog.addRow();
    GridModel *m = dialog.model();
    const int psid = m->columnOf(QStringLiteral("PSID"));
    const int jgbm = m->columnOf(QStringLiteral("JGBM"));
    // The refused text must also leave the cell empty, which is checked below.
    QVERIFY(!m->setData(m->index(1, psid), QStringLiteral("SN1")));
    // The message counts rows from 1, so model row 0 is named as row 1.
    QCOMPARE(said.texts.value(0), QStringLiteral("您输入的产品序列号[SN1]已在第[1]行存在，请重输！"));
    QVERIFY(m->rowSet().text(1, u"PSID").isEmpty());
    QVERIFY(m->setData(m->index(1, jgbm), QStringLiteral("JG9")));
    said.clear();
    dialog.addRow();
    // JG9 stands in model row 1, so the message names row 2.
    QVERIFY(!m->setData(m->index(2, jgbm), QStringLiteral("JG9")));
    QCOMPARE(said.texts.value(0), QStringLiteral("您输入的电子监管码[JG9]已在第[2]行存在，请重输！"));
    dialog.addRow();
    // Four rows become three, and the numbers in XH close up: model row 2 now holds 3 and not 4.
    dialog.deleteRow(0);
    QCOMPARE(m->rowSet().integer(2, u"XH"), 3LL);
    QTest::keyClick(&dialog, Qt::Key_Plus);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Of the three rows, only the one with JG9 carries a number. A code in JGBM is enough to keep
    // a row even when its PSID is empty, and the kept row is numbered from 1 again.
    QCOMPARE(dialog.rows().rowCount(), 1);
    QCOMPARE(dialog.rows().text(0, u"JGBM"), QStringLiteral("JG9"));
    QCOMPARE(dialog.rows().integer(0, u"XH"), 1LL);

    TFormInputPSID1 empty(nullptr, QString(), QString());
    // Confirming with nothing entered is allowed and returns no rows.
    empty.confirm();
    QVERIFY(empty.rows().isEmpty());
}

void SharedDialogsTest::serialChoicePreticksAndRetailReturnsTheRow()
{
    Connection &db = m_set->db();
    // P4 has no stock and P5 is in department 02, so neither may be offered for department 01. P2
    // is inserted before P1 to show that the list is sorted.
    db.execute(QStringLiteral("insert into KC_KCDTB (BMBM, CKBM, CKMC, SPBM, SCPH, PSID, KCSL) values "
                              "('01', '0101', '一库', 'S1', 'B1', 'P2', 1), ('01', '0101', '一库', 'S1', 'B1', 'P1', 1), "
                              "('01', '0101', '一库', 'S1', 'B2', 'P3', 1), ('01', '0101', '一库', 'S1', 'B2', 'P4', 0), "
                              "('02', '0201', '二库', 'S1', 'B1', 'P5', 1)"));
    RowSet line({{QStringLiteral("SPBM"), FieldType::Text}, {QStringLiteral("SCPH"), FieldType::Text}});
    line.appendRow({"S1", "B2"});
    {
        TFormInputPSID2 one(nullptr, db, false, QStringLiteral("01"), QString(), line, 0);
        QAbstractItemModelTester tester(one.model());
        QCOMPARE(one.model()->rowCount(), 1);   // the batch limits; no stock at 0
        // The only row on offer is ticked on opening, so confirming without a click already
        // returns it.
        one.confirm();
        QCOMPARE(one.chosenRows().rowCount(), 1);
        QCOMPARE(one.chosenRows().text(0, u"PSID"), QStringLiteral("P3"));
    }
    // With an empty batch the line no longer limits by batch, and the rows of B1 join that of B2.
    line.setValue(0, u"SCPH", QString());
    {
        TFormInputPSID2 all(nullptr, db, false, QStringLiteral("01"), QString(), line, 0);
        QCOMPARE(all.model()->rowCount(), 3);
        QCOMPARE(all.model()->rowSet().text(0, u"PSID"), QStringLiteral("P1"));
        all.confirm();
        QVERIFY(all.chosenRows().isEmpty());    // nothing pre-ticked with several rows
        QCOMPARE(all.grid()->footer()->cellText(0), QStringLiteral("合计"));
    }
    {
        TFormInputPSID2 retail(nullptr, db, true, QStringLiteral("01"), QString(), line, 0);
        // A result of -1 means there is no such column: retail picks the current row and has no
        // tick boxes.
        QCOMPARE(retail.model()->columnOf(QStringLiteral("XZ")), -1);
        auto *filter = retail.findChild<QLineEdit *>(QStringLiteral("edFilter"));
        filter->setText(QStringLiteral("P"));
        // Down in the filter box moves the current row of the list from P1 to P2 while the focus
        // stays in the box, so Return there accepts P2.
        QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(retail.result(), int(QDialog::Accepted));
        QCOMPARE(retail.chosenRows().rowCount(), 1);
        QCOMPARE(retail.chosenRows().text(0, u"PSID"), QStringLiteral("P2"));
    }
}

// The list of signers depends on department and post, the preselected name on the logged-in user,
// and acceptance on the password of the selected signer.
void SharedDialogsTest::signatureRefusesAWrongPassword()
{
    Connection &db = m_set->db();
    // Departments 0101 and 0102 lie under 01, and the second employee has two posts in one
    // comma-separated field; both must be found. The third is in department 02 and must be left
    // out.
    db.execute(QStringLiteral("insert into BM_YG (BM, MC, BMBM, GW, MM) values "
                              "('0001', '张三', '0101', '验收岗', ?), ('0002', '李四', '0102', '采购岗,验收岗', ?), "
                              "('0003', '王五', '02', '验收岗', ?)"),
               {HashPassword(QStringLiteral("zs-pw")), HashPassword(QStringLiteral("ls-pw")), HashPassword(QStringLiteral("x"))});
    CurrentLogin().UserDisplayName = QStringLiteral("李四");
    Said said;
    TFormSign dialog(nullptr, db, QStringLiteral("01"), QStringLiteral("验收岗"));
    auto *names = dialog.findChild<QComboBox *>(QStringLiteral("cbCZY"));
    // Employees 0001 and 0002 qualify.
    QCOMPARE(names->count(), 2);
    QCOMPARE(names->currentText(), QStringLiteral("李四"));
    auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("edPassword"));
    password->setText(QStringLiteral("zs-pw"));     // another signer's password
    dialog.confirm();
    QCOMPARE(said.texts.value(0), QStringLiteral("密码错,请重新填写！"));
    QCOMPARE(said.captions.value(0), QStringLiteral("提示："));
    // A refused password must leave the dialog open, so that the next try below works on the same
    // object.
    QVERIFY(dialog.result() != QDialog::Accepted);
    password->setText(QStringLiteral("ls-pw"));
    dialog.confirm();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.signer().code, QStringLiteral("0002"));

    // This name belongs to none of the signers, so nothing is preselected and the user has to
    // choose.
    CurrentLogin().UserDisplayName = QStringLiteral("管理员");
    TFormSign two(nullptr, db, QStringLiteral("01"), QStringLiteral("验收岗"));
    QCOMPARE(two.findChild<QComboBox *>(QStringLiteral("cbCZY"))->currentIndex(), -1);
    said.clear();
    two.confirm();
    // The missing name is reported before any password is looked at.
    QCOMPARE(said.texts.value(0), QStringLiteral("请先填写[操作员]！"));
}

// The test defined below it still runs: it is declared in the class, and its definition only has
// to be linked in.
QTEST_MAIN(SharedDialogsTest)
void SharedDialogsTest::enterInADialogMovesOnAndTheButtonConfirms()
{
    // Has to be in place before the key presses. Nothing here takes it off again, but Qt Test runs
    // the slots in the order they are declared and this is the last one, so the tests above run
    // without it.
    InstallDialogEnterKeys();
    TFormInputQuery dlg(nullptr, 0, QString(), QStringLiteral("批号："), QStringLiteral("输入"));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Focus exists only in an active window; without this wait, focusWidget() below could return
    // null.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.edit()->setFocus();
    QTest::keyClicks(dlg.edit(), QStringLiteral("B2031"));
    // The Enter typed at the end of the box moves on; it does not press the default button.
    QTest::keyClick(dlg.edit(), Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    // The first Return only moved the focus from the box to the OK button.
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton *>(QStringLiteral("btOK")));
    // Sent to whichever widget has the focus, now the button, so this second Return is the one
    // that confirms.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.edit()->text(), QStringLiteral("B2031"));
}

#include "SharedDialogsTest.moc"
