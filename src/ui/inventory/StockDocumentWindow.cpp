/*
 * Holds what the inventory document windows share: functions that assemble columns, header boxes
 * and buttons, and a base class that reacts to entries in the lines. StockWindowDeclaration
 * derives most switches from the kind's direction, so outgoing documents draw on stock while
 * others let batch data be typed. For a goods entry the header's department and warehouse are
 * checked, the matches are narrowed to the stock, and the filled line gets its first batch or
 * starts without one. place() gathers the warehouse, batch order and negative stock setting for
 * these steps from the current header and login.
 */
#include "ui/inventory/StockDocumentWindow.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "services/ListRoutines.h"
#include "ui/kit/CX_JZPZForm.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace meddesk {

namespace {

RowSet DepartmentChoices(DocumentWindow &w)
{
    return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false);
}

// Reads the stock department when it runs, so the list follows the department then in force.
RowSet WarehouseChoices(DocumentWindow &w)
{
    return OpenWarehouseList(w.connection(), w.stockDept(), false);
}

} // namespace

// The posts are captured by value because the function is kept in the declaration and runs after
// this call has returned. The department is read from the header on each run, so the list changes
// with it.
std::function<RowSet(DocumentWindow &)> EmployeeChoices(const QString &posts)
{
    return [posts](DocumentWindow &w) {
        return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, w.kind().lineLeg().deptColumn),
                                posts, false);
    };
}

QList<DocumentColumn> DeviceLineColumns(bool typedGoods, const QString &makerCaption)
{
    return {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, typedGoods, typedGoods},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 70},
        {QStringLiteral("SCCJ"), makerCaption, 100},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
    };
}

DocumentWindowDeclaration InventoryDeclaration(DocumentKind kind, const QString &objectName)
{
    DocumentWindowDeclaration d;
    d.objectName = objectName;
    // The title is read before `kind` is moved into the declaration; after the move its content
    // could not be relied on.
    d.caption = kind.title;
    d.lineKind = LineKind::Stock;
    d.kind = std::move(kind);
    return d;
}

// applyDepartment can replace the person, so code and name are copied out first and written back
// afterwards. Reading them after the call could save the wrong person.
void ApplyNewDocumentDepartment(DocumentWindow &window)
{
    const DocumentRows &header = window.document().header;
    const QVariant person = header.value(0, u"JBRBM");
    const QVariant name = header.value(0, u"JBRMC");
    window.applyDepartment(header.text(0, window.kind().lineLeg().deptColumn));
    window.setHeaderValue(QStringLiteral("JBRBM"), person);
    window.setHeaderValue(QStringLiteral("JBRMC"), name);
}

QHBoxLayout *AddHeaderGoodsButtons(DocumentWindow &window, const QString &panelName, const QString &pickCaption,
                                   std::function<void()> pick, const QString &definitionName,
                                   std::function<void(const QString &goods)> define)
{
    auto *panel = new QWidget(&window);
    panel->setObjectName(panelName);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto *btTS = new QPushButton(pickCaption, panel);
    btTS->setObjectName(QStringLiteral("btTS"));
    btTS->setProperty("Tag", 9);
    row->addWidget(btTS);
    // The window is the context object of both connections, so the callbacks, which refer to it,
    // are disconnected when it is destroyed.
    QObject::connect(btTS, &QPushButton::clicked, &window, std::move(pick));
    auto *definition = new QToolButton(panel);
    definition->setObjectName(definitionName);
    definition->setText(QStringLiteral("定义[&C]"));
    row->addWidget(definition);
    QObject::connect(definition, &QToolButton::clicked, &window, [&window, define = std::move(define)] {
        // With no open document or an empty SPBM the click does nothing, so `define` can count on
        // a code.
        const QString goods = window.document().isOpen() ? window.document().header.text(0, u"SPBM") : QString();
        if (!goods.isEmpty())
            define(goods);
    });
    row->addStretch();
    // Index 2 puts the panel after the first two items of the window's layout.
    if (auto *main = qobject_cast<QVBoxLayout *>(window.layout()))
        main->insertWidget(2, panel);
    return row;
}

// Each entry shows the name MC and carries the code BM as its data, so the chosen category is to
// be read from the data, not from the text.
QComboBox *AddCategoryBox(Connection &db, QWidget *panel, QHBoxLayout *row)
{
    row->addWidget(new QLabel(QStringLiteral("器械类别："), panel));
    auto *box = new QComboBox(panel);
    box->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    RowSet categories = DeviceCategoriesInUse(db);
    IndentByLevel(categories, true);
    for (int r = 0; r < categories.rowCount(); ++r)
        box->addItem(categories.text(r, u"MC"), categories.text(r, u"BM"));
    // findData gives -1 when no entry has kAllCode, and std::max turns that into 0, the first
    // entry; a match at 3 stays 3.
    box->setCurrentIndex(std::max(box->findData(kAllCode), 0));
    row->addWidget(box);
    return box;
}

