#include "ui/reports/Kc005Form.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/StockAnalysis.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/reports/CX_TZForm.h"
#include "ui/reports/StockPlaceBoxes.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QStringList kAnalysisCostColumns = {QStringLiteral("RKJE"), QStringLiteral("CKJE"), QStringLiteral("CBJJ"),
                                          QStringLiteral("JCJE")};


} // namespace

TFormKc005::TFormKc005(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin()))
{
    setObjectName(QStringLiteral("FormKc005"));
    setWindowTitle(QStringLiteral("器械库存分析表"));
    resize(1100, 620);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &caption, void (TFormKc005::*handler)()) {
        connect(AddBarButton(ToolBar1, QString::fromLatin1(name), caption), &QToolButton::clicked, this, handler);
    };
    button("tbHZ", QStringLiteral("汇总[&H]"), &TFormKc005::tbHZClick);
    button("tbTZ", QStringLiteral("台帐[&T]"), &TFormKc005::tbTZClick);
    button("tbDC", QStringLiteral("导出[&O]"), &TFormKc005::tbDCClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &TFormKc005::tbPrintClick);
    connect(AddBarButton(ToolBar1, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    const StockRangePanel range = AddStockRangePanel(this, m_db, m_env.workingDate);
    QWidget *panel = range.panel;
    QHBoxLayout *top = range.row;
    DateTimePicker1 = range.period.from;
    DateTimePicker2 = range.period.to;
    DBLookupComboboxEh_BM = range.place.dept;
    DBLookupComboboxEh_CK = range.place.warehouse;
    DBLookupComboboxEh_LB = range.category;
    RadioGroup1 = AddStockRadioGroup(panel, top, QStringLiteral("显示类型"), {QStringLiteral("全部显示"), QStringLiteral("不显示库存数量为零的器械"),
                                      QStringLiteral("仅显示库存数量有差异的器械")}, 1);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    top->addStretch();

    DBGridEh1 = AddResultGrid(this, m_model);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    QList<GridColumn> columns = StockDeviceColumns(this);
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
    m_model->setColumns(columns);
    DBGridEh1->setFrozenColumns(2);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        const int row = currentRow();
        if (row >= 0 && !m_model->rowSet().text(row, u"SPBM").isEmpty())
            ShowGoodsPicture(m_model->rowSet().text(row, u"SPBM"));
    });
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(ProgressBar1);
}

void TFormKc005::tbHZClick()
{
    if (!m_db)
        return;
    StockAnalysisRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    const StockPlaceBoxes place{DBLookupComboboxEh_BM, DBLookupComboboxEh_CK};
    r.dept = place.deptCode();
    r.warehouse = place.warehouseCode();
    r.category = DBLookupComboboxEh_LB->currentData().toString();
    r.priceDecimals = CurrentLogin().PriceDecimals;
    r.qtyDecimals = CurrentLogin().QtyDecimals;
    ProgressBar1->setValue(0);
    m_model->setRowFilter(std::nullopt);
    m_model->setRowSet(RowSet());
    RowSet rows;
    if (!RunStockAction([&] { rows = RunStockAnalysis(*m_db, m_env, r); }))
        return;
    m_startText = DayStartText(r.from);
    m_endText = DayEndText(r.to);
    m_model->setRowSet(rows);
    RadioGroup1Click();
    ApplyGridLayout(DBGridEh1);
    if (m_env.hideCost)
        for (const QString &c : kAnalysisCostColumns)
            DBGridEh1->setColumnVisible(m_model->columnOf(c), false);
    ProgressBar1->setValue(ProgressBar1->maximum());
}

void TFormKc005::RadioGroup1Click()
{
    if (m_model->rowSet().rowCount() == 0)
        return;
    const int type = RadioGroup1->checkedId();
    m_model->setRowFilter(type == 0 ? std::nullopt : std::optional<QList<int>>(StockAnalysisShownRows(m_model->rowSet(), type)));
}

int TFormKc005::currentRow() const
{
    return m_model->sourceRow(DBGridEh1->currentIndex().row());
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

void TFormKc005::tbDCClick()
{
    QApplication::restoreOverrideCursor();
    ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormKc005::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.pageHeader = QStringLiteral("日期范围:") + m_startText + QStringLiteral("至") + m_endText;
    spec.landscape = true;
    PrintTable(this, spec, *DBGridEh1);
}

} // namespace meddesk
