/*
 * Runs a split document in which one pack in the header decides the lines. A pack, batch or
 * quantity, typed or picked, goes to a SplitController built afresh for the call, which changes
 * header and lines; showSplit then redraws them and records the header values in m_shown. A
 * refused entry is put back from m_shown, so that snapshot has to be renewed after each accepted
 * change. SplitDocumentWindow holds this flow; TFormKC_CLD takes the stock place from its header
 * boxes, while TFormKC_CLD_POS derives it from a sales department and leaves the audited result
 * for its caller.
 */
#include "ui/inventory/KC_CLDForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "services/ListRoutines.h"
#include "ui/devicekits/KitDialogs.h"
#include "ui/inventory/StockDocumentWindow.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateEdit>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace meddesk {

namespace {

// The pack's boxes; the window adds its department, warehouse and person before them.
QList<DocumentHeaderField> PackFields()
{
    using A = DocumentAction;
    return {
        {QStringLiteral("SPBM"), QStringLiteral("拆零器械："), QStringLiteral("DBEdit_BM"), A::FocusSplitGoods},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称："), {}, A::None, true},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号："), {}, A::None, true},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业："), {}, A::None, true},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号："), {}, A::None, true},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至："), {}, A::None, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位："), {}, A::None, true},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号："), QStringLiteral("DBEdit_PH"), A::FocusSplitBatch},
        {QStringLiteral("SL"), QStringLiteral("拆零数量："), QStringLiteral("DBEdit_SL"), A::FocusSplitQuantity},
    };
}

// The place fields go ahead of the pack's boxes; the counter's dialog passes an empty list, so its
// header begins with the pack.
DocumentWindowDeclaration SplitDeclaration(DocumentKind kind, const QString &objectName, QList<DocumentHeaderField> place)
{
    DocumentWindowDeclaration d = InventoryDeclaration(std::move(kind), objectName);
    using F = GridFooterCell;
    d.columns = DeviceLineColumns(false);
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80},
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80, false, false, F::None, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, false, false, F::Sum},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true, false, F::None, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, F::Sum, true},
    };
    d.headerFields = place + PackFields();
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    // The rows follow from the pack, so they are fixed; focus goes to the price, one of the two
    // fields that lineValueAccepted handles itself.
    d.fixedLines = true;
    d.lineFocusColumn = QStringLiteral("DJ");
    d.footerTextColumn = QStringLiteral("SPBM");
    d.footerText = QStringLiteral("合  计");
    return d;
}

} // namespace

// ---- The shared view --------------------------------------------------------------------------

SplitDocumentWindow::SplitDocumentWindow(DocumentWindowDeclaration declaration, QWidget *parent)
    : DocumentWindow(std::move(declaration), parent)
{
    QHBoxLayout *row = AddHeaderGoodsButtons(
        *this, QStringLiteral("SplitPanel"), QStringLiteral("选择拆零器械..."), [this] { pickPack(); }, QStringLiteral("tbCL"),
        [this](const QString &pack) {
            TFormSPSplit dialog(this, pack, &connection());
            dialog.exec();
        });
    auto *btPH = new QPushButton(QStringLiteral("选择批号..."), row->parentWidget());
    btPH->setObjectName(QStringLiteral("btPH"));
    btPH->setProperty("Tag", 9);
    // Index 1 makes this the second item of the row.
    row->insertWidget(1, btPH);
    connect(btPH, &QPushButton::clicked, this, [this] { pickBatch(); });
    // The number of packs once its box is left with another one.
    if (QLineEdit *packs = headerEdit(QStringLiteral("SL")))
        connect(packs, &QLineEdit::editingFinished, this, [this] { packsTyped(); });
}

// Runs when the quantity box reports the end of editing, which can happen without a new value. The
// comparison with the snapshot is made on decimals rather than on text, and an equal number leaves
// the lines as they are.
void SplitDocumentWindow::packsTyped()
{
    Document &doc = document();
    if (!isEditable() || Decimal::fromVariant(m_shown.packs) == doc.header.decimal(0, u"SL"))
        return;
    const Decimal packs = doc.header.decimal(0, u"SL");
    // The old number goes back first, so the controller starts from the header as it stood before
    // the entry and gets the new number as an argument. With 1 shown and 3 typed, SL is 3 on
    // arrival, returns to 1, and setPacks receives 3.
    setHeaderValue(QStringLiteral("SL"), m_shown.packs);
    showSplit(controller().setPacks(doc.header, doc.lines, packs));
}

