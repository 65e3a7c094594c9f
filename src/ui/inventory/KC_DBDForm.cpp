/*
 * Handles a transfer between two departments, where a line carries both the cost of the batch it
 * took and the price applied to it. Lines are filled by goods entry, batch or serial choice, the
 * whole-stock button or a source document, and these paths end in setCosts, which saves the cost
 * from DJ in CBJJ and then puts the chosen price level into DJ. It therefore has to follow a fill
 * that left a cost in DJ. m_priceName holds the chosen price and is exchanged with the settings
 * file and the document header. Built with its review flag, the same window acts as a locked
 * viewer.
 */
#include "ui/inventory/KC_DBDForm.h"

#include "context/LoginContext.h"
#include "documents/StockBatches.h"
#include "documents/inventory/TransferDocument.h"
#include "master/CodeLookups.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "services/SourceDocuments.h"
#include "services/Defaults.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/Rights.h"
#include "services/PriceLookups.h"
#include "services/PrintVariables.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/DocumentReviewPanel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("DBD");
// Also the fallback wherever a stored price name is not among the entries of the price box.
const QString kCostPrice = QStringLiteral("成本价");

// Used for the declaration, the base class and the person caption of the header, so the three
// agree.
StockWindowTerms TransferTerms()
{
    StockWindowTerms t;
    t.objectName = QStringLiteral("TFormKC_DBD");
    t.personCaption = QStringLiteral("库管员：");
    t.fallback = CostFallback::WithNegativeStock;
    t.negativeStockColumns = QStringLiteral("SCRQ,YXQZ,MJPH,PSID,JGBM");
    return t;
}

// Empty until a receiving department is chosen. The list is taken from that department's stock
// department, which can be a different one.
RowSet ReceivingWarehouses(DocumentWindow &w)
{
    const QString dept = w.document().header.text(0, u"DRBMBM");
    return dept.isEmpty() ? RowSet() : OpenWarehouseList(w.connection(), StockDeptOf(w.connection(), dept), false);
}

