// The voucher entry window offscreen: a partner sub-account line, auto-balance, save, audit, a
// refused cancel of a machine voucher, delete and a template from the tree; the view on another
// maker's voucher without the right to see it.
#include "ui/kit/KitTestSupport.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ledger/Vouchers.h"
#include "services/DocumentOpenerRegistry.h"
#include "sql/Transaction.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/LedgerModules.h"
#include "ui/ledger/ZW_JzpzForm.h"
#include "ui/ledger/ZW_JzpzMBForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Drives three windows around vouchers: the entry window, the view of a single voucher and the
// template editor. Input goes in through the line model, the named buttons and the template tree.
// Results are read twice, from the open document or row set and from the tables through the same
// connection. init() gives each test its own folder, account set, admin login and partner picker,
// and cleanup() takes them down, so no test relies on rows of another.
class ZW_JzpzFormTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryBooksAPartnerLineBalancesSavesAuditsAndRefusesAMachineCancel();
    void templateFromTheTreeReplacesTheLines();
    void viewOfAnotherMakersVoucherStaysEmptyWithoutTheRight();
    void templateEditorNumbersRefusesTakenCodesAndSavesLines();

private:
    Connection &db() { return m_set->db(); }
    // Finds a button by object name through the common base class, so push buttons and tool
    // buttons both work. QVERIFY2 returns from this helper and not from the calling test; a wrong
    // name is recorded as a failure and the test goes on.
    void click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Writes through setData(), the way a cell editor commits, so the pane's reaction to the field
    // (partner question, full name, totals) runs too. The result is ignored here; callers check
    // the document instead.
    void setCell(VoucherPane &p, int row, const char *field, const QString &text)
    {
        GridModel *m = p.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), text);
    }
    // Reads the first value from the database, which shows what was really written rather than
    // what the window holds.
    QVariant stored(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
    void typeNumber(VoucherPane &p, const QString &number)
    {
        p.numberBox()->setText(number);
        // Leaving the box loads it; offscreen the focus change is sent by hand.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(p.numberBox(), &out);
    }

    // Declared before the account set, so the set is destroyed first even without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// Qt Test calls this before each test function. The folder is opened before the account set is
// made, and the connection is published before a window is built.
void ZW_JzpzFormTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = TestAdminLogin();
    // Account 1122 has FZ_DW = 'T' and therefore asks for a partner, while 1001 has no such flag
    // and serves as the plain counter account.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, CC, FX, FZ_DW, FZ_BM, FZ_YG, QY_FLAG) values"
                                "('1122', '1122', '应收账款', '应收账款', '1', 0, '借', 'T', 'F', 'F', 'T'),"
                                "('1001', '1001', '现金', '现金', '1', 0, '借', 'F', 'F', 'F', 'T')"));
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG) values('C01', '华康医疗', 2, 'T')"));
    // The partner picker answers C01.
    Pickers().auxItem = [](const QString &kind, const QString &, CodeName &out) {
        // Other kinds count as a cancelled choice: the output stays untouched and false is
        // returned.
        if (kind != u"DW")
            return false;
        out = CodeName{QStringLiteral("C01"), QStringLiteral("华康医疗")};
        return true;
    };
}

