#pragma once

#include "documents/DocumentKind.h"
#include "services/LineArithmetic.h"
#include "services/SettlementMethods.h"
#include "ui/kit/DocumentActions.h"
#include "ui/kit/GridModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace meddesk {

class DocumentWindow;

// One line column of a document window. Editable columns get blue titles (and become
// read-only once the document is audited); the others are read-only always.
struct DocumentColumn {
    QString field;
    QString caption;
    int width = 80;
    bool editable = false;
    bool editButton = false;          // an ellipsis button (the goods code opens the goods picker)
    GridFooterCell::Kind footer = GridFooterCell::None; // Sum for the totals row
    bool hidden = false;              // kept in the lines but not shown (the column settings can show it)
};

// A header edit box bound to a column of the header row (Tag 9: enabled while unaudited).
struct DocumentHeaderField {
    QString column;
    QString caption;                  // the label beside the box
    QString objectName;               // empty: "DBEdit_" + column
    DocumentAction hotKey = DocumentAction::None; // the action that focuses it
    bool readOnly = false;
    // A drop-down list of choices under the box: rows with BM and MC (the box takes BM, the
    // header column nameColumn takes MC). Refilled after a load and a department change.
    std::function<RowSet(DocumentWindow &)> choices = {};
    QString nameColumn = {};
    bool dateTime = false;            // a date-and-time box (QDateTimeEdit) instead of a text box
};

// A header total kept as the sum of a line column ("总数量" for SL into ZSL, ...).
struct DocumentTotal {
    QString lineColumn;
    QString headerColumn;
    QString caption;
};

// One item of the reference menu (tbCK, PopupMenu1): a source kind whose document the lines are
// copied from.
struct DocumentReference {
    QString caption;                  // menu item, "采购订货单(&D)"
    QString kindCaption;              // caption suffix of the picker, "采购订货单"
    QString table;                    // header table of the source, "DHD_ZB"
    int mode = 0;                     // TFormCX_CKDJ mode (4: only unreferenced documents ticked)
    QString quantityColumn = QStringLiteral("SL"); // the source line column the new line's SL takes
    // The picker's list columns ({field, caption}); empty: number, date, partner, department,
    // maker and total where the source has them.
    QList<std::pair<QString, QString>> listColumns = {};
    bool byPartner = true;            // the picker may narrow the candidates to the document's partner
    // The partner the reference needs first ("客户": the header's DWBM, focus on it); empty: none.
    QString partnerNeeded = {};
};

// Where a refresh of the totals comes from: the edit of one line field (Line, mode 0) or a change
// of many lines at once (Bulk, mode 1: a load, a fill, a re-pricing, a deleted line).
enum class TotalsMode { Line = 0, Bulk = 1 };

// The review columns of the approval centre's review (复核) of an outgoing document: the three
// conclusions chosen per line, the reviewer's date, the second reviewer signing for a post.
struct DocumentReviewColumns {
    QList<std::pair<QString, QString>> conclusions = {
        {QStringLiteral("BZQK"), QStringLiteral("包装情况：")},
        {QStringLiteral("ZLZK"), QStringLiteral("质量状况：")},
        {QStringLiteral("FHJL"), QStringLiteral("复核结论：")},
    };
    QString dateColumn = QStringLiteral("FHRQ");       // set with the working date when FHJL is chosen
    QString conclusionColumn = QStringLiteral("FHJL"); // the conclusion that dates the review
    QString signerColumn = QStringLiteral("FHR2");
    QString signerCaption = QStringLiteral("复核人二：");
    QString post = QStringLiteral("复核岗");
};