// Starts from the shared stock declaration and adapts it: the header is replaced, columns and
// totals are extended, and the source documents are listed.
DocumentWindowDeclaration TransferDeclaration()
{
    DocumentWindowDeclaration d = StockWindowDeclaration(TransferKind(), TransferTerms());
    using A = DocumentAction;
    // An assignment, so none of the shared header fields remain.
    d.headerFields = {
        {QStringLiteral("DCBMBM"), QStringLiteral("调出部门："), {}, A::FocusSendingDepartment, false,
         [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false); }},
        {QStringLiteral("DCBMMC"), QStringLiteral("部门名称："), {}, A::None, true},
        {QStringLiteral("DCCKBM"), QStringLiteral("调出仓库："), {}, A::None, false,
         [](DocumentWindow &w) { return OpenWarehouseList(w.connection(), w.stockDept(), false); }, QStringLiteral("DCCKMC")},
        {QStringLiteral("DCCKMC"), QStringLiteral("仓库名称："), {}, A::None, true},
        {QStringLiteral("DRBMBM"), QStringLiteral("调入部门："), {}, A::FocusReceivingDepartment, false,
         [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, false, false); }},
        {QStringLiteral("DRBMMC"), QStringLiteral("部门名称："), {}, A::None, true},
        {QStringLiteral("DRCKBM"), QStringLiteral("调入仓库："), {}, A::None, false, ReceivingWarehouses,
         QStringLiteral("DRCKMC")},
        {QStringLiteral("DRCKMC"), QStringLiteral("仓库名称："), {}, A::None, true},
        {QStringLiteral("JBRBM"), TransferTerms().personCaption, {}, A::FocusPerson, false,
         [](DocumentWindow &w) {
             return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, u"DCBMBM"),
                                     QStringLiteral("库管岗"), false);
         },
         QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, A::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制 单 人："), {}, A::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, A::None, true},
    };
    // The receiving warehouse is not on this list, so goods can be picked while it is still open.
    d.goodsPickerNeeds = {{QStringLiteral("DCBMBM"), QStringLiteral("调出部门")},
                          {QStringLiteral("DCCKBM"), QStringLiteral("调出仓库")},
                          {QStringLiteral("DRBMBM"), QStringLiteral("调入部门")}};
    // The batch's cost, the transfer cost and difference follow the amount (hidden); the
    // sterilisation dates follow the sterilisation batch.
    using F = GridFooterCell;
    // Columns are inserted while the loop runs, which works because the size is read anew each
    // time and the inserted fields match neither condition. With JE at index 10, the new columns
    // take 11 to 13, are visited next and passed over.
    for (int i = 0; i < d.columns.size(); ++i) {
        if (d.columns[i].field == u"JE") {
            d.columns.insert(i + 1, {QStringLiteral("CBJJ"), QStringLiteral("成本均价"), 70, false, false, F::None, true});
            d.columns.insert(i + 2, {QStringLiteral("DBCB"), QStringLiteral("调拨成本"), 70, false, false, F::Sum, true});
            d.columns.insert(i + 3, {QStringLiteral("DBCE"), QStringLiteral("调拨差额"), 70, false, false, F::Sum, true});
        } else if (d.columns[i].field == u"MJPH") {
            d.columns.insert(i + 1, {QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80, false, false, F::None, true});
            d.columns.insert(i + 2, {QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80, false, false, F::None, true});
        }
    }
    // The whole packs and loose units of each line, by the device's pack size.
    d.columns.append({QStringLiteral("JS"), QStringLiteral("整件数"), 60, true, false, F::Sum});
    d.columns.append({QStringLiteral("SS"), QStringLiteral("散装数"), 60, true, false, F::Sum});
    d.stockPackages = true;
    d.totals += QList<DocumentTotal>{{QStringLiteral("DBCB"), QStringLiteral("ZCB"), QStringLiteral("总成本")},
                                     {QStringLiteral("DBCE"), QStringLiteral("ZCE"), QStringLiteral("总差额")}};
    d.takeBatchesOnQuantity = false; // the window spreads them itself, the rest at cost 0
    d.approvalCentre = true;
    // The sources: a stock-in copied with its batches; a transfer or replenishment spread over
    // the sending stock. None is marked used.
    const QList<std::pair<QString, QString>> common = {{QStringLiteral("ID"), QStringLiteral("单据编号")},
                                                       {QStringLiteral("RQ"), QStringLiteral("单据日期")}};
    const QList<std::pair<QString, QString>> tail = {
        {QStringLiteral("ZSL"), QStringLiteral("总数量")}, {QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("JBRMC"), QStringLiteral("经办人")}, {QStringLiteral("ZDR"), QStringLiteral("制单人")},
        {QStringLiteral("SHR"), QStringLiteral("审核人")}, {QStringLiteral("BZ"), QStringLiteral("备注")}};
    const QList<std::pair<QString, QString>> stockIn =
        common + QList<std::pair<QString, QString>>{{QStringLiteral("BMMC"), QStringLiteral("部门")},
                                                    {QStringLiteral("DWMC"), QStringLiteral("供货商")},
                                                    {QStringLiteral("ZSL"), QStringLiteral("总数量")},
                                                    {QStringLiteral("ZJE"), QStringLiteral("总金额")},
                                                    {QStringLiteral("ZSE"), QStringLiteral("总税额")},
                                                    {QStringLiteral("ZHJ"), QStringLiteral("总合计")},
                                                    {QStringLiteral("JBRMC"), QStringLiteral("经办人")},
                                                    {QStringLiteral("ZDR"), QStringLiteral("制单人")},
                                                    {QStringLiteral("SHR"), QStringLiteral("审核人")},
                                                    {QStringLiteral("BZ"), QStringLiteral("备注")}};
    const QList<std::pair<QString, QString>> transfers =
        common + QList<std::pair<QString, QString>>{{QStringLiteral("DCBMMC"), QStringLiteral("调出部门")},
                                                    {QStringLiteral("DCCKMC"), QStringLiteral("调出仓库")},
                                                    {QStringLiteral("DRBMMC"), QStringLiteral("调入部门")},
                                                    {QStringLiteral("DRCKMC"), QStringLiteral("调入仓库")}}
        + tail;
    const QList<std::pair<QString, QString>> replenishments =
        common + QList<std::pair<QString, QString>>{{QStringLiteral("BMMC"), QStringLiteral("部门")}} + tail;
    // The table names steer referenceChosen: RKD_ZB selects the copy with batches, and for the
    // others the part before the underscore gives the detail table.
    d.references = {
        {QStringLiteral("入库单(&R)"), QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), 0, QStringLiteral("SL"), stockIn,
         false},
        {QStringLiteral("调拨单(&D)"), QStringLiteral("调拨单"), QStringLiteral("DBD_ZB"), 0, QStringLiteral("SL"), transfers,
         false},
        {QStringLiteral("补货单(&B)"), QStringLiteral("销售补货单"), QStringLiteral("BHD_ZB"), 0, QStringLiteral("SL"),
         replenishments, false},
    };
    return d;
}

} // namespace