// A closed document has no header row to read, so it yields three null values.
SplitDocumentWindow::PackState SplitDocumentWindow::packState() const
{
    const DocumentRows &h = document().header;
    if (!document().isOpen())
        return {};
    return {h.value(0, u"SPBM"), h.value(0, u"SCPH"), h.value(0, u"SL")};
}

// Touches the three header values and not the lines, so it suits an entry that was refused before
// the lines changed.
void SplitDocumentWindow::restore(const PackState &state)
{
    setHeaderValue(QStringLiteral("SPBM"), state.pack);
    setHeaderValue(QStringLiteral("SCPH"), state.batch);
    setHeaderValue(QStringLiteral("SL"), state.packs);
}

// The first snapshot of a loaded document; without it a refused entry would bring back the pack of
// the document shown before.
void SplitDocumentWindow::afterLoad(LoadResult)
{
    m_shown = packState();
}

// The snapshot is renewed before ShowChangedDocument runs, so a quantity box left during that call
// finds header and snapshot equal and packsTyped does nothing.
void SplitDocumentWindow::showSplit(const QString &warning)
{
    reloadLines(0);
    m_shown = packState();
    ShowChangedDocument(*this, warning);
}

// Checks the place, searches, lets one of the hits be chosen and only then changes the document,
// so each refusal on the way needs no more than the three boxes put back. The result is true even
// when the controller returns a warning, because the pack has been set by then.
bool SplitDocumentWindow::lookupPack(const QString &text, bool exact)
{
    if (!isEditable() || text.isEmpty())
        return false;
    if (!packPlaceGiven()) {
        restore(m_shown);
        return false;
    }
    RowSet found = controller().findPacks(text, exact);
    const int chosen = ChooseFoundGoods(*this, found);
    if (chosen < 0) {
        restore(m_shown);
        return false;
    }
    Document &doc = document();
    const QString warning = controller().setPack(doc.header, doc.lines, found, chosen);
    showSplit(warning);
    // A warning sends the focus back to the pack box so that another pack can be entered.
    if (!warning.isEmpty())
        headerPanel().focusColumn(QStringLiteral("SPBM"));
    return true;
}

// The picker yields just a code, which then goes through lookupPack as an exact search; a picked
// pack thus gets the same checks, controller call and snapshot as a typed one.
bool SplitDocumentWindow::pickPack()
{
    if (!isEditable() || !packPlaceGiven())
        return false;
    const SplitPlace place = splitPlace();
    TChoiceSP_KC context;
    context.DeptCode = place.stockDept;
    context.StoreCode = place.warehouse;
    context.PriceField = QStringLiteral("JJ");
    context.DocKind = kind().kind;
    // One pack per document: the picker is set to single choice and the first code is used.
    context.SingleChoice = QStringLiteral("T");
    QStringList codes;
    if (!ChooseGoodsInStock(context, codes) || codes.isEmpty())
        return false;
    return lookupPack(codes.first(), true);
}

