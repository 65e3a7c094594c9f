/*
 * Describes a document window as data and leaves running it to MoneyDocumentWindow: Declaration()
 * gives the columns, header fields and hot keys, Terms() the totals mode and the accounts offered.
 * The class itself relabels the inherited history button and replaces what showing the history
 * does. Its version opens TFormCX_TXLC on the current line.
 */
#include "ui/settlement/JS_FSDForm.h"

#include "documents/settlement/MoneyKinds.h"
#include "ui/settlement/CX_TXLCForm.h"

#include <QPushButton>

#include <memory>

namespace meddesk {

namespace {

const DocumentKind &Kind()
{
    static const DocumentKind kind = DeferredExpenseKind();
    return kind;
}

DocumentWindowDeclaration Declaration()
{
    DocumentWindowDeclaration d;
    d.kind = Kind();
    d.objectName = QStringLiteral("TFormJS_FSD");
    d.lineKind = LineKind::Stock;
    using F = GridFooterCell;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("KMBM"), QStringLiteral("费用(科目)编码"), 100, true},
        {QStringLiteral("KMQC"), QStringLiteral("费用(科目)全称"), 200},
        {QStringLiteral("DTX"), QStringLiteral("待摊销金额"), 90, true, false, F::Sum},
        {QStringLiteral("ETX"), QStringLiteral("已摊销金额"), 90, false, false, F::Sum},
        {QStringLiteral("WTX"), QStringLiteral("未摊销金额"), 90, false, false, F::Sum},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 200, true},
    };
    d.headerFields = SettlementDepartmentPersonFields();
    d.headerFields += SettlementMethodFields();
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZJE"), QStringLiteral("结算金额："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.settlementHistory = true;
    d.voucherView = true;
    d.hotKeyActions = {101, 421, 701, 702, 102, 111, 161, 341, 352, 361, 501, 502, 801};
    d.columnSettings = false;
    d.printAmountColumn = QStringLiteral("ZJE");
    d.lineFocusColumn = QStringLiteral("KMBM");
    d.footerTextColumn = QStringLiteral("KMBM");
    d.footerText = QStringLiteral("合  计");
    return d;
}

MoneyWindowTerms Terms()
{
    MoneyWindowTerms t;
    t.totals = MoneyWindowTerms::Totals::Deferred;
    // Without a standard deferred-expense account every active account is offered.
    t.accounts = [](Connection &db) { return AccountList(db, AccountStartsByName(db, {QStringLiteral("待摊费用")}), true); };
    // A function rather than a ready list, so the accounts are read when the window asks for them
    // and on the connection it passes.
    t.lineAccountColumn = QStringLiteral("KMBM");
    return t;
}

} // namespace

TFormJS_FSD::TFormJS_FSD(QWidget *parent) : MoneyDocumentWindow(Declaration(), Terms(), parent)
{
    // The button is created by the base window and found by its object name, so renaming it there
    // would silently leave the old caption.
    if (auto *history = findChild<QPushButton *>(QStringLiteral("btJSLC")))
        history->setText(QStringLiteral("摊销历程(&C)"));
}

void TFormJS_FSD::showSettlementHistory()
{
    // A closed or unaudited document is passed over without a message.
    const Document &doc = document();
    if (!doc.isOpen() || !doc.isAudited())
        return;
    // The result is null when currentLine() lies outside the rows, hence the test before exec().
    // The pointer deletes the dialog as soon as it closes; left to its parent, each click would
    // keep another one alive until the window goes.
    std::unique_ptr<TFormCX_TXLC> dialog(
        TFormCX_TXLC::CreateForLine(this, connection(), doc.number, doc.lines, currentLine()));
    if (dialog)
        dialog->exec();
}

} // namespace meddesk
