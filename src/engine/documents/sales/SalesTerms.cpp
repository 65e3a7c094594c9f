/*
 * Decides which customer a sales document gets and what its lines then cost. applyCustomer looks
 * the code up, settles on one row, runs the policy's refusal tests, and only then writes the
 * header through takeCustomer and prices the lines through repriceLines. takeCustomer also stores
 * the customer's discount, price field and scope in the object, and the pricing methods read them
 * from there together with the header's DWBM and BMBM. That is why pricing has to follow taking.
 * For a reopened document loadCustomerTerms restores this state first, without touching the
 * header.
 */
#include "documents/sales/SalesTerms.h"

#include "base/MessageRoutines.h"
#include "documents/DocumentRows.h"
#include "documents/sales/CustomerHistory.h"
#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "services/GspChecks.h"
#include "services/PartnerLookup.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

const StandInPartner kStandInCustomer{2, QStringLiteral("20001"), QStringLiteral("我的客户"), QStringLiteral("WDKH")};

// Writes a header cell the header has, only when it changes.
void put(DocumentRows &header, const QString &column, const QVariant &value)
{
    // The kinds do not share the same header columns, so a missing one is skipped and takeCustomer
    // can serve them all.
    if (!header.hasColumn(column))
        return;
    const QVariant now = header.value(0, column);
    // Null and empty text count as equal here, so clearing an already empty cell writes nothing.
    const bool bothEmpty = (now.isNull() || now.toString().isEmpty()) && (value.isNull() || value.toString().isEmpty());
    if (!bothEmpty && now != value)
        header.setValue(0, column, value);
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The date that certificates and price adjustments are judged by: RQ when the header has a valid
// one, else the login's working date.
QDate documentDate(const DocumentRows &header, const LoginContext &login)
{
    const QDateTime rq = header.rowCount() == 1 ? header.dateTime(0, u"RQ") : QDateTime();
    return rq.isValid() ? rq.date() : login.WorkingDate;
}

} // namespace

SalesTermsPolicy SalesTermsPolicyOf(const QString &kind)
{
    // Starts from the defaults in the struct, so each branch sets only what differs from them.
    SalesTermsPolicy p;
    p.kind = kind.toUpper();
    if (p.kind == u"XDD") {
        p.qualification = SalesTermsPolicy::Qualification::Lenient;
        p.adjustedPriceFixesLine = false;
        p.repricingSetsDiscount = false;
        p.lastPriceBox = false;
        p.cancelledPickTakesFirst = true;
    } else if (p.kind == u"XTD") {
        // The fixed term of 30 goes into FKQX, from which the return's deriveHeader works out
        // FKQZ. With no agreement step, a return line goes from the adjusted price straight to the
        // goods' own price.
        p.qualification = SalesTermsPolicy::Qualification::None;
        p.keepsScope = false;
        p.termColumn = QStringLiteral("FKQX");
        p.fixedTerm = 30;
        p.agreementStep = false;
        p.cancelledPickTakesFirst = true;
    } else {
        // Any other kind is treated as an outbound, and p.kind is rewritten to say so.
        p.kind = QStringLiteral("XSD");
        p.overdueCheck = true;
        p.copiesContact = true;
        p.termColumn = QStringLiteral("SKQX");
        p.untypedMissTakesFirst = true;
    }
    return p;
}

// Connection and login are kept by reference and must outlive this object. The line settings are
// worked out once, here, so later changes to the login do not reach them.
SalesTerms::SalesTerms(Connection &db, const LoginContext &login, SalesTermsPolicy policy)
    : m_db(db), m_login(login), m_policy(std::move(policy)), m_settings(LineSettingsOf(login))
{
}

RowSet SalesTerms::findCustomers(const QString &code, bool typed)
{
    return FindActivePartners(m_db, code, typed);
}

// With no DefaultCustomer the result is Nothing, yet the reset stays in force: discount 100, no
// scope and no partner row.
CustomerRuleResult SalesTerms::applyDefaultCustomer(DocumentRows &header, DocumentRows &lines, bool lastPrice,
                                                    const CustomerQuestions &questions)
{
    // A new document starts without the previous document's customer, so the rule runs for
    // whatever code is taken next, the previous one included.
    m_partner = RowSet();
    m_scope.clear();
    loadTerms(m_partner, -1, header.rowCount() == 1 ? header.text(0, u"LX") : QString());
    return applyCustomer(header, lines, m_login.DefaultCustomer, false, lastPrice, questions);
}

