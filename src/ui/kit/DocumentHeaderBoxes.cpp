#include "ui/kit/DocumentHeaderBoxes.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace meddesk {

QComboBox *AddInvoiceTypeBox(QWidget *panel, QBoxLayout *row, const QString &caption, const QStringList &kinds)
{
    row->addWidget(new QLabel(caption, panel));
    auto *box = new QComboBox(panel);
    box->setObjectName(QStringLiteral("ComboBox_PJLX"));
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

} // namespace meddesk
