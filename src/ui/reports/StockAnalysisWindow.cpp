/*
 * Provides the common frame of the stock analysis windows: range boxes, a radio choice, the grid,
 * a progress bar and the output buttons. A derived class supplies its columns through
 * setFigureColumns and does its work in tbHZClick, where it takes a request from request() and
 * passes its query to run(). The request carries a callback that moves the progress bar, and run()
 * records the range texts once the query has succeeded. Export and printing go through m_output,
 * which asks this window for the title, the rows and the page header.
 */
#include "ui/reports/StockAnalysisWindow.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/reports/StockPlaceBoxes.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

StockAnalysisWindow::StockAnalysisWindow(const StockAnalysisWindowSetting &setting, Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin())), m_setting(setting),
      m_output(*this, *this, setting.printCode)
{
    setObjectName(setting.objectName);
    setWindowTitle(setting.caption);
    resize(1100, 620);
    // The lambdas call virtual methods, and a click comes after construction, so it reaches the
    // derived class's tbHZClick or tbTZClick. The ledger button, if wanted, goes in second place.
    QList<ListBarButton> buttons{{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }}};
    if (setting.ledgerButton)
        buttons.append({"tbTZ", QStringLiteral("台帐[&T]"), [this] { tbTZClick(); }});
    buttons.append({{"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }},
                    {"tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); }},
                    {"tbPrintFormat", QStringLiteral("格式[&G]"), [this] { tbPrintFormatClick(); }}});
    ToolBar1 = AddListToolBar(this, buttons);

    const StockRangePanel range = AddStockRangePanel(this, m_db, m_env.workingDate);
    DateTimePicker1 = range.period.from;
    DateTimePicker2 = range.period.to;
    DBLookupComboboxEh_BM = range.place.dept;
    DBLookupComboboxEh_CK = range.place.warehouse;
    DBLookupComboboxEh_LB = range.category;
    range.row->addStretch();
    // The display choice on a row of its own: with it the range row would not fit 1366 pixels.
    auto *choicePanel = new QWidget(this);
    choicePanel->setObjectName(QStringLiteral("ChoicePanel"));
    auto *choiceRow = new QHBoxLayout(choicePanel);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    RadioGroup1 = AddStockRadioGroup(choicePanel, choiceRow, setting.radioTitle, setting.radioItems, setting.radioChecked);
    choiceRow->addStretch();

    DBGridEh1 = AddResultGrid(this, m_model);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示药品图例(片)"));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        const int row = currentRow();
        if (row >= 0 && !m_model->rowSet().text(row, u"SPBM").isEmpty())
            ShowGoodsPicture(m_model->rowSet().text(row, u"SPBM"));
    });
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 would make Qt draw a busy indicator, so 0 to 1 with value 0 gives an empty
    // bar at rest.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(range.panel);
    layout->addWidget(choicePanel);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(ProgressBar1);
    m_output.resolveQuietly(m_db);
}

void StockAnalysisWindow::setFigureColumns(const QList<GridColumn> &figures)
{
    // The device columns come first, so column positions counted by a derived class, such as a
    // number of frozen columns, start with them.
    m_model->setColumns(StockDeviceColumns(this) + figures);
}

// Takes a snapshot of the boxes and the login's decimals, so later changes to the boxes do not
// alter a request already made. Its callback holds a pointer to the progress bar, so the request
// must not be used after the window is destroyed.
StockAnalysisRequest StockAnalysisWindow::request() const
{
    StockAnalysisRequest r;
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    const StockPlaceBoxes place{DBLookupComboboxEh_BM, DBLookupComboboxEh_CK};
    r.dept = place.deptCode();
    r.warehouse = place.warehouseCode();
    r.category = DBLookupComboboxEh_LB->currentData().toString();
    r.priceDecimals = CurrentLogin().PriceDecimals;
    r.qtyDecimals = CurrentLogin().QtyDecimals;
    QProgressBar *bar = ProgressBar1;
    // The bar and the window drawn again after every statement, the user's input held back.
    r.progress = [bar](int sent, int total) {
        // With 3 of 12 statements sent the bar stands at a quarter. Leaving out user input keeps a
        // second click on the run button from starting another run inside this one, while
        // repainting still goes on.
        bar->setRange(0, total);
        bar->setValue(sent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return r;
}

// Returns false when RunStockAction fails, leaving the range texts of the last successful run in
// place. On success the bar is set to its maximum, which also fills it if the action never
// reported progress: the maximum is then still 1 from the constructor.
bool StockAnalysisWindow::run(const StockAnalysisRequest &r, const std::function<void()> &action)
{
    ProgressBar1->setValue(0);
    if (!RunStockAction(action))
        return false;
    m_startText = DayStartText(r.from);
    m_endText = DayEndText(r.to);
    ProgressBar1->setValue(ProgressBar1->maximum());
    return true;
}

int StockAnalysisWindow::currentRow() const
{
    return m_model->sourceRow(DBGridEh1->currentIndex().row());
}

// The dates are those of the last successful run, but department and warehouse are the boxes'
// current texts. Derived classes handle their own names first and fall back to this method.
QString StockAnalysisWindow::printValue(const QString &name) const
{
    if (name == u"起始日期")
        return m_startText;
    if (name == u"截止日期")
        return m_endText;
    if (name == u"部门")
        return DBLookupComboboxEh_BM->currentText().trimmed();
    if (name == u"仓库")
        return DBLookupComboboxEh_CK->currentText();
    return {};
}

// Overridable title for the grid print; outputTitle stays the plain window title.
QString StockAnalysisWindow::printTitle() const
{
    return windowTitle();
}

QString StockAnalysisWindow::outputTitle() const
{
    return windowTitle();
}

PrintData StockAnalysisWindow::printData() const
{
    PrintData data;
    const RowSet &rows = m_model->rowSet();
    data.lines = RowSet(rows.columns());
    // Walks the rows the grid shows and maps each to the loaded set, so a filter also applies to
    // the printout. If rows 0, 2 and 5 are shown, the three printed lines are copied from those
    // rows.
    for (int r = 0; r < m_model->rowCount(); ++r)
        data.lines.appendRow(rows.row(m_model->sourceRow(r)));
    data.hideCost = m_env.hideCost;
    // printValue is virtual, so names added by a derived class are found here too. The lambda
    // captures this window and must not outlive it.
    data.variable = [this](const QString &name, int) { return printValue(name); };
    return data;
}

PrintTableSpec StockAnalysisWindow::gridPrint() const
{
    PrintTableSpec spec;
    spec.title = printTitle();
    spec.pageHeader = QStringLiteral("日期范围:") + m_startText + QStringLiteral("至") + m_endText;
    spec.landscape = true;
    return spec;
}

void StockAnalysisWindow::tbDCClick()
{
    m_output.exportGrid(DBGridEh1);
}

void StockAnalysisWindow::tbPrintClick()
{
    m_output.print(*DBGridEh1, windowTitle());
}

void StockAnalysisWindow::tbPrintFormatClick()
{
    m_output.setUpFormat(m_db);
}

} // namespace meddesk
