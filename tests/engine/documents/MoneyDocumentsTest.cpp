// The money documents besides the receipt and the payment: the account lists, the income and
// expense twins, the deferred expense with its amortisation, and the cash transfer, on both kinds.
#include "documents/settlement/MoneyKinds.h"
#include "services/PartnerBalance.h"
#include "services/PrintFormat.h"
#include "services/PrintLayout.h"
#include "services/PrintVariables.h"
#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <latch>
#include <thread>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The id is the whole path from the top account down, joined by commas, and cc is its depth, so cc
// must equal the number of commas. For 1002,100201,10020101 with cc 2, BM becomes 10020101 and FL
// the path of the parents, 1002,100201. At depth 0 there is no parent and FL is the fixed value 5.
void PutAccount(Connection &db, const char *id, const char *mc, const char *qc, int cc, const char *lx,
                const char *qy = "T")
{
    const QString i = QString::fromLatin1(id);
    db.execute(QStringLiteral("insert into BM_KM (ID, BM, MC, QC, FL, CC, LX, QY_FLAG) values (?, ?, ?, ?, ?, ?, ?, ?)"),
               {i, i.section(u',', -1), QString::fromUtf8(mc), QString::fromUtf8(qc),
                cc == 0 ? QStringLiteral("5") : i.section(u',', 0, cc - 1), cc, QString::fromUtf8(lx),
                QString::fromLatin1(qy)});
}

// A small chart: two income accounts (one with a sub-account, itself of the category), a
// deferred-expense account with a sub-account, cash and a bank with two sub-accounts.
void PutChart(Connection &db)
{
    // Both tables are emptied first, because the tests compare whole account lists and other
    // accounts would appear in them.
    db.execute(QStringLiteral("delete from BM_KM"));
    db.execute(QStringLiteral("delete from GG_KM"));
    PutAccount(db, "5101", "主营业务收入", "主营业务收入", 0, "营业收入");
    PutAccount(db, "5101,510101", "器械", "主营业务收入 - 器械", 1, "营业收入");
    PutAccount(db, "5301", "营业外收入", "营业外收入", 0, "其它收益");
    // Of a category that income documents use but out of use, so the list by category has to leave
    // it out.
    PutAccount(db, "5302", "停用收入", "停用收入", 0, "其它收益", "F");
    PutAccount(db, "5501", "营业费用", "营业费用", 0, "期间费用");
    PutAccount(db, "1301", "待摊费用", "待摊费用", 0, "流动资产");
    PutAccount(db, "1301,130101", "房租", "待摊费用 - 房租", 1, "流动资产");
    PutAccount(db, "1001", "现金", "现金", 0, "流动资产");
    PutAccount(db, "1002", "银行存款", "银行存款", 0, "流动资产");
    PutAccount(db, "1002,100201", "工行", "银行存款 - 工行", 1, "流动资产");
    PutAccount(db, "1002,100201,10020101", "一号户", "银行存款 - 工行 - 一号户", 2, "流动资产");
    // Ties standard names to account codes. Names without a row here, such as the ones the list
    // test asks for, lead to no starting account.
    db.execute(QStringLiteral("insert into GG_KM (ID, KMMC, KMBM) values (1, '现金', '1001'), (2, '银行存款', '1002')"));
}

// Gives the tests a chart of accounts and one partner, C001, with all balances at zero, so that a
// balance read later is exactly what the documents of the test have moved.
class MoneyDocumentsTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The base SetUp may have skipped or failed, and its return does not end this function;
        // the chart must not be written in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        PutChart(db());
        db().execute(QStringLiteral("insert into BM_WLDW (BM, MC, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) "
                                    "values ('C001', '甲医院', 0, 0, 0, 0, 0)"));
    }

    // Reads the stored balance at each call. It tells apart the two columns these tests use:
    // anything other than YINSYE is answered with yinfye. The partner must exist, since the result
    // is dereferenced unchecked.
    Decimal Balance(BalanceColumn column)
    {
        const auto b = ReadPartnerBalances(db(), QStringLiteral("C001"));
        return column == BalanceColumn::YINSYE ? b->yinsye : b->yinfye;
    }

    LoginContext login = AdminLogin();
    MessageRecorder messages;
};

