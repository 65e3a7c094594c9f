/*
 * Drives the payment part of a sales document and the signing of its discounts, without any
 * window. The checkout tests type totals, methods and tendered amounts into RetailCheckout, which
 * keeps the header and the settlement lines in step. The allocation test spreads one amount over
 * several methods through SettlementAllocation, from open() to confirm() or cancel(). The sign-off
 * tests check a signer's right, then save changed prices and read them back from the database,
 * also when the save has to fail as a whole.
 */
#include "documents/sales/DiscountSignOff.h"
#include "documents/sales/RetailCheckout.h"
#include "engine/sales/SalesTestSupport.h"
#include "services/Allocation.h"
#include "services/LineArithmetic.h"
#include "services/SettlementMethods.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Methods 01 cash (LX 0), 02 card (LX 1), 03 a second cash till (LX 0), 09 combined (LX 9).
class RetailCheckoutTest : public SalesAccountSet {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the database is used.
        SalesAccountSet::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests expect exact codes and line counts, so methods already in the table would
        // break them.
        db().execute(QStringLiteral("delete from BM_JSFS"));
        db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, KMBM, QY_FLAG) values "
                                    "('01', '现金', 0, '1001', 'T'), ('02', '银行卡', 1, '1002', 'T'), "
                                    "('03', '备用金', 0, '1001', 'T'), ('09', '多帐户', 9, '', 'T')"));
        // Read once, after the insert. A test that adds methods later must load its own list,
        // because this one does not follow the table.
        m_methods = DocumentSettlementMethods(db());
    }

    // Checks the invariants of the amounts after any step.
    static void ExpectInvariants(const DocumentRows &h)
    {
        const Decimal yjs = h.decimal(0, u"YJS"), sk = h.decimal(0, u"SK"), zl = h.decimal(0, u"ZL");
        // With 95.50 due and 100 in cash: YJS 95.5, SK 100, ZL 4.5, XJS and EJS 95.5, WJS 0. With
        // 50 in cash there is no change, and WJS is 45.5.
        EXPECT_EQ(yjs, h.decimal(0, u"ZHJ") - h.decimal(0, u"TJE"));
        EXPECT_GE(zl, Decimal());
        EXPECT_EQ(h.decimal(0, u"XJS"), sk - zl);
        EXPECT_EQ(h.decimal(0, u"EJS"), sk - zl);
        EXPECT_EQ(h.decimal(0, u"WJS"), yjs - h.decimal(0, u"XJS"));
    }

    RowSet m_methods;
};