// Up to takeCustomer nothing is written to the header or the lines, so a refusal leaves the
// document as it was.
CustomerRuleResult SalesTerms::applyCustomer(DocumentRows &header, DocumentRows &lines, const QString &code, bool typed,
                                             bool lastPrice, const CustomerQuestions &questions)
{
    CustomerRuleResult result;
    if (code.isEmpty() || header.rowCount() != 1)
        return result;
    RowSet found = findCustomers(code, typed);
    int row = 0;
    if (found.isEmpty()) {
        // Happens on every miss, even where the result is Nothing. In that case the lines are not
        // priced again, and the price field, scope and partner row stay as they were.
        m_discount = Decimal(100);
        if (typed) {
            ShowMessageBox(kNoCustomerText, kPromptCaptionColon, mb::Warning);
            // Clearing the customer still fills department and salesperson from the login, and the
            // lines are priced again without customer terms.
            takeCustomer(header, RowSet(), -1);
            repriceLines(header, lines, lastPrice, questions.linePriced);
            result.outcome = CustomerOutcome::Cleared;
            result.focusCustomer = true;
            return result;
        }
        if (!m_policy.untypedMissTakesFirst)
            return result;
        found = FirstPartnerOrStandIn(m_db, kStandInCustomer);
        if (found.isEmpty())
            return result;
    } else if (found.rowCount() > 1) {
        // Cancelling the list does not stop the rule; a customer is taken all the same. If the
        // list was left on row 3, XSD goes on with row 3, while XDD and XTD go back to row 0.
        const bool confirmed = questions.pick ? questions.pick(found, row) : true;
        if (!confirmed) {
            result.focusCustomer = typed || m_policy.cancelledPickTakesFirst;
            if (m_policy.cancelledPickTakesFirst)
                row = 0;
        }
        // The callback may leave any number in row, for example -1 for no selection; that falls
        // back to the first partner.
        if (row < 0 || row >= found.rowCount())
            row = 0;
    }

    if (qualificationBlocks(found, row, documentDate(header, m_login))) {
        result.outcome = CustomerOutcome::Refused;
        return result;
    }
    if (m_policy.overdueCheck) {
        const QString bm = found.text(row, u"BM");
        // Without a callback nobody can be asked, so a single overdue document is enough to
        // refuse.
        const bool goOn = questions.overdue ? questions.overdue(bm, found.text(row, u"MC"))
                                            : OverdueUnpaid(m_db, bm, m_login.WorkingDate).isEmpty();
        if (!goOn) {
            result.outcome = CustomerOutcome::Refused;
            return result;
        }
    }
    // The order matters: pricing reads DWBM and BMBM from the header and the terms from this
    // object, and all of them are set by takeCustomer.
    takeCustomer(header, found, row);
    repriceLines(header, lines, lastPrice, questions.linePriced);
    result.outcome = CustomerOutcome::Taken;
    return result;
}

// A row outside the set has nobody to test and does not block. Lenient passes no date and a fixed
// false where Dated passes the document date and the login's GSP option.
bool SalesTerms::qualificationBlocks(const RowSet &partner, int row, const QDate &docDate)
{
    if (row < 0 || row >= partner.rowCount())
        return false;
    const QString code = partner.text(row, u"BM");
    const int kind = static_cast<int>(partner.integer(row, u"DWLX"));
    switch (m_policy.qualification) {
    case SalesTermsPolicy::Qualification::None:
        return false;
    case SalesTermsPolicy::Qualification::Lenient:
        return CheckCustomerQualification(m_db, code, kind, QDate(), false);
    case SalesTermsPolicy::Qualification::Dated:
        break;
    }
    return CheckCustomerQualification(m_db, code, kind, docDate, m_login.GspCheckEnabled);
}

