// The code-table editor: in-place editing, the one save of pending changes, the questions about
// unsaved changes, and the rules of the windows built on it.
#include "ui/kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/master/ZL_BMForm.h"
#include "ui/master/ZL_CKForm.h"
#include "ui/master/ZL_DQForm.h"
#include "ui/master/ZL_DWLBForm.h"
#include "ui/kit/MdiChild.h"
#include "ui/master/CodeTableModules.h"
#include "ui/master/ZL_JSFSForm.h"
#include "ui/master/ZL_JyfwForm.h"
#include "ui/master/ZL_PYForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Answers every question with the queued answers (No when none is left) and keeps what was asked.
class Questions {
public:
    // Installs a handler that captures this object and keeps the former one. The object therefore
    // has to stay in place for as long as the handler is installed.
    Questions()
    {
        m_previous = setPromptHandler([this](const QString &text, const QString &caption, int flags) {
            asked << text;
            captions << caption;
            // The preselected button is extracted from the flags, so tests can check what a bare
            // Enter would have answered.
            defaults << mb::defaultButton(flags);
            return answers.isEmpty() ? IdNo : answers.takeFirst();
        });
    }
    // Puts the former handler back. With several instances alive they have to end in reverse
    // order, which local variables do by themselves.
    ~Questions() { setPromptHandler(std::move(m_previous)); }
    QList<int> answers;
    QStringList asked;
    QStringList captions;
    QList<int> defaults;

private:
    PromptHandler m_previous;
};

// For values that are expected to be accepted: it fails when setData() returns false. Tests of a
// refused value call setData() directly.
void setCell(CodeTableForm &form, int row, const QString &field, const QVariant &value)
{
    GridModel *m = form.model();
    QVERIFY(m->setData(m->index(row, m->columnOf(field)), value));
}

// Searches the whole tree for the code kept in Qt::UserRole. Children are loaded when their parent
// is chosen, so nullptr can also mean that the branch has not been opened yet.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == code)
            return *it;
    return nullptr;
}

} // namespace

// Exercises the common editor through the windows built on it, mostly through the department
// window. Rows are added and changed in the model, stay pending there, and reach the database with
// one save; the tests look at both sides of that line. Leaving a window or a tree node with
// pending rows raises a question, answered by a Questions object. Each test that needs data builds
// its own KitAccountSet, while init() merely resets the login name.
class CodeTableFormTest : public QObject {
    Q_OBJECT
private slots:
    void init() { CurrentLogin().UserLoginName = kAdminLoginName; }
    void departmentsAreAddedAndSavedByLevel();
    void invalidRowStopsTheSave();
    void failedSaveRollsBackAndKeepsChanges();
    void leavingAsksAboutUnsavedChanges();
    void changingNodeOffersToSave();
    void typedCodeThatExistsIsRefused();
    void partnerCategoriesPerKind();
    void warehouseNeedsALowestDepartment();
    void dialogAsksBeforeClosing();
    void settlementMethodsAndPinyinTable();
    void menuItemsAreRegistered();
    void mdiFrameAsksBeforeClosing();
};

