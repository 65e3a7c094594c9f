#include "ui/reports/Kc007Form.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/StockAnalysis.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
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

TFormKc007::TFormKc007(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin()))
{
    setObjectName(QStringLiteral("FormKc007"));
    setWindowTitle(QStringLiteral("器械增减变动情况表"));
    resize(1100, 620);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &caption, void (TFormKc007::*handler)()) {
        connect(AddBarButton(ToolBar1, QString::fromLatin1(name), caption), &QToolButton::clicked, this, handler);
    };
    button("tbHZ", QStringLiteral("汇总[&H]"), &TFormKc007::tbHZClick);
    button("tbDC", QStringLiteral("导出[&O]"), &TFormKc007::tbDCClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &TFormKc007::tbPrintClick);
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
    RadioGroup1 = AddStockRadioGroup(panel, top, QStringLiteral("汇总方式"), {QStringLiteral("按数量汇总"), QStringLiteral("按金额汇总")}, 0);
    top->addStretch();

    DBGridEh1 = AddResultGrid(this, m_model);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    QList<GridColumn> columns = StockDeviceColumns(this);
    const char *titles[] = {"期初", "本期增加|入库", "本期增加|销退", "本期增加|调入", "本期增加|报溢", "本期增加|盘盈",
                            "本期增加|拆零", "本期增加|组装", "本期减少|销售", "本期减少|退货", "本期减少|调出",
                            "本期减少|报损", "本期减少|领料", "本期减少|盘亏", "本期减少|拆零", "本期减少|组装", "期末"};
    const QStringList &figures = StockMovementFigures();
    for (int f = 0; f < figures.size(); ++f)
        columns << StockReportColumn(this, figures[f], QString::fromUtf8(titles[f]), 10);
    m_model->setColumns(columns);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        const int row = m_model->sourceRow(DBGridEh1->currentIndex().row());
        if (row >= 0 && !m_model->rowSet().text(row, u"SPBM").isEmpty())
            ShowGoodsPicture(m_model->rowSet().text(row, u"SPBM"));
    });
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(ProgressBar1);
}

QString TFormKc007::modeText() const
{
    return m_mode == 2 ? QStringLiteral("按金额汇总") : QStringLiteral("按数量汇总");
}

void TFormKc007::tbHZClick()
{
    if (!m_db)
        return;
    const int mode = RadioGroup1->checkedId() + 1;
    // Refused before anything changes: the last result stays.
    if (mode == 2 && m_env.hideCost) {
        ShowMessageBox(kNoCostForAmountsMessage, kPromptCaptionColon, mb::Warning);
        return;
    }
    StockAnalysisRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    const StockPlaceBoxes place{DBLookupComboboxEh_BM, DBLookupComboboxEh_CK};
    r.dept = place.deptCode();
    r.warehouse = place.warehouseCode();
    r.category = DBLookupComboboxEh_LB->currentData().toString();
    r.priceDecimals = CurrentLogin().PriceDecimals;
    r.qtyDecimals = CurrentLogin().QtyDecimals;
    m_mode = mode;
    QList<GridColumn> columns = m_model->columns();
    for (GridColumn &c : columns) {
        if (c.field == u"QC")
            c.caption = mode == 2 ? QStringLiteral("期初金额") : QStringLiteral("期初数量");
        else if (c.field == u"QM")
            c.caption = mode == 2 ? QStringLiteral("期末余额") : QStringLiteral("期末数量");
    }
    m_model->setColumns(columns);
    ProgressBar1->setValue(0);
    m_model->setRowSet(RowSet());
    RowSet rows;
    if (RunStockAction([&] { rows = RunStockMovement(*m_db, m_env, r, mode == 2); })) {
        m_startText = DayStartText(r.from);
        m_endText = DayEndText(r.to);
        m_model->setRowSet(rows);
    }
    SetDecimals();
    ProgressBar1->setValue(ProgressBar1->maximum());
}

void TFormKc007::SetDecimals()
{
    const int places = m_mode == 2 ? CurrentLogin().PriceDecimals : CurrentLogin().QtyDecimals;
    QList<GridColumn> columns = m_model->columns();
    for (GridColumn &c : columns)
        if (StockMovementFigures().contains(c.field)) {
            c.decimals = places;
            c.displayFormat = QStringLiteral("0.") + QString(places, u'0');
        }
    m_model->setColumns(columns);
}

void TFormKc007::tbDCClick()
{
    QApplication::restoreOverrideCursor();
    ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormKc007::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle() + u'-' + modeText();
    spec.pageHeader = QStringLiteral("日期范围:") + m_startText + QStringLiteral("至") + m_endText;
    spec.landscape = true;
    PrintTable(this, spec, *DBGridEh1);
}

} // namespace meddesk
