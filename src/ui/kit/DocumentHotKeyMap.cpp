/*
 * Turns a key press into a document action and carries it out on the window. The key list is
 * loaded by kind, a press is looked up in it to give an action, and run() tries that action
 * against three widening conditions: no document needed, a document open, a document open and
 * unaudited. What no case handles goes to the header boxes and last to the hooks. A result of
 * false means that the action was not carried out.
 */
#include "ui/kit/DocumentHotKeyMap.h"

#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "services/PrintFormatResolver.h"
#include "sql/Connection.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineBatches.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/shell/HotKeyDefForm.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace meddesk {

DocumentHotKeyMap::DocumentHotKeyMap(DocumentWindow &window, HotKeyHooks &hooks)
    : QObject(&window), m_w(window), m_hooks(hooks)
{
}

QString DocumentHotKeyMap::hotKeyKind() const
{
    const DocumentKind &kind = m_w.kind();
    // A kind without its own hot key set uses its kind code as the key of the list.
    return kind.hotKeyKind.isEmpty() ? kind.kind : kind.hotKeyKind;
}

void DocumentHotKeyMap::reload()
{
    // A database error leaves the list empty, so keys from an earlier load do not linger; other
    // exceptions pass through.
    try {
        m_keys = OpenHotKeys(m_w.connection(), hotKeyKind());
    } catch (const DbError &) {
        m_keys.clear();
    }
}

void DocumentHotKeyMap::define()
{
    DefineHotKeys(&m_w, m_w.kind().hotKeyKind, &m_keys);
}

DocumentAction DocumentHotKeyMap::actionOf(const QKeyEvent *key) const
{
    const int action = FindHotKeyAction(QKeyCombination(key->modifiers(), Qt::Key(key->key())), m_keys);
    // Besides returning the action, the lookup stores it in the place HotKeyAction() refers to, so
    // even this const method changes state outside the object.
    HotKeyAction() = action;
    return static_cast<DocumentAction>(action);
}

bool DocumentHotKeyMap::run(DocumentAction action)
{
    using A = DocumentAction;
    const Document &doc = m_w.m_doc;
    DocumentLineEditor &lines = m_w.lineEditor();
    DocumentHeaderPanel &header = m_w.headerPanel();
    // The hooks can veto any action, including those that need no document.
    if (!m_hooks.hotKeyAllowed(action))
        return false;
    // Always.
    switch (action) {
    case A::FocusNumber:
        m_w.numberBox()->setFocus();
        m_w.numberBox()->selectAll();
        return true;
    case A::PrintFormatSetup:
        ShowPrintFormatSetup(&m_w, m_w.connection(), QStringLiteral("DJ"), m_w.kind().kind,
                             PrintUserFromLogin(CurrentLogin()));
        return true;
    case A::PriorDocument:
        m_w.priorDocument();
        return true;
    case A::NextDocument:
        m_w.nextDocument();
        return true;
    default:
        break;
    }
    if (!doc.isOpen())
        return false;
    // An open document, also audited.
    switch (action) {
    case A::GoodsPicture:
        return lines.showGoodsPicture(lines.currentLine());
    case A::SearchGoods:
        SearchGoods(lines.grid());
        return true;
    case A::CancelAudit:
        // The comma expression gives true once cancelAudit() has been called, whatever came of it;
        // when cancelling is not allowed, nothing is called and the result is false.
        return m_w.canCancelAudit() && (m_w.cancelAudit(), true);
    default:
        break;
    }
    // Everything below can change the document or leads into its editing, so an audited one stops
    // here.
    if (doc.isAudited())
        return false;
    // An open, unaudited document.
    switch (action) {
    case A::FocusDate:
        header.dateBox()->setFocus();
        return true;
    case A::FocusBarcode:
        if (!m_w.m_decl.barcodeBox)
            return false;
        lines.barcodeBox()->setFocus();
        return true;
    case A::FocusMemo:
        header.memo()->setFocus();
        return true;
    case A::FocusGoodsColumn:
        lines.focusLine(std::max(lines.currentLine(), 0), m_w.m_decl.lineFocusColumn);
        return true;
    case A::PickGoods:
        lines.focusLine(std::max(lines.currentLine(), 0), QStringLiteral("SPBM"));
        lines.pickGoods();
        return true;
    case A::WholeDiscount: {
        if (!doc.header.hasColumn(u"ZDZK"))
            return false;
        QString text = DocumentCellText(doc.header.value(0, u"ZDZK"));
        // Cancelling the prompt still counts as handled, and the discount stays as it was.
        if (!AskText(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), 12, text, &m_w))
            return true;
        bool ok = false;
        const Decimal d = Decimal::fromString(text.trimmed(), &ok);
        // Text that is not a number sets 100, so "abc" gives 100 while "85" goes through
        // CheckRange first.
        m_w.setHeaderValue(QStringLiteral("ZDZK"),
                           QVariant::fromValue(ok ? CheckRange(QStringLiteral("整单折扣"), d) : Decimal(100)));
        return true;
    }
    case A::PickBatch:
        if (m_w.kind().lineLeg().direction != StockDirection::Outgoing)
            return false;
        m_w.chooseLineBatch();
        return true;
    case A::LineSerials:
        if (!doc.lines.hasColumn(u"PSID"))
            return false;
        m_w.chooseLineSerials();
        return true;
    case A::StockDistribution:
        m_w.lineBatches().showStockDistribution();
        return true;
    case A::Audit:
        return m_w.canAudit() && (m_w.auditDocument(), true);
    case A::DeleteLine:
        if (doc.lines.rowCount() == 0)
            return false;
        return lines.deleteCurrentLine();
    default:
        break;
    }
    // Reached only by actions without a case above: FocusBarcode in a window without a barcode box
    // has already returned false and is not offered to the header boxes or hooks.
    if (header.focusForAction(action))
        return true;
    return m_hooks.ownHotKeyAction(action);
}

} // namespace meddesk