TEST_P(MoneyDocumentsTest, AccountListsByNameByCategoryOrEveryAccount)
{
    // A start brings its account together with the accounts below it. Two names out of three are
    // mapped, so the unmapped one is passed over without a fallback. The fallback to all active
    // accounts needs both an empty list of starts and allWhenNone, as the last two cases show.
    const struct {
        const char *name;
        QStringList starts;
        bool allWhenNone;
        QStringList ids;
    } cases[] = {
        {"ByStandardNames", AccountStartsByName(db(), {QStringLiteral("现金"), QStringLiteral("银行存款"),
                                                       QStringLiteral("未设置")}),
         false, {"1001", "1002", "1002,100201", "1002,100201,10020101"}},
        // The sub-account of the category brings nothing twice; an account out of use is left out.
        {"ByCategories", AccountStartsByCategory(db(), ItemCategories(QStringLiteral("SRD"))), false,
         {"5101", "5101,510101", "5301"}},
        {"UnmappedGivesEveryActiveAccount", AccountStartsByName(db(), {QStringLiteral("待摊")}), true,
         {"1001", "1002", "1002,100201", "1002,100201,10020101", "1301", "1301,130101", "5101", "5101,510101",
          "5301", "5501"}},
        {"UnmappedWithoutFallbackIsEmpty", {}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RowSet list = AccountList(db(), c.starts, c.allWhenNone);
        EXPECT_EQ(ColumnTexts(list, u"ID"), c.ids);
    }
    const RowSet bank = AccountList(db(), {QStringLiteral("1002")});
    // The name is indented by its depth, here four spaces for an account two levels down, so the
    // list can be shown as a tree.
    EXPECT_EQ(bank.text(2, u"MC"), QStringLiteral("    一号户"));

    // The path of a chosen account, and a code the list lacks.
    RowSet h({{QStringLiteral("ZC_KMBM"), FieldType::Text}, {QStringLiteral("ZC_KM1BM"), FieldType::Text},
              {QStringLiteral("ZC_KM2BM"), FieldType::Text}, {QStringLiteral("ZC_KM3BM"), FieldType::Text},
              {QStringLiteral("ZC_KMQC"), FieldType::Text}});
    h.appendRow();
    DocumentRows header(h);
    // The code is looked up in the list, and its path is spread over the three level columns. The
    // prefix chooses the column group, which lets a transfer keep two accounts on one header.
    SetAccountPath(header, 0, bank, QStringLiteral("10020101"), QStringLiteral("ZC_"));
    EXPECT_EQ(header.text(0, u"ZC_KM1BM") + u'|' + header.text(0, u"ZC_KM2BM") + u'|' + header.text(0, u"ZC_KM3BM"),
              QStringLiteral("1002|100201|10020101"));
    EXPECT_EQ(header.text(0, u"ZC_KMQC"), QStringLiteral("银行存款 - 工行 - 一号户"));
    // A shorter path after a longer one: KM2BM must be emptied, or the 100201 of the previous
    // account would remain.
    SetAccountPath(header, 0, bank, QStringLiteral("1002"), QStringLiteral("ZC_"));
    EXPECT_EQ(header.text(0, u"ZC_KM1BM") + u'|' + header.text(0, u"ZC_KM2BM"), QStringLiteral("1002|"));
    // A code that the list does not hold clears the account instead of keeping the last one.
    SetAccountPath(header, 0, bank, QStringLiteral("9999"), QStringLiteral("ZC_"));
    EXPECT_TRUE(header.text(0, u"ZC_KMBM").isEmpty());
}

// A new income or expense document of the department 01 with the given line amounts.
Document NewMoneyDocument(DocumentService &service, const std::vector<const char *> &amounts, const char *partner)
{
    // Returns the document unsaved and without totals. A caller runs IncomeExpenseTotals first and
    // then changes the paid amount, as a user would.
    Document doc;
    EXPECT_EQ(service.loadNew(doc), LoadResult::New);
    DocumentRows &h = doc.header;
    h.setValue(0, u"DWBM", QString::fromLatin1(partner));
    h.setValue(0, u"BMBM", QStringLiteral("01"));
    h.setValue(0, u"JBRBM", QStringLiteral("000"));
    for (size_t i = 0; i < amounts.size(); ++i) {
        // loadNew already supplies the first line of these kinds, so just the further amounts need
        // a new row.
        const int r = i == 0 ? 0 : doc.lines.appendRow();
        doc.lines.setValue(r, u"KMBM", QStringLiteral("5101"));
        doc.lines.setValue(r, u"KMQC", QStringLiteral("主营业务收入"));
        doc.lines.setValue(r, u"JE", DecV(amounts[i]));
    }
    return doc;
}

TEST_P(MoneyDocumentsTest, IncomeAndExpenseCoupleTheirAmountsAndRaiseTheOpenRest)
{
    // The same run for both kinds; they differ in the table and in the partner balance that the
    // open rest goes to.
    for (const auto &[kind, balance] : {std::pair{IncomeKind(), BalanceColumn::YINSYE},
                                        std::pair{ExpenseKind(), BalanceColumn::YINFYE}}) {
        SCOPED_TRACE(kind.kind.toStdString());
        DocumentService service(db(), kind, login);
        Document doc = NewMoneyDocument(service, {"700", "300"}, "C001");
        // A settlement line with a note number, to see what changed totals do to it: the number
        // must be gone afterwards, as the check of PH shows.
        doc.settlement.appendRow();
        doc.settlement.setValue(0, u"XH", 1LL);
        doc.settlement.setValue(0, u"PH", QStringLiteral("票1"));
        // Changing the lines proposes the whole total as paid now; then 600 paid of 1000.
        IncomeExpenseTotals(kind.kind, doc.header, doc.lines, &doc.settlement, true);
        // 700 + 300 = 1000. With nothing entered yet the whole sum counts as paid, so the rest is
        // 0.
        EXPECT_EQ(doc.header.decimal(0, u"ZJE"), Dec("1000"));
        EXPECT_EQ(doc.header.decimal(0, u"XJS"), Dec("1000"));
        EXPECT_EQ(doc.header.decimal(0, u"WJS"), Dec("0"));
        EXPECT_TRUE(doc.settlement.value(0, u"PH").isNull());
        // Paid amount and settlement line are set to the same 600; the totals are not run again,
        // so both have to be entered here.
        doc.header.setValue(0, u"XJS", DecV("600"));
        doc.settlement.setValue(0, u"JSJE", DecV("600"));
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << messages.texts.join(u'\n').toStdString();
        const RowSet stored = db().select(QStringLiteral("select ZJE, XJS, EJS, WJS, ZY from %1 where ID = ?")
                                              .arg(kind.headerTable()),
                                          {doc.number});
        // The rest is worked out on saving: 1000 - 600 = 400, with the 600 paid now as the settled
        // amount so far.
        EXPECT_EQ(stored.decimal(0, u"WJS"), Dec("400"));
        EXPECT_EQ(stored.decimal(0, u"EJS"), Dec("600"));
        // Both lines carry this account, yet it stands alone between the brackets, so the summary
        // names an account once.
        EXPECT_TRUE(stored.text(0, u"ZY").endsWith(QStringLiteral("[主营业务收入]"))) << stored.text(0, u"ZY").toStdString();

        ASSERT_TRUE(service.post(doc, PostAction::Audit));
        // The audit raises the balance by the open rest of 400, not by the total of 1000.
        EXPECT_EQ(Balance(balance), Dec("400"));
        // A receipt or payment settled 100 of the rest meanwhile: the audit stays.
        db().execute(QStringLiteral("update %1 set EJS = 700, WJS = 300 where ID = ?").arg(kind.headerTable()), {doc.number});
        Document again;
        // The stored amounts were changed behind the first copy, so the document is read again
        // before the cancel is tried.
        ASSERT_EQ(service.load(doc.number, again), LoadResult::Existing);
        messages.clear();
        EXPECT_FALSE(service.post(again, PostAction::Cancel));
        EXPECT_EQ(messages.texts.value(0), QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
        // Takes the later settlement back. With EJS equal to the 600 of the document itself, the
        // cancel is allowed again.
        db().execute(QStringLiteral("update %1 set EJS = 600, WJS = 400 where ID = ?").arg(kind.headerTable()), {doc.number});
        ASSERT_EQ(service.load(doc.number, again), LoadResult::Existing);
        ASSERT_TRUE(service.post(again, PostAction::Cancel));
        EXPECT_EQ(Balance(balance), Dec("0"));

        // Without a partner the audit moves no balance.
        Document alone = NewMoneyDocument(service, {"50"}, "");
        // A null settlement is accepted, so the totals can also be used without settlement lines.
        IncomeExpenseTotals(kind.kind, alone.header, alone.lines, nullptr, true);
        alone.header.setValue(0, u"XJS", DecV("20"));
        // Audited without a save before it; the row read below shows that the audit stored it with
        // the rest 50 - 20 = 30.
        ASSERT_TRUE(service.post(alone, PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
        EXPECT_EQ(Balance(balance), Dec("0"));
        EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select WJS from %1 where ID = ?").arg(kind.headerTable()),
                                                   {alone.number})),
                  Dec("30"));
    }
}

TEST_P(MoneyDocumentsTest, IncomeChecksInOrder)
{
    const DocumentKind kind = IncomeKind();
    // Each case starts from a valid document and breaks one thing, so the first message belongs to
    // that change. The last one empties the account on all lines, which leaves no line to save.
    const struct {
        const char *name;
        std::function<void(Document &)> change;
        QString message;
    } cases[] = {
        {"Department", [](Document &d) { d.header.setValue(0, u"BMBM", QString()); }, QStringLiteral("请先填写[部门]！")},
        {"Method", [](Document &d) { d.header.setValue(0, u"JSFSBM", QString()); }, QStringLiteral("请先填写[结算方式]！")},
        {"PaidAboveTotal", [](Document &d) { d.header.setValue(0, u"XJS", DecV("1001")); },
         QStringLiteral("[本次现收]不能大于[应收金额]！")},
        {"ZeroLine", [](Document &d) { d.lines.setValue(0, u"JE", DecV("0")); }, QStringLiteral("当前行的[金额]还没有填写呢！")},
        {"OnlyLinesWithoutItem",
         [](Document &d) {
             for (int r = 0; r < d.lines.rowCount(); ++r)
                 d.lines.setValue(r, u"KMBM", QString());
         },
         QStringLiteral("还没有填写收入明细呢！")},
    };
    DocumentService service(db(), kind, login);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = NewMoneyDocument(service, {"1000"}, "");
        // Brings total and paid amount to 1000; this is why 1001 is just enough to be refused in
        // PaidAboveTotal.
        IncomeExpenseTotals(kind.kind, doc.header, doc.lines, nullptr, true);
        c.change(doc);
        messages.clear();
        EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
        EXPECT_EQ(messages.texts.value(0), c.message);
    }
    // A line without item among others is dropped.
    Document doc = NewMoneyDocument(service, {"10", "20"}, "");
    doc.lines.setValue(0, u"KMBM", QString());
    IncomeExpenseTotals(kind.kind, doc.header, doc.lines, nullptr, true);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    // Two lines were entered and one is stored: the line without an account was left out, and the
    // document was not refused for it.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from SRD_MX where ID = ?"), {doc.number}).toInt(), 1);
}