// Without a valid row, field() gives empty text throughout, so the same statements both fill and
// clear the customer cells.
void SalesTerms::takeCustomer(DocumentRows &header, const RowSet &partner, int row)
{
    const bool has = row >= 0 && row < partner.rowCount();
    auto field = [&](QStringView column) { return has ? partner.text(row, column) : QString(); };
    put(header, QStringLiteral("DWBM"), textOrNull(field(u"BM")));
    put(header, QStringLiteral("DWMC"), textOrNull(field(u"MC")));
    if (m_policy.copiesContact) {
        put(header, QStringLiteral("DWDZ"), textOrNull(field(u"DZ")));
        put(header, QStringLiteral("DWDH"), has ? QVariant(field(u"DH") + u' ' + field(u"SJ")) : QVariant());
        put(header, QStringLiteral("XKZH"), textOrNull(field(u"XKZH")));
    }
    // The partner's own department and contact person win over the login's and replace what the
    // header held. BMBM also selects the stock department whose price adjustments apply.
    const QString dept = field(u"LLBM").isEmpty() ? m_login.UserDept : field(u"LLBM");
    const QString person = field(u"LLR").isEmpty() ? m_login.UserCode : field(u"LLR");
    put(header, QStringLiteral("BMBM"), textOrNull(dept));
    put(header, QStringLiteral("BMMC"),
        textOrNull(m_db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {dept}).toString()));
    put(header, QStringLiteral("JBRBM"), textOrNull(person));
    put(header, QStringLiteral("JBRMC"),
        textOrNull(PersonName(m_db, person, m_login.UserCode, m_login.UserDisplayName).toString()));
    if (!m_policy.termColumn.isEmpty()) {
        // A fixed term wins over the partner's XYTS and is written even when the customer is
        // cleared; otherwise a cleared customer gives 0.
        const long long term = m_policy.fixedTerm ? *m_policy.fixedTerm : (has ? partner.integer(row, u"XYTS") : 0);
        put(header, m_policy.termColumn, term);
    }
    m_scope = m_policy.keepsScope ? field(u"JYFW") : QString();
    // Keeps a one-row copy, so the chosen partner is at row 0 of m_partner whatever its row in the
    // search result.
    m_partner = RowSet(partner.columns());
    if (has)
        m_partner.appendRow(partner.row(row));
    loadTerms(partner, has ? row : -1, header.text(0, u"LX"));
}

// Reads the partner by its exact code instead of through findCustomers, and runs neither the
// refusal tests nor a repricing. A code that is not found leaves discount 100 and no scope.
void SalesTerms::loadCustomerTerms(const DocumentRows &header)
{
    m_partner = header.rowCount() == 1
                    ? m_db.select(QStringLiteral("select * from BM_WLDW where BM = ?"), {header.text(0, u"DWBM")})
                    : RowSet();
    const int row = m_partner.isEmpty() ? -1 : 0;
    m_scope = m_policy.keepsScope && row == 0 ? m_partner.text(0, u"JYFW") : QString();
    loadTerms(m_partner, row, header.rowCount() == 1 ? header.text(0, u"LX") : QString());
}

void SalesTerms::loadTerms(const RowSet &partner, int row, const QString &kindWord)
{
    const bool has = row >= 0 && row < partner.rowCount();
    const Decimal syzk = has ? partner.decimal(row, u"SYZK") : Decimal();
    // SYZK is a percentage to pay: 95 stays 95, while 0 means none was agreed and becomes 100.
    m_discount = syzk.isZero() ? Decimal(100) : syzk;
    m_priceField = PriceFieldOf(has ? partner.text(row, u"SYJG") : QString(), kindWord);
}

QString SalesTerms::stockDeptOf(const DocumentRows &header)
{
    const QString dept = header.text(0, u"BMBM");
    // Remembers the last department, so pricing a whole document asks once. The null test tells
    // "not asked yet" from "asked, and empty", which is why an empty department stores a non-null
    // empty text.
    if (dept != m_stockDeptFor || m_stockDept.isNull()) {
        m_stockDeptFor = dept;
        m_stockDept = dept.isEmpty() ? QStringLiteral("") : StockDeptOf(m_db, dept);
    }
    return m_stockDept;
}

