// The fixed-asset windows offscreen: a card added from "增加" to its voucher, the depreciation run
// generated, audited and booked with the voucher view closed both ways, the workload entry, and
// the two lists with their conditions, filter and the card they open.
#include "ui/kit/KitTestSupport.h"

#include "assets/Depreciation.h"
#include "assets/FixedAssets.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/assets/FA_ChangeForm.h"
#include "ui/assets/FA_DepreciationForm.h"
#include "ui/assets/FA_InputWorkForm.h"
#include "ui/assets/FA_ListForms.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/VoucherEditor.h"
#include "ui/ledger/ZW_JzpzForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace meddesk;
using namespace meddesk::test;

// Unlike a suite with one shared database, each test gets a new folder and account set from
// init(), so no test depends on the rows of another.
class FixedAssetWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cardFromAdditionToItsVoucher();
    void runGeneratesAuditsAndBooksThroughTheView();
    void workloadEntryComputesAndSavesTheWork();
    void listsQueryFilterAndOpenTheCard();
    void theCardListReadsAPageAtATime();

private:
    // Valid only between init() and cleanup(), while m_set exists.
    Connection &db() { return m_set->db(); }
    // Stores a card through the asset functions, without a window. It is entered on 2026-01-10
    // with a value of 1200 over 12 months, so straight-line depreciation is 1200 / 12 = 100 a
    // month.
    void addCard(const QString &code, const QString &method = kStraightLine)
    {
        RowSet card, acc;
        LoadAssetForAction(db(), kAssetAdd, code, QStringLiteral("01"), QStringLiteral("设备"), QDate(2026, 1, 10), card,
                           acc);
        card.setValue(0, u"UseDept", QStringLiteral("设备部"));
        card.setValue(0, u"DepMode", method);
        // 660101 is the account's BM. Its ID in BM_KM is the whole path, 6601,660101.
        for (auto [c, v] : {std::pair{u"FaSubCode", "1601"}, {u"AccDepSubCode", "1602"}, {u"DepExpSubCode", "660101"}})
            card.setValue(0, c, QString::fromLatin1(v));
        card.setValue(0, u"OrgValue", QVariant::fromValue(Decimal(1200)));
        card.setValue(0, u"LifeSpan", QVariant::fromValue(Decimal(12)));
        // Comes after all the inputs are set, as it works out the dependent amounts from them.
        RecalcAsset(card, AssetField::LastDepValue);
        // The result is true when there is something to object to, hence the negation.
        QVERIFY(!SaveAssetCard(db(), card, AssetSide::Addition, acc));
    }
    // Gives null when nothing matches. click() and type() check for that and report the name;
    // tests that use the result directly count on the widget being there.
    template <class T = QWidget> T *find(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
    void click(QWidget &w, const char *name)
    {
        auto *b = find<QAbstractButton>(w, name);
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The old text is selected first, so the new text replaces it. No Return is sent: boxes that
    // act on Return, such as Edit_Code and Edit_PageSize, need it from the caller.
    void type(QWidget &w, const char *name, const QString &text)
    {
        auto *e = find<QLineEdit>(w, name);
        QVERIFY2(e, name);
        e->setFocus();
        e->selectAll();
        // Qt Test types Latin-1 keys only; other text is put in as an input method would.
        bool latin = true;
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (latin)
            QTest::keyClicks(e, text);
        else
            e->insert(text);
    }

    // Declared before m_set, so the folder is destroyed after the database that may lie in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

// The folder is opened before the account set is built, and the global connection is set before
// any window looks for it. The login is assigned whole, so changes made by an earlier test do not
// carry over.
void FixedAssetWindowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    OpenProgramFolder(m_dir->path());
    m_set = std::make_unique<KitAccountSet>();
    SetAccountConnection(&db());
    CurrentLogin() = TestAdminLogin();
    // Gives the period 202603 and the leading 260305 of the voucher numbers expected below.
    CurrentLogin().WorkingDate = QDate(2026, 3, 5);
    // Clears these IDs first, so that the inserts cannot meet accounts the set already has.
    db().execute(QStringLiteral("delete from BM_KM where ID in ('1601', '1602', '6601', '6601,660101')"));
    // Three top-level accounts and one below 6601. For 660101 the ID is the path from the top, CC
    // is 1 instead of 0 and QC joins both names.
    db().execute(QStringLiteral("insert into BM_KM(ID, BM, MC, QC, FL, CC, QY_FLAG) values"
                                "('1601', '1601', '固定资产', '固定资产', '1', 0, 'T'),"
                                "('1602', '1602', '累计折旧', '累计折旧', '1', 0, 'T'),"
                                "('6601', '6601', '营业费用', '营业费用', '5', 0, 'T'),"
                                "('6601,660101', '660101', '折旧费', '营业费用 - 折旧费', '6601', 1, 'T')"));
    db().execute(QStringLiteral("insert into FA_Type(BM, MC, QY_FLAG) values('01', '设备', 'T')"));
    db().execute(QStringLiteral("delete from BM_BM where BM = '99'"));
    // The department that addCard writes into UseDept and that the card window is to offer in its
    // list.
    db().execute(QStringLiteral("insert into BM_BM(BM, MC, FL, CC, QY_FLAG) values('99', '设备部', '*', 0, 'T')"));
    // The account picker answers by the account it preselects.
    Pickers().account = [](const QString &, const QString &filter, AccountChoice &out) {
        // Stands in for the account dialog, which would wait for a user. The filter text selects
        // the answer, and anything other than the two named accounts gives 660101.
        const QString code = filter == u"固定资产" ? QStringLiteral("1601")
                             : filter == u"累计折旧" ? QStringLiteral("1602")
                                                     : QStringLiteral("660101");
        out.code = code;
        // The path lists the codes from the top down, so a second-level account needs its parent
        // in front.
        out.path = code == u"660101" ? QStringList{QStringLiteral("6601"), code} : QStringList{code};
        out.fullName = filter;
        return true;
    };
}

// The picker and the account connection are global, so they are reset before the set they refer to
// is destroyed. The folder is closed before its directory is removed.
void FixedAssetWindowsTest::cleanup()
{
    Pickers().account = {};
    SetAccountConnection(nullptr);
    m_set.reset();
    CloseProgramFolder();
    m_dir.reset();
}

void FixedAssetWindowsTest::cardFromAdditionToItsVoucher()
{
    Said said;
    TFormFA_Change card(nullptr, QString(), kAssetAdd, &db());
    card.show();
    // Keyboard focus takes effect only in the active window, and type() relies on setFocus.
    QApplication::setActiveWindow(&card);
    QVERIFY(QTest::qWaitForWindowActive(&card));
    QCOMPARE(card.windowTitle(), QStringLiteral("固定资产增加"));
    type(card, "Edit_Code", QStringLiteral("A1"));
    // Return loads the empty card for the new code; the row and the preselected entries below come
    // from that step.
    QTest::keyClick(find<QLineEdit>(card, "Edit_Code"), Qt::Key_Return);
    QCOMPARE(card.card().rowCount(), 1);
    QCOMPARE(find<QComboBox>(card, "Combo_AddMode")->currentText(), QStringLiteral("购入"));
    QCOMPARE(find<QComboBox>(card, "Combo_DepMode")->currentText(), kStraightLine);

    // The first check shows its page and keeps what was typed.
    type(card, "Edit_Name", QStringLiteral("检测仪"));
    // Leaves the first page on purpose, so that the return to page 0 shows the failed save
    // bringing up the page with the missing field.
    card.pages()->setCurrentIndex(1);
    click(card, "btSave");
    QCOMPARE(said.texts.value(0), QStringLiteral("还没有填写[资产类别]呢！"));
    QCOMPARE(card.pages()->currentIndex(), 0);
    QCOMPARE(find<QLineEdit>(card, "Edit_Name")->text(), QStringLiteral("检测仪"));

    find<QComboBox>(card, "Combo_TypeCode")->setCurrentIndex(0);
    find<QComboBox>(card, "Combo_UseDept")->setCurrentIndex(find<QComboBox>(card, "Combo_UseDept")->findText(QStringLiteral("设备部")));
    // Each click goes through the picker set in init(), which answers without a dialog.
    for (const char *button : {"btFaSubCode", "btAccDepSubCode", "btDepExpSubCode"})
        click(card, button);
    QCOMPARE(find<QLineEdit>(card, "Edit_FaSubName")->text(), QStringLiteral("固定资产"));
    type(card, "Edit_OrgValue", QStringLiteral("12000"));
    type(card, "Edit_LastDepValue", QStringLiteral("2000"));
    type(card, "Edit_NetValue", QStringLiteral("400"));
    type(card, "Edit_LifeSpan", QStringLiteral("48"));
    // The month's amount is (12000 - 2000 - 400) / 48 = 200.00, and its rate 200 / 9600 = 2.08
    // percent. The residual rate is 400 / 12000 = 3.33 percent, and the remaining value 12000 -
    // 2000 = 10000.00.
    QCOMPARE(find<QLineEdit>(card, "Edit_PerValue")->text(), QStringLiteral("200.00"));
    QCOMPARE(find<QLineEdit>(card, "Edit_PerRate")->text(), QStringLiteral("2.08"));
    QCOMPARE(find<QLineEdit>(card, "Edit_NetRate")->text(), QStringLiteral("3.33"));
    QCOMPARE(find<QLineEdit>(card, "Edit_InNet")->text(), QStringLiteral("10000.00"));
    said.clear();
    click(card, "btSave");
    QCOMPARE(said.texts.value(0), QStringLiteral("保存成功！"));
    // The card stores the name of the type next to its code, so the name is copied when the type
    // is chosen or saved.
    QCOMPARE(db().scalar(QStringLiteral("select TypeName from FA_Info where Code = 'A1'")).toString(), QStringLiteral("设备"));
    // A card in the register is stored without a reduction date.
    QVERIFY(db().scalar(QStringLiteral("select CutDate from FA_Info where Code = 'A1'")).isNull());

    // A typed residual rate stays in its box, gives the residual value and is saved.
    type(card, "Edit_NetRate", QStringLiteral("5"));
    // The box keeps "5" as typed while the dependent boxes are rewritten with two decimals;
    // reformatting it would disturb the user's typing.
    QCOMPARE(find<QLineEdit>(card, "Edit_NetRate")->text(), QStringLiteral("5"));
    // Here the calculation runs the other way: 5 percent of 12000 is 600.00, and (12000 - 2000 -
    // 600) / 48 gives 195.83.
    QCOMPARE(find<QLineEdit>(card, "Edit_NetValue")->text(), QStringLiteral("600.00"));
    QCOMPARE(find<QLineEdit>(card, "Edit_PerValue")->text(), QStringLiteral("195.83"));
    said.clear();
    click(card, "btSave");
    QCOMPARE(said.texts.value(0), QStringLiteral("保存成功！"));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select NetRate from FA_Info where Code = 'A1'"))), Decimal(5));
    QCOMPARE(Decimal::fromVariant(db().scalar(QStringLiteral("select NetValue from FA_Info where Code = 'A1'"))), Decimal(600));
    QVERIFY(db().scalar(QStringLiteral("select CutDate from FA_Info where Code = 'A1'")).isNull());

    // The voucher, shown in the view; made again it keeps its number.
    bool seen = false;
    // Set up before the click, because the click does not return until the voucher view closes.
    // `seen` records that the view really appeared.
    WhenModal<TFormZW_JzpzShow>([](TFormZW_JzpzShow *v) { v->reject(); }, &seen);
    click(card, "btVoucher");
    QVERIFY(seen);
    QCOMPARE(card.lastVoucher(), QStringLiteral("260305000400001"));
    WhenModal<TFormZW_JzpzShow>([](TFormZW_JzpzShow *v) { v->reject(); }, &seen);
    click(card, "btVoucher");
    QCOMPARE(card.lastVoucher(), QStringLiteral("260305000400001"));
    // Two lines after the voucher was made twice: the second making replaces the lines. Appending
    // them would give four.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from JZPZ_MX where ID = '260305000400001'")).toInt(), 2);
    QCOMPARE(db().scalar(QStringLiteral("select VoucherNumber from FA_Change where FaCode = 'A1'")).toString(),
             QStringLiteral("260305000400001"));

    // The voucher stands in the way of the delete.
    said.clear();
    // The delete is refused because the change record now carries a voucher number; removing the
    // card would leave the voucher without its source.
    click(card, "btDelete");
    QCOMPARE(said.texts.value(0), QStringLiteral("该固定资产已生成记账凭证，不能删除！"));
}

void FixedAssetWindowsTest::runGeneratesAuditsAndBooksThroughTheView()
{
    for (const char *code : {"D1", "D2"})
        addCard(QString::fromLatin1(code));
    Said said;
    TFormFA_Depreciation w(&db());
    w.show();
    // The window starts in the month of the working date.
    QCOMPARE(w.period(), QStringLiteral("202603"));
    // A month after the working date's is refused; in the cards' month of entry nothing is
    // depreciated yet, and the window says why.
    const auto month = [&](int m) {
        auto *box = find<QSpinBox>(w, "Edit_Month");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(m));
        QTest::keyClick(box, Qt::Key_Return);
    };
    // One case on each side of the valid range: April lies after the working date, and in January
    // the cards are only entered. Their depreciation begins in February.
    const std::pair<int, const char *> refused[] = {
        {4, "[2026年4月]在当前工作日期[2026-03-05]之后，不能生成以后期间的折旧！"},
        {1, "在册固定资产都在[2026-01-01]及以后入账，固定资产从入账的下一个月起计提折旧，[2026年1月]没有生成折旧记录！"}};
    for (const auto &[m, text] : refused) {
        month(m);
        // The single 0 in the pattern is enough because both months have one digit: 4 gives
        // 202604.
        QCOMPARE(w.period(), QStringLiteral("20260%1").arg(m));
        said.clear();
        click(w, "tbGenerate");
        QCOMPARE(said.texts.value(0), QString::fromUtf8(text));
        QCOMPARE(w.model()->rowCount(), 0);
    }
    month(3);
    QCOMPARE(w.period(), QStringLiteral("202603"));
    said.clear();
    click(w, "tbGenerate");
    // One record for each card. February was never generated, and March does not wait for it.
    QCOMPARE(w.model()->rowCount(), 2);
    click(w, "tbGenerate");
    // The messages were cleared before the first generation, so finding the refusal in first place
    // also shows that the successful run said nothing.
    QCOMPARE(said.texts.value(0), QStringLiteral("本期折旧已经生成，不能再生成！"));

    {
        ScriptedPrompts yes({IdYes});
        click(w, "tbAduit");
        QCOMPARE(yes.asked.value(0).text, QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?"));
    }
    // The audit adds the month to the card's accumulated depreciation: 0 + 1200 / 12 = 100.
    QCOMPARE(db().scalar(QStringLiteral("select AccDepValue from FA_Info where Code = 'D1'")).value<Decimal>(), Decimal(100));
    QVERIFY(w.model()->rowSet().flag(0, u"Audit"));

    // Closed without auditing: the voucher goes again.
    bool seen = false;
    WhenModal<TFormZW_JzpzShow>([](TFormZW_JzpzShow *v) { v->reject(); }, &seen);
    click(w, "btCreate");
    QVERIFY(seen);
    // The voucher exists while the view is open, and is taken back if the view closes without an
    // audit. Both the voucher table and the records have to return to the earlier state.
    QCOMPARE(db().scalar(QStringLiteral("select count(*) from JZPZ_ZB")).toInt(), 0);
    QVERIFY(w.model()->rowSet().text(0, u"VoucherNumber").isEmpty());

    // Audited in the view: the records carry its number.
    WhenModal<TFormZW_JzpzShow>(
        [](TFormZW_JzpzShow *v) {
            // The view is again closed with reject(), so the audit mark, and not the way of
            // closing, decides whether the voucher stays.
            v->pane()->auditVoucher();
            v->reject();
        },
        &seen);
    click(w, "btCreate");
    QVERIFY(seen);
    const QString number = db().scalar(QStringLiteral("select ID from JZPZ_ZB where SH = 'T'")).toString();
    QCOMPARE(number, QStringLiteral("260305000500001"));
    // Both cards are booked in one voucher, so the two records carry the same number and word.
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(w.model()->rowSet().text(r, u"VoucherNumber"), number);
        QCOMPARE(w.model()->rowSet().text(r, u"VoucherWord"), QStringLiteral("记"));
    }
    said.clear();
    // Undoing the audit would take depreciation off the cards while the voucher still books it, so
    // it is refused once a number is present.
    click(w, "tbNotAudit");
    QCOMPARE(said.texts.value(0), QStringLiteral("本期固定资产折旧记录已经生成凭证，不能取消审核！"));
}

