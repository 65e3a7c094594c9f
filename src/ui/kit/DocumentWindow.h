#pragma once

#include "documents/DocumentKind.h"
#include "documents/DocumentService.h"
#include "services/Defaults.h"
#include "services/DocumentKinds.h"
#include "services/HotKeys.h"
#include "services/LineArithmetic.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentActions.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/MdiChild.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace meddesk {

class Connection;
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
    // An outgoing document whose typed quantity of a batch-costed line is spread over the
    // device's batches, earliest expiry first (the loss report, the sales outbound).
    bool takeBatchesOnQuantity = false;
    // The memo BZ stays editable once audited (saved alone by the window's own save).
    bool memoAfterAudit = false;
    // The goods picker gets the supplier DWBM (devices of that supplier under LimitGoodsToSupplier).
    bool goodsPickerSupplier = false;
    // The picture window (404, double click) shows the stock of the document's stock department.
    bool pictureWithStock = true;
    // A typed text no device matches offers to add the device at once (the picker's add mode)
    // instead of the warning.
    bool offerNewGoods = false;
};

inline const QString kAddGoodsQuestion = QStringLiteral("无符合条件的器械,您打算现在添加吗?");
inline const QString kCloseQuestionText = QStringLiteral("数据还没有保存，您确信要退出吗？");
inline const QString kNoGoodsText = QStringLiteral("无符合条件的器械！");
inline const QString kPrintDoneText = QStringLiteral("打印完成！");
inline const QString kGridHintText = QStringLiteral("双击－显示器械图例（片） 、库存数量");

// The base of every document window: the number box Edit_ID (loading when the focus leaves it),
// the tool buttons and the audit buttons, the header boxes bound to the header row, the line
// grid with the shared recalculation, the barcode box, hot keys, print and export after a quiet
// save, the close question and the review mode of the approval centre. A concrete window passes
// its declaration and overrides the hooks for what is its own.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    explicit DocumentWindow(DocumentWindowDeclaration declaration, QWidget *parent = nullptr,
                            Connection *db = nullptr);
    ~DocumentWindow() override;

    const DocumentWindowDeclaration &declaration() const { return m_decl; }
    const DocumentKind &kind() const { return m_decl.kind; }
    Document &document() { return m_doc; }
    const Document &document() const { return m_doc; }
    DocumentService &service() { return *m_service; }
    Connection &connection() const { return *m_db; }

    QLineEdit *numberBox() const { return m_editId; }
    DataGrid *grid() const { return m_grid; }
    GridModel *lineModel() const { return m_model; }
    QLineEdit *headerEdit(const QString &column) const;
    QDateTimeEdit *headerDateTime(const QString &column) const;
    // Refills the choice lists of the header boxes that declare them.
    void refreshHeaderChoices();
    QLineEdit *barcodeBox() const { return m_codebar; }

    // The loader: runs once after the number box changed (how the document opener shows a
    // document: set Edit_ID, then call this).
    void Edit_IDExit();
    // Sets the number box and loads it.
    void openNumber(const QString &number);
    // Review mode of the approval centre: loads the number, appends "<word>( 单号: n )" to the
    // caption and turns the window into a read-only viewer whose audit buttons stay usable.
    void openForReview(const QString &number, const QString &word = QStringLiteral("审核 ( 单号: "));
    bool isReviewMode() const { return m_review; }

    // The document actions of the buttons.
    void newDocument();               // tbADD
    bool saveDocument();              // tbSave
    bool auditDocument();             // btOK
    bool cancelAudit();               // btNotOK
    bool deleteDocument();            // tbDelete
    bool printDocument();             // tbPrint
    bool exportDocument();            // tbDC
    void priorDocument();
    void nextDocument();

    // Runs a hot-key action; false when the window has no control for it or it may not run now.
    bool runHotKeyAction(DocumentAction action);
    bool runHotKeyAction(int action) { return runHotKeyAction(static_cast<DocumentAction>(action)); }
    const HotKeyList &hotKeys() const { return m_hotKeys; }
    void reloadHotKeys();

    // Line editing: the edited field of a line goes through the shared recalculation and the
    // totals. Returns false when the value was refused.
    bool setLineValue(int row, const QString &field, const QVariant &value);
    int appendLine();
    bool deleteCurrentLine();
    int currentLine() const;
    // Fills a line from a goods row of BM_SP (mode 1, 2: the line given; 3, 4: a new line when
    // the given one holds goods). Returns the filled line or -1.
    int fillGoodsLine(int row, const QString &goodsCode, int mode);
    // Typed code or barcode: TM, BM or the pinyin initials of active goods.
    int fillGoodsFromText(int row, const QString &text, int mode);
    // The goods picker of the goods-code column (after the header fields it needs).
    bool pickGoods();
    // The barcode box's Enter.
    void barcodeEntered();

    // tbImport: the spreadsheet import into the lines (open unaudited document, department given).
    bool importLines();
    // An item of the reference menu: the source picker, then the chosen document's lines.
    bool referTo(int referenceIndex);
    // btAssignJE: the amount allocation over the settlement lines (combined method only).
    bool assignAmounts();
    // The header department changed: stock department, default warehouse, person cleared, the
    // only warehouse of a header-warehouse kind; then the window's own departmentChanged().
    void applyDepartment(const QString &code);
    const QString &stockDept() const { return m_stockDept; }
    const Warehouse &defaultWarehouse() const { return m_defaultWarehouse; }
    // The batch picker (403), the serial-number dialog (405) and the stock distribution (410) of
    // the current line.
    virtual bool chooseLineBatch();
    virtual bool chooseLineSerials();
    bool showStockDistribution();
    // An outgoing line's typed quantity spread over its batches (TakeStockBatches).
    bool takeBatches(int row, const QString &quantityText);

    // Header row values: writes the value and refreshes its box.
    void setHeaderValue(const QString &column, const QVariant &value);
    void refreshTotals();
    void refreshDocState();

    // Makes a window class the opener's window for its class name ("TFormCG_RKD").
    template <class T> static void registerOpener(const QString &windowClass)
    {
        RegisterDocumentWindow(windowClass, [](const QString &number) {
            if (T *w = ShowMdiWindow<T>())
                w->openNumber(number);
        });
    }