// Builds two levels of departments through the window and then opens a second window on the same
// data. The defaults of a new row depend on the node chosen at that moment, which is why nodes are
// selected between the steps.
void CodeTableFormTest::departmentsAreAddedAndSavedByLevel()
{
    KitAccountSet set;
    Said said;
    TFormZL_BM form(&set.db());
    QCOMPARE(form.objectName(), QStringLiteral("FormZL_BM"));
    QCOMPARE(form.tree()->objectName(), QStringLiteral("tv_lb"));
    QCOMPARE(form.tree()->topLevelItem(0)->text(0), QStringLiteral("部门资料"));

    QVERIFY(form.appendRow());
    const RowSet &rows = form.model()->rowSet();
    QCOMPARE(rows.text(0, u"BM"), QStringLiteral("01"));
    QCOMPARE(rows.text(0, u"LX"), QStringLiteral("自营"));
    // FL holds the parent's code, and "*" stands for the top level.
    QCOMPARE(rows.text(0, u"FL"), QStringLiteral("*"));
    setCell(form, 0, QStringLiteral("MC"), QStringLiteral("东区门店"));
    QVERIFY(form.tbSaveClick());
    QCOMPARE(said.texts.last(), QStringLiteral("保存成功！"));
    QCOMPARE(said.captions.last(), QStringLiteral("提示："));
    QVERIFY(!form.hasPendingChanges());
    RowSet stored = set.db().select(QStringLiteral("select BM, MC, LX, CC, JP, QY_FLAG from BM_BM"));
    QCOMPARE(stored.rowCount(), 1);
    QCOMPARE(stored.integer(0, u"CC"), 0);
    // JP is filled from the name with the first letters of its pinyin: 东区门店 is dong qu men dian,
    // hence DQMD.
    QCOMPARE(stored.text(0, u"JP"), QStringLiteral("DQMD"));
    QCOMPARE(stored.text(0, u"QY_FLAG"), QStringLiteral("T"));

    // The new department is in the tree; below it the first section is "0101", a "科室".
    QTreeWidgetItem *store = node(form.tree(), QStringLiteral("01"));
    QVERIFY(store);
    QCOMPARE(store->text(0), QStringLiteral("01.东区门店"));
    form.selectNode(store);
    // The chosen department has no children yet, so the list is empty until a row is appended.
    QCOMPARE(form.model()->rowCount(), 0);
    QVERIFY(form.appendRow());
    // A new code is the parent's code plus a two-digit number: 01 + 01 gives 0101.
    QCOMPARE(form.model()->rowSet().text(0, u"BM"), QStringLiteral("0101"));
    QCOMPARE(form.model()->rowSet().text(0, u"LX"), QStringLiteral("科室"));
    setCell(form, 0, QStringLiteral("MC"), QStringLiteral("财务科"));
    QVERIFY(form.tbSaveClick());
    // CC is the depth counted from 0, so a child of a top-level department has 1.
    QCOMPARE(set.db().scalar(QStringLiteral("select CC from BM_BM where BM = '0101'")).toInt(), 1);

    // A section shows a closed list: nothing is added or saved there.
    QTreeWidgetItem *section = node(form.tree(), QStringLiteral("0101"));
    QVERIFY(section);
    form.selectNode(section);
    QCOMPARE(form.model()->rowCount(), 0);
    QVERIFY(!form.appendRow());
    QVERIFY(!form.tbSaveClick());

    // Opened again, the tree holds the top level only; a node's children come when it is chosen.
    TFormZL_BM again(&set.db());
    QTreeWidgetItem *root = again.tree()->topLevelItem(0);
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->childCount(), 0);
    again.selectNode(root->child(0));
    QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("0101.财务科"));
}

// Shows that rows are checked before anything is written: one bad row holds back the good one
// beside it.
void CodeTableFormTest::invalidRowStopsTheSave()
{
    KitAccountSet set;
    set.db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values('01', '加盟店', '*', '加盟', 0, 'T')"));
    Said said;
    TFormZL_BM form(&set.db());
    form.selectNode(node(form.tree(), QStringLiteral("01")));
    QVERIFY(form.appendRow());
    QVERIFY(form.appendRow());
    // Both new rows are sections by default. Changing the second breaks the rule for children of a
    // 加盟 department and leaves the first valid.
    setCell(form, 1, QStringLiteral("LX"), QStringLiteral("自营"));
    // The cursor is put on the valid row first, so finding it on row 1 afterwards proves that the
    // save moved it to the faulty one.
    form.grid()->setCurrentIndex(form.model()->index(0, 0));
    QVERIFY(!form.tbSaveClick());
    QCOMPARE(said.texts.last(), QStringLiteral("当前行[部门类型]应该是[科室]"));
    QCOMPARE(form.grid()->currentIndex().row(), 1);
    QVERIFY(form.hasPendingChanges());
    // The one row is the seeded parent; the valid new row was not stored either.
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 1);
}

// The duplicate code is written straight into the row set, because setData() would refuse it. That
// lets the save get as far as the database and fail there.
void CodeTableFormTest::failedSaveRollsBackAndKeepsChanges()
{
    KitAccountSet set;
    Said said;
    TFormZL_BM form(&set.db());
    QVERIFY(form.appendRow());
    QVERIFY(form.appendRow());
    // Both new rows carry the same code: the second insert fails inside the transaction.
    form.model()->rowSet().setValue(form.model()->sourceRow(1), u"BM", QStringLiteral("01"));
    QVERIFY(!form.tbSaveClick());
    QVERIFY(said.texts.last().startsWith(QStringLiteral("保存失败！原因：")));
    QVERIFY(form.hasPendingChanges());
    // Zero and not one: the first insert had gone through and was rolled back together with the
    // second.
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 0);
    // Mended, the same pending rows save.
    setCell(form, 1, QStringLiteral("BM"), QStringLiteral("02"));
    // The rows stayed pending through the failure, so both are inserted now without being entered
    // again.
    QVERIFY(form.tbSaveClick());
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 2);
}