void FixedAssetWindowsTest::workloadEntryComputesAndSavesTheWork()
{
    addCard(QStringLiteral("W1"), kUnitsOfWork);
    // Written straight to the table to fix the amount per unit of work, which gives 1234 x 0.35 =
    // 431.90 below.
    db().execute(QStringLiteral("update FA_Info set PerValue = 0.35 where Code = 'W1'"));
    TFormFA_InputWork w(nullptr, &db());
    w.show();
    // The period was generated on opening.
    QCOMPARE(w.model()->rowCount(), 1);
    GridModel *m = w.model();
    // The edit alone has to work out the depreciation in the model; the table follows only with
    // the save.
    QVERIFY(m->setData(m->index(0, m->columnOf(QStringLiteral("CurWork"))), QVariant::fromValue(Decimal(1234))));
    QCOMPARE(m->rowSet().decimal(0, u"CurDepValue"), Decimal::fromString(u"431.90"));
    Said said;
    click(w, "tbSave");
    QCOMPARE(said.texts.value(0), QStringLiteral("保存成功！"));
    QCOMPARE(db().scalar(QStringLiteral("select CurDepValue from FA_Depreciation where FaCode = 'W1'")).value<Decimal>(),
             Decimal::fromString(u"431.9"));
    // An audited record's work is locked.
    db().execute(QStringLiteral("update FA_Depreciation set Audit = 'T' where FaCode = 'W1'"));
    // The audit mark was set behind the window's back, so the period has to be read again before
    // the model knows of it.
    w.loadPeriod();
    said.clear();
    // The model itself refuses the value. Had it been taken, the amount would have become 5 x 0.35
    // = 1.75.
    QVERIFY(!m->setData(m->index(0, m->columnOf(QStringLiteral("CurWork"))), QVariant::fromValue(Decimal(5))));
    QCOMPARE(m->rowSet().decimal(0, u"CurDepValue"), Decimal::fromString(u"431.90"));
}