// The first price above 0 wins, not the lowest: with adjusted 80, agreed 75 and a goods price of
// 100 the result is 80. Without an adjustment it is 75, or 100 under a policy that has no
// agreement step. It can also change the line, by setting DZ.
Decimal SalesTerms::salesPrice(const DocumentRows &header, DocumentRows &lines, int row)
{
    const QString goods = lines.text(row, u"SPBM");
    // Price adjustments hold the selling levels only (a customer may be priced at cost).
    bool level = false;
    for (const PriceLevel &l : PriceLevels(false))
        level = level || l.column == m_priceField;
    const Decimal adjusted =
        level ? AdjustedPrice(m_db, stockDeptOf(header), goods, m_priceField, documentDate(header, m_login)) : Decimal();
    if (adjusted > Decimal()) {
        if (m_policy.adjustedPriceFixesLine && lines.text(row, u"DZ") != u"F")
            lines.setValue(row, u"DZ", QStringLiteral("F"));
        return adjusted;
    }
    if (m_policy.agreementStep) {
        const Decimal agreed = AgreementPrice(m_db, header.text(0, u"DWBM"), goods);
        if (agreed > Decimal())
            return agreed;
    }
    return GoodsFieldValue(m_db, m_priceField, goods);
}

// For a single line; it reads the customer's last prices on each call. repriceLines reads them
// once and uses the other overload.
bool SalesTerms::priceLine(const DocumentRows &header, DocumentRows &lines, int row, bool lastPrice)
{
    if (header.rowCount() != 1)
        return false;
    std::optional<LastSalesPrices> last;
    if (lastPrice && m_policy.lastPriceBox)
        last = LastSalesPrices::read(m_db, header.text(0, u"DWBM"), m_login);
    return priceLine(header, lines, row, last ? &*last : nullptr);
}

bool SalesTerms::priceLine(const DocumentRows &header, DocumentRows &lines, int row, const LastSalesPrices *lastPrices)
{
    if (row < 0 || row >= lines.rowCount() || lines.text(row, u"SPBM").isEmpty() || header.rowCount() != 1)
        return false;
    if (lastPrices) {
        // A last price above 0 ends the rule here, so the discount below is not applied to it.
        // Otherwise the line falls through to the normal price rule.
        const Decimal last = lastPrices->apply(lines.line(row));
        if (last > Decimal()) {
            RecalcGuard guard;
            RecalcSalesLine(QStringLiteral("SL"), lines.line(row), guard, m_settings);
            return true;
        }
    }
    // Must come before the discount, because salesPrice may switch DZ from "T" to "F". At a
    // customer discount of 90, a line with an adjusted price then gets ZK 100 instead of 90.
    const Decimal price = salesPrice(header, lines, row);
    if (m_policy.repricingSetsDiscount) {
        const Decimal zk = lines.text(row, u"DZ") == u"T" ? m_discount : Decimal(100);
        if (lines.value(row, u"ZK").isNull() || lines.decimal(row, u"ZK") != zk)
            lines.setValue(row, u"ZK", QVariant::fromValue(zk));
    }
    const QString track = m_settings.sjTrackField;
    LineRef line = lines.line(row);
    // The price goes into the column the settings name, and RecalcPrices then works from it. ZK is
    // read back from the line, so it has to be set by now.
    line.setValue(track, QVariant::fromValue(price));
    RecalcPrices(QStringLiteral("SJ"), line, 0, line.decimal(u"RT"), line.decimal(u"ZK"), m_settings);
    return true;
}

// Lines without goods are passed over and do not reach the hook. An empty document does not read
// the last prices at all.
void SalesTerms::repriceLines(const DocumentRows &header, DocumentRows &lines, bool lastPrice,
                              const std::function<void(DocumentRows &, int)> &linePriced)
{
    if (header.rowCount() != 1)
        return;
    std::optional<LastSalesPrices> last;
    if (lastPrice && m_policy.lastPriceBox && lines.rowCount() > 0)
        last = LastSalesPrices::read(m_db, header.text(0, u"DWBM"), m_login);
    // The row count is read anew on each pass, so lines that the hook appends are priced too.
    // Gifts (ZP "T") are priced but do not call the hook, so an appended gift does not set off
    // another.
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (!priceLine(header, lines, r, last ? &*last : nullptr))
            continue;
        if (linePriced && lines.text(r, u"ZP") != u"T")
            linePriced(lines, r);
    }
}

} // namespace meddesk
