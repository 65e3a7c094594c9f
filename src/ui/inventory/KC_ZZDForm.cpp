/*
 * Sets up and drives the window of the assembly document. AssemblyTerms and AssemblyDeclaration
 * extend the shared stock window declaration by the header's goods, units, fee and cost. Goods
 * typed or picked go through lookupGoods to the controller, which changes header and lines in the
 * document, and showAssembly then displays the result. m_shownGoods and m_shownUnits hold what the
 * lines were last shown for, so a refused code can be put back and an unchanged count does not
 * rebuild the lines.
 */
#include "ui/inventory/KC_ZZDForm.h"

#include "base/MessageRoutines.h"
#include "documents/StockBatches.h"
#include "context/LoginContext.h"
#include "ui/devicekits/KitDialogs.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QLineEdit>

namespace meddesk {

namespace {

// Called for the declaration, for the base class and again in lineValueAccepted, so that all three
// work with the same batch order.
StockWindowTerms AssemblyTerms()
{
    StockWindowTerms t;
    t.objectName = QStringLiteral("TFormKC_ZZD");
    t.personCaption = QStringLiteral("组 装 人：");
    t.fallback = CostFallback::WithNegativeStock;
    t.batchOrder = QStringLiteral("SCPH, MJPH, PSID, JGBM");
    t.personPosts = QStringLiteral("库管岗,销售岗");
    return t;
}

DocumentWindowDeclaration AssemblyDeclaration()
{
    DocumentWindowDeclaration d = StockWindowDeclaration(AssemblyKind(), AssemblyTerms());
    using A = DocumentAction;
    // Appended, so the department, warehouse and person boxes of StockWindowDeclaration stay in
    // front. The `true` after an action makes a box read-only.
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("SPBM"), QStringLiteral("组装器械："), QStringLiteral("DBEdit_BM"), A::FocusAssemblyGoods},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称："), {}, A::None, true},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号："), {}, A::None, true},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号："), {}, A::None, true},
        {QStringLiteral("SCCJ"), QStringLiteral("生产厂家："), {}, A::None, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位："), {}, A::None, true},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号："), QStringLiteral("DBEdit_PH"), A::FocusAssemblyBatch},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至："), QStringLiteral("DBEdit_YXQZ")},
        {QStringLiteral("SL"), QStringLiteral("组装数量："), QStringLiteral("DBEdit_SL"), A::FocusAssemblyQuantity},
        {QStringLiteral("DJ"), QStringLiteral("组装单价："), QStringLiteral("DBEdit_DJ"), A::None, true},
        {QStringLiteral("FY"), QStringLiteral("组装费用："), QStringLiteral("DBEdit_FY"), A::FocusAssemblyFee},
        {QStringLiteral("JE"), QStringLiteral("组装金额："), QStringLiteral("DBEdit_JE"), A::None, true},
    };
    // The header's cost follows the lines and the fee.
    d.totals = {{QStringLiteral("JE"), QStringLiteral("JE"), QStringLiteral("组装金额")}};
    // StockWindowDeclaration names ZJE here, but the totals above replace the ZSL and ZJE pair by
    // a single JE.
    d.printAmountColumn.clear();
    // lineValueAccepted spreads a typed quantity itself, with its own settings.
    d.takeBatchesOnQuantity = false;
    d.voucherView = true;
    d.scanAppliesRules = false;
    return d;
}

} // namespace

TFormKC_ZZD::TFormKC_ZZD(QWidget *parent) : StockDocumentWindow(AssemblyDeclaration(), AssemblyTerms(), parent)
{
    // The definition dialog's result is not used here, so closing it does not call showAssembly.
    AddHeaderGoodsButtons(*this, QStringLiteral("AssemblyPanel"), QStringLiteral("选择组装器械..."), [this] { pickGoods(); },
                          QStringLiteral("tbZZ"), [this](const QString &goods) {
                              TFormSPAssemble dialog(this, goods, &connection());
                              dialog.exec();
                          });
    // A typed count builds the lines again; a typed fee changes the cost.
    if (QLineEdit *units = headerEdit(QStringLiteral("SL")))
        connect(units, &QLineEdit::editingFinished, this, [this] {
            // editingFinished also fires when the box merely loses the focus. With 5 shown,
            // leaving the box does nothing, while 8 builds the lines for 8; without the comparison
            // components changed by hand could be overwritten.
            Document &doc = document();
            if (isEditable() && doc.header.decimal(0, u"SL") != m_shownUnits) {
                // Stored before setQuantity runs, so a second editingFinished arriving meanwhile,
                // as when a message box takes the focus, finds the count unchanged.
                m_shownUnits = doc.header.decimal(0, u"SL");
                showAssembly(controller().setQuantity(doc.header, doc.lines, m_shownUnits));
            }
        });
    if (QLineEdit *fee = headerEdit(QStringLiteral("FY")))
        connect(fee, &QLineEdit::editingFinished, this, [this] {
            if (isEditable())
                refreshTotals();
        });
}

// Built anew for each call from the present place and login, so a changed warehouse counts from
// the next call on.
AssemblyController TFormKC_ZZD::controller() const
{
    const LoginContext &login = CurrentLogin();
    const StockLinePlace p = place();
    return AssemblyController(connection(), {p.stockDept, p.warehouse, p.allowNegative, login.QtyDecimals,
                                             login.PriceDecimals, login.WorkingDate});
}

