/*
 * Adds accounts, partners and settlement methods to the general document window, steered by the
 * MoneyWindowTerms that a subclass passes in. Typed header text, header edits and line values
 * arrive through the overridden hooks, are checked against the account list or the partner table,
 * and bring their names with them. beforeTotals then carries line changes into the header amounts.
 * Writes made by the window itself run under m_busy, which keeps headerEdited from taking them for
 * user edits.
 */
#include "ui/settlement/MoneyDocumentWindow.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/purchase/PurchaseOrderKind.h"
#include "documents/settlement/MoneyKinds.h"
#include "master/CodeLookups.h"
#include "services/ListRoutines.h"
#include "ui/kit/CX_JSLCForm.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "services/TextLookups.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

MoneyDocumentWindow::MoneyDocumentWindow(DocumentWindowDeclaration declaration, MoneyWindowTerms terms, QWidget *parent)
    : DocumentWindow(std::move(declaration), parent), m_terms(std::move(terms))
{
    // Loaded once per window, so accounts added later are offered only by a newly opened one. The
    // body reads m_terms because the parameter has been moved from.
    if (m_terms.accounts)
        m_accounts = m_terms.accounts(connection());
    if (!m_terms.partnerKind.isEmpty()) {
        m_btTS = new QPushButton(QStringLiteral("往来单位..."), this);
        m_btTS->setObjectName(QStringLiteral("btTS"));
        m_btTS->setProperty("Tag", 9);
        if (auto *main = qobject_cast<QVBoxLayout *>(layout())) {
            auto *row = new QHBoxLayout();
            row->addWidget(m_btTS);
            row->addStretch();
            main->insertLayout(2, row);
        }
        connect(m_btTS, &QPushButton::clicked, this, [this] { pickPartner(); });
        // Stays disabled until docStateRefreshed finds an editable document.
        m_btTS->setEnabled(false);
    }
}

// Returns false when the document is not editable, the window has no partner, the choice is
// cancelled or the chosen code has no partner row.
bool MoneyDocumentWindow::pickPartner()
{
    if (!isEditable() || m_terms.partnerKind.isEmpty())
        return false;
    QString code, name;
    if (!ChoosePartner(m_terms.partnerKind, code, name) || code.isEmpty())
        return false;
    const RowSet partner = PartnerRow(connection(), code);
    // Filling the partner columns must not run headerEdited for each of them. The flag is dropped
    // before partnerApplied, so edits made there count again.
    m_busy = true;
    ApplyPartnerRow(*this, partner);
    m_busy = false;
    partnerApplied();
    return !partner.isEmpty();
}

// Handled means the key was taken, not that a partner was chosen: a cancelled picker still returns
// true.
bool MoneyDocumentWindow::ownHotKeyAction(DocumentAction action)
{
    if (action != DocumentAction::PickPartner || m_terms.partnerKind.isEmpty() || !isEditable())
        return false;
    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        e->setFocus();
    pickPartner();
    return true;
}

void MoneyDocumentWindow::docStateRefreshed()
{
    if (m_btTS)
        m_btTS->setEnabled(isEditable());
}

// A new document may start with a method already in its header, so the settlement line is made
// here. A loaded one keeps its stored line.
void MoneyDocumentWindow::afterLoad(LoadResult result)
{
    if (result != LoadResult::New)
        return;
    m_busy = true;
    if (document().header.hasColumn(u"JSFSBM"))
        applyMethod();
    m_busy = false;
}

// With a total ZJE of 100 and 30 paid now in XJS, an income or expense document gives 30; the
// other kinds give the full 100.
Decimal MoneyDocumentWindow::methodAmount() const
{
    return document().header.decimal(0, m_terms.totals == MoneyWindowTerms::Totals::IncomeExpense ? u"XJS" : u"ZJE");
}

// An empty or unknown code leaves the method name and the settlement line as they are. The line
// takes its amount from methodAmount, which a subclass may override.
void MoneyDocumentWindow::applyMethod()
{
    Document &doc = document();
    if (!doc.isOpen() || !doc.header.hasColumn(u"JSFSBM"))
        return;
    const QString code = doc.header.text(0, u"JSFSBM").trimmed();
    const RowSet m = code.isEmpty() ? RowSet() : OrderSettlementMethod(connection(), code);
    if (m.isEmpty())
        return;
    setHeaderValue(QStringLiteral("JSFSMC"), m.value(0, u"MC"));
    WriteMethodLine(doc.settlement, doc.number, m, QStringLiteral("JSJE"), methodAmount());
}