TEST_P(RetailCheckoutTest, TenderedCashChangeAndTheSettlementLine)
{
    // One action of the cashier. The value is a method code or an amount as typed; accepted is the
    // answer expected from the call, and a null message means that nothing may be said.
    struct Step {
        enum { Method, Tender, Total, Reduction } what;
        const char *value;
        bool accepted;
        const char *message = nullptr;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        // The header amounts after the last step.
        const char *sk, *zl, *xjs, *wjs;
        int lines;
        // Left null where a case checks only the header and the number of lines.
        const char *lineSk, *lineZl, *lineJsje; // the first settlement line
    };
    using S = Step;
    // Cash may exceed the amount due and gives change; a card may not, so switching from cash to
    // card cuts 100 to 95.5. A refused entry keeps the last good amounts, such as the 20 before
    // "abc". A new total clears what was tendered, and a reduction lowers the amount due: 101 -
    // 5.50 = 95.5.
    const std::vector<Case> cases = {
        {"CashWithChange", {{S::Total, "95.50", true}, {S::Method, "01", true}, {S::Tender, "100", true}},
         "100", "4.5", "95.5", "0", 1, "100", "4.5", "95.5"},
        {"CashShort", {{S::Total, "95.50", true}, {S::Method, "01", true}, {S::Tender, "50", true}},
         "50", "0", "50", "45.5", 1, "50", "0", "50"},
        {"CardRefusesMoreThanDue",
         {{S::Total, "95.50", true}, {S::Method, "02", true}, {S::Tender, "100", false, "使用当前结算方式时,[收款金额]不能大于[应收金额]！"}},
         "0", "0", "0", "95.5", 1, nullptr, nullptr, nullptr},
        {"SwitchToCardCutsTheCash",
         {{S::Total, "95.50", true}, {S::Method, "01", true}, {S::Tender, "100", true}, {S::Method, "02", true}},
         "95.5", "0", "95.5", "0", 1, "95.5", "0", "95.5"},
        {"CombinedRefusesTyping",
         {{S::Total, "95.50", true}, {S::Method, "09", true},
          {S::Tender, "10", false, "使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！"}},
         "0", "0", "0", "95.5", 3, nullptr, nullptr, nullptr},
        {"NoNumberKeepsTheAmounts",
         {{S::Total, "95.50", true}, {S::Method, "01", true}, {S::Tender, "20", true},
          {S::Tender, "abc", false, "[收款]的值[abc]不是合法的数字！"}},
         "20", "0", "20", "75.5", 1, "20", "0", "20"},
        {"NewTotalResetsTheCash",
         {{S::Total, "95.50", true}, {S::Method, "01", true}, {S::Tender, "100", true}, {S::Total, "120", true}},
         "0", "0", "0", "120", 1, "0", "0", "0"},
        {"Reduction", {{S::Total, "101", true}, {S::Method, "01", true}, {S::Reduction, "5.50", true}},
         "0", "0", "0", "95.5", 1, nullptr, nullptr, nullptr},
        {"ReductionAboveTotalRefused",
         {{S::Total, "10", true}, {S::Method, "01", true}, {S::Reduction, "12", false, "[调减]不能大于[总合计]！"}},
         "0", "0", "0", "10", 1, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRows h = emptyHeader(QStringLiteral("XSD"));
        // The steps start from explicit zeros, so the invariants can be checked after the very
        // first one.
        for (const char16_t *col : {u"ZHJ", u"TJE", u"YJS", u"SK", u"ZL", u"XJS", u"EJS", u"WJS"})
            h.setValue(0, QStringView(col), DecV("0"));
        h.setValue(0, u"SH", QStringLiteral("F"));
        // The condition is never true, so this gives the table's columns without rows; the
        // checkout adds the lines.
        DocumentRows js(db().select(QStringLiteral("select * from XSD_JS where 1 = 0")));
        // The checkout works on h and js themselves, so its results are read from them below. Both
        // are declared before it and so outlive it.
        RetailCheckout checkout(h, js, m_methods);
        for (const Step &s : c.steps) {
            // Cleared before each step, so that a message can only come from the step being
            // checked.
            m_said.clear();
            const QString v = QString::fromUtf8(s.value);
            // Choosing a method and changing the total return no answer, so they count as
            // accepted.
            bool ok = true;
            switch (s.what) {
            case Step::Method:
                // The code goes into the header first; chooseMethod then fills in the rest, such
                // as the method's name and the settlement lines.
                h.setValue(0, u"JSFSBM", v);
                checkout.chooseMethod(v, true);
                break;
            case Step::Tender:
                ok = checkout.typeTendered(v, 2);
                break;
            case Step::Total:
                // Only ZHJ is set here. dueChanged has to derive YJS from it, which
                // ExpectInvariants checks right after.
                h.setValue(0, u"ZHJ", DecV(s.value));
                checkout.dueChanged();
                break;
            case Step::Reduction:
                ok = checkout.typeReduction(v, 2);
                break;
            }
            EXPECT_EQ(ok, s.accepted) << s.value;
            EXPECT_EQ(m_said.texts, s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList{});
            // Runs after refused steps too: a refusal must not leave the amounts half changed.
            ExpectInvariants(h);
        }
        EXPECT_EQ(h.decimal(0, u"SK"), Dec(c.sk));
        EXPECT_EQ(h.decimal(0, u"ZL"), Dec(c.zl));
        EXPECT_EQ(h.decimal(0, u"XJS"), Dec(c.xjs));
        EXPECT_EQ(h.decimal(0, u"WJS"), Dec(c.wjs));
        ASSERT_EQ(js.rowCount(), c.lines);
        // The combined method 09 gets no line of its own. It is spread over the single methods, so
        // its first line is 01.
        EXPECT_EQ(js.text(0, u"BM"), h.text(0, u"JSFSBM") == u"09" ? QStringLiteral("01") : h.text(0, u"JSFSBM"));
        if (c.lineSk) {
            EXPECT_EQ(js.decimal(0, u"SK"), Dec(c.lineSk));
            EXPECT_EQ(js.decimal(0, u"ZL"), Dec(c.lineZl));
            EXPECT_EQ(js.decimal(0, u"JSJE"), Dec(c.lineJsje));
        }
    }
}

TEST_P(RetailCheckoutTest, MethodLinesCarryTheMethodsAccounts)
{
    DocumentRows h = emptyHeader(QStringLiteral("XSD"));
    DocumentRows js(db().select(QStringLiteral("select * from XSD_JS where 1 = 0")));
    RetailCheckout checkout(h, js, m_methods);
    h.setValue(0, u"JSFSBM", QStringLiteral("09"));
    checkout.chooseMethod(QStringLiteral("09"), true);
    // Three of the four methods: 09 stands for the others and is left out. The lines are numbered
    // from 1 and carry the document's ID.
    ASSERT_EQ(js.rowCount(), 3);
    const char *codes[] = {"01", "02", "03"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(js.text(r, u"BM"), QString::fromLatin1(codes[r]));
        EXPECT_EQ(js.integer(r, u"XH"), r + 1);
        EXPECT_EQ(js.text(r, u"ID"), QStringLiteral("D1"));
    }
    EXPECT_EQ(js.text(1, u"KMBM"), QStringLiteral("1002"));
    EXPECT_EQ(h.text(0, u"JSFSMC"), QStringLiteral("多帐户"));
    // Another method replaces them with its one line.
    h.setValue(0, u"JSFSBM", QStringLiteral("02"));
    // The three lines must go. Left behind, they would settle the document by methods that are no
    // longer chosen.
    checkout.chooseMethod(QStringLiteral("02"), true);
    ASSERT_EQ(js.rowCount(), 1);
    EXPECT_EQ(js.text(0, u"MC"), QStringLiteral("银行卡"));
    EXPECT_EQ(js.integer(0, u"LX"), 1);
}

TEST_P(RetailCheckoutTest, SalesCombinedMethodSpreadsOverEveryMethodInUse)
{
    // Methods of types beyond 0 and 1, one out of use; inserted out of code order.
    db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, KMBM, QY_FLAG) values "
                                "('06', '储值卡', 2, '2131', 'T'), ('04', '微信支付', 6, '1002', 'T'), "
                                "('05', '支付宝支付', 5, '1002', null), ('07', '旧卡', 6, '1002', 'F')"));
    // Loaded anew, since m_methods was read before these methods were inserted. The Sales side
    // also admits the types 2, 5 and 6.
    const RowSet methods = DocumentSettlementMethods(db(), SettlementSide::Sales);
    DocumentRows h = emptyHeader(QStringLiteral("XSD"));
    DocumentRows js(db().select(QStringLiteral("select * from XSD_JS where 1 = 0")));
    RetailCheckout checkout(h, js, methods);
    h.setValue(0, u"JSFSBM", QStringLiteral("09"));
    checkout.chooseMethod(QStringLiteral("09"), true);
    QStringList codes;
    for (int r = 0; r < js.rowCount(); ++r) {
        codes << js.text(r, u"BM");
        EXPECT_EQ(js.integer(r, u"XH"), r + 1);
    }
    // Sorted by code although 06 was inserted first. 05 has a null QY_FLAG and still counts as in
    // use; only 07, marked 'F', is left out.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                  QStringLiteral("05"), QStringLiteral("06")}));
    EXPECT_EQ(js.text(5, u"KMBM"), QStringLiteral("2131"));
    // One of the new types taken alone: its own line.
    h.setValue(0, u"JSFSBM", QStringLiteral("04"));
    checkout.chooseMethod(QStringLiteral("04"), true);
    ASSERT_EQ(js.rowCount(), 1);
    EXPECT_EQ(js.text(0, u"MC"), QStringLiteral("微信支付"));
    EXPECT_EQ(js.integer(0, u"LX"), 6);
    EXPECT_EQ(h.text(0, u"JSFSMC"), QStringLiteral("微信支付"));
    // The purchasing side keeps to types 0, 1 and 9.
    EXPECT_EQ(DocumentSettlementMethods(db()).rowCount(), 4);
}