// Builds the extra controls by hand and puts them into the base window's layout. Their tags decide
// what happens to them in a review.
TFormKC_DBD::TFormKC_DBD(QWidget *parent, bool review)
    : StockDocumentWindow(TransferDeclaration(), TransferTerms(), parent)
{
    // The status label, the barcode box, the category box and btALL are tagged 111: a review
    // hides them with the tool panel.
    auto *message = new QLabel(this);
    message->setObjectName(QStringLiteral("lbMessage"));
    message->setStyleSheet(QStringLiteral("color: red;"));
    message->setProperty("Tag", 111);
    if (QWidget *barcode = findChild<QWidget *>(QStringLiteral("BarcodePanel")))
        barcode->setProperty("Tag", 111);
    // Takes position 1 before the price panel is put at position 2, so the message stands directly
    // above the prices.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(1, message);
    // The applied price: the price levels after the cost, chosen only with YJDB.
    auto *pricePanel = new QWidget(this);
    pricePanel->setObjectName(QStringLiteral("PricePanel"));
    pricePanel->setProperty("Tag", 222);
    auto *row = new QHBoxLayout(pricePanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("适用价格："), pricePanel));
    m_priceBox = new QComboBox(pricePanel);
    m_priceBox->setObjectName(QStringLiteral("DBComboBox_JG"));
    // The displayed names double as keys: findText and PriceFieldOf work with the same text that
    // is stored in the settings and in the header.
    m_priceBox->addItems(PriceNames(true).split(u','));
    row->addWidget(m_priceBox);
    // The whole stock of the sending warehouse, of one category or all.
    auto *allPanel = new QWidget(pricePanel);
    allPanel->setObjectName(QStringLiteral("AllPanel"));
    // Has a tag of its own inside the 222 panel, so a review hides the category and the button
    // while the price stays in view.
    allPanel->setProperty("Tag", 111);
    auto *allRow = new QHBoxLayout(allPanel);
    allRow->setContentsMargins(0, 0, 0, 0);
    m_category = AddCategoryBox(connection(), allPanel, allRow);
    auto *all = new QPushButton(QStringLiteral("全部调拨(&V)"), allPanel);
    all->setObjectName(QStringLiteral("btALL"));
    allRow->addWidget(all);
    row->addWidget(allPanel);
    connect(all, &QPushButton::clicked, this, [this] { btALLClick(); });
    row->addStretch();
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, pricePanel);
    // activated is emitted for a choice by the user and not for setCurrentText, so showing a
    // stored price does not reprice the lines.
    connect(m_priceBox, &QComboBox::activated, this, [this] { priceChosen(m_priceBox->currentText()); });
    // Stays null in the normal window; the code that uses it tests for that.
    if (review)
        m_reviewPanel = new DocumentReviewPanel(*this);
    // Comes after the price box is filled, since it looks the stored name up among the entries.
    readChoices();
}