// Works only for a pack whose CB is "A", the same condition under which docStateRefreshed lets the
// batch box be typed in. For other packs it returns without a message.
bool SplitDocumentWindow::pickBatch()
{
    Document &doc = document();
    if (!isEditable() || doc.header.text(0, u"CB") != u"A")
        return false;
    // CheckRequired answers true when the value is missing, so this branch is the refusal.
    if (CheckRequired(doc.header.text(0, u"SPBM"), QStringLiteral("拆零器械"))) {
        headerPanel().focusColumn(QStringLiteral("SPBM"));
        return false;
    }
    const SplitPlace place = splitPlace();
    TChoiceSCPH choice;
    choice.CKBM = place.warehouse;
    if (!ChooseBatch(choice, place.stockDept, doc.header.text(0, u"SPBM"), DateText(headerPanel().dateBox()->date()),
                     kind().kind))
        return false;
    // setChosenBatch reads the batch from a stock row, so the picker's result is turned into a set
    // with one row. The values appended below are matched to these columns by position; a column
    // added or moved here needs the same change there.
    RowSet stock({{QStringLiteral("CKBM"), FieldType::Text}, {QStringLiteral("CKMC"), FieldType::Text},
                  {QStringLiteral("SCPH"), FieldType::Text}, {QStringLiteral("SCRQ"), FieldType::DateTime},
                  {QStringLiteral("YXQZ"), FieldType::DateTime}, {QStringLiteral("MJPH"), FieldType::Text},
                  {QStringLiteral("PSID"), FieldType::Text}, {QStringLiteral("JGBM"), FieldType::Text}});
    // An empty date text becomes a null value and is not parsed.
    auto date = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(ParseDateTime(text)); };
    stock.appendRow({choice.CKBM, choice.CKMC, choice.SCPH, date(choice.SCRQ), date(choice.YXQZ), choice.MJPH,
                     choice.PSID, choice.JGBM});
    // Index 0 is the one row just built; the cost travels beside it because the row has no column
    // for it.
    showSplit(controller().setChosenBatch(doc.header, doc.lines, stock, 0, choice.CBJJ));
    return true;
}

// True means the text was dealt with here, even if it was refused; false leaves the other columns
// to the caller.
bool SplitDocumentWindow::headerTextTyped(const QString &column, const QString &text)
{
    Document &doc = document();
    if (column == u"SPBM") {
        // Emptying the box does not remove the pack: the last accepted one comes back.
        if (text.isEmpty())
            restore(m_shown);
        else
            lookupPack(text, false);
        return true;
    }
    if (column == u"SCPH") {
        if (doc.header.text(0, u"SPBM").isEmpty()) {
            restore(m_shown);
            // The empty string makes the check fail on purpose, so that its message about the
            // missing pack appears.
            CheckRequired(QString(), QStringLiteral("拆零器械"));
            return true;
        }
        // A refused batch is replaced by the snapshot first; the redraw below runs in both cases,
        // so the box shows what the header holds.
        if (!controller().setTypedBatch(doc.header, doc.lines, text))
            restore(m_shown);
        showSplit(QString());
        return true;
    }
    return false;
}

// False tells the caller that the value is already stored, true lets it go on with the other
// fields. Price and amount are stored here because a change to one line also involves the
// remainder.
bool SplitDocumentWindow::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    Document &doc = document();
    if (field == u"DJ") {
        controller().setLinePrice(doc.header, doc.lines, row, Decimal::fromVariant(value));
    } else if (field == u"JE") {
        // The amount has to be in the line before settleRemainder works on the lines; otherwise it
        // would settle against the old amount.
        doc.lines.setValue(row, u"JE", value);
        SplitController::settleRemainder(doc.header, doc.lines, row);
    } else {
        return true;
    }
    // Set here, with the remainder: the shared recalculation stays out.
    showLine(row);
    linesChanged();
    return false;
}

// The key counts as handled even when the picker is refused or cancelled. The focus moves first,
// so the user ends up at the box the picker fills.
bool SplitDocumentWindow::ownHotKeyAction(DocumentAction action)
{
    if (action == DocumentAction::PickGoods) {
        headerPanel().focusColumn(QStringLiteral("SPBM"));
        pickPack();
        return true;
    }
    if (action == DocumentAction::PickBatch) {
        headerPanel().focusColumn(QStringLiteral("SCPH"));
        pickBatch();
        return true;
    }
    return false;
}

// Answers SP from the header of an open document; other names, and a closed document, get
// kNoAnswer.
QString SplitDocumentWindow::printVariable(const QString &name, int)
{
    if (name == u"SP" && document().isOpen())
        return SplitPrintText(document().header);
    return kNoAnswer;
}

void SplitDocumentWindow::docStateRefreshed()
{
    // The batch is typed only for a pack costed by batch.
    if (QLineEdit *batch = headerEdit(QStringLiteral("SCPH")))
        batch->setReadOnly(!document().isOpen() || document().header.text(0, u"CB") != u"A");
}

