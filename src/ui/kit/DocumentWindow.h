#pragma once

#include "documents/DocumentService.h"
#include "services/Defaults.h"
#include "services/DocumentOpenerRegistry.h"
#include "services/HotKeys.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintLayout.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentDeclaration.h"
#include "ui/kit/MdiChild.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLayout;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
struct BatchTakingSettings;
struct GoodsTextMatch;
class DocumentHeaderPanel;
class DocumentHotKeyMap;
class DocumentLineBatches;
class DocumentLineEditor;
class DocumentLineSources;

inline const QString kAddGoodsQuestion = QStringLiteral("无符合条件的器械,您打算现在添加吗?");
inline const QString kCloseQuestionText = QStringLiteral("数据还没有保存，您确信要退出吗？");
inline const QString kNoGoodsText = QStringLiteral("无符合条件的器械！");
inline const QString kPrintDoneText = QStringLiteral("打印完成！");
inline const QString kGridHintText = QStringLiteral("双击－显示器械图例（片） 、库存数量");
// The document shown with unsaved edits was audited or deleted in another window or on another
// computer meanwhile; the edits stay in the window.
inline const QString kAuditedElsewhereText =
    QStringLiteral("该单据已在其他窗口或其他电脑上审核通过，本窗口中未保存的修改不能再保存到该单据。\n\n"
                   "您的修改仍保留在窗口中，请记下需要的内容后重新打开该单据。");
inline const QString kRemovedElsewhereText =
    QStringLiteral("该单据已在其他窗口或其他电脑上删除，本窗口中未保存的修改不能再保存到该单据。\n\n"
                   "您的修改仍保留在窗口中，请记下需要的内容后重新打开该单据。");

// ---- The hooks of a concrete document window ---------------------------------------------------
//
// A document window is the frame below and five parts, each with its own state and widgets:
//   the header panel   (DocumentHeaderPanel.h)  header boxes, date, memo, choice lists, department
//   the line editor    (DocumentLineEditor.h)   grid and model, cell editing, typed codes, the
//                                               barcode box, recalculation and totals
//   the line sources   (DocumentLineSources.h)  the reference menu and the spreadsheet import
//   the line batches   (DocumentLineBatches.h)  batch taking, batch picker, serial numbers
//   the hot-key map    (DocumentHotKeyMap.h)    key to DocumentAction, and running an action
// A part asks the window (its client) through the hooks of its group; a concrete window declares
// its data (DocumentWindowDeclaration) and overrides only the hooks for what is its own.

// The frame: loading, audit, print and the remembered choices.
class DocumentFrameHooks {
public:
    // After a number was loaded (New or Existing) and shown.
    virtual void afterLoad(LoadResult) {}
    // Remembered choices of the kind's Default.ini section: the frame calls writeChoices when the
    // window closes; a concrete window calls readChoices at the end of its constructor.
    virtual void readChoices() {}
    virtual void writeChoices() {}
    // The settlement-history (btJSLC) and voucher (btDYPZ) dialogs of the document.
    virtual void showSettlementHistory() {}
    virtual void showVoucher(const QString & /*voucherNumber*/) {}
    // Further conditions of printing (the company details); false stops the print.
    virtual bool printAllowed() { return true; }
    // After an audit (PostAction::Audit) or its cancelling, by button or hot key; ok when it went
    // through (the window re-reads what the posting changed).
    virtual void afterPosted(PostAction /*action*/, bool /*ok*/) {}
    // After the buttons and boxes were enabled for the document's state (the window's own).
    virtual void docStateRefreshed() {}
    // Printing with the program's own format: the window may change the rows per page and the
    // copies before the print is laid out.
    virtual void preparePrint(ResolvedPrintFormat & /*format*/) {}
    // A print variable the window answers itself, asked before the document variables for the
    // line `line` (-1: none); kNoAnswer leaves it to them.
    virtual QString printVariable(const QString & /*name*/, int /*line*/) { return kNoAnswer; }

protected:
    ~DocumentFrameHooks() = default;
};