// Returns the number of stock rows taken, 0 when the document is not editable or the header place
// is missing.
int TFormKC_DBD::btALLClick()
{
    if (!isEditable() || !headerPlaceGiven())
        return 0;
    DocumentRows &lines = document().lines;
    const int current = currentLine();
    const int before = lines.rowCount();
    const bool currentEmpty = current >= 0 && current < before && lines.text(current, u"SPBM").isEmpty();
    StockRowSelection selection;
    selection.categoryPrefix = m_category->currentData().toString();
    selection.fallback = CostFallback::WithNegativeStock;
    const int taken = AddStockRowLines(connection(), lines, current, place(), selection);
    QList<int> rows;
    if (taken > 0 && currentEmpty)
        rows.append(current);
    for (int r = before; r < lines.rowCount(); ++r)
        rows.append(r);
    setCosts(rows);
    reloadLines(0);
    refreshTotals();
    return taken;
}

// Without the right YJDB the cost price applies, whatever the settings hold, and the box is
// locked; the right is tested without a message. A stored name that the box does not offer also
// leads to the cost price.
void TFormKC_DBD::readChoices()
{
    m_priceFixed = IsRightDenied(CurrentLogin(), QStringLiteral("YJDB"), RightNotice::Silent, &connection());
    const QString stored = DefaultIni().readString(kSection, QStringLiteral("SYJG"), kCostPrice);
    m_priceName = m_priceFixed || m_priceBox->findText(stored) < 0 ? kCostPrice : stored;
    m_priceBox->setCurrentText(m_priceName);
    m_priceBox->setEnabled(!m_priceFixed);
}

// Writes the name in force now, which a choice in the box or a loaded document may have changed
// since readChoices.
void TFormKC_DBD::writeChoices()
{
    DefaultIni().writeString(kSection, QStringLiteral("SYJG"), m_priceName);
}

// For the cost price the answer is CBJJ; the other methods compare against that to tell a cost
// from a price level.
QString TFormKC_DBD::priceField() const
{
    return PriceFieldOf(m_priceName, {}, QStringLiteral("CBJJ"));
}

// The choice is kept even without an editable document, and afterLoad then gives it to the next
// new one. In an editable document it goes to the header and to the lines at once.
void TFormKC_DBD::priceChosen(const QString &name)
{
    if (m_priceFixed || name == m_priceName)
        return;
    m_priceName = name;
    if (!isEditable())
        return;
    setHeaderValue(QStringLiteral("SYJG"), name);
    // Every line at the new price.
    DocumentRows &lines = document().lines;
    const QString field = priceField();
    for (int r = 0; r < lines.rowCount(); ++r) {
        const QString device = lines.text(r, u"SPBM");
        if (device.isEmpty())
            continue;
        // Back at the cost price, the cost is looked up again from the sending warehouse by device
        // and batch, since DJ may hold a price level by now. Any other choice reads the price from
        // the device's own data.
        const Decimal price =
            field == u"CBJJ"
                ? TransferBatchCost(connection(), stockDept(), document().header.text(0, u"DCCKBM"), device,
                                    lines.text(r, u"SCPH"))
                : GoodsFieldValue(connection(), field, device);
        // CBJJ is left alone: a new price does not change what the batch cost.
        lines.setValue(r, u"DJ", QVariant::fromValue(price));
        recalcLineField(r, QStringLiteral("DJ"));
    }
    linesChanged();
    refreshTotals();
}

// The window has no parent, so whoever receives it has to see to its lifetime. The document is
// opened first and locked afterwards, and the review panel is shown only after the locking.
TFormKC_DBD *TFormKC_DBD::createForReview(const QString &number)
{
    auto *w = new TFormKC_DBD(nullptr, true);
    w->openForReview(number, QStringLiteral("复核 ( 单号: "));
    // The read-only viewer: the panels tagged 111 hidden, the header panels tagged 222 locked.
    LockTaggedParts(w);
    if (w->m_reviewPanel) {
        w->m_reviewPanel->panel()->show();
        w->m_reviewPanel->refresh();
    }
    return w;
}

