// The demonstration account set's books on both database kinds: its opening account balances
// agree with its opening stock and partner balances, the opening trial balance balances, and it
// still balances, with 库存商品 equal to the stock's value, after a sale is audited and booked by
// the voucher generation.
#include "base/Messages.h"
#include "documents/DocumentService.h"
#include "documents/sales/SalesOutboundKind.h"
#include "engine/documents/DocumentsTestSupport.h"
#include "ledger/BalanceBasis.h"
#include "ledger/OpeningDocuments.h"
#include "ledger/VoucherGeneration.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Drives one sale through the real services on the demonstration account set. Message texts are
// collected in m_said instead of being shown, so a refused save or audit can print its reason in
// the assertion.
class DemoBooksTest : public AccountSetTest {
protected:
    bool demo() const override { return true; }

    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skipped or failed base set-up leaves no account set to work on. GoogleTest still calls
        // TearDown after this return, which is why m_handlerSet records how far set-up came.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_login = AdminLogin();
        // The working date bounds the trial balance range and is handed to the voucher generation,
        // so both look at the same day.
        m_login.WorkingDate = QDate::currentDate();
        // The handler captures this and must not outlive the fixture; the one it replaces is kept
        // for TearDown to put back.
        m_previous = setMessageHandler([this](MessageKind, const QString &, const QString &text) { m_said << text; });
        m_handlerSet = true;
    }
    void TearDown() override
    {
        // Without the flag, a set-up that returned early would install the empty m_previous in
        // place of the current handler.
        if (m_handlerSet)
            setMessageHandler(std::move(m_previous));
        AccountSetTest::TearDown();
    }

    // Sums the value column over the whole stock table, without a department or warehouse filter,
    // and rounds to two decimals to compare with ledger amounts.
    Decimal stockValue()
    {
        return Decimal::fromVariant(db().scalar(QStringLiteral("select sum(KCJE) from KC_KCDTB"))).rounded(2);
    }

    // The trial balance from the year's start to today: balanced in both balance columns, and
    // the figures of one account.
    struct Trial {
        Decimal openingDebit, openingCredit, closingDebit, closingCredit;
        std::optional<Decimal> stockOpening, stockClosing;
    };
    // Picks the figures out of the rows by account code, so row order doesn't matter. The two
    // stock figures stay empty when account 1243 has no row; callers assert that they are set
    // before dereferencing them.
    Trial trial()
    {
        const QDate today = m_login.WorkingDate;
        const RowSet rows = TrialBalanceRows(db(), {QDate(today.year(), 1, 1), today});
        Trial t;
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.text(r, u"KMBM") == kTrialTotalCode) {
                t.openingDebit = rows.decimal(r, u"QCJFYE");
                t.openingCredit = rows.decimal(r, u"QCDFYE");
                t.closingDebit = rows.decimal(r, u"QMJFYE");
                t.closingCredit = rows.decimal(r, u"QMDFYE");
            } else if (rows.text(r, u"KMBM") == QStringLiteral("1243")) {
                // Debit less credit gives one signed figure whichever column holds the balance.
                t.stockOpening = rows.decimal(r, u"QCJFYE") - rows.decimal(r, u"QCDFYE");
                t.stockClosing = rows.decimal(r, u"QMJFYE") - rows.decimal(r, u"QMDFYE");
            }
        }
        return t;
    }

    LoginContext m_login;
    QStringList m_said;
    MessageHandler m_previous;
    bool m_handlerSet = false;
};