// The header panel.
class DocumentHeaderHooks {
public:
    // After the header department changed (the stock-in re-assigns its line warehouses).
    virtual void departmentChanged() {}
    // After the user typed or chose a value into a header box (the value is in the header row).
    virtual void headerEdited(const QString & /*column*/) {}
    // A text typed into a header box without a choice list, when the box is left with a text
    // other than the one it showed (a customer code looked up); true when the window took it.
    virtual bool headerTextTyped(const QString & /*column*/, const QString & /*text*/) { return false; }
    // A header value changed through a box, a list or setHeaderValue (not while the boxes are
    // filled from the row): the sales kind and the whole-document discount re-price the lines.
    virtual void headerValueChanged(const QString & /*column*/) {}

protected:
    ~DocumentHeaderHooks() = default;
};

// The line editor: a goods row on its way into a line, a typed value, the totals.
class LineEditorHooks {
public:
    // Before typed text or a scan is looked up among the goods; false stops it (the window has
    // shown why), so a refusal comes before any choice list.
    virtual bool beforeGoodsLookup(int /*row*/) { return true; }
    // The devices a typed text found, before the choice list; the window may drop those it
    // cannot take (the return keeps what the stock department holds).
    virtual void filterGoodsMatches(int /*row*/, RowSet & /*found*/) {}
    // A goods row about to fill a line (typed, picked or scanned); false refuses it (the window
    // has shown why).
    virtual bool acceptGoods(int /*row*/, const RowSet & /*goods*/) { return true; }
    // The line was filled from the goods row (the recalculation is paused; the price column
    // leads it afterwards).
    virtual void afterGoodsFilled(int /*row*/, const RowSet & /*goods*/) {}
    // The price of a line just filled from its goods row (before afterGoodsFilled): sets it and
    // returns the field the recalculation follows (empty: the line is priced whole). The window's
    // default puts the declaration's goodsPriceColumn into its linePriceColumn.
    virtual QString priceNewLine(int row, const RowSet &goods) = 0;
    // After a line was appended (XH and ID set); before a line is deleted.
    virtual void afterLineAppended(int /*row*/) {}
    virtual void beforeLineDeleted(int /*row*/) {}
    // Before the totals are refreshed (mode Line: after the edit of line `row`).
    virtual void beforeTotals(TotalsMode /*mode*/, int /*row*/) {}
    // A typed line value before it is stored; false refuses it, the value may be adjusted.
    virtual bool lineValueAccepted(int /*row*/, const QString & /*field*/, QVariant & /*value*/) { return true; }
    // A typed text the line column's type cannot take (no number); the cell keeps its value.
    virtual void typedTextRefused(int /*row*/, const QString & /*field*/, const QString & /*text*/) {}
    // After the header totals were summed from the lines (unaudited documents).
    virtual void totalsRefreshed() {}
    // A barcode-box text of at most two characters the window takes itself (a settlement-method
    // code); true when taken.
    virtual bool barcodeShortCode(const QString & /*text*/) { return false; }
    // How a typed text or scan of a mode (1 to 4) is looked up among the goods (the match holds
    // the stock conditions of a scan); the window may join the stock of its stock department.
    virtual void adjustGoodsMatch(int /*mode*/, GoodsTextMatch & /*match*/) {}

protected:
    ~LineEditorHooks() = default;
};

// The line sources: references and the spreadsheet import.
class LineSourceHooks {
public:
    // After an import appended lines from `firstNew` on (completing them from the goods).
    virtual void afterImport(int /*firstNew*/) {}
    // The chosen source document of a reference (empty when none was chosen). The window's
    // default copies the source's partner and lines (DocumentLineSources::copySourceLines).
    virtual void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) = 0;

protected:
    ~LineSourceHooks() = default;
};

// The line batches: where an outgoing line's stock lies, and the batch and serial dialogs.
class LineBatchHooks {
public:
    // The warehouse the batch picker and the serial dialog of an outgoing line draw from; empty:
    // every warehouse of the stock department. Default: the line's or the header's CKBM.
    virtual QString lineStockWarehouse(int row) const = 0;
    // The batch picker (403) and the serial-number dialog (405) of the current line; the
    // window's defaults are DocumentLineBatches::chooseBatch and chooseSerials.
    virtual bool chooseLineBatch() = 0;
    virtual bool chooseLineSerials() = 0;
    // Where a typed quantity of line `row` takes its batches from and how the lines are costed.
    virtual void adjustBatchSettings(int /*row*/, BatchTakingSettings & /*settings*/) {}

protected:
    ~LineBatchHooks() = default;
};