int ChooseFoundGoods(DocumentWindow &window, RowSet &found)
{
    int chosen = 0;
    if (found.isEmpty())
        ShowMessageBox(kNoGoodsText, kPromptCaptionColon, mb::Warning);
    // The order of the tests matters: an empty result does not reach the picker, and a true from
    // the picker means cancelled. `found` is tested again because the picker works on it by
    // reference, and in an emptied set 0 would name no row.
    if (found.isEmpty() || PickGoodsFromList(found, chosen) || found.isEmpty()) {
        window.headerPanel().focusColumn(QStringLiteral("SPBM"));
        return -1;
    }
    return chosen;
}

// There is no reloadLines call here, so a caller whose lines changed makes it first, as
// TFormKC_ZZD::showAssembly does. The warning comes last because the message box waits for the
// user, who then sees the new figures behind it.
void ShowChangedDocument(DocumentWindow &window, const QString &warning)
{
    window.headerPanel().show();
    window.refreshTotals();
    window.refreshDocState();
    if (!warning.isEmpty())
        ShowMessageBox(warning, kPromptCaptionColon, mb::Warning);
}

DocumentWindowDeclaration StockWindowDeclaration(DocumentKind kind, const StockWindowTerms &terms)
{
    // These values are taken before `kind` is moved into InventoryDeclaration below; it must not
    // be read after that.
    const bool out = kind.lineLeg().direction == StockDirection::Outgoing;
    const bool typedBatchData = !out; // the found goods carry their own dates and serials
    const bool sterileDates = kind.lineLeg().writeSterileDates;
    DocumentWindowDeclaration d = InventoryDeclaration(std::move(kind), terms.objectName);
    using F = GridFooterCell;
    d.columns = DeviceLineColumns(true);
    // After the width come whether the column can be typed, whether it has a picker button, and
    // its footer.
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80, typedBatchData},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80, typedBatchData},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, F::Sum},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70, true, false, F::Sum},
    };
    // The order of these calls is the order of the columns, so the reason stands between JE and
    // MJPH.
    if (terms.reasonColumn)
        d.columns.append({QStringLiteral("BSYY"), QStringLiteral("报损原因"), 100, true, true});
    d.columns.append({QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80, typedBatchData, false, F::None, !out});
    // MJRQ and MJXQ exist only for kinds that write sterilisation dates, so code that names these
    // columns must allow for their absence.
    if (sterileDates) {
        d.columns.append({QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80, typedBatchData, false, F::None, !out});
        d.columns.append({QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80, typedBatchData, false, F::None, !out});
    }
    d.columns.append({QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90, typedBatchData, true});
    d.columns.append({QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90, typedBatchData, false, F::None, true});
    d.headerFields = {
        {QStringLiteral("BMBM"), QStringLiteral("部  门："), {}, DocumentAction::FocusDepartment, false, DepartmentChoices},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("CKBM"), QStringLiteral("仓  库："), {}, DocumentAction::None, false, WarehouseChoices,
         QStringLiteral("CKMC")},
        {QStringLiteral("CKMC"), QStringLiteral("仓库名称："), {}, DocumentAction::None, true},
        {QStringLiteral("JBRBM"), terms.personCaption, {}, DocumentAction::FocusPerson, false,
         EmployeeChoices(terms.personPosts), QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制 单 人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    // Each entry gives the line column, the header column for its sum and a caption: lines with SL
    // 2 and 3 give ZSL 5. A window may replace the list afterwards.
    d.totals = {{QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
                {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")}};
    d.barcodeBox = true;
    d.voucherView = true;
    // headerPlaceGiven goes through this list in order, so the department is asked for before the
    // warehouse.
    d.goodsPickerNeeds = {{QStringLiteral("BMBM"), QStringLiteral("部门")}, {QStringLiteral("CKBM"), QStringLiteral("仓库")}};
    d.goodsPickerInStock = out;
    d.goodsPriceColumn = QStringLiteral("JJ");
    d.linePriceColumn = QStringLiteral("DJ");
    d.printAmountColumn = QStringLiteral("ZJE");
    d.takeBatchesOnQuantity = out;
    d.batchPickerIncoming = !out;
    return d;
}

// The declaration goes to the base class while the terms stay here, so both should come from the
// same StockWindowTerms: the batch order and cost fallback are read from m_terms later on.
StockDocumentWindow::StockDocumentWindow(DocumentWindowDeclaration declaration, StockWindowTerms terms, QWidget *parent)
    : DocumentWindow(std::move(declaration), parent), m_terms(std::move(terms))
{
    // With negative stock allowed the batch data of an outgoing line can be typed too.
    if (CurrentLogin().AllowNegativeStock && !m_terms.negativeStockColumns.isEmpty())
        SetColumnsReadOnly(grid(), m_terms.negativeStockColumns, false, QColor(Qt::blue));
    // The clicked column is identified by its field name, so the branches hold whatever the column
    // order. Buttons on other columns do nothing here.
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        const QString field = lineModel()->column(column).field;
        if (field == u"SCPH")
            chooseLineBatch();
        else if (field == u"PSID")
            chooseLineSerials();
        else if (field == u"BSYY" && isEditable() && currentLine() >= 0)
            chooseReason(currentLine(), QString());
    });
}

// Without an open document the warehouse is an empty string. The values follow the member order of
// StockLinePlace and must be changed along with it.
StockLinePlace StockDocumentWindow::place() const
{
    const Document &doc = document();
    return {stockDept(), doc.isOpen() ? doc.header.text(0, kind().lineLeg().warehouseColumn) : QString(),
            CurrentLogin().AllowNegativeStock, lineEditor().stockScan(), m_terms.batchOrder};
}

// Only a new document gets its department applied; on an existing one that could replace stored
// values.
void StockDocumentWindow::afterLoad(LoadResult result)
{
    if (result == LoadResult::New)
        ApplyNewDocumentDepartment(*this);
}

// CheckRequired returns true when the value is missing. The first missing column gets the focus
// and ends the check; text of blanks alone counts as missing because it is trimmed.
bool StockDocumentWindow::headerPlaceGiven()
{
    const DocumentRows &h = document().header;
    for (const auto &[column, caption] : declaration().goodsPickerNeeds) {
        if (CheckRequired(h.text(0, column).trimmed(), caption)) {
            headerPanel().focusColumn(column);
            return false;
        }
    }
    return true;
}

bool StockDocumentWindow::beforeGoodsLookup(int)
{
    return headerPlaceGiven();
}

// Other kinds keep all matches. place() also carries the negative stock setting, which lifts the
// limit to goods in stock.
void StockDocumentWindow::filterGoodsMatches(int, RowSet &found)
{
    if (outgoing())
        KeepDevicesInStock(connection(), place(), found);
}

void StockDocumentWindow::afterGoodsFilled(int row, const RowSet &)
{
    DocumentRows &lines = document().lines;
    if (outgoing()) {
        TakeFirstBatch(connection(), lines, row, place(), m_terms.fallback);
        // Without this return the loop below would clear the batch data that TakeFirstBatch has
        // just chosen.
        return;
    }
    // Found goods start without batch; their cost is the purchase price.
    for (const char *c : {"SCPH", "SCRQ", "YXQZ"})
        lines.setValue(row, QString::fromLatin1(c), QVariant());
}

// `value` works both ways: on true it holds what is to be stored, such as the trimmed batch or the
// full name of a reason; false refuses the entry.
bool StockDocumentWindow::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    DocumentRows &lines = document().lines;
    if (field.compare(u"SCPH", Qt::CaseInsensitive) == 0) {
        // A batch belongs to goods, so a line without a code is refused and the focus goes to its
        // goods cell.
        if (CheckRequired(lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码"))) {
            lineEditor().focusLine(row, QStringLiteral("SPBM"));
            return false;
        }
        const QString batch = value.toString().trimmed();
        if (!SetTypedBatch(connection(), lines, row, batch, place(), m_terms.fallback))
            return false;
        value = batch;
        // Another batch can bring another cost, so the line is worked out again from DJ: at DJ
        // 12.50 and SL 4, JE is 50.00.
        recalcLineField(row, QStringLiteral("DJ"));
        return true;
    }
    if (field.compare(u"BSYY", Qt::CaseInsensitive) == 0)
        return reasonTyped(row, value);
    return true;
}

// Does not refuse an entry, as a reason may be free text. A single match replaces the text by its
// name, several open the list, and cancelling that list keeps the text.
bool StockDocumentWindow::reasonTyped(int, QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    const RowSet found = FindLossReasons(connection(), text);
    if (found.rowCount() == 1) {
        value = found.value(0, u"MC");
    } else if (found.rowCount() > 1) {
        QString code, name;
        if (ChooseCode(QStringLiteral("BM_BSYY"), QStringLiteral("报损原因"), text, code, name) && !name.isEmpty())
            value = name;
    }
    // No match: the text stays as typed.
    return true;
}

// Writes the name straight into the document instead of passing through lineValueAccepted, so the
// row has to be shown again here. A cancelled list or an empty name leaves the line untouched.
bool StockDocumentWindow::chooseReason(int row, const QString &filter)
{
    QString code, name;
    if (!ChooseCode(QStringLiteral("BM_BSYY"), QStringLiteral("报损原因"), filter, code, name) || name.isEmpty())
        return false;
    document().lines.setValue(row, u"BSYY", name);
    showLine(row);
    return true;
}

void StockDocumentWindow::showVoucher(const QString &voucherNumber)
{
    TFormCX_JZPZ dialog(this, connection(), voucherNumber);
    dialog.exec();
}

} // namespace meddesk
