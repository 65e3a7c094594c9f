/*
 * Checks how SalesTerms turns a customer code into a filled header, a price field, a discount and
 * priced lines, and how this differs between the outbound (XSD), the order (XDD) and the return
 * (XTD). The tests build SalesTerms with the policy of a document kind, mostly pass header and
 * lines to applyCustomer, and compare both afterwards. Questions to the user, such as choosing
 * from a list or going on despite overdue money, arrive through the callbacks in
 * CustomerQuestions, which also record whether they were asked. Cases loop over one database, so
 * rows changed by one case stay for the next unless the loop removes them.
 */
#include "documents/sales/SalesTerms.h"
#include "engine/sales/SalesTestSupport.h"
#include "services/GspChecks.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Adds nothing to the account set; its own name lets this suite be instantiated and filtered
// separately.
class SalesTermsTest : public SalesAccountSet {};

// One lookup: what is entered, how the list is answered if it comes up, and what must result.
struct LookupCase {
    const char *name;
    const char *kind;
    const char *code;
    // With true the entry is also searched as pinyin and phone; with false it can match as a code
    // only.
    bool typed;
    int pickRow;        // the row the list is left on; -1: no list expected
    // False means the list was closed without a choice. The row it was left on is still handed
    // back, and the policy decides whether that row counts.
    bool pickConfirmed;
    CustomerOutcome outcome;
    const char *taken;  // DWBM afterwards
    // Whether the result asks for the focus to go to the customer field, as after a miss or a
    // cancelled list.
    bool focus;
};

TEST_P(SalesTermsTest, CustomerLookupByCodePinyinAndPhone)
{
    // Percent and underscore are wildcards in an SQL LIKE, so unescaped they could match customers
    // that do not contain them. In the untyped cases JYY, the pinyin of C001, must not be found:
    // order and return give Nothing, and the outbound reaches C001 only by its fallback to the
    // first customer.
    const std::vector<LookupCase> cases = {
        {"Code", "XSD", "C001", true, -1, true, CustomerOutcome::Taken, "C001", false},
        {"Pinyin", "XSD", "JYY", true, -1, true, CustomerOutcome::Taken, "C001", false},
        {"Phone", "XSD", "5555", true, -1, true, CustomerOutcome::Taken, "C002", false},
        {"UnderscoreIsLiteral", "XSD", "B_", true, -1, true, CustomerOutcome::Taken, "C003", false},
        {"InactiveNotFound", "XSD", "C004", true, -1, true, CustomerOutcome::Cleared, "", true},
        {"PercentIsLiteral", "XDD", "%", true, -1, true, CustomerOutcome::Cleared, "", true},
        // Mobiles of C001 and C002: the list decides.
        {"SeveralPicked", "XSD", "1390000", true, 1, true, CustomerOutcome::Taken, "C002", false},
        {"SeveralCancelledOutboundKeepsRow", "XSD", "1390000", true, 1, false, CustomerOutcome::Taken, "C002", true},
        {"SeveralCancelledOrderTakesFirst", "XDD", "1390000", true, 1, false, CustomerOutcome::Taken, "C001", true},
        {"SeveralCancelledReturnTakesFirst", "XTD", "1390000", true, 1, false, CustomerOutcome::Taken, "C001", true},
        // Not typed: the code alone; a miss on the outbound takes the first customer by code.
        {"UntypedCode", "XDD", "C002", false, -1, true, CustomerOutcome::Taken, "C002", false},
        {"UntypedMissOutbound", "XSD", "JYY", false, -1, true, CustomerOutcome::Taken, "C001", false},
        {"UntypedMissOrder", "XDD", "JYY", false, -1, true, CustomerOutcome::Nothing, "", false},
        {"UntypedMissReturn", "XTD", "JYY", false, -1, true, CustomerOutcome::Nothing, "", false},
        {"Empty", "XSD", "", true, -1, true, CustomerOutcome::Nothing, "", false},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString kind = QString::fromLatin1(c.kind);
        // Built anew for each case, because the object keeps the partner, price field and discount
        // of the customer it last took.
        SalesTerms terms(db(), m_login, SalesTermsPolicyOf(kind));
        DocumentRows h = emptyHeader(kind);
        DocumentRows l = linesOf(kind, {});
        bool listed = false;
        CustomerQuestions q;
        // Notes that the list was shown and answers it from the case. Both mobiles begin with
        // 1390000, so it must offer exactly two customers.
        q.pick = [&](const RowSet &partners, int &row) {
            listed = true;
            EXPECT_EQ(partners.rowCount(), 2);
            // Set even when the answer is a cancel: with row 1 left marked, the outbound takes
            // C002, while order and return go back to row 0, C001.
            row = c.pickRow;
            return c.pickConfirmed;
        };
        // Messages pile up over the cases, so one left from an earlier miss would spoil the check
        // at the end of the loop.
        m_said.clear();
        const CustomerRuleResult r = terms.applyCustomer(h, l, QString::fromUtf8(c.code), c.typed, false, q);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.focusCustomer, c.focus);
        // Works both ways: a list must appear where a row is given, and must not appear where
        // pickRow is -1, as for a single match.
        EXPECT_EQ(listed, c.pickRow >= 0);
        EXPECT_EQ(h.text(0, u"DWBM"), QString::fromLatin1(c.taken));
        // The message belongs to Cleared alone. Nothing leaves the customer unfilled too, but
        // without a word.
        EXPECT_EQ(m_said.texts.contains(kNoCustomerText), c.outcome == CustomerOutcome::Cleared);
    }
}

