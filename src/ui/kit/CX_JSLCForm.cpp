/*
 * Shows how one document was settled, in a read-only grid. All the work is done in the
 * constructor: row 0 of the header supplies the document's number, date and XJS amount,
 * SettlementHistory returns the rows, and the declared columns pick their fields by name. The list
 * is read once, so a later change needs a new dialog.
 */
#include "ui/kit/CX_JSLCForm.h"

#include "base/DateText.h"
#include "services/SmallDialogs.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QVBoxLayout>

namespace meddesk {

TFormCX_JSLC::TFormCX_JSLC(QWidget *owner, Connection &db, const RowSet &header, const QString &kind) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_JSLC"));
    setWindowTitle(QStringLiteral("结算历程"));
    const QDate date = DateTimeFromVariant(header.value(0, u"RQ")).date();
    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    m_model->setRowSet(SettlementHistory(db, kind, header.text(0, u"ID"), date, header.decimal(0, u"XJS")));
    // SORT is declared with its visibility off and still counts as a model column, so RQ is column
    // 1, not 0.
    GridColumn sort = MakeColumn(QStringLiteral("SORT"), QStringLiteral("SORT"), 40, true);
    sort.visible = false;
    sort.tag = 1;
    GridColumn rq = MakeColumn(QStringLiteral("RQ"), QStringLiteral("单据日期"), 90, true);
    rq.displayFormat = QStringLiteral("YYYY-MM-DD");
    GridColumn je = MakeColumn(QStringLiteral("JE"), QStringLiteral("金额"), 100, true);
    je.displayFormat = QStringLiteral("0.00");
    je.decimals = 2;
    m_model->setColumns({sort, rq, MakeColumn(QStringLiteral("LX"), QStringLiteral("单据类型"), 80, true),
                         MakeColumn(QStringLiteral("ID"), QStringLiteral("单据编号"), 130, true), je,
                         MakeColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 80, true),
                         MakeColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 200, true)});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    // The layout is applied after the model and its columns are in place, since before that the
    // grid has no columns to arrange.
    ApplyGridLayout(m_grid, QStringLiteral("FormCX_JSLC"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(720, 320);
}

} // namespace meddesk
