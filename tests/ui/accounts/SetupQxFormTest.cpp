/*
 * Tests the rights editor, the user switch and the lock screen against a file account set that
 * initTestCase() builds once. Rights are stored as texts of quoted names in the columns of the
 * employee and group tables; the tests tick nodes in the form, save, and read those columns back.
 * The menu bar is a small one made here, whose object names are the names of the rights. init()
 * resets only the login, so what one test saves is still in the database for the next.
 */
#include "ui/shell/ShellTestSupport.h"

#include "accounts/AccountSets.h"
#include "accounts/RightsEditor.h"
#include "context/LoginContext.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/accounts/MyTreeView.h"
#include "ui/accounts/SecurityDialogs.h"
#include "ui/accounts/SetupQxForm.h"
#include "ui/accounts/SecurityModules.h"
#include "ui/accounts/ZT_SetupForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <memory>

using namespace meddesk;
using namespace meddesk::uitest;

// The rights editor over a fresh file account set and a small menu of its own.
class SetupQxFormTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_db;
    std::unique_ptr<QMenuBar> m_menu;

    // Returns the first match in tree order, or null. The key is the node's user data, not its
    // shown text.
    static QTreeWidgetItem *find(QTreeWidget *tree, const QString &data)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == data)
                return *it;
        return nullptr;
    }
    // A user's click on a node's box.
    static void click(QTreeWidgetItem *node)
    {
        // Changing the state raises the tree's change signal as a real click does, so the form's
        // own rules for parents and children run.
        node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // A null node counts as not ticked, so a negative check says something only about a node that
    // was found before.
    static bool ticked(QTreeWidgetItem *node) { return node && node->checkState(0) == Qt::Checked; }
    QString column(const QString &col, const QString &bm)
    {
        // A column name cannot be bound as a parameter, so it is put into the text. NULL and an
        // empty text both come back as an empty string, which is why some tests ask with exists()
        // instead.
        return m_db->scalar(QStringLiteral("select %1 from BM_YG where BM=?").arg(col), {bm}).toString();
    }
    // Leaves the form in employee mode with the given employee as its subject. The employee has to
    // belong to department 01.
    void chooseEmployee(TFormSetupQx &form, const QString &code)
    {
        form.RadioGroup1Click(0);
        QTreeWidgetItem *dept = find(form.subjectTree(), QStringLiteral("01"));
        QVERIFY(dept);
        // The department is chosen before its children are searched, and only direct children are
        // compared, not the whole tree.
        form.tvChange(dept);
        QTreeWidgetItem *emp = nullptr;
        for (int i = 0; i < dept->childCount(); ++i)
            if (dept->child(i)->data(0, Qt::UserRole).toString() == code)
                emp = dept->child(i);
        QVERIFY(emp);
        form.tvChange(emp);
        QCOMPARE(form.subject().code, code);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        OpenProgramFolder(m_dir.path());
        m_db = std::make_unique<Connection>(QStringLiteral("rights-ui"));
        ConnectionParams p;
        p.kind = DBKind::File;
        p.file = m_dir.filePath(QStringLiteral("rights.db"));
        m_db->open(p);
        QVERIFY(BuildAccountSet(*m_db, Catalogue::builtIn(), false, 0));
        // Leaves just the two departments added below. FL holds the parent's code, with * for the
        // top level, and 0101 is out of use.
        m_db->execute(QStringLiteral("delete from BM_BM"));
        m_db->execute(QStringLiteral("insert into BM_BM(BM,MC,FL,QY_FLAG) values('01','总部','*','T')"));
        m_db->execute(QStringLiteral("insert into BM_BM(BM,MC,FL,QY_FLAG) values('0101','门店','01','F')"));
        // Employee 001 starts with a right to XT_Hidden, an item that the menu below hides.
        AddEmployee(*m_db, QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("zhang"), QStringLiteral("pw"), true,
                    QStringLiteral("'XT_Hidden'"));
        AddEmployee(*m_db, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("li"), QStringLiteral("pw"), true);
        // Makes 002 a member of group 01, so a push of that group reaches this employee, while 001
        // starts with no group.
        m_db->execute(QStringLiteral("update BM_YG set QXZ='01' where BM='002'"));
        // The doubled quotes put quotes into the stored text: '''XT_QX''' is saved as 'XT_QX' with
        // its quotes, the same form that the editor writes.
        m_db->execute(QStringLiteral("insert into BM_QXZ(BM,MC,QY_FLAG,QX_CD,QX_DJ,QX_BM,QX_QT) "
                                     "values('01','仓管组','T','''XT_QX''','''RKD1''','''01''','')"));

        m_menu = std::make_unique<QMenuBar>();
        QMenu *top = m_menu->addMenu(QStringLiteral("系统维护(&X)"));
        // The object name is what the editor stores and what find() looks for. The shown text
        // loses its shortcut part, so the node reads without (&X).
        top->menuAction()->setObjectName(QStringLiteral("XT"));
        top->addAction(QStringLiteral("权限设置"))->setObjectName(QStringLiteral("XT_QX"));
        top->addSeparator();
        QMenu *sub = top->addMenu(QStringLiteral("期初建帐"));
        sub->menuAction()->setObjectName(QStringLiteral("XT_QCJZ"));
        sub->addAction(QStringLiteral("帐套数据清理"))->setObjectName(QStringLiteral("ZT_Clear"));
        sub->addAction(QStringLiteral("期初器械库存"))->setObjectName(QStringLiteral("ZT_SPKC"));
        QAction *hidden = top->addAction(QStringLiteral("隐藏"));
        hidden->setObjectName(QStringLiteral("XT_Hidden"));
        // An invisible action gets no node in the tree, so a right to it cannot be ticked or kept
        // by a save.
        hidden->setVisible(false);
    }

    void init()
    {
        // The rights tests act as the administrator; the switch and lock tests set an employee
        // themselves.
        CurrentLogin() = LoginContext{};
        CurrentLogin().UserLoginName = kAdminLoginName;
        CurrentLogin().UserCode = kAdminUserCode;
    }

    void theMenuTreeSpreadsTicksOneLevelUpAndAllTheWayDown()
    {
        SaidRecorder said;
        TFormSetupQx form(m_db.get(), m_menu.get());
        chooseEmployee(form, QStringLiteral("001"));
        TMyTreeView *tree = form.menuTree();
        QVERIFY(!find(tree, QStringLiteral("XT_Hidden")));
        QTreeWidgetItem *top = find(tree, QStringLiteral("XT"));
        QTreeWidgetItem *sub = find(tree, QStringLiteral("XT_QCJZ"));
        QTreeWidgetItem *clear = find(tree, QStringLiteral("ZT_Clear"));
        QTreeWidgetItem *stock = find(tree, QStringLiteral("ZT_SPKC"));
        // Nothing is ticked at this point, since the only right of 001 is to the hidden item.
        QVERIFY(top && sub && clear && stock);
        QCOMPARE(top->text(0), QStringLiteral("系统维护"));

        // A tick goes up to the direct parent only, so XT_QCJZ is ticked and XT above it is not.
        click(clear);
        QVERIFY(ticked(clear) && ticked(sub));
        QVERIFY(!ticked(top)); // one level only
        // With both children ticked, removing one keeps the parent, and removing the second clears
        // it.
        click(stock);
        click(clear);
        QVERIFY(ticked(sub)); // a ticked child remains
        click(stock);
        QVERIFY(!ticked(sub)); // the last ticked child went
        // Downwards there is no limit: one tick on the top menu reaches its items and those of the
        // submenu.
        click(top);
        QVERIFY(ticked(sub) && ticked(clear) && ticked(stock) && ticked(find(tree, QStringLiteral("XT_QX"))));
        // Clears the submenu and its two items. The top menu keeps its tick through XT_QX and
        // loses it below, when that last child is cleared.
        click(sub);
        QVERIFY(!ticked(clear) && !ticked(stock));
        QVERIFY(ticked(top)); // XT_QX keeps the top menu ticked
        click(find(tree, QStringLiteral("XT_QX")));
        QVERIFY(!ticked(top));
    }

    void savingWritesTheQuotedListsAndDropsHiddenItems()
    {
        SaidRecorder said;
        TFormSetupQx form(m_db.get(), m_menu.get());
        chooseEmployee(form, QStringLiteral("001"));
        // Ticks the five visible nodes, which are saved below in tree order. XT_Hidden has no
        // node, so the saved list no longer holds it.
        click(find(form.menuTree(), QStringLiteral("XT")));
        // Ticking the view right of a document row ticks the whole row.
        QTableWidget *docs = form.documentGrid();
        // The row is looked up by its code in the first column, and the loop stops at the first
        // match.
        int rkd = -1;
        for (int r = 0; r < docs->rowCount() && rkd < 0; ++r)
            if (docs->item(r, 0)->text() == u"RKD")
                rkd = r;
        QVERIFY(rkd >= 0);
        // Columns 2 to 8 hold the rights 1 to 7 of a document, so column c stands for right c - 1.
        // A tick on column 2 fills the others.
        docs->item(rkd, 2)->setCheckState(Qt::Checked);
        for (int c = 3; c < 9; ++c)
            QCOMPARE(docs->item(rkd, c)->checkState(), Qt::Checked);
        // Column 4 is right 3, so RKD3 is the one missing from the saved list below.
        docs->item(rkd, 4)->setCheckState(Qt::Unchecked); // no delete right
        // The department page lists departments out of use too.
        QVERIFY(find(form.departmentTree(), QStringLiteral("0101")));
        form.tbSaveClick();
        QCOMPARE(said.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(column(QStringLiteral("QX_CD"), QStringLiteral("001")),
                 QStringLiteral("'XT','XT_QX','XT_QCJZ','ZT_Clear','ZT_SPKC'"));
        QCOMPARE(column(QStringLiteral("QX_DJ"), QStringLiteral("001")),
                 QStringLiteral("'RKD1','RKD2','RKD4','RKD5','RKD6','RKD7'"));
        QCOMPARE(column(QStringLiteral("QX_BM"), QStringLiteral("001")), QString());
        QCOMPARE(column(QStringLiteral("QX_QT"), QStringLiteral("001")), QString());
        // column() cannot tell NULL from an empty text, so this query shows that the two untouched
        // pages were saved as empty texts.
        QVERIFY(m_db->exists(QStringLiteral("select 1 from BM_YG where BM='001' and QX_BM='' and QX_QT=''")));

        // Clear all on the menu page saves the empty text.
        form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
        // Clearing works on the page in front, so the menu page is brought forward first.
        form.findChild<QPushButton *>(QStringLiteral("btUnSelect"))->click();
        form.tbSaveClick();
        QVERIFY(m_db->exists(QStringLiteral("select 1 from BM_YG where BM='001' and QX_CD=''")));
    }

    void aChosenGroupShowsAtOnceAndIsStoredOnlyBySaveAndPushReachesMembers()
    {
        SaidRecorder said;
        TFormSetupQx form(m_db.get(), m_menu.get());
        chooseEmployee(form, QStringLiteral("001"));
        QComboBox *box = form.groupBox();
        // The last entry is the choice of having no group.
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("未分配权限组"));
        const int at = box->findData(QStringLiteral("01"));
        QVERIFY(at >= 0);
        box->setCurrentIndex(at);
        // Called directly in place of the user's choice in the box. It shows the rights of the
        // group in the trees and writes nothing yet.
        form.groupChosen(at);
        QVERIFY(ticked(find(form.menuTree(), QStringLiteral("XT_QX"))));
        QVERIFY(ticked(find(form.departmentTree(), QStringLiteral("01"))));
        QCOMPARE(column(QStringLiteral("QXZ"), QStringLiteral("001")), QString()); // not yet stored
        form.tbSaveClick();
        QCOMPARE(column(QStringLiteral("QXZ"), QStringLiteral("001")), QStringLiteral("01"));
        // Saving stores the group's code and also copies its rights into the employee's own
        // columns, in place of the empty menu text left by the test before.
        QCOMPARE(column(QStringLiteral("QX_CD"), QStringLiteral("001")), QStringLiteral("'XT_QX'"));

        // Groups mode: the saved group texts are pushed; unsaved ticks are not.
        form.RadioGroup1Click(1);
        QTreeWidgetItem *group = find(form.subjectTree(), QStringLiteral("01"));
        QVERIFY(group);
        form.tvChange(group);
        // A group cannot itself be given a group.
        QVERIFY(!form.groupBox()->isEnabled());
        // This tick is not saved. The push takes the group's stored text, so 002 receives 'XT_QX'
        // without ZT_Clear.
        click(find(form.menuTree(), QStringLiteral("ZT_Clear")));
        form.btUpdateClick();
        QCOMPARE(column(QStringLiteral("QX_CD"), QStringLiteral("002")), QStringLiteral("'XT_QX'"));
        QCOMPARE(column(QStringLiteral("QX_DJ"), QStringLiteral("002")), QStringLiteral("'RKD1'"));
        QVERIFY(said.texts().contains(QStringLiteral("更新成功！")));
    }

    void theSwitchClosesAsCancelledOnTheThirdWrongPasswordAndSwitchesOnARightOne()
    {
        SaidRecorder said;
        CurrentLogin().UserLoginName = QStringLiteral("zhang");
        CurrentLogin().UserCode = QStringLiteral("001");
        {
            // The block ends this dialog, so the second one starts with its own count of wrong
            // passwords.
            TFormReLogin dlg(nullptr, m_db.get());
            dlg.show();
            dlg.findChild<QLineEdit *>(QStringLiteral("Edit_DLMC"))->setText(QStringLiteral("li"));
            dlg.findChild<QLineEdit *>(QStringLiteral("Edit_MM"))->setText(QStringLiteral("bad"));
            for (int i = 0; i < 3; ++i)
                dlg.BitBtn1Click();
            // The first two failures each give a message. The third closes the dialog as rejected
            // without one, and the session keeps its user.
            QCOMPARE(said.texts().size(), 2);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!dlg.isVisible());
            QCOMPARE(CurrentLogin().UserCode, QStringLiteral("001"));
        }
        TFormReLogin dlg(nullptr, m_db.get());
        dlg.show();
        // The employee code is accepted in this field as well as the login name used above.
        dlg.findChild<QLineEdit *>(QStringLiteral("Edit_DLMC"))->setText(QStringLiteral("002"));
        dlg.findChild<QLineEdit *>(QStringLiteral("Edit_MM"))->setText(QStringLiteral("pw"));
        dlg.BitBtn1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The session now belongs to the other employee, with the display name taken from the
        // database.
        QCOMPARE(CurrentLogin().UserCode, QStringLiteral("002"));
        QCOMPARE(CurrentLogin().UserDisplayName, QStringLiteral("李四"));
    }

    void theSecurityItemsAreRegistered()
    {
        RegisterSecurityModules();
        for (const char *item : {"XT_QX", "XT_ChangePass", "XT_ReLogin", "XT_LockScreen"})
            QVERIFY2(IsModuleRegistered(QLatin1String(item)), item);
        // The same registration also gives the account set-up form its way to open the user
        // manager.
        QVERIFY(bool(TFormZT_Setup::UserManagerOpener()));
    }

    void theLockRefusesAWrongPasswordAndOpensForTheUsers()
    {
        SaidRecorder said;
        CurrentLogin().UserLoginName = QStringLiteral("zhang");
        CurrentLogin().UserCode = QStringLiteral("001");
        CurrentLogin().UserPassword = HashPassword(QStringLiteral("pw"));
        // The administrator's hash is put into the database, while the user's own hash is set in
        // the session above.
        m_db->execute(QStringLiteral("update GG_XTBL set AdminPassword=?"), {HashPassword(QStringLiteral("root"))});
        TFormLockScreen lock(nullptr, m_db.get());
        lock.show();
        auto *edit = lock.findChild<QLineEdit *>(QStringLiteral("Edit_MM"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("nope"));
        lock.btOKClick();
        QCOMPARE(said.texts(), QStringList{QStringLiteral("密码错,请重新填写！")});
        QVERIFY(lock.isVisible());
        // Neither Escape nor close() may take the lock away; the window has to stay visible after
        // each.
        QTest::keyClick(&lock, Qt::Key_Escape);
        QVERIFY(lock.isVisible());
        lock.close();
        QVERIFY(lock.isVisible());
        // The administrator's password opens the lock although zhang is logged in. Return in the
        // field does the work of the OK button.
        edit->setText(QStringLiteral("root"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(SetupQxFormTest)
#include "SetupQxFormTest.moc"