// A deferred expense of department 01 with lines {KMBM, path, DTX}, audited when asked.
QString PutDeferred(DocumentService &service, const std::vector<std::tuple<const char *, const char *, const char *>> &lines,
                    bool audit)
{
    // Saves through the service, so the stored figures are those that the real totals and checks
    // produce. The number is returned even when an expectation failed, since a function with a
    // result cannot use ASSERT.
    Document doc;
    EXPECT_EQ(service.loadNew(doc), LoadResult::New);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto &[kmbm, path, dtx] = lines[i];
        const int r = i == 0 ? 0 : doc.lines.appendRow();
        const QStringList parts = QString::fromLatin1(path).split(u',');
        doc.lines.setValue(r, u"KMBM", QString::fromLatin1(kmbm));
        // A path with fewer than three levels leaves the remaining columns empty, because value()
        // gives an empty string past the end of the list.
        for (int p = 0; p < 3; ++p)
            doc.lines.setValue(r, QStringLiteral("KM%1BM").arg(p + 1), parts.value(p));
        doc.lines.setValue(r, u"KMQC", QStringLiteral("待摊费用"));
        doc.lines.setValue(r, u"DTX", DecV(dtx));
        // Has to come after DTX is set, and DeferredTotals after the last line, because each works
        // from what is in the rows at that moment.
        DeferredLineChanged(doc.lines, r);
    }
    DeferredTotals(doc.header, doc.lines, nullptr);
    EXPECT_TRUE(service.save(doc, SaveMode::Quiet));
    if (audit) {
        EXPECT_TRUE(service.post(doc, PostAction::Audit));
    }
    return doc.number;
}