TEST_P(SalesTermsTest, TakingTheCustomerFillsTheHeaderByPolicy)
{
    struct Case {
        const char *kind;
        const char *code;
        const char *bmbm, *bmmc, *jbrbm, *jbrmc;
        // Null where the kind has no term column to check, as on the order.
        const char *termColumn;
        int term;
        const char *scope;
        // True where the address, licence and phone columns are checked; false means they are not
        // looked at, not that they must be empty.
        bool contact;
    };
    // C001 brings its own department, person and terms: 45 in SKQX on the outbound, 30 in FKQX on
    // the return. C002 gets 01 and 000, the same values a typed miss resets to.
    const std::vector<Case> cases = {
        {"XSD", "C001", "02", "门市部", "0101", "李四", "SKQX", 45, "6801", true},
        {"XSD", "C002", "01", "销售部", "000", "管理员", "SKQX", 0, "", true},
        {"XDD", "C001", "02", "门市部", "0101", "李四", nullptr, 0, "6801", false},
        {"XTD", "C001", "02", "门市部", "0101", "李四", "FKQX", 30, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.code);
        const QString kind = QString::fromLatin1(c.kind);
        SalesTerms terms(db(), m_login, SalesTermsPolicyOf(kind));
        DocumentRows h = emptyHeader(kind);
        DocumentRows l = linesOf(kind, {});
        // Tested with ASSERT, since without a taken customer each check below would fail for the
        // same reason.
        ASSERT_EQ(terms.applyCustomer(h, l, QString::fromLatin1(c.code), true, false).outcome, CustomerOutcome::Taken);
        EXPECT_EQ(h.text(0, u"BMBM"), QString::fromLatin1(c.bmbm));
        EXPECT_EQ(h.text(0, u"BMMC"), QString::fromUtf8(c.bmmc));
        EXPECT_EQ(h.text(0, u"JBRBM"), QString::fromLatin1(c.jbrbm));
        EXPECT_EQ(h.text(0, u"JBRMC"), QString::fromUtf8(c.jbrmc));
        // Guards the null termColumn of the order, which would otherwise become an empty column
        // name.
        if (c.termColumn) {
            EXPECT_EQ(h.integer(0, QString::fromLatin1(c.termColumn)), c.term);
        }
        EXPECT_EQ(terms.scope(), QString::fromLatin1(c.scope));
        // The object keeps the whole customer record, not just the columns copied into the header.
        EXPECT_EQ(terms.partner().text(0, u"BM"), QString::fromLatin1(c.code));
        if (c.contact) {
            EXPECT_EQ(h.text(0, u"DWDZ"), QStringLiteral("杭州"));
            EXPECT_EQ(h.text(0, u"XKZH"), QStringLiteral("XK-1"));
            EXPECT_TRUE(h.text(0, u"DWDH").startsWith(u"0571-"));
        }
    }
    // A typed miss empties the customer and resets department, person and term.
    SalesTerms terms(db(), m_login, SalesTermsPolicyOf(QStringLiteral("XSD")));
    DocumentRows h = emptyHeader(QStringLiteral("XSD"));
    DocumentRows l = linesOf(QStringLiteral("XSD"), {});
    // Fills everything first, with department 02, person 0101, term 45 and discount 90, so that
    // the miss that follows has something to reset.
    terms.applyCustomer(h, l, QStringLiteral("C001"), true, false);
    EXPECT_EQ(terms.applyCustomer(h, l, QStringLiteral("nobody"), true, false).outcome, CustomerOutcome::Cleared);
    for (const char16_t *c : {u"DWBM", u"DWMC", u"DWDZ", u"DWDH", u"XKZH"})
        EXPECT_EQ(h.text(0, QStringView(c)), QString()) << QString::fromUtf16(c).toStdString();
    EXPECT_EQ(h.text(0, u"BMBM"), QStringLiteral("01"));
    EXPECT_EQ(h.text(0, u"JBRBM"), QStringLiteral("000"));
    EXPECT_EQ(h.integer(0, u"SKQX"), 0);
    // The discount lives in the object and not in the header, so it has to be reset as well;
    // otherwise the 90 of C001 would apply to lines priced without a customer.
    EXPECT_EQ(terms.discount(), Decimal(100));
}