void CodeTableFormTest::leavingAsksAboutUnsavedChanges()
{
    KitAccountSet set;
    Questions questions;
    auto *form = new TFormZL_BM(&set.db());
    // With this attribute an accepted close() deletes the form, so the pointer must not be used
    // afterwards. A refused close() leaves it valid.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    QVERIFY(form->close()); // nothing pending: no question
    QVERIFY(questions.asked.isEmpty());

    form = new TFormZL_BM(&set.db());
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    QVERIFY(form->appendRow());
    // No answer is queued, so Questions answers No and the window refuses to close.
    QVERIFY(!form->close());
    QCOMPARE(questions.asked, QStringList{QStringLiteral("数据没有保存，您确信要退出吗？")});
    QCOMPARE(questions.captions.last(), QStringLiteral("提示"));
    // Leaving would lose data, so No is preselected.
    QCOMPARE(questions.defaults.last(), IdNo);
    QVERIFY(form->isVisible());
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 0);
    questions.answers << IdYes;
    // With Yes the window closes and the pending row is dropped.
    QVERIFY(form->close());
}

// Changes the node twice with a new row pending, answering Yes the first time and No the second.
void CodeTableFormTest::changingNodeOffersToSave()
{
    KitAccountSet set;
    set.db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values('01', '总部', '*', '总部', 0, 'T')"));
    Said said;
    Questions questions;
    TFormZL_BM form(&set.db());
    QVERIFY(form.appendRow());
    QCOMPARE(form.model()->rowSet().text(1, u"BM"), QStringLiteral("02"));
    // Queued before the change, because the question is asked inside setCurrentItem().
    questions.answers << IdYes;
    form.tree()->setCurrentItem(node(form.tree(), QStringLiteral("01")));
    QCOMPARE(questions.asked, QStringList{QStringLiteral("数据没有保存，现在保存吗？")});
    // Here Yes is preselected, since it saves the changes; the question on leaving preselects No.
    QCOMPARE(questions.defaults.last(), IdYes);
    QCOMPARE(form.nodeCode(), QStringLiteral("01"));
    // The row was saved under the node it was added to, so FL is "*" and not the newly chosen 01.
    QCOMPARE(set.db().scalar(QStringLiteral("select FL from BM_BM where BM = '02'")).toString(), QStringLiteral("*"));
    // The new department went into the root's children, not below the node chosen next.
    QVERIFY(node(form.tree(), QStringLiteral("02")));
    QCOMPARE(node(form.tree(), QStringLiteral("02"))->parent(), form.tree()->topLevelItem(0));

    // No drops the changes.
    QVERIFY(form.appendRow());
    form.tree()->setCurrentItem(form.tree()->topLevelItem(0));
    QCOMPARE(questions.asked.size(), 2);
    // Still the seeded 01 and the saved 02; the dropped row was not written.
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from BM_BM")).toInt(), 2);
    QVERIFY(!form.hasPendingChanges());
}

void CodeTableFormTest::typedCodeThatExistsIsRefused()
{
    KitAccountSet set;
    set.db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values('01', '一店', '*', '自营', 0, 'T')"));
    set.db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values('02', '二店', '*', '自营', 0, 'T')"));
    Said said;
    TFormZL_BM form(&set.db());
    GridModel *m = form.model();
    const QModelIndex code = m->index(1, m->columnOf(QStringLiteral("BM")));
    // setData() is called directly because a refusal is expected, and setCell() would count that
    // as a failure.
    QVERIFY(!m->setData(code, QStringLiteral("01")));
    QCOMPARE(said.texts.last(), QStringLiteral("该编码已存在!"));
    QCOMPARE(m->data(code).toString(), QStringLiteral("02"));
    // A row may take its own code back; an empty text is no refusal.
    QVERIFY(m->setData(code, QStringLiteral("09")));
    // 02 is accepted although the table still holds it, since the row found there is this same
    // row.
    QVERIFY(m->setData(code, QStringLiteral("02")));
    said.clear();
    QVERIFY(m->setData(code, QString()));
    QVERIFY(said.texts.isEmpty());
}