// A new amortisation of the first picked deferred line by `amount`, charged to 5501.
Document NewAmortisation(DocumentService &service, const RowSet &picked, const char *amount)
{
    // Works like a user who picks one open line, so picked needs at least one row. ZJE is not
    // worked out here; a caller that wants it calls AmortisationTotals.
    Document doc;
    EXPECT_EQ(service.loadNew(doc), LoadResult::New);
    doc.header.setValue(0, u"KMBM", QStringLiteral("5501"));
    doc.lines.appendRow();
    // Copied by column name, so each column of the pick needs one of the same name on the
    // amortisation line. This also copies the amount still open at the moment of picking.
    for (const RowSetColumn &c : picked.columns())
        doc.lines.setValue(0, c.name, picked.value(0, c.name));
    doc.lines.setValue(0, u"XTX", DecV(amount));
    return doc;
}

TEST_P(MoneyDocumentsTest, DeferredExpenseAuditRefusesDuplicatesAndUnbalancedTotals)
{
    const DocumentKind kind = DeferredExpenseKind();
    DocumentService service(db(), kind, login);
    // Two lines on the same account can be saved, as PutDeferred expects success; the audit is
    // what refuses them.
    const QString dup = PutDeferred(service, {{"1301", "1301", "100"}, {"1301", "1301", "50"}}, false);
    Document doc;
    ASSERT_EQ(service.load(dup, doc), LoadResult::Existing);
    messages.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(messages.texts.value(0), kDuplicateDeferredAccountText);

    const QString odd = PutDeferred(service, {{"1301", "1301", "100"}}, false);
    // Puts the header 0.01 below its line of 100, directly in the table, since the service would
    // keep the two in step.
    db().execute(QStringLiteral("update FSD_ZB set ZJE = 99.99 where ID = ?"), {odd});
    ASSERT_EQ(service.load(odd, doc), LoadResult::Existing);
    messages.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(messages.texts.value(0), kDeferredUnbalancedText);
    // The refused audit must leave the flag as it was.
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from FSD_ZB where ID = ?"), {odd}).toString(), QStringLiteral("F"));

    // Once something is amortised the cancel is refused by what is stored, whatever is shown.
    const QString used = PutDeferred(service, {{"1301", "1301", "100"}}, true);
    // Loaded before the update on purpose: this copy still shows nothing amortised, so the refusal
    // can come from nothing but the stored 20.
    ASSERT_EQ(service.load(used, doc), LoadResult::Existing);
    db().execute(QStringLiteral("update FSD_MX set ETX = 20, WTX = 80 where ID = ?"), {used});
    messages.clear();
    EXPECT_FALSE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(messages.texts.value(0), kAmortisedText);
}

