/*
 * Shows the vouchers of one document, one at a time. The voucher number fills the combo with IDs,
 * and each change of the combo makes showVoucher replace the grid's rows. The columns and footers
 * are set up once and serve every voucher.
 */
#include "ui/kit/CX_JZPZForm.h"

#include "services/SmallDialogs.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace meddesk {

TFormCX_JZPZ::TFormCX_JZPZ(QWidget *owner, Connection &db, const QString &voucherNumber) : QDialog(owner), m_db(db)
{
    setObjectName(QStringLiteral("FormCX_JZPZ"));
    setWindowTitle(QStringLiteral("调阅记帐凭证"));
    m_ids = new QComboBox(this);
    m_ids->setObjectName(QStringLiteral("cbPZID"));
    m_model = new GridModel(this);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    // The model has a row set before its columns are declared; this one stays in the grid when the
    // document has no voucher.
    m_model->setRowSet(VoucherLines(m_db, QString()));
    GridColumn summary = MakeColumn(QStringLiteral("ZY"), QStringLiteral("摘要"), 200, true);
    summary.footer = {GridFooterCell::Text, QStringLiteral("合  计")};
    QList<GridColumn> columns{summary, MakeColumn(QStringLiteral("KMBM"), QStringLiteral("科目编码"), 90, true),
                              MakeColumn(QStringLiteral("KMQC"), QStringLiteral("科目全称"), 200, true)};
    // Both amount columns are built alike and summed in the footer, so the two totals can be
    // compared. The captions need fromUtf8, as Latin-1 would turn each of their bytes into a
    // character.
    for (const auto &[field, caption] : {std::pair{"JFJE", "借方金额"}, std::pair{"DFJE", "贷方金额"}}) {
        GridColumn c = MakeColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100, true);
        c.displayFormat = QStringLiteral("0.00");
        c.decimals = 2;
        c.footer = {GridFooterCell::Sum, {}};
        columns << c;
    }
    m_model->setColumns(columns);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("凭证编号："), this));
    top->addWidget(m_ids);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_grid);
    resize(720, 360);

    m_ids->addItems(VoucherIds(m_db, voucherNumber));
    // Connected after addItems, which already makes entry 0 current. setCurrentIndex(0) then
    // changes nothing and sends no signal, so the first voucher has to be loaded by the direct
    // call.
    connect(m_ids, &QComboBox::currentTextChanged, this, &TFormCX_JZPZ::showVoucher);
    if (m_ids->count() > 0) {
        m_ids->setCurrentIndex(0);
        showVoucher(m_ids->currentText());
    }
}

void TFormCX_JZPZ::showVoucher(const QString &id)
{
    m_model->setRowSet(VoucherLines(m_db, id));
}

} // namespace meddesk
