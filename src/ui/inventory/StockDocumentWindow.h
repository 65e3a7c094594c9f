#pragma once

#include "documents/inventory/StockDocumentLines.h"
#include "ui/kit/DocumentWindow.h"

class QComboBox;
class QHBoxLayout;

namespace meddesk {

// The device columns an inventory document's lines begin with: XH, SPBM (typed and picked when
// `typedGoods`), SPMC, XHGG, CLMC, SCCJ under `makerCaption`, ZCZH.
QList<DocumentColumn> DeviceLineColumns(bool typedGoods, const QString &makerCaption = QStringLiteral("生产企业"));

// The declaration a document window of the inventory family starts from: kind, object name,
// caption of the kind's title, the stock line arithmetic.
DocumentWindowDeclaration InventoryDeclaration(DocumentKind kind, const QString &objectName);

// A new document's department applied as if chosen (its stock department, its only warehouse),
// keeping the person the new document starts with.
void ApplyNewDocumentDepartment(DocumentWindow &window);

// The row of buttons under the header of a window whose header names goods (the split's pack,
// the assembled goods): btTS `pickCaption` running `pick`, then the tool button `definitionName`
// "定义[&C]" running `define` with the header's SPBM when there is one. Further buttons go in
// before the stretch that ends the row.
QHBoxLayout *AddHeaderGoodsButtons(DocumentWindow &window, const QString &panelName, const QString &pickCaption,
                                   std::function<void()> pick, const QString &definitionName,
                                   std::function<void(const QString &goods)> define);

// The device-category box DBLookupComboboxEh_LB of the categories in use, "全部" ("%") first and
// chosen, after the label "器械类别：" at the end of `row`.
QComboBox *AddCategoryBox(Connection &db, QWidget *panel, QHBoxLayout *row);

// The row taken from the goods a header text found: -1 after "无符合条件的器械！" (none found)
// or a cancelled choice list, the focus back in the goods box SPBM.
int ChooseFoundGoods(DocumentWindow &window, RowSet &found);
// The header boxes and the lines shown again after an engine routine changed them, then its
// warning when it had one.
void ShowChangedDocument(DocumentWindow &window, const QString &warning);

// What a stock document window of one warehouse declares beyond its document kind.
struct StockWindowTerms {
    QString objectName;        // "TFormKC_BSD"
    QString personCaption;     // the person's box: "库管员：", "领料人："
    CostFallback fallback = CostFallback::Always; // where a line's cost falls back to JJ
    // Columns typed only while negative stock is allowed (blue at creation).
    QString negativeStockColumns;
    bool reasonColumn = false; // BSYY "报损原因" (the loss report)
    QString batchOrder = {};   // StockLinePlace::batchOrder
    QString personPosts = QStringLiteral("库管岗"); // the posts of the person's list
};

// The choices of a person box: the employees of the header's stock-leg department holding one of
// `posts` ("库管岗,销售岗").
std::function<RowSet(DocumentWindow &)> EmployeeChoices(const QString &posts);

// The declaration the stock windows share: the line columns of a stock document (device, batch,
// dates, SL, DJ, JE with their footers, sterilisation, serial and supervision code), the header
// boxes (department, warehouse, person, maker, auditor), the barcode box, the totals ZSL and ZJE,
// the print amount ZJE and the voucher button; an outgoing kind takes its goods from the
// warehouse's stock and spreads a typed quantity over the batches.
DocumentWindowDeclaration StockWindowDeclaration(DocumentKind kind, const StockWindowTerms &terms);

// The window of a stock document of one warehouse (the loss report, the overage report, the
// requisition): goods by code, pinyin, barcode and picker (only those in stock on an outgoing
// document unless negative stock is allowed), the first batch and its cost, a typed batch, the
// batch picker and the serial numbers, JE = DJ × SL with a typed JE kept.
class StockDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    StockDocumentWindow(DocumentWindowDeclaration declaration, StockWindowTerms terms, QWidget *parent = nullptr);

    // Where the lines' stock lies: the stock department and the header warehouse.
    StockLinePlace place() const;

protected:
    bool outgoing() const { return kind().lineLeg().direction == StockDirection::Outgoing; }
    void afterLoad(LoadResult result) override;
    bool beforeGoodsLookup(int row) override;
    void filterGoodsMatches(int row, RowSet &found) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void showVoucher(const QString &voucherNumber) override;
    // The department and warehouse a line needs first ("请先填写[部门]！", "[仓库]").
    bool headerPlaceGiven();
    const StockWindowTerms &terms() const { return m_terms; }

private:
    bool reasonTyped(int row, QVariant &value);
    bool chooseReason(int row, const QString &filter);

    StockWindowTerms m_terms;
};

} // namespace meddesk
