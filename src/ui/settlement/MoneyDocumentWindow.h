#pragma once

#include "base/RowSet.h"
#include "ui/kit/SettlementWindow.h"

#include <functional>

class QPushButton;

namespace meddesk {

// What differs between the money windows built on the document window: the account list that
// a line's or the header's account code is chosen from, the partner (optional, none for the
// deferred expense and the amortisation), and how the totals follow the lines.
struct MoneyWindowTerms {
    enum class Totals { IncomeExpense, Deferred, Amortisation, None };
    Totals totals = Totals::None;
    // The account list of the window, filled when it opens.
    std::function<RowSet(Connection &)> accounts;
    // The line column chosen from the list ("KMBM"); empty: the lines name no account.
    QString lineAccountColumn;
    // Header account columns chosen from the list, by their prefix ("" for KMBM, "ZC_", "ZR_").
    QStringList headerAccountPrefixes;
    // The partner picker's kind ("KH", "GHS"); empty: no partner.
    QString partnerKind;
};

// The document window of the money documents that name accounts: the income and expense
// documents, the deferred expense and the amortisation (and the cash transfer's panel). Account
// codes typed into a line or a header box must be in the window's account list and bring their
// path and full name; the settlement-method line follows the method box.
class MoneyDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    MoneyDocumentWindow(DocumentWindowDeclaration declaration, MoneyWindowTerms terms, QWidget *parent = nullptr);

    const RowSet &accountList() const { return m_accounts; }
    // btTS: the partner picker of the terms' kind; the chosen partner is taken as typed.
    bool pickPartner();

protected:
    void afterLoad(LoadResult result) override;
    void headerEdited(const QString &column) override;
    bool headerTextTyped(const QString &column, const QString &text) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void beforeTotals(TotalsMode mode, int row) override;
    void showSettlementHistory() override;
    void showVoucher(const QString &voucherNumber) override;
    bool ownHotKeyAction(DocumentAction action) override;
    void docStateRefreshed() override;
    // After a partner was typed or picked (the write-off lists its sides).
    virtual void partnerApplied() {}

    const MoneyWindowTerms &terms() const { return m_terms; }
    // The settlement-method line from the method box, with the amount the kind pays by it.
    void applyMethod();
    // The amount written into the settlement-method line.
    virtual Decimal methodAmount() const;

private:
    bool applyPartner(const QString &text);

    MoneyWindowTerms m_terms;
    RowSet m_accounts;
    QPushButton *m_btTS = nullptr;
    bool m_busy = false;
};

} // namespace meddesk