// ---- The counter's dialog ---------------------------------------------------------------------

namespace {

// Changes a copy of the split kind. The warehouse check has to go because the dialog neither shows
// nor presets CKBM, while department and person are filled in by afterLoad.
DocumentKind CounterSplitKind()
{
    DocumentKind k = SplitKind();
    k.hotKeyKind = QStringLiteral("CLD_POS");
    // No department, warehouse or person box: the pack, its batch and the packs are checked.
    QList<HeaderCheck> checks;
    for (const HeaderCheck &c : std::as_const(k.headerChecks))
        if (c.column != u"BMBM" && c.column != u"CKBM" && c.column != u"JBRBM")
            checks << c;
    k.headerChecks = checks;
    return k;
}

} // namespace

TFormKC_CLD_POS::TFormKC_CLD_POS(const QString &salesDept, const QString &goodsCode)
    : SplitDocumentWindow(SplitDeclaration(CounterSplitKind(), QStringLiteral("TFormKC_CLD_POS"), {}), nullptr),
      m_goodsCode(goodsCode)
{
    setWindowFlag(Qt::Dialog);
    // Has to be set before a document is created: afterLoad writes it to the header and splitPlace
    // searches in it.
    m_stockDept = StockDeptOf(connection(), salesDept);
    m_stockDeptName = DepartmentName(connection(), m_stockDept).toString();
}

// A line index outside the sales lines gives an empty goods code, and the dialog then opens with a
// new document but no pack. The sales header must have a row, since its department is read from
// row 0.
std::unique_ptr<TFormKC_CLD_POS> TFormKC_CLD_POS::CreateForLine(QWidget *, const DocumentRows &salesHeader,
                                                                const DocumentRows &salesLines, int line)
{
    const QString goods = line >= 0 && line < salesLines.rowCount() ? salesLines.text(line, u"SPBM") : QString();
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<TFormKC_CLD_POS> dialog(new TFormKC_CLD_POS(salesHeader.text(0, u"BMBM"), goods));
    // A new document at once, with the line's goods as the pack.
    dialog->newDocument();
    if (!goods.isEmpty() && dialog->document().isOpen()) {
        // The result is not examined: if no pack was taken the dialog is still returned, and one
        // can be entered by hand.
        dialog->lookupPack(goods, true);
        if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btOK")))
            ok->setFocus();
    }
    return dialog;
}

// The window is no QDialog, so waiting is done with a local event loop that closeEvent ends. The
// pointer is cleared afterwards because the loop lives on this function's stack.
void TFormKC_CLD_POS::exec()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

// The empty warehouse leaves the search open to the whole stock department.
SplitPlace TFormKC_CLD_POS::splitPlace() const
{
    const LoginContext &login = CurrentLogin();
    return {m_stockDept, QString(), login.AllowNegativeStock, login.QtyDecimals, login.PriceDecimals};
}

// Presets go into new documents only, so a stored one keeps its own department and person. The
// base call comes last and takes the snapshot of the finished header.
void TFormKC_CLD_POS::afterLoad(LoadResult result)
{
    if (result == LoadResult::New) {
        const LoginContext &login = CurrentLogin();
        setHeaderValue(QStringLiteral("BMBM"), m_stockDept);
        setHeaderValue(QStringLiteral("BMMC"), m_stockDeptName);
        setHeaderValue(QStringLiteral("JBRBM"), login.UserCode);
        setHeaderValue(QStringLiteral("JBRMC"), login.UserDisplayName);
    }
    SplitDocumentWindow::afterLoad(result);
}

// Reacts to a successful audit only; after a plain save or a failed audit the dialog stays open
// with empty results.
void TFormKC_CLD_POS::afterPosted(PostAction action, bool ok)
{
    if (action != PostAction::Audit || !ok)
        return;
    const Document &doc = document();
    // The results are filled before close(), which ends exec() and lets the caller read them. Just
    // the first line is reported; without lines the two unit results stay empty.
    ResultPackCode = doc.header.text(0, u"SPBM");
    if (doc.lines.rowCount() > 0) {
        ResultUnitCode = doc.lines.text(0, u"SPBM");
        ResultUnitBatch = doc.lines.text(0, u"SCPH");
    }
    close();
}

