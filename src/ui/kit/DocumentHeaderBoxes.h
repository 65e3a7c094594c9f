#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace meddesk {

inline const QString kLastSupplierPriceText = QStringLiteral("使用当前供货商最近一次供货价格");
inline const QString kLastCustomerPriceText = QStringLiteral("使用当前客户最近一次购买价格");

// Boxes of a document window's header row beside the declared ones: the invoice-type drop-down
// ComboBox_PJLX behind its caption, and the last-price box CheckBox_Price (the partner's last
// price for a new line).
QComboBox *AddInvoiceTypeBox(QWidget *panel, QBoxLayout *row, const QString &caption, const QStringList &kinds);
QCheckBox *AddLastPriceBox(QWidget *panel, QBoxLayout *row, const QString &caption = kLastSupplierPriceText);

class Connection;
class DocumentWindow;
class RowSet;

// Choice lists of header boxes (DocumentHeaderField::choices): the departments in use within the
// user's scope; the department's employees of a post; the payment terms 30, 50, 100, 270 and 360
// days; the receipt kinds "收据", "普通发票", "增值税发票" of the invoice-type box.
RowSet UserDepartmentChoices(DocumentWindow &window);
std::function<RowSet(DocumentWindow &)> DepartmentEmployeeChoices(const QString &post);
RowSet PaymentTermChoices(DocumentWindow &window);
const QStringList &ReceiptKinds();

// Read-only boxes Edit_<column> for a partner's balances ({BM_WLDW column, hint}), in order.
QList<QLineEdit *> AddPartnerBalanceBoxes(QWidget *panel, QBoxLayout *row,
                                          const QList<std::pair<QString, QString>> &columnsAndHints);
// Shows the partner's balances in those boxes: empty for 0 and without a partner.
void ShowPartnerBalances(Connection &db, const QString &partnerCode, const QList<QLineEdit *> &boxes);

} // namespace meddesk
