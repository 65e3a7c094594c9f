/*
 * Builds extra controls for a document window's header row and supplies the lists behind its
 * drop-downs. The balance boxes work through two calls: AddPartnerBalanceBoxes stores a column
 * name in each box, and ShowPartnerBalances reads it back, so one list of boxes can be refilled
 * for partner after partner. The choice functions take the window and answer rows, as
 * DocumentHeaderField::choices expects.
 */
#include "ui/kit/DocumentHeaderBoxes.h"

#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/TextLookups.h"
#include "ui/kit/DocumentWindow.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace meddesk {

QComboBox *AddInvoiceTypeBox(QWidget *panel, QBoxLayout *row, const QString &caption, const QStringList &kinds)
{
    row->addWidget(new QLabel(caption, panel));
    auto *box = new QComboBox(panel);
    box->setObjectName(QStringLiteral("ComboBox_PJLX"));
    // Tag 9 marks a box that is enabled while the document is unaudited.
    box->setProperty("Tag", 9);
    box->addItems(kinds);
    row->addWidget(box);
    return box;
}

QCheckBox *AddLastPriceBox(QWidget *panel, QBoxLayout *row, const QString &caption)
{
    auto *box = new QCheckBox(caption, panel);
    box->setObjectName(QStringLiteral("CheckBox_Price"));
    row->addWidget(box);
    return box;
}

namespace {
const char *const kBalanceColumn = "meddeskBalanceColumn";
} // namespace

QList<QLineEdit *> AddPartnerBalanceBoxes(QWidget *panel, QBoxLayout *row,
                                          const QList<std::pair<QString, QString>> &columnsAndHints)
{
    QList<QLineEdit *> boxes;
    for (const auto &[column, hint] : columnsAndHints) {
        auto *box = new QLineEdit(panel);
        box->setObjectName(QStringLiteral("Edit_") + column);
        box->setReadOnly(true);
        box->setToolTip(hint);
        box->setProperty(kBalanceColumn, column);
        row->addWidget(box);
        boxes.append(box);
    }
    return boxes;
}

void ShowPartnerBalances(Connection &db, const QString &partnerCode, const QList<QLineEdit *> &boxes)
{
    const RowSet partner = partnerCode.isEmpty() ? RowSet() : PartnerRow(db, partnerCode);
    for (QLineEdit *box : boxes) {
        const QString column = box->property(kBalanceColumn).toString();
        // A code without a row counts like no code: the box is emptied and does not keep the
        // previous partner's balance.
        const Decimal v = partner.isEmpty() ? Decimal() : partner.decimal(0, column);
        box->setText(v.isZero() ? QString() : v.toString());
    }
}

RowSet UserDepartmentChoices(DocumentWindow &window)
{
    return OpenDepartmentList(window.connection(), CurrentLogin(), false, true, false);
}

std::function<RowSet(DocumentWindow &)> DepartmentEmployeeChoices(const QString &post)
{
    // The post is fixed here, but the department is read from the header at each call, so a refill
    // after a department change lists the new department's people.
    return [post](DocumentWindow &window) {
        return OpenEmployeeList(window.connection(), CurrentLogin(), window.document().header.text(0, u"BMBM"), post,
                                false);
    };
}

RowSet PaymentTermChoices(DocumentWindow &)
{
    // There is no MC column, so the header panel sees a list without names and also accepts a
    // typed term such as 45.
    RowSet rows({{QStringLiteral("BM"), FieldType::Text}});
    for (const char *days : {"30", "50", "100", "270", "360"})
        rows.appendRow({QString::fromLatin1(days)});
    return rows;
}

const QStringList &ReceiptKinds()
{
    static const QStringList kinds = {QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")};
    return kinds;
}

} // namespace meddesk
