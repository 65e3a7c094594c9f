/*
 * Shows the cash transfer as a fixed-size modal dialog with header boxes and no visible grid.
 * CreateForDJ builds and fills the dialog, showModally runs it in a local event loop, and
 * closeEvent ends that loop through the closed signal. The two accounts are checked and completed
 * by the base class, which tells them apart by their column prefixes.
 */
#include "ui/settlement/JS_ZZDForm.h"

#include "documents/settlement/MoneyKinds.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>

namespace meddesk {

namespace {

const DocumentKind &Kind()
{
    static const DocumentKind kind = CashTransferKind();
    return kind;
}

RowSet accounts(DocumentWindow &w)
{
    return static_cast<MoneyDocumentWindow &>(w).accountList();
}

// No totals are asked for in the terms, since JE is typed into the header and not summed from
// lines.
DocumentWindowDeclaration Declaration()
{
    DocumentWindowDeclaration d;
    d.kind = Kind();
    d.objectName = QStringLiteral("TFormJS_ZZD");
    d.lineKind = LineKind::Stock;
    d.headerFields = {
        {QStringLiteral("ZC_KMBM"), QStringLiteral("付款帐户："), QStringLiteral("DBLookupComboboxEh_ZCZH"),
         static_cast<DocumentAction>(142), false, accounts},
        {QStringLiteral("ZC_KMQC"), QStringLiteral("全称："), {}, DocumentAction::None, true},
        {QStringLiteral("ZR_KMBM"), QStringLiteral("收款帐户："), QStringLiteral("DBLookupComboboxEh_ZRZH"),
         static_cast<DocumentAction>(143), false, accounts},
        {QStringLiteral("ZR_KMQC"), QStringLiteral("全称："), {}, DocumentAction::None, true},
        {QStringLiteral("JE"), QStringLiteral("金额："), QStringLiteral("DBEdit_JE")},
        {QStringLiteral("ZPH"), QStringLiteral("支票号："), QStringLiteral("DBEdit_ZPH")},
    };
    d.headerFields += SettlementDepartmentPersonFields();
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.voucherView = true;
    d.hotKeyActions = {101, 421, 701, 702, 102, 111, 142, 143, 151, 161, 352, 501, 502};
    d.fixedLines = true;
    d.columnSettings = false;
    d.printAmountColumn = QStringLiteral("JE");
    d.printTitle = QStringLiteral("取现.存款.转帐单");
    return d;
}

MoneyWindowTerms Terms()
{
    MoneyWindowTerms t;
    t.accounts = [](Connection &db) {
        return AccountList(db, AccountStartsByName(db, {QStringLiteral("现金"), QStringLiteral("银行存款")}));
    };
    // The prefixes are joined with KMBM and KMQC: an edit of ZC_KMBM fills ZC_KMQC and leaves the
    // ZR_ pair alone.
    t.headerAccountPrefixes = {QStringLiteral("ZC_"), QStringLiteral("ZR_")};
    return t;
}

} // namespace

TFormJS_ZZD::TFormJS_ZZD(QWidget *owner) : MoneyDocumentWindow(Declaration(), Terms(), owner)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(Kind().title);
    // A header without lines: no grid.
    if (DataGrid *lines = grid())
        lines->hide();
    resize(760, 320);
}

// The caller owns the returned dialog, which is filled but not yet shown; showModally takes it
// over and deletes it.
TFormJS_ZZD *TFormJS_ZZD::CreateForDJ(QWidget *owner, const QString &number)
{
    auto *dialog = new TFormJS_ZZD(owner);
    if (number.isEmpty())
        dialog->newDocument();
    else
        dialog->openNumber(number);
    return dialog;
}

void TFormJS_ZZD::showModally(TFormJS_ZZD *dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Connected before the dialog is shown, so the signal that ends the loop cannot be missed.
    connect(dialog, &TFormJS_ZZD::closed, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec();
    // Deleted only after the loop has ended. Inside closeEvent, which emits closed, the object is
    // still in use.
    delete dialog;
}

void TFormJS_ZZD::closeEvent(QCloseEvent *event)
{
    // The question only when something was typed: a new number alone is no work to lose.
    if (!mayLeaveDocument()) {
        // A refused close leaves the dialog open and emits nothing, so showModally keeps waiting.
        event->ignore();
        return;
    }
    writeChoices();
    event->accept();
    // Must be emitted on each accepted close, or the loop in showModally would go on with no
    // window to end it.
    emit closed();
}

// Other actions go to the base class, which declines them here because the terms name no partner
// kind. Action 151 counts as handled even if the department box is not found.
bool TFormJS_ZZD::ownHotKeyAction(DocumentAction action)
{
    // 151 focuses the department box here.
    if (static_cast<int>(action) == 151 && isEditable()) {
        if (QLineEdit *e = headerEdit(QStringLiteral("BMBM")))
            e->setFocus();
        return true;
    }
    return MoneyDocumentWindow::ownHotKeyAction(action);
}

} // namespace meddesk