// The base class decides first whether the window may close. If it refuses, the loop goes on and
// the dialog stays modal; m_loop is null when the window is closed outside exec().
void TFormKC_CLD_POS::closeEvent(QCloseEvent *event)
{
    SplitDocumentWindow::closeEvent(event);
    if (event->isAccepted() && m_loop)
        m_loop->quit();
}

// Escape goes through close(), so closeEvent still has its say, and the key is consumed before the
// watched widget sees it.
bool TFormKC_CLD_POS::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return SplitDocumentWindow::eventFilter(watched, event);
}

// ---- The document window ----------------------------------------------------------------------

namespace {

// The choice lists are functions of the window, so the warehouse list is built from the stock
// department in force when it is asked for.
QList<DocumentHeaderField> WindowPlaceFields()
{
    using A = DocumentAction;
    return {
        {QStringLiteral("BMBM"), QStringLiteral("部    门："), QStringLiteral("DBLookupComboboxEh_BM"), A::FocusDepartment,
         false, [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false); }},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, A::None, true},
        {QStringLiteral("CKBM"), QStringLiteral("仓    库："), QStringLiteral("DBLookupComboboxEh_CK"), A::None, false,
         [](DocumentWindow &w) { return OpenWarehouseList(w.connection(), w.stockDept(), false); }, QStringLiteral("CKMC")},
        {QStringLiteral("CKMC"), QStringLiteral("仓库名称："), {}, A::None, true},
        {QStringLiteral("JBRBM"), QStringLiteral("拆 零 人："), QStringLiteral("DBLookupComboboxEh_JBR"), A::FocusPerson,
         false, EmployeeChoices(QStringLiteral("库管岗,销售岗")), QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, A::None, true},
    };
}

} // namespace

TFormKC_CLD::TFormKC_CLD(QWidget *parent)
    : SplitDocumentWindow(SplitDeclaration(SplitKind(), QStringLiteral("TFormKC_CLD"), WindowPlaceFields()), parent)
{
}

// Read from the header at each call; since controller() asks for the place every time, a changed
// warehouse counts from the next pack action on. A closed document gives an empty warehouse.
SplitPlace TFormKC_CLD::splitPlace() const
{
    const LoginContext &login = CurrentLogin();
    const Document &doc = document();
    return {stockDept(), doc.isOpen() ? doc.header.text(0, u"CKBM") : QString(), login.AllowNegativeStock,
            login.QtyDecimals, login.PriceDecimals};
}

// The department is tested before the warehouse, because the warehouse list depends on it; the
// first gap gets the focus. Values made of blanks count as missing.
bool TFormKC_CLD::packPlaceGiven()
{
    const DocumentRows &h = document().header;
    const std::pair<QString, QString> needs[] = {{QStringLiteral("BMBM"), QStringLiteral("部门")},
                                                 {QStringLiteral("CKBM"), QStringLiteral("仓库")}};
    for (const auto &[column, caption] : needs) {
        if (CheckRequired(h.text(0, column).trimmed(), caption)) {
            headerPanel().focusColumn(column);
            return false;
        }
    }
    return true;
}

// The department is preset before the base class takes its snapshot.
void TFormKC_CLD::afterLoad(LoadResult result)
{
    if (result == LoadResult::New)
        ApplyNewDocumentDepartment(*this);
    SplitDocumentWindow::afterLoad(result);
}

// A warehouse chosen earlier belongs to the former department. With no warehouse or with three,
// code and name are cleared; with exactly one, the value already set stays.
void TFormKC_CLD::departmentChanged()
{
    // Another department's stock: its only warehouse (set by the frame) or none.
    if (OpenWarehouseList(connection(), stockDept(), false).rowCount() != 1) {
        setHeaderValue(QStringLiteral("CKBM"), QVariant());
        setHeaderValue(QStringLiteral("CKMC"), QVariant());
    }
}

} // namespace meddesk
