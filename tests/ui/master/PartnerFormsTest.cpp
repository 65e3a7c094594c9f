/*
 * Drives the partner, employee and manufacturer windows through their own methods and grid models,
 * then queries the database to see what a save wrote. Each test starts from a new account set and
 * an administrator login, and inserts the rows it needs itself. Messages are collected by a Said
 * object and questions are answered by ScriptedPrompts, so both are created before the window they
 * observe. Typed values enter through the model, which may refuse them or fill other fields of the
 * row, and reach the tables when the window saves.
 */
#include "ui/kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "master/Partners.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/master/ZL_SCCJForm.h"
#include "ui/master/ZL_WldwForm.h"
#include "ui/master/ZL_YGForm.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// The partner, manufacturer and employee windows over a fresh file account set, as the
// administrator.
class PartnerFormsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // Replaced before each test and released after it, so rows inserted by one test cannot change
    // the counts in another. db() dereferences it and is usable only between init and cleanup.
    std::unique_ptr<KitAccountSet> m_set;

    Connection &db() { return m_set->db(); }
    QString text(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toString(); }
    // Returns the model's own verdict, so a test can assert a refused value as well as an accepted
    // one. The field is given by its column name.
    static bool edit(GridModel *model, int row, const QString &field, const QVariant &value)
    {
        return model->setData(model->index(row, model->columnOf(field)), value, Qt::EditRole);
    }
    // The grid row is translated with sourceRow first, because a position in the grid need not be
    // the same position in the row set.
    static QString cell(GridModel *model, int row, const QString &field)
    {
        return model->rowSet().text(model->sourceRow(row), field);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to come before account sets and windows are made: paths built with ProgramPath, such
        // as the accessory folder below, then fall inside the temporary directory.
        OpenProgramFolder(m_home.path());
    }

    void init()
    {
        m_set = std::make_unique<KitAccountSet>();
        // The login is shared by the whole process. Assigning a fresh context drops the clerk that
        // partnerTotalsAndAccessory leaves behind.
        CurrentLogin() = LoginContext{};
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserCode = kAdminUserCode;
        CurrentLogin().WorkingDate = QDate(2024, 3, 15);
    }

    void cleanup() { m_set.reset(); }

    void partnerRoundTrip()
    {
        Said said;
        ScriptedPrompts prompts;
        TFormZL_WLDW form(nullptr, &db());
        // A new account set gets its first supplier category.
        QCOMPARE(text(QStringLiteral("select MC from BM_DWLB where BM = '101'")), QStringLiteral("第一类"));
        GridModel *model = form.model();

        form.insertRow(); // the root is selected
        QCOMPARE(said.texts.value(0), QStringLiteral("请先在左侧窗口中选择具体的[供货商类别]！"));
        QCOMPARE(model->rowCount(), 0);

        form.selectCategory(QStringLiteral("101"));
        QCOMPARE(form.category(), QStringLiteral("101"));
        form.insertRow();
        QCOMPARE(model->rowCount(), 1);
        // A new code is the category followed by a four-digit number: 101 and 0001 give 1010001,
        // and the next row gets 1010002.
        QCOMPARE(cell(model, 0, QStringLiteral("BM")), QStringLiteral("1010001"));
        QCOMPARE(cell(model, 0, QStringLiteral("XYTS")), QStringLiteral("360"));
        QVERIFY(edit(model, 0, QStringLiteral("MC"), QStringLiteral("华康医疗")));
        // Typing the name fills JP with the pinyin initials: Hua Kang Yi Liao gives HKYL.
        QCOMPARE(cell(model, 0, QStringLiteral("JP")), QStringLiteral("HKYL"));
        // The administrator types balances; the net follows.
        QVERIFY(edit(model, 0, QStringLiteral("YINSYE"), QStringLiteral("100")));
        QVERIFY(edit(model, 0, QStringLiteral("YINFYE"), QStringLiteral("30.5")));
        // 100 - 30.5 = 69.5. Comparing as Decimal keeps the check independent of how the number is
        // written as text.
        QCOMPARE(model->rowSet().decimal(model->sourceRow(0), u"WLYE"), Decimal::fromString(u"69.5"));

        said.clear();
        QVERIFY(form.tbSaveClick());
        QCOMPARE(said.texts.value(0), QStringLiteral("保存成功！"));
        QCOMPARE(text(QStringLiteral("select JP from BM_WLDW where BM = '1010001'")), QStringLiteral("HKYL"));
        QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select WLYE from BM_WLDW where BM = '1010001'"))),
                 Decimal::fromString(u"69.5"));
        QCOMPARE(text(QStringLiteral("select DWLX from BM_WLDW where BM = '1010001'")), QStringLiteral("1"));

        // A typed code that exists is refused; a row without a category blocks the save.
        form.insertRow();
        QCOMPARE(cell(model, 1, QStringLiteral("BM")), QStringLiteral("1010002"));
        said.clear();
        QVERIFY(!edit(model, 1, QStringLiteral("BM"), QStringLiteral("1010001")));
        QCOMPARE(said.texts.value(0), QStringLiteral("该编码已存在!"));
        // The cell accepts an empty category; the refusal comes from the save. The row therefore
        // stays pending, which the two questions below depend on.
        QVERIFY(edit(model, 1, QStringLiteral("LB"), QString()));
        said.clear();
        QVERIFY(!form.tbSaveClick());
        QCOMPARE(said.texts.value(0), QStringLiteral("当前行的[类别]还没有填呢！"));

        // Leaving with the pending row: No keeps the window open.
        prompts.answerNext(IdNo);
        // The question is asked inside close(), so its answer has to be queued beforehand. A false
        // result means the window refused to close.
        QVERIFY(!form.close());
        QCOMPARE(prompts.asked.value(0).text, QStringLiteral("数据还没有保存，您确信要退出吗？"));

        // Customers: their own first category and the price columns.
        prompts.answerNext(IdNo); // do not save the pending row
        // Switching the kind asks about the pending row during this call and uses up the queued
        // No. The supplier saved above does not count as a customer, so the grid ends up empty.
        form.findChild<QRadioButton *>(QStringLiteral("RB2"))->setChecked(true);
        QCOMPARE(form.kind(), kCustomerKind);
        QCOMPARE(text(QStringLiteral("select MC from BM_DWLB where BM = '201'")), QStringLiteral("第一类"));
        QVERIFY(form.grid()->isColumnVisible(model->columnOf(QStringLiteral("SYJG"))));
        QCOMPARE(model->rowCount(), 0);
    }

    void partnerTotalsAndAccessory()
    {
        db().execute(QStringLiteral("insert into BM_DWLB(BM, MC, FL, CC, LX, QY_FLAG) values('101', '第一类', '*', 1, 1, 'T')"));
        // Two partners with a WLYE of 10.5 each give the footer total of 21 checked below.
        for (const char *code : {"1010001", "1010002"})
            db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, LB, DWLX, YUSYE, YUFYE, YINSYE, YINFYE, WLYE) "
                                        "values(?, '单位', '101', 1, 0, 0, 10.5, 0, 10.5)"),
                         {QString::fromLatin1(code)});
        Said said;
        ScriptedPrompts prompts;
        TFormZL_WLDW form(nullptr, &db());
        form.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
        QVERIFY(form.grid()->isFooterVisible());
        const int wlye = form.model()->columnOf(QStringLiteral("WLYE"));
        // Just the start of the text is compared, which leaves the number of decimals open. The
        // name column's footer carries the row count, here 2.
        QVERIFY(form.model()->footerText(wlye).startsWith(QStringLiteral("21")));
        QVERIFY(form.model()->footerText(form.model()->columnOf(QStringLiteral("MC"))).contains(QStringLiteral("2")));

        QString opened;
        // The opener is a replaceable function; this one records the path instead of showing a
        // folder on the desktop.
        TFormZL_WLDW::FolderOpener() = [&](const QString &path) { opened = path; };
        form.grid()->setCurrentIndex(form.model()->index(0, 0));
        form.tbAccessoryClick();
        // The folder is named W plus the partner code. The program folder is a new temporary one,
        // so finding the directory there shows that the click created it.
        QCOMPARE(QDir::cleanPath(opened), QDir::cleanPath(ProgramPath(QStringLiteral("Accessory/W1010001"))));
        QVERIFY(QFileInfo(opened).isDir());

        // Any other user sees the balances read-only.
        CurrentLogin().UserLoginName = QStringLiteral("ZS");
        CurrentLogin().UserCode = QStringLiteral("001");
        // Opened after the login has changed, so the window is built for the clerk. The name stays
        // editable, which shows that the lock is on the balance and not on the whole row.
        TFormZL_WLDW clerk(nullptr, &db());
        QCOMPARE(clerk.model()->rowCount(), 2);
        QVERIFY(!edit(clerk.model(), 0, QStringLiteral("YINSYE"), QStringLiteral("1")));
        QVERIFY(edit(clerk.model(), 0, QStringLiteral("MC"), QStringLiteral("改名")));
    }

    void employeeRoundTrip()
    {
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, CC, LX, QY_FLAG) values('01', '总部', '*', 1, '总部', 'T')"));
        // FL names the parent, so this row makes 01 a department with a child, and such a
        // department takes no employees.
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, CC, LX, QY_FLAG) values('0101', '采购部', '01', 2, '总部', 'T')"));
        Said said;
        ScriptedPrompts prompts;
        TFormZL_YG form(nullptr, &db());
        GridModel *model = form.model();
        form.selectDepartment(QStringLiteral("01"));
        form.insertRow(); // "01" has a sub-department
        QVERIFY(said.texts.value(0).contains(QStringLiteral("的最下一级类别！")));
        form.selectDepartment(QStringLiteral("0101"));
        form.insertRow();
        // Employee codes are plain three-digit numbers without the department in front, unlike
        // partner codes.
        QCOMPARE(cell(model, 0, QStringLiteral("BM")), QStringLiteral("001"));
        QCOMPARE(cell(model, 0, QStringLiteral("BMBM")), QStringLiteral("0101"));
        QCOMPARE(cell(model, 0, QStringLiteral("PF_DJ2")), QStringLiteral("T"));
        QVERIFY(edit(model, 0, QStringLiteral("MC"), QStringLiteral("张三")));
        QCOMPARE(cell(model, 0, QStringLiteral("DLMC")), QStringLiteral("ZS"));
        auto *posts = form.findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
        posts->item(8)->setCheckState(Qt::Checked);
        posts->item(1)->setCheckState(Qt::Checked);
        // The ticks are written into the current row at once, as one text with the posts joined by
        // commas.
        QCOMPARE(cell(model, 0, QStringLiteral("GW")), QStringLiteral("采购岗,销售岗"));
        // Ticking "自定义" of the document formats.
        QVERIFY(model->setData(model->index(0, model->columnOf(QStringLiteral("PF_DJ1"))), Qt::Checked, Qt::CheckStateRole));
        // PF_DJ1 and PF_DJ2 act as one choice: ticking the first clears the second. The save turns
        // the pair into a number, 1 here, while the untouched report format is stored as 2.
        QCOMPARE(cell(model, 0, QStringLiteral("PF_DJ2")), QStringLiteral("F"));

        // A second 张三 gets another login name; typing the first one's is refused.
        form.insertRow();
        QCOMPARE(cell(model, 1, QStringLiteral("BM")), QStringLiteral("002"));
        QVERIFY(edit(model, 1, QStringLiteral("MC"), QStringLiteral("张山")));
        // 张三 and 张山 both shorten to ZS. The first employee already holds that name, so a 1 is
        // appended.
        QCOMPARE(cell(model, 1, QStringLiteral("DLMC")), QStringLiteral("ZS1"));
        said.clear();
        // Login names are compared without regard to case: zs collides with ZS.
        QVERIFY(!edit(model, 1, QStringLiteral("DLMC"), QStringLiteral("zs")));
        QCOMPARE(said.texts.value(0), QStringLiteral("登录名称[zs]已被员工[张三]使用，请重新填写！"));

        said.clear();
        QVERIFY(form.tbSaveClick());
        QCOMPARE(text(QStringLiteral("select GW from BM_YG where BM = '001'")), QStringLiteral("采购岗,销售岗"));
        QCOMPARE(text(QStringLiteral("select PrintFormatDJ from BM_YG where BM = '001'")), QStringLiteral("1"));
        QCOMPARE(text(QStringLiteral("select PrintFormatBB from BM_YG where BM = '001'")), QStringLiteral("2"));
        QCOMPARE(text(QStringLiteral("select DLMC from BM_YG where BM = '002'")), QStringLiteral("ZS1"));

        // The administrator gives 张三 an empty password on purpose.
        form.grid()->setCurrentIndex(model->index(0, 0));
        prompts.answerNext(IdYes);
        // Acts on the current row, so row 0 is selected first, and the new value is in the table
        // without another tbSaveClick. Employee 002 gives Wrong for the same check, which proves
        // that the other row was left alone.
        QVERIFY(form.setPassword(QString(), QString()));
        QCOMPARE(CheckPassword(text(QStringLiteral("select MM from BM_YG where BM = '001'")), QString()), PasswordCheck::Match);
        QCOMPARE(CheckPassword(text(QStringLiteral("select MM from BM_YG where BM = '002'")), QString()), PasswordCheck::Wrong);
    }

    void manufacturerNeedsALeafRegion()
    {
        db().execute(QStringLiteral("insert into BM_DQ(BM, MC, FL, QY_FLAG) values('01', '华东', '*', 'T')"));
        Said said;
        ScriptedPrompts prompts;
        TFormZL_SCCJ form(nullptr, &db());
        // A newly opened window has no specific region selected, so there is nothing to build a
        // code from and no row is added.
        form.insertRow();
        QCOMPARE(said.texts.value(0), QStringLiteral("请先在左侧窗口中选择具体的[地区资料]！"));
        form.selectRegion(QStringLiteral("01"));
        form.insertRow();
        // The region code plus a three-digit number: 01 and 001 give 01001.
        QCOMPARE(cell(form.model(), 0, QStringLiteral("BM")), QStringLiteral("01001"));
        QVERIFY(edit(form.model(), 0, QStringLiteral("MC"), QStringLiteral("华康")));
        said.clear();
        QVERIFY(form.tbSaveClick());
        QCOMPARE(text(QStringLiteral("select DQ from BM_SCCJ where BM = '01001'")), QStringLiteral("01"));
    }
};

// The class is declared in a source file, so the generated moc code has to be included at the end,
// after the class definition.
QTEST_MAIN(PartnerFormsTest)
#include "PartnerFormsTest.moc"