void TFormKC_DBD::CreateForCheck(QWidget *, const QString &number)
{
    showReviewModally(createForReview(number));
}

// The price travels in opposite directions: a new document receives the window's choice, while a
// loaded one replaces it.
void TFormKC_DBD::afterLoad(LoadResult result)
{
    StockDocumentWindow::afterLoad(result);
    if (result == LoadResult::New) {
        setHeaderValue(QStringLiteral("SYJG"), m_priceName);
    } else {
        // The stored price is shown, the lines keep theirs.
        const QString stored = document().header.text(0, u"SYJG");
        // A stored name missing from the box is shown as the cost price; the header keeps its
        // text.
        m_priceName = m_priceBox->findText(stored) < 0 ? kCostPrice : stored;
        m_priceBox->setCurrentText(m_priceName);
    }
    if (m_reviewPanel)
        m_reviewPanel->refresh();
}

// The base class has to fill the line first, because the package figures and the costs are worked
// out from its quantity and price.
void TFormKC_DBD::afterGoodsFilled(int row, const RowSet &goods)
{
    StockDocumentWindow::afterGoodsFilled(row, goods);
    // The one unit a new line starts with, as packages (the fill runs with its guards off).
    RecalcGuard packages;
    UpdatePackages(QStringLiteral("SL"), document().lines.line(row), packages, LineSettingsOf(CurrentLogin()));
    setCosts({row});
}

// Expects DJ to hold the batch's cost. With a cost of 8 and a price level of 10, CBJJ becomes 8
// and DJ 10; run again on that line without a new fill, it would copy 10 into CBJJ and lose the
// cost. At the cost price, DJ stays at 8 as well.
void TFormKC_DBD::setCosts(const QList<int> &rows)
{
    // The lines are priced at the cost of the batch they took, which the sending side books;
    // without the GSP checks a new line is passed at once.
    DocumentRows &lines = document().lines;
    const QString field = priceField();
    for (int r : rows) {
        lines.setValue(r, u"CBJJ", lines.value(r, u"DJ"));
        // A line without a device has no price to look up and keeps its DJ.
        if (field != u"CBJJ" && !lines.text(r, u"SPBM").isEmpty()) {
            lines.setValue(r, u"DJ", QVariant::fromValue(GoodsFieldValue(connection(), field, lines.text(r, u"SPBM"))));
            recalcLineField(r, QStringLiteral("DJ"));
        }
        if (!CurrentLogin().GspCheckEnabled)
            ReviewLineDefaults(lines, r);
    }
}

// For changes that touch only some lines; callers that reload the whole grid use setCosts and
// refresh the totals after reloading.
void TFormKC_DBD::takeCosts(const QList<int> &rows)
{
    setCosts(rows);
    refreshTotals();
}

// Two fields are special here: a typed batch brings a new cost, and a positive quantity on a
// batch-costed line may become several lines. The rest goes to the base class.
bool TFormKC_DBD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    DocumentRows &lines = document().lines;
    if (field == u"SCPH") {
        // Costs are set only if the base class lets the batch through.
        if (!StockDocumentWindow::lineValueAccepted(row, field, value))
            return false;
        takeCosts({row});
        return true;
    }
    // A quantity on a line costed by batch is spread over the batches, earliest expiry first;
    // what they cannot cover stays on one line at cost 0 (the purchase price while negative stock
    // is allowed).
    if (field != u"SL" || lines.text(row, u"CB") != u"A" || Decimal::fromVariant(value).sign() <= 0)
        return StockDocumentWindow::lineValueAccepted(row, field, value);
    // The result holds the line itself and those added for further batches. A quantity of 10 over
    // batches of 6 and 3 ends as 6, 3 and a rest of 1, so all of these need their costs.
    const QList<int> touched = spreadQuantity(row, Decimal::fromVariant(value));
    if (!touched.isEmpty()) {
        reloadLines(row);
        takeCosts(touched);
    }
    // The typed number must not be stored by the caller: the line now holds its share only, and
    // writing 10 over the 6 would count the rest twice. If no batch could be taken, the entry is
    // dropped.
    return false;
}