// What a concrete document window declares: the kind, the caption, its line columns and header
// boxes, and the optional parts it carries.
struct DocumentWindowDeclaration {
    DocumentKind kind;
    QString objectName;               // "TFormCG_RKD"
    QString caption;                  // window title, defaults to the kind's title
    LineKind lineKind = LineKind::Purchase;
    QList<DocumentColumn> columns;
    QList<DocumentHeaderField> headerFields;
    QList<DocumentTotal> totals;
    bool barcodeBox = false;
    bool settlementHistory = false;   // btJSLC
    bool voucherView = false;         // btDYPZ
    bool approvalCentre = false;      // the approval centre audits this kind
    bool columnSettings = true;       // tbSZBL
    // Header columns the goods picker needs first ({column, caption}, "请先填写[...]！").
    QList<std::pair<QString, QString>> goodsPickerNeeds;
    QString goodsPriceColumn = QStringLiteral("JJ"); // BM_SP column that prices a new line
    QString linePriceColumn = QStringLiteral("DJ");  // the line field it goes into
    QString printAmountColumn;        // the amount handed to the print (YJS, ZJE)
    bool importButton = false;        // tbImport: lines from a spreadsheet
    QList<DocumentReference> references; // tbCK and its menu
    bool amountAllocation = false;    // btAssignJE: the paid amount over several settlement methods
    SettlementSide settlementSide = SettlementSide::Purchasing; // the methods it offers and spreads over
    // An outgoing document whose typed quantity of a batch-costed line is spread over the
    // device's batches, earliest expiry first (the loss report, the sales outbound).
    bool takeBatchesOnQuantity = false;
    // The memo BZ stays editable once audited (saved alone by the window's own save).
    bool memoAfterAudit = false;
    // The goods picker gets the supplier DWBM (devices of that supplier under LimitGoodsToSupplier).
    bool goodsPickerSupplier = false;
    // An outgoing document: the goods picker is the device-in-stock picker over the stock
    // department and the header warehouse (every warehouse without one), with the price
    // column goodsPriceColumn.
    bool goodsPickerInStock = false;
    // The picture window (404, double click) shows the stock of the document's stock department.
    bool pictureWithStock = true;
    // A typed text no device matches offers to add the device at once (the picker's add mode)
    // instead of the warning.
    bool offerNewGoods = false;
    // The title of the print; empty: the kind's title.
    QString printTitle;
    // The batch picker (403, the batch column's button) on an incoming document too: the batch
    // of the stock row it names (the overage report).
    bool batchPickerIncoming = false;
    // The lines come only from the window's own generation: keys, the grid and the line hot key
    // neither append nor delete lines.
    bool fixedLines = false;
    // The line column the grid hot key (361) focuses.
    QString lineFocusColumn = QStringLiteral("SPBM");
    // A column whose footer shows a fixed text (the settled-document number column: "合 计").
    QString footerTextColumn;
    QString footerText;
    // "打印完成！" also after printing from a preview.
    bool printDoneAfterPreview = false;
    // A scan of 14 characters or more takes the stock it names: the barcode rule's batch and
    // serial narrow the goods' stock, else the stock row of the stock department whose serial or
    // supervision code is the whole text fills the line with its goods and batch.
    bool scanTakesStockRow = false;
    // The review window stays an MDI child (placed and tabbed when a main window is there) with
    // its hot keys; the tagged panels are locked as ShowReadOnly locks them and the voucher
    // button is hidden instead of printing.
    bool reviewInMdi = false;
    // The export's title ends with "-" and the partner's name DWMC.
    bool exportTitlePartner = false;
    // The number box is ComboBox1: an editable box listing the stored numbers (by ID); choosing
    // one opens it, and a new document's number joins the list after its first save.
    bool numberList = false;
    // The hot-key actions the window has, by number; empty: every action.
    QList<int> hotKeyActions;
    // btDYPZ stays enabled in every state; a click shows the voucher of an open, audited document only.
    bool voucherViewAlways = false;
    // false: the barcode box applies no barcode rule (the assembly): a scan of 14 characters or
    // more is only the serial or supervision code of a stock row of any department, and "+n"
    // is stored as the line's quantity without spreading it over batches.
    bool scanAppliesRules = true;
    // Stock lines with packages: a quantity sets the whole packs JS and loose units SS by the
    // device's MJSL, and typed packages set the quantity (the transfer).
    bool stockPackages = false;
};

} // namespace meddesk