void CodeTableFormTest::partnerCategoriesPerKind()
{
    KitAccountSet set;
    // Emptied so that the first categories seen below, 101 and 201, are ones the window supplies
    // by itself.
    set.db().execute(QStringLiteral("delete from BM_DWLB"));
    Said said;
    TFormZL_DWLB form(&set.db());
    QCOMPARE(form.tabs()->tabText(0), QStringLiteral("供货商类别"));
    QCOMPARE(form.tree()->topLevelItem(0)->text(0), QStringLiteral("供货商类别"));
    QCOMPARE(form.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("101.第一类"));
    QVERIFY(form.appendRow());
    // The first digit is the partner kind, followed by a two-digit number: after 101 comes 102 for
    // kind 1.
    QCOMPARE(form.model()->rowSet().text(1, u"BM"), QStringLiteral("102"));
    QCOMPARE(form.model()->rowSet().integer(1, u"LX"), 1);
    setCell(form, 1, QStringLiteral("MC"), QStringLiteral("第二类"));
    QVERIFY(form.tbSaveClick());

    // Nothing is pending after the save, so switching the tab raises no question about changes.
    form.tabs()->setCurrentIndex(1);
    QCOMPARE(form.tree()->topLevelItem(0)->text(0), QStringLiteral("客户类别"));
    QCOMPARE(form.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("201.第一类"));
    QCOMPARE(form.model()->rowCount(), 1);
    // Two rows for kind 1: the typed 102 and the supplied 101, which is therefore stored and not
    // merely displayed.
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from BM_DWLB where LX = 1")).toInt(), 2);
}

// Tries to add a warehouse at three places: with no department chosen, at one that has children
// and at one without. The first two give different messages and add no row.
void CodeTableFormTest::warehouseNeedsALowestDepartment()
{
    KitAccountSet set;
    // 01 has the child 0101, which makes 0101 the lowest level and 01 unsuitable for a warehouse.
    set.db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values('01', '总部', '*', '总部', 0, 'T')"));
    set.db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, LX, CC, QY_FLAG) values('0101', '一店', '01', '自营', 1, 'T')"));
    Said said;
    TFormZL_CK form(&set.db());
    QVERIFY(!form.appendRow());
    QCOMPARE(said.texts.last(), QStringLiteral("请先在左侧窗口中选择具体的[部门]！"));
    form.selectNode(node(form.tree(), QStringLiteral("01")));
    QVERIFY(!form.appendRow());
    QCOMPARE(said.texts.last(), QStringLiteral("请先在左侧窗口中选择[01.总部]的最下一级类别！"));
    form.selectNode(node(form.tree(), QStringLiteral("0101")));
    QVERIFY(form.appendRow());
    // The warehouse code extends the department's: 0101 + 01 gives 010101. The department itself
    // is kept in BMBM.
    QCOMPARE(form.model()->rowSet().text(0, u"BM"), QStringLiteral("010101"));
    QCOMPARE(form.model()->rowSet().text(0, u"BMBM"), QStringLiteral("0101"));
    QVERIFY(form.tbSaveClick());
    QCOMPARE(set.db().scalar(QStringLiteral("select BMBM from BM_CK where BM = '010101'")).toString(), QStringLiteral("0101"));
}