void ZW_JzpzFormTest::cleanup()
{
    // The picker hook and the connection pointer are global and would outlive the test. The
    // pointer is cleared before the account set it refers to is destroyed.
    Pickers().auxItem = {};
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

// Takes a hand-made voucher through its whole life in one window: add, fill, balance, save, audit,
// cancel, delete. A machine voucher is loaded in between to show that its audit cannot be
// cancelled with the same button.
void ZW_JzpzFormTest::entryBooksAPartnerLineBalancesSavesAuditsAndRefusesAMachineCancel()
{
    RegisterLedgerModules();
    QVERIFY(IsModuleRegistered(QStringLiteral("ZW_JZPZ")));
    // Registration fills two registries, the module list checked above and the document openers
    // checked here.
    QVERIFY(DocumentWindowFor(QStringLiteral("TFormZW_Jzpz")));

    Said said;
    TFormZW_Jzpz w;
    w.show();
    VoucherPane &p = *w.pane();
    click(w, "tbADD");
    // The number is kept because the box is empty after the deletion, while the tables are still
    // queried by it.
    const QString number = p.numberBox()->text();
    QVERIFY(!number.isEmpty());
    QVERIFY(p.document().isOpen());

    setCell(p, 0, "ZY", QStringLiteral("收回货款"));
    setCell(p, 0, "KMBM", QStringLiteral("1122"));
    setCell(p, 0, "JFJE", QStringLiteral("100"));
    // The typed 1122 takes on the partner code answered by the picker: 1122 + C01 gives 1122C01,
    // and the full name gains the partner in the same way.
    QCOMPARE(p.document().lines.text(0, u"KMBM"), QStringLiteral("1122C01"));
    QCOMPARE(p.document().lines.text(0, u"KMQC"), QStringLiteral("应收账款 - 华康医疗(C01)"));
    // Down on the last line adds one with the remembered summary.
    p.grid()->setCurrentIndex(p.lineModel()->index(0, 0));
    QTest::keyClick(p.grid(), Qt::Key_Down);
    QCOMPARE(p.document().lines.rowCount(), 2);
    QCOMPARE(p.document().lines.text(1, u"ZY"), QStringLiteral("收回货款"));
    setCell(p, 1, "KMBM", QStringLiteral("1001"));
    click(w, "btBalance");
    QCOMPARE(p.document().lines.decimal(1, u"DFJE"), Decimal(100));
    QCOMPARE(p.grid()->footer()->cellText(p.lineModel()->columnOf(QStringLiteral("DFJE"))), QStringLiteral("100.00"));

    click(w, "tbSave");
    QVERIFY2(said.texts.contains(QStringLiteral("保存成功！")), qPrintable(said.texts.join(u'|')));
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_MX where ID = ?"), {number}).toInt(), 2);
    // XH counts from 1 while grid rows count from 0, so XH = 1 is the line entered in row 0. The
    // partner is stored in its own column besides being part of the account code.
    QCOMPARE(stored(QStringLiteral("select DWBM from JZPZ_MX where ID = ? and XH = 1"), {number}).toString(),
             QStringLiteral("C01"));
    QCOMPARE(stored(QStringLiteral("select DJLX from JZPZ_ZB where ID = ?"), {number}).toString(), QStringLiteral("SG"));

    click(w, "btOK");
    QCOMPARE(stored(QStringLiteral("select SH from JZPZ_ZB where ID = ?"), {number}).toString(), QStringLiteral("T"));
    // After the audit the two buttons swap: cancelling becomes possible and auditing again does
    // not.
    QVERIFY(w.findChild<QPushButton *>(QStringLiteral("btNotOK"))->isEnabled());
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());

    // A machine voucher's audit stays.
    {
        MachineVoucher v;
        v.pzh = QStringLiteral("260305000800001");
        v.rq = QDate(2026, 3, 5);
        v.djlx = QStringLiteral("JZ");
        // Maker and auditor are the current user, so the refusal below comes from the voucher's
        // kind and not from somebody else having made it.
        v.zdr = v.shr = CurrentLogin().UserDisplayName;
        Transaction tx(db());
        WriteVoucher(db(), v);
        tx.commit();
    }
    typeNumber(p, QStringLiteral("260305000800001"));
    // The voucher has to be loaded as audited, otherwise the refusal below would prove nothing
    // about cancelling an audit.
    QVERIFY(p.document().isAudited());
    said.clear();
    click(w, "btNotOK");
    QCOMPARE(said.texts, QStringList{kMachineVoucherCancelText});
    // The message alone is not enough: the stored audit flag must be unchanged as well.
    QCOMPARE(stored(QStringLiteral("select SH from JZPZ_ZB where ID = '260305000800001'")).toString(), QStringLiteral("T"));

    // Back to the hand-made one by number, cancel, delete.
    typeNumber(p, number);
    click(w, "btNotOK");
    // SH goes from T back to F, so the deletion that follows works on an unaudited voucher.
    QCOMPARE(stored(QStringLiteral("select SH from JZPZ_ZB where ID = ?"), {number}).toString(), QStringLiteral("F"));
    {
        ScriptedPrompts yes({IdYes});
        click(w, "tbDelete");
        QCOMPARE(yes.asked.size(), 1);
    }
    // Header and lines live in separate tables, and the deletion has to empty both for this
    // number.
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_ZB where ID = ?"), {number}).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_MX where ID = ?"), {number}).toInt(), 0);
    QVERIFY(p.numberBox()->text().isEmpty());
}