// The base class goes first because it applies the department of a new document, which can still
// change the header.
void TFormKC_ZZD::afterLoad(LoadResult result)
{
    StockDocumentWindow::afterLoad(result);
    m_shownGoods = document().header.value(0, u"SPBM");
    m_shownUnits = document().header.decimal(0, u"SL");
}

// Expects the document to be changed already. The remembered values are read back from the header
// rather than from what was typed, as the controller decides what is stored there.
void TFormKC_ZZD::showAssembly(const QString &warning)
{
    reloadLines(0);
    m_shownGoods = document().header.value(0, u"SPBM");
    m_shownUnits = document().header.decimal(0, u"SL");
    ShowChangedDocument(*this, warning);
}

// When the place is not given, nothing is found or the list is cancelled, the last shown code
// returns to SPBM, so the box does not name goods the lines were not built for.
bool TFormKC_ZZD::lookupGoods(const QString &text, bool exact)
{
    if (!isEditable() || text.isEmpty())
        return false;
    if (!headerPlaceGiven()) {
        setHeaderValue(QStringLiteral("SPBM"), m_shownGoods);
        return false;
    }
    RowSet found = controller().findGoods(text, exact);
    // `chosen` is a row of `found` as the choice left it, so both go to setGoods together.
    const int chosen = ChooseFoundGoods(*this, found);
    if (chosen < 0) {
        setHeaderValue(QStringLiteral("SPBM"), m_shownGoods);
        return false;
    }
    Document &doc = document();
    showAssembly(controller().setGoods(doc.header, doc.lines, found, chosen));
    return true;
}

// The header holds one goods, so only the first picked code counts. It is looked up as an exact
// code and from there takes the same path as typed text.
bool TFormKC_ZZD::pickGoods()
{
    if (!isEditable() || !headerPlaceGiven())
        return false;
    QStringList codes;
    if (!ChooseGoods(codes) || codes.isEmpty())
        return false;
    return lookupGoods(codes.first(), true);
}

// True means the text was dealt with here, even if no goods were found, since lookupGoods sets or
// restores SPBM itself; false leaves the text to the caller.
bool TFormKC_ZZD::headerTextTyped(const QString &column, const QString &text)
{
    Document &doc = document();
    if (column == u"SPBM") {
        if (text.isEmpty())
            setHeaderValue(QStringLiteral("SPBM"), m_shownGoods);
        else
            lookupGoods(text, false);
        return true;
    }
    // A batch only for goods costed by batch, an expiry only with a shelf life.
    if (column == u"SCPH" && doc.header.text(0, u"CB") != u"A") {
        setHeaderValue(QStringLiteral("SCPH"), doc.header.originalValue(0, u"SCPH"));
        return true;
    }
    // With YXQX at 0 the typed date is dropped and the original one put back; with 24 the caller
    // gets it.
    if (column == u"YXQZ" && doc.header.integer(0, u"YXQX") <= 0) {
        setHeaderValue(QStringLiteral("YXQZ"), doc.header.originalValue(0, u"YXQZ"));
        return true;
    }
    return false;
}

// Takes over only a positive SL on a component whose CB is A; anything else gets the base class's
// checks.
bool TFormKC_ZZD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    DocumentRows &lines = document().lines;
    // A quantity on a component costed by batch is spread over the batches in SCPH order.
    if (field != u"SL" || lines.text(row, u"CB") != u"A" || Decimal::fromVariant(value).sign() <= 0)
        return StockDocumentWindow::lineValueAccepted(row, field, value);
    const LoginContext &login = CurrentLogin();
    BatchTakingSettings settings;
    settings.stockDept = stockDept();
    settings.warehouse = document().header.text(0, u"CKBM");
    settings.qtyDecimals = login.QtyDecimals;
    settings.order = AssemblyTerms().batchOrder;
    settings.restAtZero = true;
    settings.allowNegative = login.AllowNegativeStock;
    QList<int> touched;
    if (TakeStockBatches(connection(), lines, row, Decimal::fromVariant(value).toString(), settings, &touched)) {
        // Each row whose batch share changed is worked out again before the totals are, so that
        // they add up current amounts.
        for (int r : touched)
            recalcLineField(r, QStringLiteral("DJ"));
        reloadLines(row);
        refreshTotals();
    }
    // False even after success: the quantities are already in the lines, say 6 and 4 of a typed
    // 10, and accepting the value would put all 10 on one row.
    return false;
}

// focusColumn is part of the test: for PickGoods it moves the focus to SPBM, and if it fails the
// base class gets the action. Other actions leave the focus alone, as the condition stops before
// it.
bool TFormKC_ZZD::ownHotKeyAction(DocumentAction action)
{
    if (action != DocumentAction::PickGoods || !headerPanel().focusColumn(QStringLiteral("SPBM")))
        return StockDocumentWindow::ownHotKeyAction(action);
    pickGoods();
    return true;
}

QString TFormKC_ZZD::printVariable(const QString &name, int line)
{
    if (name == u"SP" && document().isOpen())
        return AssemblyPrintText(document().header);
    return StockDocumentWindow::printVariable(name, line);
}

// DJ is not among the declared totals, so its box has to be shown again separately.
void TFormKC_ZZD::totalsRefreshed()
{
    headerPanel().showColumn(QStringLiteral("DJ"));
    StockDocumentWindow::totalsRefreshed();
}

} // namespace meddesk