TEST_P(RetailCheckoutTest, AllocationGivesTheChangeOnceFromTheCashLines)
{
    // Lines in method order: 01 cash, 02 card, 03 cash.
    struct Case {
        const char *name;
        // An untouched line differs from a typed zero: setAmount is not called for it at all.
        std::vector<const char *> tendered; // SK of lines 01, 02, 03 ("" untouched)
        bool confirmed;
        const char *sk, *zl, *xjs, *wjs;
        // Holds only the lines expected to remain after confirm, so it may be shorter than the
        // three that open() lays out.
        std::vector<std::pair<const char *, const char *>> lines; // ZL, JSJE after ("" empty)
        const char *message = nullptr;
        const char *refused = nullptr; // a typed amount refused on the card line
    };
    const std::vector<Case> cases = {
        {"CashAndCard", {"50", "50", ""}, true, "100", "4.5", "95.5", "0", {{"4.5", "45.5"}, {"", "50"}}},
        {"ChangeCappedByTheCashLine", {"2", "95.5", ""}, true, "97.5", "2", "95.5", "0", {{"2", ""}, {"", "95.5"}}},
        // Two cash lines: the change once, from the last cash line upward.
        {"TwoCashLines", {"60", "", "50"}, true, "110", "14.5", "95.5", "0", {{"", "60"}, {"14.5", "35.5"}}},
        {"TwoCashLinesLastTooSmall", {"60", "", "10"}, true, "70", "0", "70", "25.5", {{"", "60"}, {"", "10"}}},
        {"CardAboveDueRefused", {"10", "", ""}, true, "10", "0", "10", "85.5", {{"", "10"}}, nullptr, "96"},
        {"NonCashAboveDueOnConfirm", {"40", "95.5", ""}, false, "135.5", "0", "135.5", "-40", {},
         "所有非现金的[结算方式]，其[实收]合计不能大于[应收金额]！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowSet header = emptyHeader(QStringLiteral("XSD")).snapshot();
        header.setValue(0, u"ZHJ", DecV("95.50"));
        header.setValue(0, u"YJS", DecV("95.50"));
        header.setValue(0, u"JSFSBM", QStringLiteral("09"));
        header.setValue(0, u"SH", QStringLiteral("F"));
        RowSet lines = db().select(QStringLiteral("select * from XSD_JS where 1 = 0"));
        // The allocation edits lines and header in place, so the checks below read them directly.
        SettlementAllocation a(QStringLiteral("XSD"), m_methods, lines, header, QStringLiteral("01"));
        a.open();
        ASSERT_EQ(lines.rowCount(), 3);
        m_said.clear();
        // Tried before the real amounts: the refused 96 must leave no trace on the card line,
        // which then drops out on confirming and leaves the single cash line of 10.
        if (c.refused) {
            EXPECT_FALSE(a.setAmount(1, QString::fromLatin1(c.refused)));
            EXPECT_EQ(m_said.texts, QStringList{QStringLiteral("当前结算方式的[收款]不能大于[应收金额]！")});
            m_said.clear();
        }
        // A second card in place of the first cash line makes the non-cash total too big.
        if (c.message)
            lines.setValue(0, u"LX", 1);
        for (int l = 0; l < 3; ++l) {
            if (*c.tendered[l]) {
                EXPECT_TRUE(a.setAmount(l, QString::fromLatin1(c.tendered[l])));
            }
        }
        a.recalc();
        EXPECT_EQ(a.confirm(), c.confirmed);
        EXPECT_EQ(m_said.texts, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        // Compared for the refused case as well: the header then shows the sums as entered, with
        // WJS at 95.5 - 135.5 = -40.
        EXPECT_EQ(header.decimal(0, u"SK"), Dec(c.sk));
        EXPECT_EQ(header.decimal(0, u"ZL"), Dec(c.zl));
        EXPECT_EQ(header.decimal(0, u"XJS"), Dec(c.xjs));
        EXPECT_EQ(header.decimal(0, u"EJS"), Dec(c.xjs));
        EXPECT_EQ(header.decimal(0, u"WJS"), Dec(c.wjs));
        // The invariants of the checkout hold on the allocated header.
        EXPECT_EQ(header.decimal(0, u"XJS"), header.decimal(0, u"SK") - header.decimal(0, u"ZL"));
        EXPECT_EQ(header.decimal(0, u"WJS"), header.decimal(0, u"YJS") - header.decimal(0, u"XJS"));
        // A refused confirm has no final lines to compare.
        if (!c.confirmed)
            continue;
        ASSERT_EQ(lines.rowCount(), static_cast<int>(c.lines.size()));
        for (int l = 0; l < lines.rowCount(); ++l) {
            // Numbers are closed up after untouched lines are dropped: in TwoCashLines method 03
            // moves from the third line to XH 2.
            EXPECT_EQ(lines.integer(l, u"XH"), l + 1);
            // Compared as text, because an empty amount and a zero would be equal as decimals.
            EXPECT_EQ(lines.text(l, u"ZL"), *c.lines[l].first ? Dec(c.lines[l].first).toString() : QString()) << l;
            EXPECT_EQ(lines.text(l, u"JSJE"), *c.lines[l].second ? Dec(c.lines[l].second).toString() : QString()) << l;
        }
    }

    // Closed unconfirmed after an earlier confirmation: the confirmed lines and amounts stay.
    RowSet header = emptyHeader(QStringLiteral("XSD")).snapshot();
    header.setValue(0, u"YJS", DecV("95.50"));
    header.setValue(0, u"SH", QStringLiteral("F"));
    RowSet lines = db().select(QStringLiteral("select * from XSD_JS where 1 = 0"));
    {
        // 100 in cash against 95.50 is confirmed as one line with 4.5 change. The block ends this
        // allocation before the next one opens on the same rows.
        SettlementAllocation first(QStringLiteral("XSD"), m_methods, lines, header, QStringLiteral("01"));
        first.open();
        first.setAmount(0, QStringLiteral("100"));
        ASSERT_TRUE(first.confirm());
    }
    SettlementAllocation again(QStringLiteral("XSD"), m_methods, lines, header, QStringLiteral("01"));
    // Opens on the confirmed state, then clears it and types 20 on another line. Cancelling has to
    // undo both and bring back the lines as well as the header amounts.
    again.open();
    again.reset();
    again.setAmount(1, QStringLiteral("20"));
    again.cancel();
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.decimal(0, u"SK"), Dec("100"));
    EXPECT_EQ(header.decimal(0, u"SK"), Dec("100"));
    EXPECT_EQ(header.decimal(0, u"ZL"), Dec("4.5"));
    EXPECT_EQ(header.decimal(0, u"XJS"), Dec("95.5"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RetailCheckoutTest, kBothKinds, KindName);

} // namespace

namespace {

class DiscountSignOffTest : public SalesAccountSet {};

TEST_P(DiscountSignOffTest, SignerWithoutTheRightIsRefusedAndWithItSaves)
{
    // QX_QT holds the rights as a comma-separated list of quoted codes. Only 0202 has SJTZ, the
    // right asked for here.
    db().execute(QStringLiteral("insert into BM_YG(BM, MC, QX_QT) values('0201', '王店长', '''SEE_CB'''), "
                                "('0202', '赵店长', '''SEE_CB'',''SJTZ''')"));
    // The refusal names the right by its MC, so the text is fixed here to make the whole message
    // predictable.
    db().execute(QStringLiteral("update GG_QX set MC = '调整售价' where ZJF = 'SJTZ'"));
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SH) values('XS1', '2026-03-05 09:00:00', 'C001', 'F')"));
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, YJ, ZK, DJ, JE, RT, SE, HJ) "
                                "values('XS1', 1, 'G1', 2, 15, 100, 15, 30, 0, 0, 30)"));
    m_said.clear();
    EXPECT_FALSE(SignerMayChangePrices(db(), m_login, QStringLiteral("0201")));
    EXPECT_EQ(m_said.texts, QStringList{QStringLiteral("对不起，您没有[调整售价]！\n\n请在[系统维护->权限设置->其它]中设置！")});
    m_said.clear();
    EXPECT_TRUE(SignerMayChangePrices(db(), m_login, QStringLiteral("0202")));
    EXPECT_TRUE(m_said.texts.isEmpty());

    DocumentRows lines(db().select(QStringLiteral("select * from XSD_MX where ID = 'XS1'")));
    lines.setValue(0, u"DJ", DecV("12"));
    RecalcGuard guard;
    // Told that DJ was the column changed, the recalculation derives the amounts from it: 2 x 12
    // gives 24 for JE and HJ, in place of 30.
    RecalcSalesLine(QStringLiteral("DJ"), lines.line(0), guard, LineSettingsOf(m_login));
    // An empty string means success; otherwise the result is the text to show. The call stores the
    // signer in the header's QDR along with the line prices.
    EXPECT_EQ(SaveDiscountSignOff(db(), QStringLiteral("XS1"), QStringLiteral("赵店长"), lines), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select QDR from XSD_ZB where ID = 'XS1'")).toString(), QStringLiteral("赵店长"));
    // Read back from the database, since the rows in memory held the new values before saving.
    const RowSet saved = db().select(QStringLiteral("select DJ, JE, HJ from XSD_MX where ID = 'XS1'"));
    EXPECT_EQ(saved.decimal(0, u"DJ"), Dec("12"));
    EXPECT_EQ(saved.decimal(0, u"JE"), Dec("24"));
    EXPECT_EQ(saved.decimal(0, u"HJ"), Dec("24"));
}