TEST_P(SalesTermsTest, DefaultCustomerOfANewOutbound)
{
    struct Case {
        const char *name;
        const char *defaultCode;
        bool removeCustomers;
        const char *taken;
    };
    // The order matters: NoCustomerCreatesOne empties the customer table for good, so the cases
    // that need C001 or C002 have to come before it.
    const std::vector<Case> cases = {
        {"Known", "C002", false, "C002"},
        {"UnknownTakesFirst", "X999", false, "C001"},
        {"NoCustomerCreatesOne", "X999", true, "20001"},
        {"EmptyLeavesEmpty", "", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeCustomers)
            db().execute(QStringLiteral("delete from BM_WLDW"));
        // A copy, so that the default customer of one case does not remain in the fixture's login.
        LoginContext login = m_login;
        login.DefaultCustomer = QString::fromLatin1(c.defaultCode);
        SalesTerms terms(db(), login, SalesTermsPolicyOf(QStringLiteral("XSD")));
        DocumentRows h = emptyHeader(QStringLiteral("XSD"));
        DocumentRows l = linesOf(QStringLiteral("XSD"), {});
        terms.applyDefaultCustomer(h, l, false);
        EXPECT_EQ(h.text(0, u"DWBM"), QString::fromLatin1(c.taken));
    }
    // Reads the customer created during the loop. The code 20001 in the header is not enough: the
    // record must also be stored, with its name, pinyin and type.
    const RowSet made = db().select(QStringLiteral("select MC, JP, DWLX, QY_FLAG from BM_WLDW where BM = '20001'"));
    ASSERT_EQ(made.rowCount(), 1);
    EXPECT_EQ(made.text(0, u"MC"), QStringLiteral("我的客户"));
    EXPECT_EQ(made.text(0, u"JP"), QStringLiteral("WDKH"));
    EXPECT_EQ(made.integer(0, u"DWLX"), 2);
}