TEST_P(DemoBooksTest, OpeningBalancesAgreeWithTheStockAndStayInBalanceAfterASale)
{
    // One audited opening document of this year; 库存商品 holds the opening stock's value, the
    // partner accounts the partners' opening balances (none in the demonstration set).
    const RowSet docs = db().select(QStringLiteral("select ID, RQ, SH from QCKMD_ZB"));
    ASSERT_EQ(docs.rowCount(), 1);
    EXPECT_EQ(docs.text(0, u"SH"), QStringLiteral("T"));
    EXPECT_EQ(docs.dateTime(0, u"RQ").date(), QDate(QDate::currentDate().year(), 1, 1));
    const Decimal opening =
        Decimal::fromVariant(db().scalar(QStringLiteral("select sum(ZJE) from QCKCD_ZB where SH = 'T'"))).rounded(2);
    EXPECT_EQ(opening, stockValue());
    // Guards the comparison above against passing because both sides are zero.
    EXPECT_GT(opening, Decimal());
    const Decimal partners = Decimal::fromVariant(
        db().scalar(QStringLiteral("select sum(M.WJS) from QCWLD_MX M join QCWLD_ZB Z on Z.ID = M.ID where Z.SH = 'T'")));
    // Adding the debit and credit figures makes the check independent of the side on which an
    // account carries its opening.
    for (const char *code : {"1131", "2121", "2131", "1151"})
        EXPECT_EQ(DirectOpeningFigures(db(), QDate::currentDate().year(), QString::fromLatin1(code)).ncJf +
                      DirectOpeningFigures(db(), QDate::currentDate().year(), QString::fromLatin1(code)).ncDf,
                  partners.rounded(2))
            << code;

    // Taken before the sale so that the opening can be compared again afterwards.
    Trial before = trial();
    ASSERT_TRUE(before.stockOpening);
    EXPECT_EQ(*before.stockOpening, opening);
    EXPECT_EQ(before.openingDebit, before.openingCredit);
    EXPECT_EQ(before.closingDebit, before.closingCredit);
    EXPECT_GT(before.openingDebit, Decimal());

    // A wholesale sale of a stocked batch, audited and booked.
    const RowSet stock = db().select(QStringLiteral("select K.SPBM, K.SCPH, K.MJPH, K.PSID, K.JGBM, K.CKBM, K.CBJJ, "
                                                    "S.CB_FLAG from KC_KCDTB K join BM_SP S on S.BM = K.SPBM "
                                                    "where K.BMBM = '01' and K.KCSL >= 100 order by K.SPBM, K.SCPH"));
    // The batch needs at least 100 in stock because the sale below takes exactly 100.
    ASSERT_FALSE(stock.isEmpty());
    const DocumentKind outbound = SalesOutboundKind();
    DocumentService service(db(), outbound, m_login);
    Document doc;
    ASSERT_EQ(service.loadNew(doc), LoadResult::New);
    for (const auto &[column, value] : {std::pair{u"BMBM", "01"}, {u"DWBM", "2001"}, {u"JBRBM", "000"}, {u"JSFSBM", "1"}})
        doc.header.setValue(0, column, QString::fromLatin1(value));
    // The batch keys, warehouse and cost price come from the stock row itself, so the line refers
    // to stock that exists.
    for (const char16_t *column : {u"SPBM", u"SCPH", u"MJPH", u"PSID", u"JGBM", u"CKBM", u"CBJJ"})
        doc.lines.setValue(0, column, stock.value(0, column));
    doc.lines.setValue(0, u"CB", stock.text(0, u"CB_FLAG").isEmpty() ? QStringLiteral("A") : stock.text(0, u"CB_FLAG"));
    doc.lines.setValue(0, u"ZP", QStringLiteral("F"));
    // The amounts are set by hand and must agree: 100 × 0.45 = 45, 13% of that is 5.85, together
    // 50.85, and the unit price 0.45 × 1.13 is 0.5085.
    doc.lines.setValue(0, u"SL", DecV("100"));
    doc.lines.setValue(0, u"RT", DecV("13"));
    doc.lines.setValue(0, u"DJ", DecV("0.45"));
    doc.lines.setValue(0, u"DJ_HS", DecV("0.5085"));
    doc.lines.setValue(0, u"JE", DecV("45"));
    doc.lines.setValue(0, u"SE", DecV("5.85"));
    doc.lines.setValue(0, u"HJ", DecV("50.85"));
    // Comes after the last line value is set, since the header totals are worked out from the
    // lines.
    RecalcSalesOutboundTotals(doc.header, doc.lines);
    ASSERT_TRUE(service.save(doc, SaveMode::Quiet)) << m_said.join(u'|').toStdString();
    ASSERT_TRUE(service.post(doc, PostAction::Audit)) << m_said.join(u'|').toStdString();
    // Shows that the audit really took goods out of stock; otherwise the final comparison would
    // prove nothing about the sale.
    EXPECT_LT(stockValue(), opening);

    VoucherGeneration generation(db(), m_login);
    QList<GenerationKind> kinds = generation.kinds();
    // With only XSD ticked, the sale above is the one document expected in the result.
    for (GenerationKind &k : kinds)
        k.ticked = k.code == u"XSD";
    const GenerationResult result = generation.run(m_login.WorkingDate, kinds);
    ASSERT_FALSE(result.refused);
    EXPECT_EQ(result.documents, 1);
    EXPECT_TRUE(result.failedKinds.isEmpty());
    db().execute(QStringLiteral("update JZPZ_ZB set SH = 'T'"));

    // The range starts on 1 January inclusive, so today's sale moves the closing balances and
    // leaves the opening as it was.
    const Trial after = trial();
    EXPECT_EQ(after.closingDebit, after.closingCredit);
    EXPECT_EQ(after.openingDebit, before.openingDebit);
    ASSERT_TRUE(after.stockClosing);
    // The stock value is read afresh here, so the ledger is held against the stock after the sale,
    // not against the opening value.
    EXPECT_EQ(*after.stockClosing, stockValue());
    EXPECT_GT(*after.stockClosing, Decimal());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoBooksTest, kBothKinds, KindName);

} // namespace