// A database error on a later line, or an audit meanwhile, leaves the signer and every price as
// they were.
TEST_P(DiscountSignOffTest, FailureWritesNothing)
{
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SH) values('XS1', '2026-03-05 09:00:00', 'C001', 'F')"));
    db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, SL, YJ, ZK, DJ, JE, RT, SE, HJ) "
                                "values('XS1', 1, 'G1', 2, 15, 100, 15, 30, 0, 0, 30), "
                                "('XS1', 2, 'G2', 1, 8, 100, 8, 8, 0, 0, 8)"));
    if (db().kind() == DBKind::File) {
        db().execute(QStringLiteral("create trigger XS_BOOM before update on XSD_MX when new.XH = 2 "
                                    "begin select raise(abort, 'line 2 refused'); end"));
    } else {
        db().execute(QStringLiteral("create function xs_boom() returns trigger language plpgsql as $$ begin "
                                    "if new.XH = 2 then raise exception 'line 2 refused'; end if; return new; end $$"));
        db().execute(QStringLiteral("create trigger XS_BOOM before update on XSD_MX for each row execute function xs_boom()"));
    }
    // Sorted by XH, so that row 0 is the line that can be written and row 1 the one that fails.
    DocumentRows lines(db().select(QStringLiteral("select * from XSD_MX where ID = 'XS1' order by XH")));
    lines.setValue(0, u"DJ", DecV("12"));
    lines.setValue(1, u"DJ", DecV("7"));
    // Reads the database, not the rows in memory, which still hold 12 and 7. A null QDR shows that
    // the signer was not stored either.
    auto unchanged = [&] {
        EXPECT_TRUE(db().scalar(QStringLiteral("select QDR from XSD_ZB where ID = 'XS1'")).isNull());
        const RowSet saved = db().select(QStringLiteral("select DJ from XSD_MX where ID = 'XS1' order by XH"));
        EXPECT_EQ(saved.decimal(0, u"DJ"), Dec("15"));
        EXPECT_EQ(saved.decimal(1, u"DJ"), Dec("8"));
    };
    // The database's own error reaches the caller. Only a part is compared, as the text around it
    // may differ between the two kinds.
    EXPECT_TRUE(SaveDiscountSignOff(db(), QStringLiteral("XS1"), QStringLiteral("赵店长"), lines).contains(u"line 2 refused"));
    unchanged();

    // Dropped so that the next refusal can only come from the audit. The server's syntax also asks
    // for the table's name.
    db().execute(QStringLiteral("drop trigger XS_BOOM") + (db().kind() == DBKind::Server ? QStringLiteral(" on XSD_MX") : QString()));
    // The document becomes audited after its lines were loaded, so the save has to look at the
    // stored state and refuse with its own message.
    db().execute(QStringLiteral("update XSD_ZB set SH = 'T'"));
    EXPECT_EQ(SaveDiscountSignOff(db(), QStringLiteral("XS1"), QStringLiteral("赵店长"), lines), kChangedMeanwhileText);
    unchanged();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DiscountSignOffTest, kBothKinds, KindName);

} // namespace
