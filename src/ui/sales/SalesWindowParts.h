#pragma once

#include "base/RowSet.h"
#include "documents/DocumentService.h"
#include "documents/sales/SalesTerms.h"
#include "ui/kit/DocumentActions.h"
#include "ui/kit/DocumentDeclaration.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace meddesk {

class Connection;
class DocumentWindow;

// The line columns of a sales window (order, return, replenishment) in the order given, each as
// the one table of sales line columns has it (caption, width, typed or not, ellipsis button,
// footer sum); a field in brackets ("[YJ_HS]") starts hidden (the column settings can show it).
QList<DocumentColumn> SalesLineColumns(const QStringList &fields);
// The header boxes every sales window starts with: the customer DWBM and its name, the department
// (the user's departments), the salesman of the department's "销售岗" and his name.
QList<DocumentHeaderField> SalesPartyFields();
// The candidate list of a sales window's reference picker: number, date, department, customer,
// the totals, salesman, maker, auditor and remark.
QList<std::pair<QString, QString>> SalesReferenceColumns();

// The customer controls of a sales window's panel: the picker btTS "客户...", the customer's
// balances 预收余额, 应收余额, 应付余额 and the sales kind box DBComboBox_LX ("批发", "零售").
struct SalesCustomerControls {
    QPushButton *picker = nullptr;
    QList<QLineEdit *> balances;
    QComboBox *kindBox = nullptr;
};
SalesCustomerControls AddSalesCustomerControls(QWidget *panel, QBoxLayout *row);
// The customer rule's question when several partners match: the partner list over them, answering
// the row the list stood on and whether it was confirmed.
std::function<bool(const RowSet &partners, int &row)> PickCustomerFromList(Connection &db);
// A barcode-box text naming a settlement method the documents offer: the header's JSFSBM takes
// it, which runs the window's choice of method. False for any other text.
bool TakeSettlementMethodCode(DocumentWindow &window, const QString &text);

// The customer side of a sales document window: the customer picker btTS, the customer's
// balances, the sales kind box DBComboBox_LX ("批发"/"零售", retail only without CanUsePFJ) and the
// customer rule of the kind's SalesTerms (the partner list among several, the overdue unpaid list
// where the kind checks it), whose re-pricing a typed, picked or default customer, a new sales
// kind and the whole-document discount run. The window forwards its hooks to it.
class SalesCustomerPart : public QObject {
    Q_OBJECT
public:
    // Builds its controls into `row` of `panel` (a panel tagged 222).
    SalesCustomerPart(DocumentWindow &window, const QString &kind, QWidget *panel, QBoxLayout *row);

    SalesTerms &terms() { return m_terms; }
    const SalesTerms &terms() const { return m_terms; }
    QString salesKind() const { return m_salesKind; }
    QComboBox *kindBox() const { return m_kindBox; }
    // Each line the customer rule priced again that is not a gift (the outbound's gift
    // promotion); none: nothing more.
    std::function<void(DocumentRows &lines, int row)> linePriced;

    // The last-price box "使用当前客户最近一次购买价格" into `row` of `panel`: while ticked the rule
    // prices the lines at the customer's last sales; a click runs the rule again. Without it
    // never ticked.
    QCheckBox *addLastPriceBox(QWidget *panel, QBoxLayout *row);
    QCheckBox *lastPriceBox() const { return m_lastPrice; }
    bool lastPriceTicked() const;
    // "消费[&X]" in the tool bar before "退出[&E]": the purchase history of the header's customer.
    void addPurchaseHistoryButton();

    // The customer rule for a code typed into DBEdit_DWBM (typed) or given by the program.
    CustomerRuleResult applyCustomer(const QString &code, bool typed);
    // The header hooks: a customer code typed; LX and ZDZK changed. True when taken.
    bool headerTextTyped(const QString &column, const QString &text);
    bool headerValueChanged(const QString &column);
    // After a load: a new document takes the sales kind and the default customer; a stored one
    // its customer's terms and its sales kind.
    void loaded(LoadResult result);
    void showBalances();
    void stateRefreshed();
    // FocusSalesKind and PickPartner; true when handled.
    bool hotKey(DocumentAction action);
    // The sales kind LX and, with the last-price box, its DJ remembered in the Default.ini section.
    void readChoices(const QString &section);
    void writeChoices(const QString &section) const;
    bool busy() const { return m_busy; }

private:
    void setKindBox(const QString &kind);
    CustomerQuestions questions();
    void showCustomer();
    void applyWholeDiscount();

    DocumentWindow &m_w;
    SalesTerms m_terms;
    QString m_salesKind;
    QPushButton *m_picker = nullptr;
    QComboBox *m_kindBox = nullptr;
    QCheckBox *m_lastPrice = nullptr;
    QList<QLineEdit *> m_balances;
    bool m_retailOnly = false;
    bool m_busy = false;
};

} // namespace meddesk