void FixedAssetWindowsTest::listsQueryFilterAndOpenTheCard()
{
    addCard(QStringLiteral("L1"));
    addCard(QStringLiteral("L2"));
    // Retired directly in the table, which leaves one card in use and one out of use.
    db().execute(QStringLiteral("update FA_Info set InState = '退役', CutMode = '报废' where Code = 'L2'"));
    TFormFA_List list(&db());
    list.show();
    click(list, "tbHZ");
    QCOMPARE(list.model()->rowCount(), 2);
    // The box changes nothing by itself; the condition takes effect with the next click on tbHZ.
    QTest::mouseClick(find<QCheckBox>(list, "cbRetired"), Qt::LeftButton);
    click(list, "tbHZ");
    QCOMPARE(list.model()->rowCount(), 1);
    // Row 0 of the model is a row as displayed. sourceRow translates it to the row set, whose
    // order and number can differ under a filter.
    QCOMPARE(list.model()->rowSet().text(list.model()->sourceRow(0), u"Code"), QStringLiteral("L2"));
    QTest::mouseClick(find<QCheckBox>(list, "cbRetired"), Qt::LeftButton);
    click(list, "tbHZ");
    type(list, "Edit_Filter", QStringLiteral("L1"));
    QCOMPARE(list.model()->rowCount(), 1);
    // The label still counts 2 although one row shows: the filter hides loaded rows and does not
    // change the query.
    QCOMPARE(find<QLabel>(list, "lbPageTotal")->text(), QStringLiteral("第1页 共1页 记录总数：2"));

    // "修改" opens the card on the current row; "减少" on no code.
    QString opened;
    bool seen = false;
    WhenModal<TFormFA_Change>(
        [&opened](TFormFA_Change *c) {
            opened = c->action() + u':' + (c->card().isEmpty() ? QString() : c->card().text(0, u"Code"));
            c->reject();
        },
        &seen);
    // The filter is still set, so the first displayed row is L1.
    list.grid()->setCurrentIndex(list.model()->index(0, 0));
    click(list, "tbEdit");
    QVERIFY(seen);
    QCOMPARE(opened, QStringLiteral("修改:L1"));
    WhenModal<TFormFA_Change>(
        [&opened](TFormFA_Change *c) {
            opened = c->action() + u':' + (c->card().isEmpty() ? QString() : c->card().text(0, u"Code"));
            c->reject();
        },
        &seen);
    click(list, "tbCut");
    // Nothing follows the colon because a reduction starts without a card, even with a row
    // selected in the list.
    QCOMPARE(opened, QStringLiteral("减少:"));

    TFormFA_Changes changes(&db());
    changes.show();
    click(changes, "tbHZ");
    // Saving each card through addCard also wrote its change record, hence two rows.
    QCOMPARE(changes.model()->rowCount(), 2);
    // A number in L1's record makes it count as booked, which leaves only L2 for the unbooked
    // condition.
    db().execute(QStringLiteral("update FA_Change set VoucherNumber = 'X1' where FaCode = 'L1'"));
    QTest::mouseClick(find<QCheckBox>(changes, "cbUnbooked"), Qt::LeftButton);
    click(changes, "tbHZ");
    QCOMPARE(changes.model()->rowCount(), 1);
}

