#pragma once

#include "documents/inventory/SplitDocument.h"
#include "ui/kit/DocumentWindow.h"

#include <memory>

class QEventLoop;

namespace meddesk {

// The two views of a split document "拆零单" over one SplitController: the pack in the header
// boxes DBEdit_BM (the pack goods), DBEdit_PH (its batch) and DBEdit_SL (the packs), btTS (the
// goods picker), btPH (the batch picker), tbCL "定义[&C]" (the split definition); lines only from
// the pack's definition.
class SplitDocumentWindow : public DocumentWindow {
    Q_OBJECT
public:
    // The pack typed or picked: `exact` by code, else as a search text. False when none was
    // taken (the message was shown).
    bool lookupPack(const QString &text, bool exact);
    // btTS, btPH: the pickers of the pack and of its batch.
    bool pickPack();
    bool pickBatch();

protected:
    SplitDocumentWindow(DocumentWindowDeclaration declaration, QWidget *parent);

    // Where the pack comes from: the window's stock department and header warehouse, the
    // dialog's stock department and any of its warehouses.
    virtual SplitPlace splitPlace() const = 0;
    // The header places a pack lookup needs first (the window's department and warehouse).
    virtual bool packPlaceGiven() { return true; }

    void afterLoad(LoadResult result) override;
    bool headerTextTyped(const QString &column, const QString &text) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    bool ownHotKeyAction(DocumentAction action) override;
    QString printVariable(const QString &name, int line) override;
    void docStateRefreshed() override;

private:
    SplitController controller() const { return SplitController(connection(), splitPlace()); }
    // The header boxes and the lines shown again after the controller changed them; a warning
    // when it had one.
    void showSplit(const QString &warning);
    // The header values a refused entry restores.
    struct PackState {
        QVariant pack, batch, packs;
    };
    PackState packState() const;
    void restore(const PackState &state);
    // A new number of packs typed into DBEdit_SL.
    void packsTyped();

    PackState m_shown; // what the boxes showed before the entry being handled
};

// The counter's split of a sales line: a modal dialog on a new split document of the sales
// department's stock department, the line's goods set as the pack with its earliest-expiring
// batch, one pack and its lines; no department, warehouse or person box; Esc closes it. A
// successful audit fills the results and closes it; a close without one leaves them empty (a
// saved unaudited split stays for the split window).
class TFormKC_CLD_POS : public SplitDocumentWindow {
    Q_OBJECT
public:
    // The dialog for line `line` of a sales outbound (`salesHeader` holds its BMBM, `salesLines`
    // the line's SPBM). Show it with exec(), then read the results.
    static std::unique_ptr<TFormKC_CLD_POS> CreateForLine(QWidget *owner, const DocumentRows &salesHeader,
                                                          const DocumentRows &salesLines, int line);
    // Shows the dialog modally until it closes.
    void exec();

    // After a successful audit: the pack's goods code, and the goods code and batch of the first
    // unit line. Empty otherwise.
    QString ResultPackCode;
    QString ResultUnitCode;
    QString ResultUnitBatch;

    const QString &packStockDept() const { return m_stockDept; }

protected:
    SplitPlace splitPlace() const override;
    void afterLoad(LoadResult result) override;
    void afterPosted(PostAction action, bool ok) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormKC_CLD_POS(const QString &salesDept, const QString &goodsCode);

    QString m_stockDept;
    QString m_stockDeptName;
    QString m_goodsCode;
    QEventLoop *m_loop = nullptr;
};

// The split document window "拆零单" of the stock department: department, warehouse and the
// person who splits ("库管岗,销售岗"); the pack needs department and warehouse first; it stays
// open after an audit.
class TFormKC_CLD : public SplitDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_CLD(QWidget *parent = nullptr);

protected:
    SplitPlace splitPlace() const override;
    bool packPlaceGiven() override;
    void afterLoad(LoadResult result) override;
    void departmentChanged() override;
};

} // namespace meddesk