// Applies templates from the tree in three situations: with no voucher open, on a filled voucher
// with the question refused, and on the same voucher with the question accepted. The result is
// then saved to show that template lines are stored like typed ones.
void ZW_JzpzFormTest::templateFromTheTreeReplacesTheLines()
{
    // Three cases: 01 is enabled with lines, 02 is disabled and must be missing from the tree, 03
    // is enabled without lines. The root therefore has two children, child(0) for 01 and child(1)
    // for 03.
    db().execute(QStringLiteral("insert into BM_PZMB(BM, MC, ZY, QY_FLAG) values('01', '提现', '提取现金', 'T'),"
                                "('02', '停用的', '', 'F'), ('03', '空模板', '', 'T')"));
    // These lines carry no summary, so the one seen later has to come from the template's header
    // row. Debit and credit are 500 each.
    db().execute(QStringLiteral("insert into JZPZ_MB(BM, XH, KM1BM, KMBM, KMQC, JFJE, DFJE) values"
                                "('01', 1, '1001', '1001', '现金', 500, null), ('01', 2, '1002', '1002', '银行存款', null, 500)"));
    TFormZW_Jzpz w;
    // A fixed size gives the tree room to lay out its items, since the clicks below are aimed at
    // item rectangles.
    w.resize(900, 500);
    w.show();
    QTreeWidget *tree = w.templateTree();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("凭证模版"));
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("新增模板"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("刷新列表"));

    auto clickItem = [&](QTreeWidgetItem *item) {
        // Item views receive mouse events on their viewport, and visualItemRect() is given in
        // viewport coordinates, so both have to be used together.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    };
    // Without a voucher a template starts one; an empty template asks nothing.
    {
        ScriptedPrompts none;
        clickItem(root->child(1));
        QVERIFY(none.asked.isEmpty());
    }
    VoucherPane &p = *w.pane();
    QVERIFY(p.document().isOpen());
    // Filling a line makes the question appear on the next template. It also sets partner C01,
    // which the template must remove again.
    setCell(p, 0, "KMBM", QStringLiteral("1122"));
    {
        ScriptedPrompts no({IdNo});
        clickItem(root->child(0));
        QCOMPARE(no.asked.value(0).text, QStringLiteral("您确信要使用[提现]模板吗?"));
        // After No the typed line is still there, partner included.
        QCOMPARE(p.document().lines.text(0, u"KMBM"), QStringLiteral("1122C01"));
    }
    {
        ScriptedPrompts yes({IdYes});
        clickItem(root->child(0));
    }
    QCOMPARE(p.document().lines.rowCount(), 2);
    QCOMPARE(p.document().lines.text(0, u"ZY"), QStringLiteral("提取现金"));
    QCOMPARE(p.document().lines.text(1, u"KMQC"), QStringLiteral("银行存款"));
    // The template line has no partner, and the earlier C01 is gone: lines are replaced, not
    // merged into the old ones.
    QVERIFY(p.document().lines.text(0, u"DWBM").isEmpty());
    QCOMPARE(p.grid()->footer()->cellText(p.lineModel()->columnOf(QStringLiteral("JFJE"))), QStringLiteral("500.00"));
    Said said;
    click(w, "tbSave");
    QVERIFY2(said.texts.contains(QStringLiteral("保存成功！")), qPrintable(said.texts.join(u'|')));
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_MX where ID = ?"), {p.numberBox()->text()}).toInt(), 2);
    // Closing a saved voucher asks nothing.
    ScriptedPrompts none;
    QVERIFY(w.close());
    QVERIFY(none.asked.isEmpty());
}

