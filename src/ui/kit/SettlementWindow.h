#pragma once

#include "base/RowSet.h"
#include "ui/kit/DocumentWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace meddesk {

struct SettlementKind;

// The declarations the settlement windows share: the settled-document line columns with the
// amount this document settles (XJS) under its caption; the department and person boxes
// (persons of the post "结算岗"); the settlement-method box with its name.
QList<DocumentColumn> SettledLineColumns(const QString &amountCaption);
QList<DocumentHeaderField> SettlementDepartmentPersonFields();
QList<DocumentHeaderField> SettlementMethodFields();
// The partner row (none: empty) into the header: code and name, its contact department (or the
// user's) with the department's consequences, its contact person (or the user).
void ApplyPartnerRow(DocumentWindow &window, const RowSet &partner);

// The object names that differ between the settlement windows.
struct SettlementWindowNames {
    QString windowClass; // "TFormJS_SKD"
    QString amountBox;   // the ZJE box: "DBEdit_SS"
    QString totalText;   // the total's static text: "stSKHJ"
    bool hideOnBehalfWhenAudited = false; // the payment hides CheckBox2 once audited
};

// The settlement variant of the document window, read from a settlement kind: partner,
// department, person and settlement method in the header, the partner's balances, the listed
// open documents as lines with the amount this document settles (XJS, the only editable column),
// the advance box (CheckBox1) and the on-behalf box (CheckBox2, remembered per computer), the
// automatic allocation (tbAuto) and the new listing (tbRefresh). An audited document keeps its
// remark editable and the save button writes it alone.
class SettlementWindow : public DocumentWindow {
    Q_OBJECT
public:
    SettlementWindow(const DocumentKind &kind, const SettlementWindowNames &names, QWidget *parent = nullptr);
    ~SettlementWindow() override;

    const SettlementKind &settlement() const { return *m_kind; }

    enum class PartnerSource { Typed, Picked };
    // Partner entry: the header takes the partner, its contact department and person, shows its
    // balances and lists its open documents. False when no partner was taken.
    bool applyPartner(const QString &text, PartnerSource source);
    // The open documents of the partner as the lines (none on an advance document).
    void listOpenDocuments();
    // tbAuto: the amount spread over the lines from the first.
    bool autoAllocate();
    // tbSave: the document's save, or on an audited document its remark alone.
    bool saveSettlement();

protected:
    void afterLoad(LoadResult result) override;
    void totalsRefreshed() override;
    bool ownHotKeyAction(DocumentAction action) override;
    bool hotKeyAllowed(DocumentAction action) override;
    void readChoices() override;
    void writeChoices() override;
    void showSettlementHistory() override;
    void showVoucher(const QString &voucherNumber) override;
    void departmentChanged() override;
    void afterPosted(PostAction action, bool ok) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildExtras(const SettlementWindowNames &names);
    void pickPartner();
    void showBalances();
    void showTotal();
    void applyTotals(bool keepAmounts);
    void applyMethod();
    void amountEdited();
    void reductionEdited();
    void advanceClicked();
    void onBehalfClicked();
    void showOwnState();
    bool advance() const;
    // A typed amount that is no number: the message, and the box shows the value it keeps.
    void checkTypedAmount(QLineEdit *box, const QString &column, const QString &caption);

    const SettlementKind *m_kind = nullptr;
    bool m_reductionRight = false;
    bool m_hideOnBehalfAudited = false;
    QString m_appliedPartner; // the partner code the header last took
    bool m_busy = false;   // the window itself changes the header or the lines
    bool m_shown = false;  // the current document was loaded and shown
    bool m_linesAtStart = true; // the lines were just opened or listed and not moved since
    DataGrid *m_lineGrid = nullptr;
    QCheckBox *m_advanceBox = nullptr;  // CheckBox1
    QCheckBox *m_onBehalfBox = nullptr; // CheckBox2
    QLabel *m_total = nullptr;          // stSKHJ / stFKHJ
    QPushButton *m_btTS = nullptr;
    QToolButton *m_tbAuto = nullptr;
    QToolButton *m_tbRefresh = nullptr;
    QLineEdit *m_balance[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace meddesk