// Returns the indexes of the lines that were changed or added, or an empty list when the taking
// failed. The prices are still plain costs at this point, so the caller has to pass the rows to
// setCosts.
QList<int> TFormKC_DBD::spreadQuantity(int row, const Decimal &quantity)
{
    const LoginContext &login = CurrentLogin();
    BatchTakingSettings settings;
    settings.stockDept = stockDept();
    settings.warehouse = document().header.text(0, u"DCCKBM");
    settings.qtyDecimals = login.QtyDecimals;
    settings.restAtZero = true;
    settings.allowNegative = login.AllowNegativeStock;
    QList<int> touched;
    if (!TakeStockBatches(connection(), document().lines, row, quantity.toString(), settings, &touched))
        return {};
    // Amounts are worked out per line, as each one has its own quantity and its own batch cost.
    for (int r : touched)
        recalcLineField(r, QStringLiteral("DJ"));
    return touched;
}

// Fills lines from a source document in one of two ways and gathers the filled rows, so that costs
// are set once at the end for just those.
void TFormKC_DBD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty() || !isEditable())
        return;
    DocumentRows &lines = document().lines;
    const int before = lines.rowCount();
    QList<bool> wasEmpty;
    for (int r = 0; r < before; ++r)
        wasEmpty.append(lines.text(r, u"SPBM").isEmpty());
    QList<int> filled;
    if (reference.table == u"RKD_ZB") {
        // Copied with its batches; the cost is the stock-in's price.
        StockDocumentWindow::referenceChosen(reference, sourceNumber);
        // The index test comes first and keeps wasEmpty from being read beyond the old row count.
        for (int r = 0; r < lines.rowCount(); ++r)
            if (r >= before || (wasEmpty[r] && !lines.text(r, u"SPBM").isEmpty()))
                filled.append(r);
    } else {
        // DBD_ZB becomes DBD_MX, the table with the lines of the same document.
        const RowSet source = SourceDocumentLines(connection(), reference.table.section(u'_', 0, 0) + QStringLiteral("_MX"),
                                                  sourceNumber);
        for (int s = 0; s < source.rowCount(); ++s) {
            int row = -1;
            // The first empty line is searched anew for each source row, because spreading the
            // previous one may have added lines; a line is appended when none is free.
            for (int r = 0; r < lines.rowCount() && row < 0; ++r)
                if (lines.text(r, u"SPBM").isEmpty())
                    row = r;
            if (row < 0)
                row = appendLine();
            // The device's own data where the source line has none (a replenishment keeps no
            // costing method or shelf life).
            const RowSet device = TransferLineDevice(connection(), source.text(s, u"SPBM"));
            // A source value wins when its column exists and is not null, then comes the device's;
            // when neither is there, the cell is left as it was.
            for (const char *c : {"SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "JLDW", "MJSL", "CB"}) {
                const QString column = QString::fromLatin1(c);
                if (source.hasColumn(column) && !source.value(s, column).isNull())
                    lines.setValue(row, column, source.value(s, column));
                else if (!device.isEmpty())
                    lines.setValue(row, column, device.value(0, column));
            }
            // Written before the spreading, so the line keeps the full quantity if no batch can be
            // taken; the row itself then counts as filled.
            lines.setValue(row, u"SL", source.value(s, u"SL"));
            const QList<int> touched = spreadQuantity(row, source.decimal(s, u"SL"));
            filled += touched.isEmpty() ? QList<int>{row} : touched;
        }
    }
    setCosts(filled);
    reloadLines(0);
    refreshTotals();
}

