/*
 * Works the price adjustment, partner price and gift promotion windows through their methods and
 * edit boxes, and compares the pending rows in each grid model with what reaches the database. One
 * account set with four devices and two partners is built at the start and is not reset between
 * tests, so their order matters: the partner price test expects the retail prices left by the
 * adjustment test, and the scheme manager test refers to scheme 01 saved by the editor test.
 * Prompts and messages both land in m_said, and m_answer decides each prompt.
 */
#include "accounts/AccountSets.h"
#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/pricing/PriceManagerForm.h"
#include "ui/pricing/SP_PriceForms.h"
#include "ui/pricing/ZL_ZpcxForm.h"
#include "ui/pricing/ZpcxManagerForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>

using namespace meddesk;

// The price and promotion windows on a fresh file account set.
class PricingWindowsTest : public QObject {
    Q_OBJECT

private:
    // Has to stay above m_db: members are destroyed in reverse order, so the database is closed
    // before its folder is deleted.
    QTemporaryDir m_dir;
    Connection m_db{QStringLiteral("pricing-ui")};
    QStringList m_said;
    // No init() resets this, so a test that sets IdNo puts IdYes back before the next one relies
    // on it.
    int m_answer = IdYes;

    // Looks a child widget up by object name and stops the whole run if there is none, so callers
    // need no null check.
    template <class T> static T *part(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no component %s", name);
        return found;
    }
    // Takes a row as the grid shows it and maps it with sourceRow(), because the row set may hold
    // the rows in another order.
    static QVariant cell(GridModel *model, int row, const char *field)
    {
        return model->rowSet().value(model->sourceRow(row), QString::fromLatin1(field));
    }
    // Reads from the database and not from a model, which lets the tests tell saved values from
    // pending ones.
    Decimal number(const QString &sql) { return m_db.scalar(sql).value<Decimal>(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        ConnectionParams p;
        p.file = ProgramPath(QStringLiteral("data/pricing-ui.db"));
        m_db.open(p);
        QVERIFY(BuildAccountSet(m_db, Catalogue::builtIn(), false, 0));
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserCode = kAdminUserCode;
        // Two decimals are enough for the adjusted prices expected later, such as 14.85 and 41.25,
        // to stay exact.
        CurrentLogin().PriceDecimals = 2;
        CurrentLogin().WorkingDate = QDate(2026, 5, 6);
        setPromptHandler([this](const QString &text, const QString &, int) {
            m_said << text;
            return m_answer;
        });
        setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        // Two devices in each of the categories 01 and 02. The later tests count on these prices
        // (JJ, PFJ, LSJ) and on the JP abbreviations, which serve as typed search text.
        m_db.execute(QStringLiteral("insert into BM_SP(BM, MC, XHGG, SCCJ, JLDW, TM, LB, JP, QY_FLAG, JJ, PFJ, LSJ) values"
                                    "('A1','纱布','10cm','甲厂','包','','01','sb','T',10,12,15),"
                                    "('A2','绷带','5cm','乙厂','卷','','01','bd','T',4,5,6),"
                                    "('B1','手术刀','11#','丙厂','把','','02','ssd','T',20,25,30),"
                                    "('B2','手术剪','','丙厂','把','','02','ssj','T',8,9,10)"));
        // G01 has DWLX 1 and is used in the supplier window, K01 has DWLX 2 and is used in the
        // customer window.
        m_db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG) values"
                                    "('G01','甲供货商',1,'T'),('K01','甲客户',2,'T')"));
    }

    void cleanupTestCase()
    {
        // Cleared here as well as in the test that sets it, since a failed check there returns
        // before its own reset.
        Pickers().goods = {};
        setPromptHandler({});
        setMessageHandler({});
    }

    void priceManagerAdjustsAndSaves()
    {
        TFormPriceManager form(&m_db);
        QVERIFY(form.tree()->currentItem());
        QCOMPARE(form.model()->rowCount(), 0); // nothing listed before a category is chosen
        // 零售价 greater than 9: the first condition's list is moved to the second box.
        part<QLineEdit>(form, "Edit_JG2")->setText(QStringLiteral("9"));
        form.tbHZClick();
        // LSJ is 15, 6, 30 and 10, so only A2 with 6 drops out.
        QCOMPARE(form.model()->rowCount(), 3);
        part<QLineEdit>(form, "Edit_JG2")->setText(QStringLiteral("x")); // not a number: ignored
        form.tbHZClick();
        // With the condition ignored all four devices are listed, and the adjustment below applies
        // to all of them.
        QCOMPARE(form.model()->rowCount(), 4);

        // A bad percentage changes nothing.
        part<QLineEdit>(form, "Edit_PFJ")->setText(QStringLiteral("1o"));
        // Emptied so that value(0) is the first text of the next action. value() gives an empty
        // string when nothing was said, so the check fails cleanly instead of reading past the
        // list.
        m_said.clear();
        form.tbPriceClick();
        QCOMPARE(m_said.value(0), QStringLiteral("调价失败！原因：[调价幅度]在转换成数值时出错。"));
        QVERIFY(!form.model()->isModified());

        // Base 批发价: +10% on 批发价, then 零售价 +50% over the new 批发价.
        part<QComboBox>(form, "ComboBox_JZJ")->setCurrentIndex(1);
        part<QLineEdit>(form, "Edit_PFJ")->setText(QStringLiteral("10"));
        part<QLineEdit>(form, "Edit_LSJ")->setText(QStringLiteral("50"));
        m_said.clear();
        form.tbPriceClick();
        QCOMPARE(m_said.value(0), QStringLiteral("调价成功！"));
        // Row 0 is A1 with a PFJ of 12: 12 × 1.10 = 13.2, then 13.2 × 1.50 = 19.8 for LSJ. Working
        // from the old PFJ would give 18.
        QCOMPARE(cell(form.model(), 0, "PFJ").value<Decimal>(), Decimal::fromString(u"13.2"));
        QCOMPARE(cell(form.model(), 0, "LSJ").value<Decimal>(), Decimal::fromString(u"19.8"));
        QCOMPARE(number(QStringLiteral("select PFJ from BM_SP where BM = 'A1'")), Decimal(12)); // pending only
        QVERIFY(form.tbSaveClick());
        QCOMPARE(number(QStringLiteral("select PFJ from BM_SP where BM = 'A1'")), Decimal::fromString(u"13.2"));
        // B2 starts from a PFJ of 9: 9 × 1.10 = 9.9 and 9.9 × 1.50 = 14.85. It is not the first
        // row, so this shows that the whole list is saved.
        QCOMPARE(number(QStringLiteral("select LSJ from BM_SP where BM = 'B2'")), Decimal::fromString(u"14.85"));
        QVERIFY(!form.model()->isModified());

        // The boxes are kept as typed when the window closes.
        QVERIFY(form.close());
        // Closing writes the boxes to the ini file, and the second window below fills its boxes
        // from there.
        QCOMPARE(DefaultIni().readString(QStringLiteral("PriceManager"), QStringLiteral("LSJ")), QStringLiteral("50"));
        TFormPriceManager again(&m_db);
        QCOMPARE(part<QLineEdit>(again, "Edit_PFJ")->text(), QStringLiteral("10"));
        again.spClearClick();
        QVERIFY(part<QLineEdit>(again, "Edit_LSJ")->text().isEmpty());
    }

    void agreementWindowPicksThreeDevicesIntoAnEmptyRow()
    {
        TFormSP_PriceIn form(&m_db);
        m_said.clear();
        QVERIFY(!form.appendRow()); // the root: no partner
        QCOMPARE(m_said.value(0), QStringLiteral("请先在左侧窗口中选择具体的[客户资料]！"));

        form.selectPartner(QStringLiteral("G01"));
        QVERIFY(form.appendRow());
        // Answers in place of the device picker: it fills the caller's list and returns true for
        // an accepted choice.
        Pickers().goods = [](QStringList &codes) {
            codes = {QStringLiteral("B1"), QStringLiteral("A2"), QStringLiteral("A1")};
            return true;
        };
        form.pickDevices(0);
        GridModel *model = form.model();
        // The empty row 0 takes the first code and the other two are appended, so one row becomes
        // three, in the picker's order B1, A2, A1.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(cell(model, 0, "SPBM").toString(), QStringLiteral("B1"));
        QCOMPARE(cell(model, 2, "SPMC").toString(), QStringLiteral("纱布"));
        QCOMPARE(cell(model, 0, "Price").value<Decimal>(), Decimal(20)); // the supplier's JJ

        // A typed code that finds nothing stores nothing; a row without a device stops the save.
        QVERIFY(form.appendRow());
        m_said.clear();
        // False means only that the typed text was not stored as it stands. The same result comes
        // back below for "ssj", where the lookup does find a device and fills the row.
        QVERIFY(!model->setData(model->index(3, model->columnOf(QStringLiteral("SPBM"))), QStringLiteral("zzz")));
        QCOMPARE(m_said.value(0), QStringLiteral("无符合条件的器械！"));
        QVERIFY(cell(model, 3, "SPBM").toString().isEmpty());
        m_said.clear();
        QVERIFY(!form.tbSaveClick());
        QCOMPARE(m_said.value(0), QStringLiteral("当前行[商品编码]还没有填呢！"));
        // A refused save moves the grid to the row that needs attention.
        QCOMPARE(form.grid()->currentIndex().row(), 3);
        // Typed abbreviation: the row takes the device.
        QVERIFY(!model->setData(model->index(3, model->columnOf(QStringLiteral("SPBM"))), QStringLiteral("ssj")));
        QCOMPARE(cell(model, 3, "SPBM").toString(), QStringLiteral("B2"));
        QVERIFY(form.tbSaveClick());
        // Three devices from the picker and one typed.
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_Price where DWBM = 'G01'")).toInt(), 4);
        QCOMPARE(number(QStringLiteral("select Price from SP_Price where DWBM = 'G01' and SPBM = 'B2'")), Decimal(8));

        // A device listed twice fails on the key, and the list keeps its rows for another try.
        form.pickDevices(-1);
        m_said.clear();
        // pickDevices(-1) fills no existing row but appends the picker's three codes, which this
        // partner already has.
        QVERIFY(!form.tbSaveClick());
        QVERIFY(m_said.value(0).startsWith(QStringLiteral("保存失败！原因：")));
        QVERIFY(form.hasPendingChanges());
        // Switching partner asks to save; No drops the changes.
        m_answer = IdNo;
        form.selectPartner(QStringLiteral("%"));
        m_answer = IdYes;
        QCOMPARE(model->rowCount(), 0);
        // Still the four rows saved before: the failed save left nothing half written, and the
        // dropped changes did not reach the table.
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from SP_Price where DWBM = 'G01'")).toInt(), 4);

        TFormSP_PriceOut out(&m_db);
        out.selectPartner(QStringLiteral("K01"));
        out.pickDevices(-1);
        // The customer's LSJ of B1, as adjusted above.
        QCOMPARE(cell(out.model(), 0, "Price").value<Decimal>(), Decimal::fromString(u"41.25"));
        m_answer = IdNo;
        // No means something else here than on a partner switch: there it drops the changes and
        // goes on, here it cancels the closing.
        QVERIFY(!out.close()); // unsaved: No keeps it open
        m_answer = IdYes;
        Pickers().goods = {};
    }

    void schemeEditorSavesAndClears()
    {
        TFormZL_ZPCX editor(&m_db);
        QVERIFY(editor.appendRow());
        GridModel *model = editor.model();
        // With no scheme in the table yet, the first code proposed is 01.
        QCOMPARE(cell(model, 0, "BM").toString(), QStringLiteral("01"));
        QVERIFY(model->setData(model->index(0, model->columnOf(QStringLiteral("MC"))), QStringLiteral("满十赠一")));
        // Entering the name fills the abbreviation JP along with it.
        QVERIFY(!cell(model, 0, "JP").toString().isEmpty());
        m_said.clear();
        QVERIFY(!editor.setField(QStringLiteral("MZSL"), QStringLiteral("1o"))); // refused with a message
        QCOMPARE(m_said.size(), 1);
        QVERIFY(editor.setField(QStringLiteral("MZSL"), QStringLiteral("10")));
        QVERIFY(editor.setField(QStringLiteral("ZSSL"), QStringLiteral("1")));
        QVERIFY(!editor.setField(QStringLiteral("ZPBM"), QStringLiteral("ssd"))); // looked up, not stored as typed
        QCOMPARE(part<QLineEdit>(editor, "Edit_ZPMC")->text(), QStringLiteral("手术刀"));
        QVERIFY(editor.tbSaveClick());
        QCOMPARE(m_db.scalar(QStringLiteral("select ZPBM from BM_ZPCX where BM = '01'")).toString(), QStringLiteral("B1"));
        // The number set through field ZSSL is read back from column ZPSL.
        QCOMPARE(number(QStringLiteral("select ZPSL from BM_ZPCX where BM = '01'")), Decimal(1));
        QCOMPARE(number(QStringLiteral("select MZSL from BM_ZPCX where BM = '01'")), Decimal(10));

        // An empty gift code clears the gift device and keeps the thresholds.
        QVERIFY(editor.setField(QStringLiteral("ZPBM"), QString()));
        QVERIFY(part<QLineEdit>(editor, "Edit_ZPMC")->text().isEmpty());
        // Only the gift device goes with its code, since the quantities are fields of their own.
        // This change is still unsaved when the clearing below starts.
        QVERIFY(!part<QLineEdit>(editor, "Edit_MZSL")->text().isEmpty());
        // Clearing asks; Yes empties the thresholds too.
        m_said.clear();
        editor.btClearClick();
        QCOMPARE(m_said.value(0), QStringLiteral("您确信要清空当前赠品促销方案吗?"));
        QVERIFY(editor.tbSaveClick());
        // Cleared values are stored as null, not as 0 or an empty string, and the scheme keeps its
        // code and name.
        QVERIFY(m_db.scalar(QStringLiteral("select MZSL from BM_ZPCX where BM = '01'")).isNull());
        QVERIFY(m_db.scalar(QStringLiteral("select ZPBM from BM_ZPCX where BM = '01'")).isNull());
        QCOMPARE(m_db.scalar(QStringLiteral("select MC from BM_ZPCX where BM = '01'")).toString(), QStringLiteral("满十赠一"));

        // A second scheme proposes the next code; the first one's code is refused.
        QVERIFY(editor.appendRow());
        QCOMPARE(cell(model, 1, "BM").toString(), QStringLiteral("02"));
        QVERIFY(!model->setData(model->index(1, model->columnOf(QStringLiteral("BM"))), QStringLiteral("01")));
        // Emptying the code is possible while editing. It is the save that insists on one.
        model->setData(model->index(1, model->columnOf(QStringLiteral("BM"))), QString());
        m_said.clear();
        QVERIFY(!editor.tbSaveClick());
        QCOMPARE(m_said.value(0), QStringLiteral("当前行[编码]还没有填呢！"));
        m_answer = IdNo;
        editor.reject();
        QVERIFY(m_said.contains(QStringLiteral("数据没有保存，您确信要退出吗")));
        m_answer = IdYes;
    }

    void managerAddsAndRemovesDevices()
    {
        // Scheme 09 is inserted directly, while 01 comes from the editor test before. B2 is put
        // into 01 so that a device already taken by another scheme is covered.
        m_db.execute(QStringLiteral("insert into BM_ZPCX(BM, MC, QY_FLAG) values('09','九号方案','T')"));
        m_db.execute(QStringLiteral("update BM_SP set ZPCX = '01' where BM = 'B2'"));
        TFormZpcxManager form(&m_db);
        form.chooseScheme(QStringLiteral("09"));
        QCOMPARE(form.scheme(), QStringLiteral("09"));
        QCOMPARE(form.model()->rowCount(), 0); // the first tab: none yet
        // Tab 0 lists the devices of the chosen scheme, tab 1 those that can be added to it.
        // moveRow() and btAddOrMoveAllClick() work in the direction of the current tab.
        form.setTab(1);
        QCOMPARE(part<QPushButton>(form, "btAddOrMoveAll")->text(), QStringLiteral("全部添加[&T]"));
        QCOMPARE(form.model()->rowCount(), 4); // B2 of another scheme included
        m_answer = IdNo;
        QVERIFY(!form.moveRow(0));
        m_answer = IdYes;
        form.btAddOrMoveAllClick();
        QCOMPARE(form.model()->rowCount(), 0);
        // B2 is among the four: a device has a single ZPCX value, so adding it here takes it out
        // of scheme 01.
        QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from BM_SP where ZPCX = '09'")).toInt(), 4);

        form.setTab(0);
        QCOMPARE(form.model()->rowCount(), 4);
        m_said.clear();
        QVERIFY(form.moveRow(0));
        QCOMPARE(m_said.value(0), QStringLiteral("您确信要将本品移出当前方案吗?"));
        QCOMPARE(form.model()->rowCount(), 3);
        // Leaving a scheme sets ZPCX to null. Row 0 was A1, the first device in the list.
        QVERIFY(m_db.scalar(QStringLiteral("select ZPCX from BM_SP where BM = 'A1'")).isNull());
        // With no scheme chosen the list is emptied, and devices that belong to no scheme are not
        // shown in its place.
        form.chooseScheme(QString());
        QCOMPARE(form.model()->rowCount(), 0);
    }
};

// Provides main() and the application object for the windows. The moc output has to follow because
// the test class is declared in this source file.
QTEST_MAIN(PricingWindowsTest)
#include "PricingWindowsTest.moc"
