/*
 * Fills a grid dialog once, in its constructor: the rows come from a single AmortisationHistory
 * call for one document line, and nothing here reads them again. CreateForLine is the guarded way
 * in, because the constructor uses the line index as given. The model, the grid and the layout are
 * children of the dialog, so deleting it frees them.
 */
#include "ui/settlement/CX_TXLCForm.h"

#include "documents/DocumentRows.h"
#include "documents/settlement/MoneyKinds.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"

#include <QVBoxLayout>

namespace meddesk {

TFormCX_TXLC::TFormCX_TXLC(QWidget *owner, Connection &db, const QString &deferredNumber, const DocumentRows &lines,
                           int line)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_TXLC"));
    setWindowTitle(QStringLiteral("摊销历程"));
    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    // The line is identified by its four code fields together with the document number, not by its
    // row number.
    m_model->setRowSet(AmortisationHistory(db, deferredNumber, lines.text(line, u"KMBM"), lines.text(line, u"KM1BM"),
                                           lines.text(line, u"KM2BM"), lines.text(line, u"KM3BM")));
    GridColumn rq = MakeColumn(QStringLiteral("RQ"), QStringLiteral("开单日期"), 90, true);
    rq.displayFormat = QStringLiteral("YYYY/MM/DD");
    rq.footer = {GridFooterCell::Text, QStringLiteral("合 计")};
    GridColumn xtx = MakeColumn(QStringLiteral("XTX"), QStringLiteral("本次摊销"), 100, true);
    xtx.displayFormat = QStringLiteral("0.00");
    xtx.decimals = 2;
    xtx.footer = {GridFooterCell::Sum, {}};
    m_model->setColumns({rq, MakeColumn(QStringLiteral("ID"), QStringLiteral("单据编号"), 130, true), xtx,
                         MakeColumn(QStringLiteral("JBRMC"), QStringLiteral("经办人"), 80, true),
                         MakeColumn(QStringLiteral("BZ"), QStringLiteral("备注"), 200, true)});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    ApplyGridLayout(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(620, 320);
}

TFormCX_TXLC *TFormCX_TXLC::CreateForLine(QWidget *owner, Connection &db, const QString &deferredNumber,
                                          const DocumentRows &lines, int line)
{
    if (line < 0 || line >= lines.rowCount())
        return nullptr;
    return new TFormCX_TXLC(owner, db, deferredNumber, lines, line);
}

} // namespace meddesk