TEST_P(SalesTermsTest, RefusalsKeepThePreviousCustomer)
{
    // C002 has an approval nobody audited; C003's licence expired before the document date.
    db().execute(QStringLiteral("insert into GSP_Customer(DWBM, SHR) values('C002', '')"));
    db().execute(QStringLiteral("insert into GSP_Customer(DWBM, SHR, XQ1) values('C003', '王五', '2026-01-31')"));
    // C001 owes an outbound that fell due on the working date.
    db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SKQZ, YJS, EJS, WJS, SH) "
                                "values('OLD', '2026-02-03 00:00:00', 'C001', '2026-03-05', 100, 0, 100, 'T')"));
    struct Case {
        const char *name;
        const char *kind;
        const char *code;
        bool overdueAnswer;
        CustomerOutcome outcome;
        const char *message;
        bool asked;
    };
    // The approval is tested on outbound and order but not on the return, its expiry date on the
    // outbound alone. C001 has no approval row and is still taken here, as strict GSP working is
    // not yet on.
    const std::vector<Case> cases = {
        {"NotAuditedOutbound", "XSD", "C002", true, CustomerOutcome::Refused, "该单位在购货方资质审批表中还没有审核通过！", false},
        {"NotAuditedOrder", "XDD", "C002", true, CustomerOutcome::Refused, "该单位在购货方资质审批表中还没有审核通过！", false},
        {"NotAuditedReturnUntested", "XTD", "C002", true, CustomerOutcome::Taken, nullptr, false},
        {"ExpiredOutbound", "XSD", "C003", true, CustomerOutcome::Refused, "该单位的[医疗器械生产/经营许可证]已经过期！", false},
        {"ExpiredOrderIsDateless", "XDD", "C003", true, CustomerOutcome::Taken, nullptr, false},
        {"OverdueStopped", "XSD", "C001", false, CustomerOutcome::Refused, nullptr, true},
        {"OverdueContinued", "XSD", "C001", true, CustomerOutcome::Taken, nullptr, true},
        {"OverdueOnlyOnTheOutbound", "XDD", "C001", false, CustomerOutcome::Taken, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString kind = QString::fromLatin1(c.kind);
        SalesTerms terms(db(), m_login, SalesTermsPolicyOf(kind));
        DocumentRows h = emptyHeader(kind);
        // Recognisable old values in header and line. A refusal that came after part of the new
        // customer had been written would overwrite at least one of them.
        h.setValue(0, u"DWBM", QStringLiteral("PREV"));
        h.setValue(0, u"DWMC", QStringLiteral("先前客户"));
        h.setValue(0, u"BMBM", QStringLiteral("09"));
        DocumentRows l = linesOf(kind, {QStringLiteral("G1")});
        l.setValue(0, u"YJ", DecV("99"));
        bool asked = false;
        CustomerQuestions q;
        // The question must be about the new customer, C001, and not about the previous one still
        // in the header. Returning true goes on, false stops.
        q.overdue = [&](const QString &code, const QString &name) {
            asked = true;
            EXPECT_EQ(code, QStringLiteral("C001"));
            EXPECT_EQ(name, QStringLiteral("甲医院"));
            return c.overdueAnswer;
        };
        m_said.clear();
        EXPECT_EQ(terms.applyCustomer(h, l, QString::fromLatin1(c.code), true, false, q).outcome, c.outcome);
        // Also covers the order, where C001 owes the same money but must be taken without a
        // question.
        EXPECT_EQ(asked, c.asked);
        // Null leaves the messages unchecked, for instance after the user has stopped at the
        // overdue question.
        if (c.message) {
            EXPECT_TRUE(m_said.texts.contains(QString::fromUtf8(c.message))) << m_said.texts.join(u'|').toStdString();
        }
        // All or nothing: a refusal keeps the old customer, department and price, while any other
        // outcome in this table must have put the new code in place.
        if (c.outcome == CustomerOutcome::Refused) {
            EXPECT_EQ(h.text(0, u"DWBM"), QStringLiteral("PREV"));
            EXPECT_EQ(h.text(0, u"DWMC"), QStringLiteral("先前客户"));
            EXPECT_EQ(h.text(0, u"BMBM"), QStringLiteral("09"));
            EXPECT_EQ(l.decimal(0, u"YJ"), Dec("99")); // not priced again
        } else {
            EXPECT_EQ(h.text(0, u"DWBM"), QString::fromLatin1(c.code));
        }
    }
    // Under strict GSP working a customer without any approval row is refused on the outbound
    // only; the order's test is lenient.
    m_login.GspCheckEnabled = true;
    for (const char *kind : {"XSD", "XDD"}) {
        SalesTerms terms(db(), m_login, SalesTermsPolicyOf(QString::fromLatin1(kind)));
        DocumentRows h = emptyHeader(QString::fromLatin1(kind));
        DocumentRows l = linesOf(QString::fromLatin1(kind), {});
        CustomerQuestions q;
        // C001 still owes the overdue outbound, so the question is answered with yes. That leaves
        // the missing approval as the reason for the refusal.
        q.overdue = [](const QString &, const QString &) { return true; };
        EXPECT_EQ(terms.applyCustomer(h, l, QStringLiteral("C001"), true, false, q).outcome,
                  QByteArray(kind) == "XSD" ? CustomerOutcome::Refused : CustomerOutcome::Taken)
            << kind;
    }
}