TEST_P(MoneyDocumentsTest, AmortisationChangesExactlyThePickedLineAndCancelGivesItBack)
{
    const DocumentKind deferredKind = DeferredExpenseKind();
    DocumentService deferred(db(), deferredKind, login);
    // A parent-account line and a child-account line on one document: their KM1BM agree.
    const QString fsd = PutDeferred(deferred, {{"1301", "1301", "1200"}, {"130101", "1301,130101", "600"}}, true);
    // Neither this document nor the next may be offered for picking: this one is not audited, and
    // the other has nothing left to amortise.
    const QString unaudited = PutDeferred(deferred, {{"1301", "1301", "5"}}, false);
    const QString done = PutDeferred(deferred, {{"1301", "1301", "7"}}, true);
    db().execute(QStringLiteral("update FSD_MX set ETX = 7, WTX = 0 where ID = ?"), {done});

    const RowSet picked = PickOpenDeferredLines(db(), QStringLiteral("01"));
    // Both lines belong to the first document, which rules out the other two at once.
    EXPECT_EQ(ColumnTexts(picked, u"DJID"), (QStringList{fsd, fsd}));
    EXPECT_EQ(PickOpenDeferredLines(db(), QStringLiteral("02")).rowCount(), 0);

    const DocumentKind kind = AmortisationKind();
    DocumentService service(db(), kind, login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    doc.header.setValue(0, u"KMBM", QStringLiteral("5501"));
    for (int r = 0; r < picked.rowCount(); ++r) {
        const int o = doc.lines.appendRow();
        for (const RowSetColumn &c : picked.columns())
            doc.lines.setValue(o, c.name, picked.value(r, c.name));
    }
    // Just the first of the two picked lines gets an amount.
    doc.lines.setValue(0, u"XTX", DecV("200"));
    AmortisationTotals(doc.header, doc.lines);
    EXPECT_EQ(doc.header.decimal(0, u"ZJE"), Dec("200"));
    // The second line stays at 0: the explicit save keeps it, the audit drops it.
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TXD_MX where ID = ?"), {doc.number}).toInt(), 2);
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
    // The line left at 0 has gone from the table, while the one with 200 stays.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TXD_MX where ID = ?"), {doc.number}).toInt(), 1);
    // Writes amortised and open amount of the lines, in line order, as one string, so that a
    // single comparison also covers the lines that must not change.
    auto figures = [&] {
        QStringList out;
        const RowSet rs = db().select(QStringLiteral("select KMBM, ETX, WTX from FSD_MX where ID = ? order by XH"), {fsd});
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.text(r, u"KMBM") + u':' + rs.decimal(r, u"ETX").toFixed(0) + u'/' + rs.decimal(r, u"WTX").toFixed(0);
        return out.join(u' ');
    };
    // 1200 - 200 = 1000 on the picked line. The sub-account line shares its KM1BM but keeps 0/600,
    // so the posting does not go by the top account alone.
    EXPECT_EQ(figures(), QStringLiteral("1301:200/1000 130101:0/600"));

    const RowSet history = AmortisationHistory(db(), fsd, QStringLiteral("1301"), QStringLiteral("1301"), {}, {});
    EXPECT_EQ(ColumnTexts(history, u"ID"), QStringList{doc.number});
    // The history also tells the two lines apart: nothing was amortised on the sub-account.
    EXPECT_EQ(AmortisationHistory(db(), fsd, QStringLiteral("130101"), QStringLiteral("1301"), QStringLiteral("130101"), {})
                  .rowCount(),
              0);

    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(figures(), QStringLiteral("1301:0/1200 130101:0/600"));
    // A cancelled amortisation no longer counts as history.
    EXPECT_EQ(AmortisationHistory(db(), fsd, QStringLiteral("1301"), QStringLiteral("1301"), {}, {}).rowCount(), 0);

    // More than the remaining amount copied at picking is refused before anything is posted.
    Document over;
    ASSERT_EQ(service.load(doc.number, over), LoadResult::Existing);
    // One hundredth above the 1200 that is open again after the cancel.
    over.lines.setValue(0, u"XTX", DecV("1200.01"));
    messages.clear();
    EXPECT_FALSE(service.post(over, PostAction::Audit));
    EXPECT_EQ(messages.texts.value(0), kAmortisationAboveOpenText);
    EXPECT_EQ(figures(), QStringLiteral("1301:0/1200 130101:0/600"));
    // Its part is to exist in the table while the lines are picked; the macro keeps the compiler
    // from warning about the variable.
    Q_UNUSED(unaudited);
}

// Two users amortise 70 each from the same open 100. Both documents are in order by themselves, so
// the decision has to fall on the stored amount during posting.
TEST_P(MoneyDocumentsTest, TwoAmortisationsOfOneLineAtOnceNeverTakeItBelowZero)
{
    const DocumentKind deferredKind = DeferredExpenseKind();
    DocumentService deferred(db(), deferredKind, login);
    const QString fsd = PutDeferred(deferred, {{"1301", "1301", "100"}}, true);
    const RowSet picked = PickOpenDeferredLines(db(), QStringLiteral("01"));
    // A copy whose effects post as usual and then wait. The 150 ms lie inside the open
    // transaction, which makes the overlap of the two audits likely.
    DocumentKind kind = AmortisationKind();
    // The first audit holds its transaction a moment so that the other meets its lock.
    kind.effects = [](PostingScope &scope) {
        PostAmortisation(scope);
        QThread::msleep(150);
    };
    DocumentService service(db(), kind, login);
    QStringList numbers;
    for (int i = 0; i < 2; ++i) {
        // Both are made from the same pick, so each carries an open amount of 100 and passes the
        // check against its own copy.
        Document doc = NewAmortisation(service, picked, "70");
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
        numbers << doc.number;
    }
    // Released when both threads have arrived, so neither audit starts before both documents are
    // loaded.
    std::latch start(2);
    std::atomic<int> succeeded = 0;
    std::vector<std::thread> threads;
    // The number is captured by value, because the loop variable changes while the threads run.
    // The rest is captured by reference and stays alive until the joins below.
    for (const QString &number : numbers)
        threads.emplace_back([&, number] {
            // A connection per thread, since two audits can meet each other's lock just when they
            // run in separate sessions. The number makes the connection name unique.
            Connection conn(QStringLiteral("pc") + number);
            conn.open(fresh().params());
            DocumentService s(conn, kind, login);
            Document doc;
            if (s.load(number, doc) != LoadResult::Existing)
                return;
            start.arrive_and_wait();
            if (s.post(doc, PostAction::Audit))
                ++succeeded;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(succeeded.load(), 1);
    // 100 - 70 = 30. A second 70 would lead to -40, so exactly one audit may succeed, whichever
    // thread comes first.
    EXPECT_EQ(Decimal::fromVariant(db().scalar(QStringLiteral("select WTX from FSD_MX where ID = ?"), {fsd})), Dec("30"));
}

// Amounts like 0.1, 0.2 and 33.33 audited and cancelled in turn: in binary floating point the
// amortised amount drifts to 33.629999999999995 and -5.7e-15; stored it stays on its grid.
TEST_P(MoneyDocumentsTest, AmortisationCyclesKeepTheDeferredLineOnItsGrid)
{
    const DocumentKind deferredKind = DeferredExpenseKind();
    DocumentService deferred(db(), deferredKind, login);
    const QString fsd = PutDeferred(deferred, {{"1301", "1301", "100"}}, true);
    const RowSet picked = PickOpenDeferredLines(db(), QStringLiteral("01"));
    const DocumentKind kind = AmortisationKind();
    DocumentService service(db(), kind, login);
    std::vector<Document> docs;
    // All three documents are saved before the first is audited, from one pick; together they stay
    // far below the open 100.
    for (const char *amount : {"0.1", "0.2", "33.33"}) {
        Document doc = NewAmortisation(service, picked, amount);
        AmortisationTotals(doc.header, doc.lines);
        ASSERT_TRUE(service.save(doc, SaveMode::Quiet));
        docs.push_back(doc);
    }
    // The stored figures compared exactly with what they must be.
    auto holds = [&](const char *etx, const char *wtx) {
        return db().exists(QStringLiteral("select 1 from FSD_MX where ID = ? and ETX = ? and WTX = ?"),
                           {fsd, DecV(etx), DecV(wtx)});
    };
    // Repeated three times so that an error too small to see after one round would add up.
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (Document &doc : docs)
            ASSERT_TRUE(service.post(doc, PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
        // 0.1 + 0.2 + 33.33 = 33.63, and 100 - 33.63 = 66.37.
        EXPECT_TRUE(holds("33.63", "66.37")) << cycle;
        // Cancelled in another order than audited, so the amounts cannot simply unwind step by
        // step; the line must still return to exactly 0 and 100.
        for (int i : {1, 2, 0})
            ASSERT_TRUE(service.post(docs[i], PostAction::Cancel)) << messages.texts.join(u'\n').toStdString();
        EXPECT_TRUE(holds("0", "100")) << cycle;
    }
    // The whole open amount can still be amortised.
    docs[2].lines.setValue(0, u"XTX", DecV("100"));
    AmortisationTotals(docs[2].header, docs[2].lines);
    // A remainder even slightly below 100 would refuse this amount. Posting the changed document
    // also stores its new amount, as the check below reads the full 100.
    EXPECT_TRUE(service.post(docs[2], PostAction::Audit)) << messages.texts.join(u'\n').toStdString();
    EXPECT_TRUE(holds("100", "0"));
}

TEST_P(MoneyDocumentsTest, CashTransferChecksSummaryAndAnAuditOfItsFlagsAlone)
{
    // A transfer has a header and no lines, and its audit touches the two audit fields alone.
    const DocumentKind kind = CashTransferKind();
    DocumentService service(db(), kind, login);
    const RowSet list = AccountList(db(), AccountStartsByName(db(), {QStringLiteral("现金"), QStringLiteral("银行存款")}));
    // Inside this test the name hides the fixture's own fresh(). An empty account code is not in
    // the list, so SetAccountPath leaves that side empty, which the first two cases use.
    auto fresh = [&](const char *from, const char *to, const char *je) {
        Document doc;
        EXPECT_EQ(service.loadNew(doc), LoadResult::New);
        EXPECT_EQ(doc.lines.rowCount(), 0);
        SetAccountPath(doc.header, 0, list, QString::fromLatin1(from), QStringLiteral("ZC_"));
        SetAccountPath(doc.header, 0, list, QString::fromLatin1(to), QStringLiteral("ZR_"));
        doc.header.setValue(0, u"JE", DecV(je));
        return doc;
    };
    const struct {
        const char *name;
        const char *from, *to, *je;
        std::function<void(Document &)> change;
        QString message;
    } cases[] = {
        {"NoPayingAccount", "", "1001", "5", {}, QStringLiteral("请先填写[付款帐户]！")},
        {"NoReceivingAccount", "1001", "", "5", {}, QStringLiteral("请先填写[收款帐户]！")},
        {"SameAccount", "100201", "100201", "5", {}, kTransferSameAccountText},
        {"ZeroAmount", "100201", "1001", "0", {}, QStringLiteral("[金额]不能为零！")},
        {"NoDepartment", "100201", "1001", "5", [](Document &d) { d.header.setValue(0, u"BMBM", QString()); },
         QStringLiteral("请先填写[部门]！")},
        {"NoPerson", "100201", "1001", "5", [](Document &d) { d.header.setValue(0, u"JBRBM", QString()); },
         QStringLiteral("请先填写[经办人]！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = fresh(c.from, c.to, c.je);
        // Most cases have no change, and calling an empty std::function would throw.
        if (c.change)
            c.change(doc);
        messages.clear();
        EXPECT_FALSE(service.save(doc, SaveMode::Quiet));
        EXPECT_EQ(messages.texts.value(0), c.message);
    }
    Document doc = fresh("10020101", "1001", "500");
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << messages.texts.join(u'\n').toStdString();
    const QString zy = db().scalar(QStringLiteral("select ZY from ZZD_ZB where ID = ?"), {doc.number}).toString();
    // The summary gives the full names of both accounts, paying side first.
    EXPECT_TRUE(zy.endsWith(QStringLiteral("[银行存款 - 工行 - 一号户=>现金]"))) << zy.toStdString();
    // The values of the stored header without SH and SHR. Taking all other columns means that a
    // column added to the table later is covered as well; the names are compared without regard to
    // case.
    auto row = [&] {
        const RowSet rs = db().select(QStringLiteral("select * from ZZD_ZB where ID = ?"), {doc.number});
        QStringList values;
        for (int c = 0; c < rs.columnCount(); ++c)
            if (rs.columns()[c].name.compare(u"SH", Qt::CaseInsensitive) != 0
                && rs.columns()[c].name.compare(u"SHR", Qt::CaseInsensitive) != 0)
                values << rs.value(0, c).toString();
        return values;
    };
    const QStringList before = row();
    ASSERT_TRUE(service.post(doc, PostAction::Audit));
    EXPECT_EQ(db().scalar(QStringLiteral("select SH from ZZD_ZB where ID = ?"), {doc.number}).toString(), QStringLiteral("T"));
    // Equal before and after the audit, so nothing but the two skipped columns may have changed.
    EXPECT_EQ(row(), before);
    ASSERT_TRUE(service.post(doc, PostAction::Cancel));
    EXPECT_EQ(row(), before);
    // Its delivered print has no lines: every value comes from the header and the variables.
    const RowSet &header = doc.header.rows();
    PrintData data;
    data.header = header;
    // The empty RowSet stands for the missing lines, and the amount of the header is passed where
    // other documents would give a total.
    DocumentVariables variables(db(), header, RowSet(), header.decimal(0, u"JE"), QStringLiteral("取现.存款.转帐单"),
                                PrintContextFromLogin(login));
    data.variable = variables.source();
    // Loads the format from the source tree and not from an installation, so the print is checked
    // with the file kept next to the code.
    const PrintLayout printed = LayOutPrint(
        PrintFormat::load(QStringLiteral(MEDDESK_SOURCE_DIR "/resources/printformats/PrintFormatDJ/取现.存款.转帐单/取现.存款.转帐单.mpf")),
        data);
    const QString page = printed.pageText(0);
    // The amount in words is 500 written out. The line break after the date makes sure that no
    // time follows it.
    for (const QString &text : {QStringLiteral("取现.存款.转帐单"), QStringLiteral("单号：") + doc.number, QStringLiteral("日期：2026-03-05\n"),
                                QStringLiteral("付款帐户：银行存款 - 工行 - 一号户"), QStringLiteral("收款帐户：现金"),
                                QStringLiteral("金额（大写）：伍佰元整")})
        EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
    // The next number follows on the counter the assembly shares.
    EXPECT_EQ(kind.counter(), QStringLiteral("ZZD"));
    Document next;
    ASSERT_EQ(service.loadNew(next), LoadResult::New);
    // Compared as text, so this relies on numbers of one counter sorting in the order in which
    // they are given out.
    EXPECT_GT(next.number, doc.number);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MoneyDocumentsTest, kBothKinds, KindName);

} // namespace
