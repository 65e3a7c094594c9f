#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "services/LineArithmetic.h"
#include "services/PriceLookups.h"

#include <QString>

#include <functional>
#include <optional>

namespace meddesk {

class Connection;
class DocumentRows;

inline const QString kNoCustomerText = QStringLiteral("无符合条件的客户！");

// What differs between the sales documents in taking a customer and pricing their lines.
struct SalesTermsPolicy {
    enum class Qualification {
        None,    // no test
        Dated,   // CheckCustomerQualification with the document date and the GSP option
        Lenient, // a customer without an approval row passes; no certificate dates
    };
    QString kind; // "XSD", "XDD", "XTD"
    Qualification qualification = Qualification::Dated;
    bool overdueCheck = false;          // the overdue unpaid list before the customer is taken
    bool keepsScope = true;             // the customer's JYFW is kept for the line test
    bool copiesContact = false;         // DWDZ, DWDH (DH + " " + SJ) and XKZH into the header
    QString termColumn;                 // the header's payment term column; empty: none
    std::optional<int> fixedTerm;       // the term given; none: the partner's credit days XYTS
    bool agreementStep = true;          // AgreementPrice between the adjusted and the goods price
    bool adjustedPriceFixesLine = true; // a line that gets an adjusted price is marked DZ "F"
    bool repricingSetsDiscount = true;  // ZK := the customer discount on DZ "T" lines, else 100
    bool lastPriceBox = true;           // the window offers "使用当前客户最近一次购买价格"
    // A code that finds nothing when not typed: the first customer (DWLX 2), else the stand-in
    // "20001" "我的客户"; otherwise only the discount returns to 100.
    bool untypedMissTakesFirst = false;
    // A cancelled pick among several: the first listed; otherwise the row the list was left on.
    bool cancelledPickTakesFirst = false;
};

// The policy of a sales kind: "XSD" outbound, "XDD" order, "XTD" return.
SalesTermsPolicy SalesTermsPolicyOf(const QString &kind);

// What the customer rule did.
enum class CustomerOutcome {
    Nothing,     // an empty code, or a code not typed that found nothing where that changes nothing
    Taken,       // the customer is in the header and the lines are priced again
    Cleared,     // a typed code that found nothing: the header's customer is emptied
    Refused,     // the qualification test or the overdue list refused: the header is as it was
};

struct CustomerRuleResult {
    CustomerOutcome outcome = CustomerOutcome::Nothing;
    bool focusCustomer = false; // the window puts the focus back on the customer code
};

// What the customer rule asks of the window.
struct CustomerQuestions {
    // Several partners found: the row the user took (or left the list on) and whether the
    // list was confirmed. Without it the first row is taken.
    std::function<bool(const RowSet &partners, int &row)> pick;
    // The overdue check of a customer (code, name): true to go on. Without it a customer with
    // overdue unpaid documents is refused.
    std::function<bool(const QString &code, const QString &name)> overdue;
    // Called for every priced line that is not a gift (the gift promotion of the line).
    std::function<void(DocumentRows &lines, int row)> linePriced;
};

// The customer rule and the sales price rule of one sales document window. It keeps what the
// customer taken last gives the lines: the discount (100 until one is taken), the price-level
// field ("LSJ" until one is taken), the business scope and the partner row.
class SalesTerms {
public:
    SalesTerms(Connection &db, const LoginContext &login, SalesTermsPolicy policy);

    const SalesTermsPolicy &policy() const { return m_policy; }
    Decimal discount() const { return m_discount; }
    // The whole-document discount ZDZK typed or asked for becomes the customer discount.
    void setDiscount(const Decimal &discount) { m_discount = discount; }
    QString priceField() const { return m_priceField; }
    QString scope() const { return m_scope; }
    // The customer's BM_WLDW row (balances, terms); empty before one is taken.
    const RowSet &partner() const { return m_partner; }

    // The partners a code finds (FindActivePartners).
    RowSet findCustomers(const QString &code, bool typed);

    // The whole rule for a code typed into the customer box (typed) or given by the program
    // (the default customer, a pick, a change of the sales kind or of the last-price box). A
    // taken customer re-prices every line; `lastPrice` is the last-price box.
    CustomerRuleResult applyCustomer(DocumentRows &header, DocumentRows &lines, const QString &code, bool typed,
                                     bool lastPrice, const CustomerQuestions &questions = {});
    // The default customer of a new document (LoginContext::DefaultCustomer), not typed; the
    // terms of the customer taken before are dropped first.
    CustomerRuleResult applyDefaultCustomer(DocumentRows &header, DocumentRows &lines, bool lastPrice,
                                            const CustomerQuestions &questions = {});

    // The qualification test of the policy; true blocks (after the test's message).
    bool qualificationBlocks(const RowSet &partner, int row, const QDate &docDate);
    // Takes a partner row into the header (an empty RowSet or row -1: the customer emptied) and
    // loads its terms: discount (SYZK, 100 for 0) and price field (PriceFieldOf SYJG by LX).
    void takeCustomer(DocumentRows &header, const RowSet &partner, int row);
    // LoadCustomerTerms of a reopened document: the terms of the header's customer, the header
    // left as it is.
    void loadCustomerTerms(const DocumentRows &header);

    // Prices one line again: with the last-price box the customer's last sale (only the amounts
    // follow when it found a price above 0); otherwise the sales price rule. True when the line
    // was priced.
    bool priceLine(const DocumentRows &header, DocumentRows &lines, int row, bool lastPrice);
    // The same with the customer's last sales read once for a whole document (none: no box).
    bool priceLine(const DocumentRows &header, DocumentRows &lines, int row, const LastSalesPrices *lastPrices);
    // The sales price rule's price of a line: AdjustedPrice (stock department, goods, price
    // field, document date), marking the line not discountable when the policy says so; else
    // the agreement price (when the policy has it); else the goods' value of the price field.
    Decimal salesPrice(const DocumentRows &header, DocumentRows &lines, int row);
    // Every line with goods priced again, then the hook for each line that is not a gift.
    void repriceLines(const DocumentRows &header, DocumentRows &lines, bool lastPrice,
                      const std::function<void(DocumentRows &, int)> &linePriced = {});

private:
    void loadTerms(const RowSet &partner, int row, const QString &kindWord);
    QString stockDeptOf(const DocumentRows &header);

    Connection &m_db;
    const LoginContext &m_login;
    SalesTermsPolicy m_policy;
    LineSettings m_settings;
    Decimal m_discount = Decimal(100);
    QString m_priceField = QStringLiteral("LSJ");
    QString m_scope;
    RowSet m_partner;
    QString m_stockDeptFor, m_stockDept; // the department last asked and its stock department
};

} // namespace meddesk