bool TFormKC_DBD::chooseLineBatch()
{
    // Read before the choice, during which the current line could move.
    const int row = currentLine();
    if (!StockDocumentWindow::chooseLineBatch())
        return false;
    takeCosts({row});
    return true;
}

bool TFormKC_DBD::chooseLineSerials()
{
    const int first = currentLine();
    if (!StockDocumentWindow::chooseLineSerials())
        return false;
    QList<int> rows;
    for (int r = std::max(first, 0); r < document().lines.rowCount(); ++r)
        rows.append(r);
    takeCosts(rows);
    return true;
}

// Only a new receiving department has consequences here; other columns, and a document that is not
// editable, are passed over.
void TFormKC_DBD::headerValueChanged(const QString &column)
{
    if (column != u"DRBMBM" || !isEditable())
        return;
    // The receiving department's plain name; its only warehouse is taken at once.
    const QString dept = document().header.text(0, u"DRBMBM");
    setHeaderValue(QStringLiteral("DRBMMC"), dept.isEmpty() ? QVariant() : DepartmentPlainName(connection(), dept));
    const RowSet warehouses =
        dept.isEmpty() ? RowSet() : DepartmentWarehouses(connection(), StockDeptOf(connection(), dept));
    // Cleared unless there is exactly one warehouse, so that the former department's does not
    // remain. Columns 0 and 1 of the result supply code and name.
    setHeaderValue(QStringLiteral("DRCKBM"), warehouses.rowCount() == 1 ? warehouses.value(0, 0) : QVariant());
    setHeaderValue(QStringLiteral("DRCKMC"), warehouses.rowCount() == 1 ? warehouses.value(0, 1) : QVariant());
    // The warehouse list depends on the department just changed and has to be built again.
    refreshHeaderChoices();
}

// The text stays empty unless transfers are confirmed and this one is audited, and the label is
// then cleared too. YS is tested before QR, so a transfer with both flags shows as accepted rather
// than just received.
void TFormKC_DBD::docStateRefreshed()
{
    auto *message = findChild<QLabel *>(QStringLiteral("lbMessage"));
    const Document &doc = document();
    QString text;
    if (message && doc.isOpen() && CurrentLogin().ConfirmTransfer && doc.isAudited())
        text = doc.header.text(0, u"YS") == u"T"   ? QStringLiteral("【已验收】")
               : doc.header.text(0, u"QR") == u"T" ? QStringLiteral("【已收货】")
                                                   : QStringLiteral("【待收货】");
    if (message)
        message->setText(text);
}

void TFormKC_DBD::preparePrint(ResolvedPrintFormat &format)
{
    // Seven rows per page unless the format's registry row says otherwise.
    m_printRows = format.rows > 0 ? format.rows : 7;
    // The number is also kept in m_printRows, because printVariable has to form its page subtotals
    // with the same page length.
    format.rows = m_printRows;
}

// Answers three names itself, ignoring case, and passes the others to the base class, as it does
// with KCSL when the line index is out of range.
QString TFormKC_DBD::printVariable(const QString &name, int line)
{
    const Document &doc = document();
    if (name.compare(u"AllRows", Qt::CaseInsensitive) == 0)
        return QString::number(m_printRows);
    // A negative line index is raised to 0, so a request outside the lines gets the first page's
    // subtotal.
    if (name.compare(u"CurrentXJ", Qt::CaseInsensitive) == 0)
        return PageSubtotal(doc.lines.rows(), QStringLiteral("JE"), m_printRows, std::max(line, 0)).toString();
    // The stock of the line's device in the sending warehouse.
    if (name.compare(u"KCSL", Qt::CaseInsensitive) == 0 && line >= 0 && line < doc.lines.rowCount())
        return WarehouseStockOf(connection(), {stockDept(), doc.header.text(0, u"DCCKBM"), true},
                                doc.lines.text(line, u"SPBM"))
            .toString();
    return StockDocumentWindow::printVariable(name, line);
}

} // namespace meddesk