signals:
    void documentLoaded();
    void documentClosed();

protected:
    // Hooks of a concrete window.
    virtual void afterLoad(LoadResult) {}
    virtual void afterGoodsFilled(int /*row*/, const RowSet & /*goods*/) {}
    // A hot key the base does not handle; true when handled.
    virtual bool ownHotKeyAction(DocumentAction) { return false; }
    // Typed text the goods lookup did not find (the stock-in offers to add the goods).
    virtual void noGoodsFound(const QString &text);
    // Remembered choices of the kind's Default.ini section.
    // (The base calls writeChoices when the window closes; a concrete window calls readChoices at
    // the end of its constructor.)
    virtual void readChoices() {}
    virtual void writeChoices() {}
    // The settlement-history (btJSLC) and voucher (btDYPZ) dialogs of the document.
    virtual void showSettlementHistory() {}
    virtual void showVoucher(const QString & /*voucherNumber*/) {}
    // After the department changed (the stock-in re-assigns its line warehouses).
    virtual void departmentChanged() {}
    // After an import appended lines from `firstNew` on (completing them from the goods).
    virtual void afterImport(int /*firstNew*/) {}
    // The chosen source document of a reference; the base copies its partner and lines.
    virtual void referenceChosen(const DocumentReference &reference, const QString &sourceNumber);
    // A goods row about to fill a line (typed, picked or scanned); false refuses it (the window
    // has shown why).
    virtual bool acceptGoods(int /*row*/, const RowSet & /*goods*/) { return true; }
    // A typed line value before it is stored; false refuses it, the value may be adjusted.
    virtual bool lineValueAccepted(int /*row*/, const QString & /*field*/, QVariant & /*value*/) { return true; }
    // After the header totals were summed from the lines (unaudited documents).
    virtual void totalsRefreshed() {}
    // A barcode-box text of at most two characters the window takes itself (a settlement-method
    // code); true when taken.
    virtual bool barcodeShortCode(const QString & /*text*/) { return false; }
    // Further conditions of printing (the company details); false stops the print.
    virtual bool printAllowed() { return true; }
    // After an audit (PostAction::Audit) or its cancelling, by button or hot key; ok when it
    // went through (the window re-reads what the posting changed).
    virtual void afterPosted(PostAction /*action*/, bool /*ok*/) {}
    // Before typed text or a scan is looked up among the goods; false stops it (the window has
    // shown why), so a refusal comes before any choice list.
    virtual bool beforeGoodsLookup(int /*row*/) { return true; }
    // The devices a typed text found, before the choice list; the window may drop those it
    // cannot take (the return keeps what the stock department holds).
    virtual void filterGoodsMatches(int /*row*/, RowSet & /*found*/) {}
    // The warehouse the batch picker and the serial dialog of an outgoing line draw from; empty:
    // every warehouse of the stock department.
    virtual QString lineStockWarehouse(int row) const;
    // For concrete windows: the shared recalculation of one line field, showing a changed line,
    // reloading the grid, and the guards of the recalculation.
    void recalcLineField(int row, const QString &field) { recalcLine(row, field); }
    void showLine(int row) { syncModelRow(row); }
    void reloadLines(int row = -1) { reloadGrid(row); }
    LineGuards &lineGuards() { return m_guards; }

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void installKeyFilter(QWidget *root);
    void closeDocument();
    void showDocument();
    void reloadGrid(int row = -1, const QString &field = {});
    void syncModelRow(int row);
    void headerEdited(const QString &column, const QString &text);
    void setMemo(const QString &text);
    void attachChoiceList(const DocumentHeaderField &f, QLineEdit *edit);
    QString pictureStockDept() const;
    bool lineEditFilter(int row, int column, const QVariant &value);
    void recalcLine(int row, const QString &field);
    void focusLineField(int row, const QString &field);
    void focusHeaderColumn(const QString &column);
    void computeStockDept(const QString &dept);
    bool lineNeedsGoods(int row);
    bool quietSave();
    void applyBarcodeRule(const QString &text);
    LineSettings lineSettings() const;

    DocumentWindowDeclaration m_decl;
    Connection *m_db = nullptr;
    std::unique_ptr<DocumentService> m_service;
    Document m_doc;
    LineGuards m_guards;
    HotKeyList m_hotKeys;
    bool m_armed = false;
    bool m_review = false;
    bool m_syncing = false;
    QString m_baseCaption;
    RowSet m_emptyLines;

    QLineEdit *m_editId = nullptr;
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QList<std::pair<DocumentHeaderField, QLineEdit *>> m_headerEdits;
    QList<std::pair<QString, QDateTimeEdit *>> m_headerDateTimes;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QLineEdit *m_codebar = nullptr;
    QLabel *m_goodsName = nullptr;
    QWidget *m_toolPanel = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btNotOK = nullptr;
    QPushButton *m_btJSLC = nullptr;
    QPushButton *m_btDYPZ = nullptr;
    QPushButton *m_btAssignJE = nullptr;
    QString m_stockDept;
    QString m_appliedDept;            // the header department the two above belong to
    Warehouse m_defaultWarehouse;
};

} // namespace meddesk