// The same editor inside a dialog has two ways out, the Escape key and the form's exit command,
// and both have to pass the question.
void CodeTableFormTest::dialogAsksBeforeClosing()
{
    KitAccountSet set;
    set.db().execute(QStringLiteral("delete from BM_JYFW"));
    Questions questions;
    CodeTableDialog dialog(new TFormZL_Jyfw(&set.db()), nullptr);
    dialog.show();
    QVERIFY(dialog.form()->appendRow());
    QCOMPARE(dialog.form()->model()->rowSet().text(0, u"BM"), QStringLiteral("0001"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The dialog asks with its own wording, slightly different from the question of a form closed
    // as a plain window.
    QCOMPARE(questions.asked, QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    QVERIFY(dialog.isVisible());
    questions.answers << IdYes;
    dialog.form()->tbExitClick();
    QVERIFY(!dialog.isVisible());
    // Leaving through the exit command ends the dialog as rejected, so a caller sees no accepted
    // choice.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void CodeTableFormTest::settlementMethodsAndPinyinTable()
{
    KitAccountSet set;
    set.db().execute(QStringLiteral("delete from BM_JSFS"));
    set.db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG) values('6', '微信', 6, 'T')"));
    Said said;
    TFormZL_JSFS methods(&set.db());
    QVERIFY(methods.toolBar()->findChild<QAction *>(QStringLiteral("tbBL")));
    GridModel *m = methods.model();
    // The column is looked up by its caption because it shows a name for the kind number, which
    // displayText() supplies: kind 6 reads 微信支付.
    int kindName = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->column(c).caption == QStringLiteral("结算方式类型|名称"))
            kindName = c;
    QVERIFY(kindName >= 0);
    QCOMPARE(m->displayText(0, kindName), QStringLiteral("微信支付"));
    QVERIFY(methods.appendRow());
    // The code follows the highest one present, 6, and the new row starts as a cash method.
    QCOMPARE(m->rowSet().text(1, u"BM"), QStringLiteral("7"));
    QCOMPARE(m->displayText(1, kindName), QStringLiteral("现金"));
    // A multi-account method keeps no default account.
    setCell(methods, 1, QStringLiteral("LX"), 9);
    // The account goes straight into the row set, past the handling of typed cells, so that the
    // save itself has to clear it for kind 9.
    m->rowSet().setValue(1, u"KMBM", QStringLiteral("1002"));
    m->rowSet().setValue(1, u"KMQC", QStringLiteral("银行存款"));
    QVERIFY(methods.tbSaveClick());
    const RowSet stored = set.db().select(QStringLiteral("select LX, KMBM, KMQC from BM_JSFS where BM = '7'"));
    QCOMPARE(stored.integer(0, u"LX"), 9);
    QVERIFY(stored.text(0, u"KMBM").isEmpty());
    QVERIFY(stored.text(0, u"KMQC").isEmpty());

    said.clear();
    TFormZL_PY pinyin(&set.db());
    QVERIFY(pinyin.appendRow());
    // The new row is the last one, whatever the table already contains.
    setCell(pinyin, pinyin.model()->rowCount() - 1, QStringLiteral("HZ"), QStringLiteral("琍"));
    QVERIFY(pinyin.tbSaveClick());
    QCOMPARE(said.texts, QStringList{QStringLiteral("保存成功！")});
    // A character without its initial can be saved, and the missing value is stored as NULL.
    QCOMPARE(set.db().scalar(QStringLiteral("select count(*) from GG_HZ where HZ = ? and SZM is null"), {QStringLiteral("琍")}).toInt(), 1);
}

void CodeTableFormTest::menuItemsAreRegistered()
{
    // Registration is called directly; no window or account set is needed to look up the names.
    RegisterCodeTableModules();
    for (const char *item : {"ZL_BM", "ZL_CK", "ZL_DQ", "ZL_DWLB", "ZL_JYFW", "ZL_JSFS", "ZL_PY"})
        QVERIFY2(IsModuleRegistered(QString::fromLatin1(item)), item);
}

// Places a window in a minimal MDI frame made of an area and a tab bar, then tries to close it
// twice, through its frame with No and through Escape with Yes. Window and tab have to stay or go
// together.
void CodeTableFormTest::mdiFrameAsksBeforeClosing()
{
    // Declared first and so destroyed last, after the frame with any window still using its
    // connection.
    KitAccountSet set;
    Questions questions;
    QMainWindow frame;
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto *pages = new MdiPageControl(&frame);
    pages->addPage(QStringLiteral("ts_Navigator"), QStringLiteral("导航"), nullptr); // tab 0 is never freed
    frame.resize(900, 600);
    frame.show();
    MdiHost host;
    host.frame = &frame;
    host.area = area;
    host.pages = pages;
    SetMdiHost(host);
    TFormZL_DQ *w = ShowMdiWindow<TFormZL_DQ>([&set] { return new TFormZL_DQ(&set.db()); });
    QVERIFY(w);
    // The tab's name is "ts_" followed by the form's object name.
    QVERIFY(pages->indexOfName(QStringLiteral("ts_FormZL_DQ")) >= 0);
    QVERIFY(w->appendRow());
    QCOMPARE(w->model()->rowSet().text(0, u"BM"), QStringLiteral("001"));
    MdiFrameOf(w)->close();
    // Deferred deletions run in an event loop, which the test does not enter. Flushing them here
    // makes sure that a window closed by mistake would really be gone before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(questions.asked, QStringList{QStringLiteral("数据没有保存，您确信要退出吗")});
    // The very same window is still registered, not a new one.
    QCOMPARE(FindMdiWindow<TFormZL_DQ>(), w);
    questions.answers << IdYes;
    QTest::keyClick(w->grid(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window was deleted by the flush above, so it is looked up by type and the old pointer is
    // no longer used.
    QVERIFY(!FindMdiWindow<TFormZL_DQ>());
    QVERIFY(pages->indexOfName(QStringLiteral("ts_FormZL_DQ")) < 0);
    // The host holds plain pointers to the local frame and its children, so it is cleared before
    // they are destroyed.
    ClearMdiHost();
}

QTEST_MAIN(CodeTableFormTest)
#include "CodeTableFormTest.moc"