TEST_P(SalesTermsTest, PriceFieldByLevelAndSalesKind)
{
    // Gives C003 a price level of its own, which maps to field P1. C002 has no level that decides,
    // so its field follows the sales kind.
    db().execute(QStringLiteral("update BM_WLDW set SYJG = '售价一' where BM = 'C003'"));
    struct Case {
        const char *code;
        const char *lx;
        const char *field;
        const char *discount;
    };
    // A level on the customer wins over the sales kind: C001 stays at PFJ although the document is
    // retail. Without one, C002 moves between PFJ for wholesale and LSJ for retail.
    const std::vector<Case> cases = {
        {"C001", "零售", "PFJ", "90"}, // the level names the field whatever the kind
        {"C002", "批发", "PFJ", "100"},
        {"C002", "零售", "LSJ", "100"},
        {"C003", "批发", "P1", "100"},
    };
    // Before any customer is taken, the terms are the retail field and no discount.
    SalesTerms fresh(db(), m_login, SalesTermsPolicyOf(QStringLiteral("XSD")));
    EXPECT_EQ(fresh.priceField(), QStringLiteral("LSJ"));
    EXPECT_EQ(fresh.discount(), Decimal(100));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + c.lx);
        SalesTerms terms(db(), m_login, SalesTermsPolicyOf(QStringLiteral("XSD")));
        DocumentRows h = emptyHeader(QStringLiteral("XSD"));
        // Must be set before applyCustomer, which reads the sales kind when it settles the price
        // field.
        h.setValue(0, u"LX", QString::fromUtf8(c.lx));
        DocumentRows l = linesOf(QStringLiteral("XSD"), {QStringLiteral("G1")});
        ASSERT_EQ(terms.applyCustomer(h, l, QString::fromLatin1(c.code), false, false).outcome, CustomerOutcome::Taken);
        EXPECT_EQ(terms.priceField(), QString::fromLatin1(c.field));
        EXPECT_EQ(terms.discount(), Dec(c.discount));
        // A reopened document loads the same terms from its stored customer.
        SalesTerms reopened(db(), m_login, SalesTermsPolicyOf(QStringLiteral("XSD")));
        // Takes the header only, so reopening restores the price field and discount without
        // pricing the stored lines again.
        reopened.loadCustomerTerms(h);
        EXPECT_EQ(reopened.priceField(), terms.priceField());
        EXPECT_EQ(reopened.discount(), terms.discount());
    }
}