// The hot-key map.
class HotKeyHooks {
public:
    // An action the shared map does not handle (or has no control for); true when handled.
    virtual bool ownHotKeyAction(DocumentAction) { return false; }
    // Before any action runs (the shared ones too); false: the key does nothing (a right missing).
    virtual bool hotKeyAllowed(DocumentAction) { return true; }

protected:
    ~HotKeyHooks() = default;
};

// ---- The frame --------------------------------------------------------------------------------

// The base of every document window: the number box Edit_ID (loading when the focus leaves it),
// the tool buttons and the audit buttons, the document states, save, audit, delete, print and
// export after a quiet save, the close question and the review mode of the approval centre. The
// header, the lines, the line sources, the batches and the hot keys are its parts.
class DocumentWindow : public QWidget,
                       protected DocumentFrameHooks,
                       protected DocumentHeaderHooks,
                       protected LineEditorHooks,
                       protected LineSourceHooks,
                       protected LineBatchHooks,
                       protected HotKeyHooks {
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
    // An open document the user may change: unaudited and not in review mode.
    bool isEditable() const { return m_doc.isOpen() && !m_doc.isAudited() && !m_review; }

    // The parts.
    DocumentHeaderPanel &headerPanel() const { return *m_header; }
    DocumentLineEditor &lineEditor() const { return *m_lines; }
    DocumentLineSources &lineSources() const { return *m_sources; }
    DocumentLineBatches &lineBatches() const { return *m_batches; }
    DocumentHotKeyMap &hotKeyMap() const { return *m_hotKeyMap; }

    QLineEdit *numberBox() const { return m_editId; }
    DataGrid *grid() const;
    GridModel *lineModel() const;
    QLineEdit *headerEdit(const QString &column) const;
    // The code a header box holds: a choice box shows the chosen name and keeps the code behind it.
    QString headerCode(const QString &column) const;
    QDateTimeEdit *headerDateTime(const QString &column) const;
    // Refills the choice lists of the header boxes that declare them.
    void refreshHeaderChoices();
    QLineEdit *barcodeBox() const;

    // The loader: runs once after the number box changed (how the document opener shows a
    // document: set Edit_ID, then call this).
    void Edit_IDExit();
    // Sets the number box and loads it.
    void openNumber(const QString &number);
    // With a number list: opens the last number of the list (the latest document), if any.
    void openLatestNumber();
    // Review mode of the approval centre: loads the number, appends "<word>( 单号: n )" to the
    // caption and turns the window into a read-only viewer whose audit buttons stay usable.
    void openForReview(const QString &number, const QString &word = QStringLiteral("审核 ( 单号: "));
    bool isReviewMode() const { return m_review; }
    // The approval centre's CreateForCheck: shows a window opened for review modally until it is
    // closed, then frees it.
    static void showReviewModally(DocumentWindow *window);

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
    // btAssignJE: the amount allocation over the settlement lines (combined method only).
    bool assignAmounts();
    // A save without the success message (before print and export); true for an audited document.
    bool quietSave();
    bool canAudit() const;            // btOK enabled
    // The shown document holds changes not saved that were made after it was loaded.
    bool hasUnsavedWork() const;
    // Before another number replaces the shown document: asks the close question when there is
    // unsaved work; true when the document may go.
    bool mayLeaveDocument();
    bool canCancelAudit() const;      // btNotOK enabled

    // Runs a hot-key action; false when the window has no control for it or it may not run now.
    bool runHotKeyAction(DocumentAction action);
    bool runHotKeyAction(int action) { return runHotKeyAction(static_cast<DocumentAction>(action)); }
    const HotKeyList &hotKeys() const;
    void reloadHotKeys();

    // Line editing (the line editor): the edited field of a line goes through the shared
    // recalculation and the totals. Returns false when the value was refused.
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

    // The line sources: tbImport (the spreadsheet import into the lines) and an item of the
    // reference menu (the source picker, then the chosen document's lines).
    bool importLines();
    bool referTo(int referenceIndex);

    // The header department changed: stock department, default warehouse, person cleared, the
    // only warehouse of a header-warehouse kind; then the window's own departmentChanged().
    void applyDepartment(const QString &code);
    const QString &stockDept() const;
    const Warehouse &defaultWarehouse() const;

    // The line batches: the batch picker (403), the serial-number dialog (405) and the stock
    // distribution (410) of the current line, and an outgoing line's typed quantity spread over
    // its batches (TakeStockBatches).
    bool chooseLineBatch() override;
    bool chooseLineSerials() override;
    bool showStockDistribution();
    bool takeBatches(int row, const QString &quantityText);

    // Header row values: writes the value and refreshes its box.
    void setHeaderValue(const QString &column, const QVariant &value);
    void refreshTotals(TotalsMode mode = TotalsMode::Bulk, int row = -1);
    void refreshDocState();
    // Many lines changed in place (re-priced): the grid shows them all again with their footers.
    void linesChanged();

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
    // The window of a review closed.
    void reviewClosed();

protected:
    // The defaults of the hooks that need the parts.
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    // The settlement history (TFormCX_JSLC) of the header under the kind's code and the voucher
    // (TFormCX_JZPZ) of the number.
    void showSettlementHistory() override;
    void showVoucher(const QString &voucherNumber) override;
    QString lineStockWarehouse(int row) const override;
    QString priceNewLine(int row, const RowSet &goods) override;
    // The declaration's hot-key actions (every action when it names none).
    bool hotKeyAllowed(DocumentAction action) override;

    // For concrete windows: the shared recalculation of one line field, showing a changed line,
    // reloading the grid, and the guards of the recalculation.
    void recalcLineField(int row, const QString &field);
    void showLine(int row);
    void reloadLines(int row = -1);
    LineGuards &lineGuards();

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class DocumentHeaderPanel;
    friend class DocumentHotKeyMap;
    friend class DocumentLineBatches;
    friend class DocumentLineEditor;
    friend class DocumentLineSources;

    void buildWindow();
    void buildToolBar(QWidget *panel);
    void buildButtons(QLayout *row);
    void installKeyFilter(QWidget *root);
    void closeDocument();
    void showDocument();
    // After a document was loaded into m_doc: shows it and runs the kind's after-load hooks.
    void showLoaded(LoadResult result);
    // Puts a number into the box without loading it.
    void showNumber(const QString &number);
    void focusHeaderColumn(const QString &column);
    // A saved document's number joins the number list once.
    void rememberNumber();
    // On activation: a document audited, cancelled or deleted elsewhere since it was shown is
    // shown anew when it holds no unsaved work; with unsaved work the user is told once.
    void checkStoredDocument();

    DocumentWindowDeclaration m_decl;
    Connection *m_db = nullptr;
    std::unique_ptr<DocumentService> m_service;
    Document m_doc;
    bool m_armed = false;
    bool m_review = false;
    // The change elsewhere the user was told of for the document shown.
    DocumentChange m_toldChange = DocumentChange::None;
    bool m_watchingFrame = false;
    QString m_baseCaption;
    // What a new document started with (its defaults), to tell typed work from them.
    struct Started {
        RowSet header, lines, settlement;
    } m_started;

    std::unique_ptr<DocumentHeaderPanel> m_header;
    std::unique_ptr<DocumentLineEditor> m_lines;
    std::unique_ptr<DocumentLineSources> m_sources;
    std::unique_ptr<DocumentLineBatches> m_batches;
    std::unique_ptr<DocumentHotKeyMap> m_hotKeyMap;

    QLineEdit *m_editId = nullptr;
    QComboBox *m_numberList = nullptr; // ComboBox1 around Edit_ID (declaration numberList)
    QWidget *m_toolPanel = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btNotOK = nullptr;
    QPushButton *m_btJSLC = nullptr;
    QPushButton *m_btDYPZ = nullptr;
    QPushButton *m_btAssignJE = nullptr;
    QPushButton *m_btExit = nullptr; // the review window's own exit
};

} // namespace meddesk