void FixedAssetWindowsTest::theCardListReadsAPageAtATime()
{
    // With 30 to a page, 65 cards give pages of 30, 30 and 5. The codes are padded to three
    // digits, P001 to P065, so that their text order is also their number order.
    for (int i = 1; i <= 65; ++i)
        db().execute(QStringLiteral("insert into FA_Info(Code, Name, TypeCode, InState) values(?, ?, '01', '在册')"),
                     {QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("卡片%1").arg(i)});
    TFormFA_List list(&db());
    list.show();
    auto firstCode = [&] { return list.model()->rowSet().text(list.model()->sourceRow(0), u"Code"); };
    auto label = [&] { return find<QLabel>(list, "lbPageTotal")->text(); };
    QCOMPARE(find<QLineEdit>(list, "Edit_PageSize")->text(), QStringLiteral("30"));
    click(list, "tbHZ");
    QCOMPARE(list.model()->rowCount(), 30);
    QCOMPARE(firstCode(), QStringLiteral("P001"));
    QCOMPARE(label(), QStringLiteral("第1页 共3页 记录总数：65"));
    QVERIFY(!find<QAbstractButton>(list, "sbPriorPage")->isEnabled());
    click(list, "sbNextPage");
    // Page 2 begins after the first 30 cards, at P031, and the last page after 60, at P061.
    QCOMPARE(firstCode(), QStringLiteral("P031"));
    QCOMPARE(label(), QStringLiteral("第2页 共3页 记录总数：65"));
    click(list, "sbLastPage");
    QCOMPARE(list.model()->rowCount(), 5);
    QCOMPARE(firstCode(), QStringLiteral("P061"));
    QVERIFY(!find<QAbstractButton>(list, "sbNextPage")->isEnabled());
    // The filter box filters the page shown.
    type(list, "Edit_Filter", QStringLiteral("P06"));
    // P061 to P065 are on this page. P060 matches as well but lies on page 2, so a filter over the
    // whole register would show six.
    QCOMPARE(list.model()->rowCount(), 5);
    // The filter would stay on across pages and hide P001. The text is removed with a key because
    // type() with an empty string sends no key and only leaves the old text selected.
    find<QLineEdit>(list, "Edit_Filter")->selectAll();
    QTest::keyClick(find<QLineEdit>(list, "Edit_Filter"), Qt::Key_Backspace);
    click(list, "sbFirstPage");
    QCOMPARE(firstCode(), QStringLiteral("P001"));
    // A page size of 0 shows every card.
    type(list, "Edit_PageSize", QStringLiteral("0"));
    // The new size takes effect on Return; typing the digit alone is not relied upon.
    QTest::keyClick(find<QLineEdit>(list, "Edit_PageSize"), Qt::Key_Return);
    QCOMPARE(list.model()->rowCount(), 65);
}

QTEST_MAIN(FixedAssetWindowsTest)
#include "FixedAssetWindowsTest.moc"
