/*
 * Fills the shared stock analysis window with opening, increase, decrease, closing and current
 * stock figures. A run puts the complete result into the model, and the radio choice then narrows
 * it through a row filter, so changing the choice needs no new query. Because the filter refers to
 * rows of the loaded set, it is cleared before that set is replaced and built again afterwards.
 * The ledger button takes its goods code from the current row and its place and dates from the
 * boxes.
 */
#include "ui/reports/Kc005Form.h"

#include "reports/StockAnalysis.h"
#include "reports/StockLedger.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/reports/CX_TZForm.h"
#include "ui/reports/StockPlaceBoxes.h"

#include <QButtonGroup>
#include <QDateEdit>

namespace meddesk {

namespace {

const QStringList kAnalysisCostColumns = {QStringLiteral("RKJE"), QStringLiteral("CKJE"), QStringLiteral("CBJJ"),
                                          QStringLiteral("JCJE")};

StockAnalysisWindowSetting Kc005Setting()
{
    StockAnalysisWindowSetting s;
    s.objectName = QStringLiteral("FormKc005");
    s.caption = QStringLiteral("器械库存分析表");
    s.printCode = QStringLiteral("KC005");
    s.ledgerButton = true;
    s.radioTitle = QStringLiteral("显示类型");
    s.radioItems = {QStringLiteral("全部显示"), QStringLiteral("不显示库存数量为零的器械"), QStringLiteral("仅显示库存数量有差异的器械")};
    s.radioChecked = 1;
    return s;
}

} // namespace

TFormKc005::TFormKc005(Connection *db, QWidget *parent) : StockAnalysisWindow(Kc005Setting(), db, parent)
{
    // RadioGroup1 already exists here because the base constructor creates it. The signal reports
    // clicks, so a run has to call RadioGroup1Click itself to apply the current choice.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    QList<GridColumn> columns;
    auto column = [&](const char *field, const char *caption, int chars) {
        GridColumn c = StockReportColumn(this, QString::fromLatin1(field), QString::fromUtf8(caption), chars);
        if (m_env.hideCost && kAnalysisCostColumns.contains(c.field))
            c.visible = false;
        columns << c;
    };
    column("QCSL", "期初|数量", 10);
    column("QCJE", "期初|金额", 10);
    column("RKSL", "本期增加|数量", 10);
    column("RKJE", "本期增加|金额", 10);
    column("CKSL", "本期减少|数量", 10);
    column("CKJE", "本期减少|金额", 10);
    column("JCSL", "结存|数量", 10);
    column("CBJJ", "结存|均价", 10);
    column("JCJE", "结存|金额", 10);
    column("KCSL", "当前库存|数量", 10);
    column("KCCY", "当前库存|差异", 10);
    column("BZ", "备注", 30);
    setFigureColumns(columns);
    DBGridEh1->setFrozenColumns(2);
}

void TFormKc005::tbHZClick()
{
    if (!m_db)
        return;
    const StockAnalysisRequest r = request();
    // The old filter holds row numbers of the old result, so it goes first. The rows are emptied
    // next, which leaves an empty grid instead of earlier figures if the run fails.
    m_model->setRowFilter(std::nullopt);
    m_model->setRowSet(RowSet());
    RowSet rows;
    if (!run(r, [&] { rows = RunStockAnalysis(*m_db, m_env, r); }))
        return;
    m_model->setRowSet(rows);
    RadioGroup1Click();
    ApplyGridLayout(DBGridEh1);
    // Done after ApplyGridLayout, so these columns end up hidden whatever visibility the layout
    // step leaves them with.
    if (m_env.hideCost)
        for (const QString &c : kAnalysisCostColumns)
            DBGridEh1->setColumnVisible(m_model->columnOf(c), false);
}

void TFormKc005::RadioGroup1Click()
{
    if (m_model->rowSet().rowCount() == 0)
        return;
    const int type = RadioGroup1->checkedId();
    // Choice 0 removes the filter and shows the whole set; choices 1 and 2 pass their number to
    // StockAnalysisShownRows, which returns the rows to keep.
    m_model->setRowFilter(type == 0 ? std::nullopt : std::optional<QList<int>>(StockAnalysisShownRows(m_model->rowSet(), type)));
}

void TFormKc005::tbTZClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    LedgerRequest request;
    request.goods = m_model->rowSet().text(row, u"SPBM");
    const StockPlaceBoxes place{DBLookupComboboxEh_BM, DBLookupComboboxEh_CK};
    request.dept = place.deptCode();
    request.warehouse = place.warehouseCode();
    request.from = DateTimePicker1->date();
    request.to = DateTimePicker2->date();
    request.withDates = true;
    TFormCX_TZ::openFor(request);
}

} // namespace meddesk