TEST_P(SalesTermsTest, PriceChainStepsByPolicy)
{
    // C001 buys at the wholesale level with 90 %; G1 may be discounted, G2 not.
    struct Case {
        const char *name;
        const char *kind;
        // The first three say which price sources exist in the database; box is passed to
        // applyCustomer and allows the last sale price to be used.
        bool adjusted, agreement, lastSale, box;
        // Expected for G1: the price before discount, the discount in percent, whether a discount
        // is allowed, and the price after it.
        const char *yj, *zk, *dz, *dj;
    };
    // From weakest to strongest: goods price 12, agreement 11, adjusted price 10, last sale 13.
    // For C001 on the outbound the first gives 12 x 90 % = 10.8 and the second 11 x 90 % = 9.9. An
    // adjusted price sets 100 %. The last sale brings its own 80 %, 13 x 80 % = 10.4, and wins
    // even over an adjusted price. The order applies no customer discount and ignores the last
    // sale.
    const std::vector<Case> cases = {
        {"GoodsPriceOutbound", "XSD", false, false, false, false, "12", "90", "T", "10.8"},
        {"AgreementOutbound", "XSD", false, true, false, false, "11", "90", "T", "9.9"},
        {"AgreementNotOnReturn", "XTD", false, true, false, false, "12", "90", "T", "10.8"},
        {"AgreementOnOrder", "XDD", false, true, false, false, "11", "100", "T", "11"},
        {"AdjustedFixesTheLine", "XSD", true, true, false, false, "10", "100", "F", "10"},
        {"AdjustedOnReturn", "XTD", true, false, false, false, "10", "100", "F", "10"},
        {"AdjustedOnOrderKeepsDiscountFlag", "XDD", true, false, false, false, "10", "100", "T", "10"},
        {"LastSaleWithTheBox", "XSD", true, true, true, true, "13", "80", "T", "10.4"},
        {"LastSaleWithoutTheBox", "XSD", false, false, true, false, "12", "90", "T", "10.8"},
        {"BoxWithoutLastSale", "XSD", false, false, false, true, "12", "90", "T", "10.8"},
        {"LastSaleOnReturn", "XTD", false, false, true, true, "13", "80", "T", "10.4"},
        {"NoBoxOnOrder", "XDD", false, false, true, true, "12", "100", "T", "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the sources of the previous case. Otherwise TJ1 and OLD would be inserted again,
        // and an old agreement or last sale would price a case that expects none.
        db().execute(QStringLiteral("delete from TJD_MX"));
        db().execute(QStringLiteral("delete from TJD_ZB"));
        db().execute(QStringLiteral("delete from SP_Price"));
        db().execute(QStringLiteral("delete from XSD_MX"));
        db().execute(QStringLiteral("delete from XSD_ZB"));
        if (c.adjusted) {
            // BMBM holds '%', and the price still applies although C001 brings department 02 into
            // the header.
            db().execute(QStringLiteral("insert into TJD_ZB(ID, RQ, BMBM, SSSJ1, SSSJ2, SH) values('TJ1', "
                                        "'2026-03-01 00:00:00', '%', '2026-03-01 00:00:00', '2026-03-05 00:00:00', 'T')"));
            // Two different prices show which one is read: C001 buys at PFJ, so 10 is expected and
            // not 13.
            db().execute(QStringLiteral("insert into TJD_MX(ID, XH, SPBM, PFJ, LSJ) values('TJ1', 1, 'G1', 10, 13)"));
        }
        if (c.agreement)
            db().execute(QStringLiteral("insert into SP_Price(DWBM, SPBM, Price) values('C001', 'G1', 11)"));
        if (c.lastSale) {
            db().execute(QStringLiteral("insert into XSD_ZB(ID, RQ, DWBM, SH) values('OLD', '2026-01-05 00:00:00', 'C001', 'T')"));
            // The last sale carries its own discount of 80, unlike the customer's 90, so taking
            // the price without its discount would give 11.7 and not 10.4.
            db().execute(QStringLiteral("insert into XSD_MX(ID, XH, SPBM, YJ, YJ_HS, ZK, DJ, DJ_HS, RT) "
                                        "values('OLD', 1, 'G1', 13, 13, 80, 10.4, 10.4, 0)"));
        }
        const QString kind = QString::fromLatin1(c.kind);
        SalesTerms terms(db(), m_login, SalesTermsPolicyOf(kind));
        DocumentRows h = emptyHeader(kind);
        // G2 is priced in the same call, which shows that the sources set up for G1 do not spill
        // over to another line.
        DocumentRows l = linesOf(kind, {QStringLiteral("G1"), QStringLiteral("G2")});
        int hooked = 0;
        CustomerQuestions q;
        // Called back after a line is priced; the count shows that no line was left out or
        // reported twice.
        q.linePriced = [&](DocumentRows &, int) { ++hooked; };
        ASSERT_EQ(terms.applyCustomer(h, l, QStringLiteral("C001"), true, c.box, q).outcome, CustomerOutcome::Taken);
        EXPECT_EQ(l.decimal(0, u"YJ"), Dec(c.yj));
        EXPECT_EQ(l.decimal(0, u"ZK"), Dec(c.zk));
        EXPECT_EQ(l.text(0, u"DZ"), QString::fromLatin1(c.dz));
        EXPECT_EQ(l.decimal(0, u"DJ"), Dec(c.dj));
        // The amount follows the new price: the lines from linesOf have a quantity of 2, so 10.8
        // gives 21.6.
        EXPECT_EQ(l.decimal(0, u"JE"), Dec(c.dj) * Dec("2"));
        // G2 may not be discounted: its goods price at 100 % (no discount of the order's own).
        EXPECT_EQ(l.decimal(1, u"DJ"), Dec("5"));
        EXPECT_EQ(hooked, 2);
    }
}

TEST_P(SalesTermsTest, GiftLinesArePricedButNotHooked)
{
    SalesTerms terms(db(), m_login, SalesTermsPolicyOf(QStringLiteral("XSD")));
    DocumentRows h = emptyHeader(QStringLiteral("XSD"));
    DocumentRows l = linesOf(QStringLiteral("XSD"), {QStringLiteral("G1"), QStringLiteral("G2")});
    // Marks the second line as a gift before the customer is applied, since the pricing run looks
    // at the flag.
    l.setValue(1, u"ZP", QStringLiteral("T"));
    QList<int> hooked;
    CustomerQuestions q;
    // Records row numbers and not just a count, so the test can tell that the ordinary line was
    // reported and the gift was not.
    q.linePriced = [&](DocumentRows &, int row) { hooked << row; };
    terms.applyCustomer(h, l, QStringLiteral("C001"), true, false, q);
    EXPECT_EQ(hooked, QList<int>({0}));
    // The gift keeps its price of 5 for display, but its amount stays zero and adds nothing to the
    // money owed.
    EXPECT_EQ(l.decimal(1, u"YJ"), Dec("5"));
    EXPECT_TRUE(l.decimal(1, u"JE").isZero());
}

// Runs the suite once for each entry of kBothKinds, so the price and lookup rules must give the
// same results under both.
INSTANTIATE_TEST_SUITE_P(Kinds, SalesTermsTest, kBothKinds, KindName);

} // namespace