void MoneyDocumentWindow::headerEdited(const QString &column)
{
    if (m_busy || !isEditable())
        return;
    Document &doc = document();
    if (column == u"JSFSBM") {
        applyMethod();
        return;
    }
    if (column == u"XJS" && m_terms.totals == MoneyWindowTerms::Totals::IncomeExpense) {
        // PaidNowChanged works on the header data and the settlement line; WJS and EJS are then
        // passed on through setHeaderValue.
        PaidNowChanged(doc.header, &doc.settlement);
        for (const char *c : {"WJS", "EJS"})
            setHeaderValue(QString::fromLatin1(c), doc.header.value(0, QString::fromLatin1(c)));
        return;
    }
    // For the prefix ZR_ only the column ZR_KMBM matches, and the full name goes to ZR_KMQC.
    for (const QString &prefix : m_terms.headerAccountPrefixes) {
        if (column != prefix + QStringLiteral("KMBM"))
            continue;
        const QString typed = doc.header.text(0, column).trimmed();
        SetAccountPath(doc.header, 0, m_accounts, typed, prefix);
        // The box keeps what is typed until it names an account of the list.
        doc.header.setValue(0, column, typed.isEmpty() ? QVariant() : QVariant(typed));
        setHeaderValue(prefix + QStringLiteral("KMQC"), doc.header.value(0, prefix + QStringLiteral("KMQC")));
    }
}

// True tells the base window that the text has been dealt with. partnerApplied also runs when no
// partner was found, so overrides must cope with an empty partner.
bool MoneyDocumentWindow::headerTextTyped(const QString &column, const QString &text)
{
    if (column != u"DWBM" || m_terms.partnerKind.isEmpty())
        return false;
    applyPartner(text);
    partnerApplied();
    return true;
}

// Empty text applies an empty partner row without complaint. Text that finds no partner does the
// same but puts the focus back into the partner box.
bool MoneyDocumentWindow::applyPartner(const QString &text)
{
    RowSet partner;
    if (!text.isEmpty() && LookupPartnerByText(connection(), text, partner) != TextLookup::Found)
        partner = RowSet();
    if (!text.isEmpty() && partner.isEmpty())
        if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
            e->setFocus();
    const bool has = !partner.isEmpty();
    m_busy = true;
    ApplyPartnerRow(*this, partner);
    m_busy = false;
    return has;
}

// The value is also an output: " 1001 " is stored as "1001", and an empty code as null. Returning
// false refuses the entry and leaves the line's account path unchanged.
bool MoneyDocumentWindow::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    Document &doc = document();
    if (!m_terms.lineAccountColumn.isEmpty() && field == m_terms.lineAccountColumn) {
        const QString code = value.toString().trimmed();
        if (!code.isEmpty() && AccountListRow(m_accounts, code) < 0) {
            ShowMessageBox(QStringLiteral("无符合条件的会计科目！"), kPromptCaptionColon, mb::Warning);
            return false;
        }
        // Reached with an empty code too, so the path and name of the former account do not stay
        // behind.
        SetAccountPath(doc.lines, row, m_accounts, code);
        value = code.isEmpty() ? QVariant() : QVariant(code);
        return true;
    }
    // A deferred line's remaining amount follows the amount to amortise.
    if (field == u"DTX" && m_terms.totals == MoneyWindowTerms::Totals::Deferred)
        doc.lines.setValue(row, u"WTX", value);
    return true;
}

// Runs the calculation that fits the terms on the document data, then passes the changed amounts
// through setHeaderValue. With None the header is left alone, as in the cash transfer.
void MoneyDocumentWindow::beforeTotals(TotalsMode mode, int)
{
    Document &doc = document();
    switch (m_terms.totals) {
    case MoneyWindowTerms::Totals::IncomeExpense: {
        // A load keeps the stored amounts; an edit or a removed line proposes the whole total.
        const bool changed = mode == TotalsMode::Line || !doc.lines.removedRows().isEmpty();
        IncomeExpenseTotals(kind().kind, doc.header, doc.lines, &doc.settlement, changed);
        for (const char *c : {"ZJE", "XJS", "WJS", "EJS"})
            setHeaderValue(QString::fromLatin1(c), doc.header.value(0, QString::fromLatin1(c)));
        break;
    }
    case MoneyWindowTerms::Totals::Deferred:
        DeferredTotals(doc.header, doc.lines, &doc.settlement);
        setHeaderValue(QStringLiteral("ZJE"), doc.header.value(0, u"ZJE"));
        break;
    case MoneyWindowTerms::Totals::Amortisation:
        AmortisationTotals(doc.header, doc.lines);
        setHeaderValue(QStringLiteral("ZJE"), doc.header.value(0, u"ZJE"));
        break;
    case MoneyWindowTerms::Totals::None:
        break;
    }
}

// The dialog gets the header as it stands now, unsaved edits included, and blocks this window
// until it closes.
void MoneyDocumentWindow::showSettlementHistory()
{
    TFormCX_JSLC dialog(this, connection(), document().header.snapshot(), kind().kind);
    dialog.exec();
}

void MoneyDocumentWindow::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

} // namespace meddesk