// Opens the same voucher twice, first as a clerk who did not make it and then as the
// administrator. The first view must say something and stay empty, the second must load the line
// and guard an unsaved change.
void ZW_JzpzFormTest::viewOfAnotherMakersVoucherStaysEmptyWithoutTheRight()
{
    {
        MachineVoucher v;
        v.pzh = QStringLiteral("260305000500001");
        v.rq = QDate(2026, 3, 5);
        v.djlx = QStringLiteral("SG");
        // The maker differs from both logins used below, so the voucher is somebody else's in
        // either case.
        v.zdr = QStringLiteral("王五");
        v.sh = QStringLiteral("F");
        v.lines = {VoucherLine{}};
        v.lines[0].kmbm = QStringLiteral("1001");
        v.lines[0].jfje = Decimal(5);
        Transaction tx(db());
        WriteVoucher(db(), v);
        tx.commit();
    }
    // Starts from the admin login and replaces the identity and the rights. The clerk holds the
    // listed JZPZ rights but nothing in UserQX_QT, and that is not enough to see this voucher.
    LoginContext clerk = TestAdminLogin();
    clerk.UserLoginName = QStringLiteral("lisi");
    clerk.UserCode = QStringLiteral("0101");
    clerk.UserDisplayName = QStringLiteral("李四");
    clerk.UserQX_DJ = QStringLiteral("'JZPZ1','JZPZ2','JZPZ3','JZPZ4','JZPZ5','JZPZ6','JZPZ7'");
    clerk.UserQX_QT = QString();
    CurrentLogin() = clerk;
    Said said;
    {
        // The view loads its voucher while being constructed, so the message is already there
        // without show().
        TFormZW_JzpzShow view(nullptr, QStringLiteral("260305000500001"));
        QVERIFY(!said.texts.isEmpty());
        QVERIFY(!view.pane()->document().isOpen());
        QVERIFY(view.pane()->numberBox()->text().isEmpty());
    }
    // With the right the view shows it, and an unsaved change asks before closing.
    CurrentLogin() = TestAdminLogin();
    TFormZW_JzpzShow view(nullptr, QStringLiteral("260305000500001"));
    QVERIFY(view.pane()->document().isOpen());
    QCOMPARE(view.pane()->lineModel()->rowCount(), 1);
    view.show();
    // Changing the amount from 5 to 6 leaves the document unsaved, which reject() has to notice.
    setCell(*view.pane(), 0, "JFJE", QStringLiteral("6"));
    ScriptedPrompts no({IdNo});
    view.reject();
    QCOMPARE(no.asked.value(0).text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    // No cancels the closing, so the dialog stays open with the change.
    QVERIFY(view.isVisible());
}

// Covers the template editor from its entry in the tree to a delayed deletion. Rows for templates
// 01 and 02 are carried through several saves, so the checks distinguish what is pending in the
// grid from what has reached BM_PZMB and JZPZ_MB.
void ZW_JzpzFormTest::templateEditorNumbersRefusesTakenCodesAndSavesLines()
{
    // "新增模板" opens the editor modally.
    {
        TFormZW_Jzpz w;
        w.resize(900, 500);
        w.show();
        bool seen = false;
        // Has to be arranged before the click: a modal dialog runs its own event loop, and the
        // click does not return until it is closed. The flag proves that the dialog really
        // appeared.
        WhenModal<TFormZW_JzpzMB>([](TFormZW_JzpzMB *d) { d->reject(); }, &seen);
        QTreeWidget *tree = w.templateTree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
        QVERIFY(seen);
    }
    // Account 100101 sits one level below 1001: its ID holds the path '1001,100101', FL names the
    // parent and CC is 1.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, CC, FX, QY_FLAG) "
                                "values('1001,100101', '100101', '备用金', '现金 - 备用金', '1001', 1, '借', 'T')"));
    Said said;
    TFormZW_JzpzMB d;
    d.show();
    click(d, "tbADD");
    GridModel *t = d.templateModel();
    QCOMPARE(t->rowSet().text(0, u"BM"), QStringLiteral("01"));
    QCOMPARE(t->rowSet().text(0, u"QY_FLAG"), QStringLiteral("T"));
    t->setData(t->index(0, t->columnOf(QStringLiteral("MC"))), QStringLiteral("提现"));
    GridModel *l = d.lineModel();
    // rowSet() is copied, extended and handed back with setRowSet(). The values are positional, so
    // their order has to match the columns. Row 0 is filled in below and row 1 stays empty, to be
    // dropped by the save.
    RowSet lines = l->rowSet();
    lines.appendRow({QString(), 0, QString(), QString(), QString(), QString(), QString(), QVariant(), QVariant()});
    lines.appendRow({QString(), 0, QString(), QString(), QString(), QString(), QString(), QVariant(), QVariant()});
    l->setRowSet(lines);
    // The account drop-down lists every account indented by level and books the chosen one.
    const QModelIndex km = l->index(0, l->columnOf(QStringLiteral("KMBM")));
    QAbstractItemDelegate *list = d.lineGrid()->itemDelegateForColumn(km.column());
    QVERIFY(list);
    // The editor is made directly from the column's delegate without opening it in the grid, so
    // the test owns it and deletes it itself.
    std::unique_ptr<QWidget> editor(list->createEditor(d.lineGrid()->viewport(), QStyleOptionViewItem(), km));
    auto *box = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(box);
    // For this account of level 1 the indent is four spaces between code and name.
    QCOMPARE(box->itemText(box->findData(QStringLiteral("100101"))), QStringLiteral("100101    备用金"));
    box->setCurrentIndex(box->findData(QStringLiteral("100101")));
    // Performs the commit that the grid would request when the editor closes.
    list->setModelData(box, l, km);
    QCOMPARE(l->rowSet().text(0, u"KMQC"), QStringLiteral("现金 - 备用金"));
    // The chosen account is the second step of the path 1001, 100101, so its code goes into KM2BM.
    QCOMPARE(l->rowSet().text(0, u"KM2BM"), QStringLiteral("100101"));
    // Typing the parent code goes through setData() without the drop-down. The full name has to
    // follow the new code.
    l->setData(km, QStringLiteral("1001"));
    l->setData(l->index(0, l->columnOf(QStringLiteral("JFJE"))), QStringLiteral("50"));
    QCOMPARE(l->rowSet().text(0, u"KMQC"), QStringLiteral("现金"));
    QCOMPARE(l->rowSet().text(0, u"KM2BM"), QStringLiteral("100101")); // deeper levels stay
    click(d, "tbSave");
    QVERIFY2(said.texts.contains(QStringLiteral("保存成功！")), qPrintable(said.texts.join(u'|')));
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_MB where BM = '01'")).toInt(), 1); // the empty line went
    QCOMPARE(stored(QStringLiteral("select MC from BM_PZMB where BM = '01'")).toString(), QStringLiteral("提现"));

    click(d, "tbADD");
    // 01 is taken by the first template, so the next free code is 02.
    QCOMPARE(t->rowSet().text(1, u"BM"), QStringLiteral("02"));
    said.clear();
    t->setData(t->index(1, t->columnOf(QStringLiteral("BM"))), QStringLiteral("01"));
    QCOMPARE(said.texts, QStringList{QStringLiteral("该编码已存在!")});
    // The refused code is not kept; the cell still holds its former 02.
    QCOMPARE(t->rowSet().text(1, u"BM"), QStringLiteral("02"));

    // Deleting removes the lines at once and the template at the next save.
    d.templateGrid()->setCurrentIndex(t->index(0, 0));
    {
        ScriptedPrompts yes({IdYes});
        click(d, "tbDelete");
        QCOMPARE(yes.asked.value(0).text, QStringLiteral("您确信要删除当前行模板吗?"));
    }
    QCOMPARE(stored(QStringLiteral("select count(*) from JZPZ_MB where BM = '01'")).toInt(), 0);
    // The template's header row is still stored: its deletion waits in the grid as a pending
    // change.
    QCOMPARE(stored(QStringLiteral("select count(*) from BM_PZMB where BM = '01'")).toInt(), 1);
    {
        ScriptedPrompts no({IdNo});
        d.reject();
        // That pending deletion, like the unsaved template 02, counts as unsaved data, so leaving
        // asks first.
        QCOMPARE(no.asked.value(0).text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
        QVERIFY(d.isVisible());
    }
    click(d, "tbSave");
    // One save does two things here: it deletes 01 and inserts 02, which had existed only in the
    // grid. One row remains.
    QCOMPARE(stored(QStringLiteral("select count(*) from BM_PZMB")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("select BM from BM_PZMB")).toString(), QStringLiteral("02"));
}

QTEST_MAIN(ZW_JzpzFormTest)
#include "ZW_JzpzFormTest.moc"
