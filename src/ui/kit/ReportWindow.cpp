#include "ui/kit/ReportWindow.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/ChartForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

ReportWindow::Preview &previewSlot()
{
    static ReportWindow::Preview preview = [](QWidget *parent, const QString &title, const PrintRenderer &pages) {
        pages.preview(parent, title);
    };
    return preview;
}

ColumnKind gridKind(ReportColumnType t)
{
    switch (t) {
    case ReportColumnType::Decimal: return ColumnKind::Decimal;
    case ReportColumnType::Integer: return ColumnKind::Integer;
    case ReportColumnType::Date: return ColumnKind::Date;
    case ReportColumnType::DateTime: return ColumnKind::DateTime;
    case ReportColumnType::Text: break;
    }
    return ColumnKind::Text;
}

void fillCodeBox(QComboBox *box, const RowSet &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        box->addItem(rows.text(r, u"MC"), rows.text(r, u"BM"));
    box->setCurrentIndex(qMax(0, box->findData(kAllCode)));
}

QDate startDate(ReportDates dates, const QDate &working)
{
    switch (dates) {
    case ReportDates::MonthStart: return QDate(working.year(), working.month(), 1);
    case ReportDates::YearStart: return QDate(working.year(), 1, 1);
    default: return working;
    }
}

} // namespace

DataGrid *AddResultGrid(QWidget *owner, GridModel *&model)
{
    auto *grid = new DataGrid(owner);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    model = new GridModel(grid);
    model->setReadOnly(true);
    model->setInsertAllowed(false);
    grid->setGridModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QComboBox *AddDepartmentBox(QWidget *owner, QBoxLayout *row, Connection *db)
{
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("部门："), owner));
    auto *box = new QComboBox(owner);
    box->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    box->setMinimumContentsLength(12);
    box->setMaxVisibleItems(20);
    row->addWidget(box);
    if (db) {
        try {
            fillCodeBox(box, OpenDepartmentList(*db, CurrentLogin(), false, true, true));
        } catch (const DbError &e) {
            ShowMessageBox(e.message());
        }
    }
    box->setCurrentIndex(qMax(0, box->findData(kAllCode)));
    return box;
}

ReportWindow::Preview ReportWindow::setPreview(Preview preview)
{
    Preview previous = previewSlot();
    previewSlot() = std::move(preview);
    return previous;
}

ReportWindow::ReportWindow(const ReportDefinition &def, Connection *db, QWidget *parent)
    : QWidget(parent), m_def(def), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin())),
      m_result(MakeResultTable(def))
{
    // The component name: the form class without its leading "T".
    setObjectName(def.frame.formName.startsWith(u"TForm") ? def.frame.formName.mid(1) : def.frame.formName);
    setWindowTitle(def.frame.caption);
    resize(1000, 600);
    const FrameConfig &f = def.frame;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [this](const char *name, const QString &caption, void (ReportWindow::*handler)()) {
        connect(AddBarButton(ToolBar1, QString::fromLatin1(name), caption), &QToolButton::clicked, this, handler);
    };
    button("tbHZ", QStringLiteral("汇总[&H]"), &ReportWindow::tbHZClick);
    if (!f.chartColumn.isEmpty())
        button("tbChart", QStringLiteral("图表[&C]"), &ReportWindow::tbChartClick);
    if (!f.conditionCode.isEmpty())
        button("tbTJ", QStringLiteral("条件[&T]"), &ReportWindow::tbTJClick);
    button("tbDC", QStringLiteral("导出[&O]"), &ReportWindow::tbDCClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &ReportWindow::tbPrintClick);
    if (!f.printCode.isEmpty())
        button("tbPrintFormat", QStringLiteral("格式[&G]"), &ReportWindow::tbPrintFormatClick);
    if (f.columnSettings)
        button("tbBL", QStringLiteral("表栏[&B]"), &ReportWindow::tbBLClick);
    connect(AddBarButton(ToolBar1, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QHBoxLayout(panel);
    top->setContentsMargins(0, 0, 0, 0);
    const QDate working = m_env.workingDate;
    if (f.dates != ReportDates::None) {
        const PeriodBoxes period = AddPeriodBoxes(panel, top, QStringLiteral("日期范围："), startDate(f.dates, working), working);
        DateTimePicker1 = period.from;
        DateTimePicker2 = period.to;
        ComboBox_sd = period.period;
        ComboBox_sd->setVisible(f.periodBox);
    }
    if (f.deptBox)
        DBLookupComboboxEh_BM = AddDepartmentBox(panel, top, m_db);
    if (f.categoryBox) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("器械类别："), panel));
        DBLookupComboboxEh_LB = new QComboBox(panel);
        DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
        DBLookupComboboxEh_LB->setMinimumContentsLength(12);
        DBLookupComboboxEh_LB->setMaxVisibleItems(20);
        top->addWidget(DBLookupComboboxEh_LB);
    }
    if (def.hasGroupings()) {
        top->addSpacing(12);
        top->addWidget(new QLabel(def.groupingLabel, panel));
        ComboBox1 = new QComboBox(panel);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const ReportGrouping &g : def.groupings)
            ComboBox1->addItem(g.item);
        top->addWidget(ComboBox1);
    }
    top->addStretch();

    m_grid = AddResultGrid(this, m_model);
    m_model->setClientDataSet(!def.directList);
    const int charWidth = qMax(6, fontMetrics().averageCharWidth());
    QList<GridColumn> columns;
    for (const ReportColumn &rc : def.columns) {
        GridColumn c;
        c.field = rc.field;
        c.caption = rc.caption;
        c.width = rc.width * charWidth + 8;
        c.readOnly = true;
        c.kind = gridKind(rc.type);
        c.visible = !rc.hidden && !(rc.cost && m_env.hideCost);
        columns << c;
    }
    m_model->setColumns(columns);
    m_grid->setTitleSort(f.titleSort || def.directList);
    m_model->setRowSet(m_result.rows());
    if (def.opens == RowOpens::GoodsPicture)
        m_grid->setToolTip(QStringLiteral("双击－显示药械图例(片) "));
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        const RowSet &rows = m_model->rowSet();
        const int row = m_model->sourceRow(index.row());
        if (row < 0)
            return;
        if (m_def.opens == RowOpens::GoodsPicture) {
            const QString code = rows.text(row, m_def.goodsColumn);
            if (!code.isEmpty())
                ShowGoodsPicture(code);
        } else if (m_def.opens == RowOpens::Document && !isTotalRow(rows, row)) {
            // The total row opens nothing, even with its label in the number column.
            const QString kind = m_def.openKindColumn.isEmpty() ? m_def.openKind : rows.text(row, m_def.openKindColumn);
            const QString number = rows.text(row, m_def.openNumberColumn);
            guarded([&] {
                QApplication::restoreOverrideCursor();
                OpenDJ(kind, number);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            });
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);

    guarded([this] {
        resolvePrintFormat();
        if (m_db && DBLookupComboboxEh_LB)
            fillCodeBox(DBLookupComboboxEh_LB, OpenReportCategoryList(*m_db));
    });
    if (ComboBox1) {
        ComboBox1->setCurrentIndex(m_def.defaultGrouping);
        connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    }
    ComboBox1Change();
    ApplyGridLayout(m_grid, {}, f.extraCostColumns);
}

bool ReportWindow::guarded(const std::function<void()> &action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        action();
    } catch (const DbError &e) {
        failure = e.message();
    } catch (const ServiceError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ShowMessageBox(failure, kPromptCaptionColon, mb::Warning);
    return failure.isEmpty();
}

void ReportWindow::resolvePrintFormat()
{
    m_format = {};
    if (m_db && !m_def.frame.printCode.isEmpty())
        m_format = ReportPrintFormatFile(*m_db, m_def.frame.printCode, PrintUserFromLogin(CurrentLogin()));
}

ReportRequest ReportWindow::request() const
{
    ReportRequest r;
    r.from = DateTimePicker1 ? DateTimePicker1->date() : m_env.workingDate;
    r.to = DateTimePicker2 ? DateTimePicker2->date() : m_env.workingDate;
    if (DBLookupComboboxEh_BM && !DBLookupComboboxEh_BM->currentData().toString().isEmpty())
        r.dept = DBLookupComboboxEh_BM->currentData().toString();
    if (DBLookupComboboxEh_LB && !DBLookupComboboxEh_LB->currentData().toString().isEmpty())
        r.category = DBLookupComboboxEh_LB->currentData().toString();
    r.grouping = ComboBox1 ? ComboBox1->currentIndex() : 0;
    r.condition = m_condition;
    return r;
}

void ReportWindow::showCaptions()
{
    const ReportRequest r = request();
    for (int i = 0; i < m_def.columns.size(); ++i) {
        const ReportColumn &rc = m_def.columns[i];
        QString caption = rc.caption;
        if (ComboBox1 && r.grouping >= 0 && r.grouping < m_def.groupings.size()) {
            const ReportGrouping &g = m_def.groupings[r.grouping];
            if (rc.field == m_def.totals.fallbackColumn)
                caption = GroupingCodeCaption(g);
            else if (rc.field == m_def.totals.labelColumn)
                caption = GroupingNameCaption(g);
        }
        const bool shown = ReportColumnShown(m_def, rc, m_env, r);
        m_model->updateColumn(i, [&](GridColumn &c) {
            c.caption = caption;
            c.visible = shown;
        });
    }
    m_grid->syncColumns();
}

void ReportWindow::ComboBox1Change()
{
    if (ComboBox1) {
        const int i = ComboBox1->currentIndex();
        if (i >= 0 && i < m_def.groupings.size() && !m_def.groupings[i].period.isEmpty() && ComboBox_sd) {
            ComboBox_sd->setCurrentText(m_def.groupings[i].period);
            ApplyPeriod(m_def.groupings[i].period, DateTimePicker1, DateTimePicker2);
        }
    }
    m_result.clear();
    if (!m_def.directList)
        m_model->setRowSet(m_result.rows());
    showCaptions();
}

void ReportWindow::run()
{
    const ReportRequest r = request();
    m_fromText = DateText(r.from);
    m_toText = DateText(r.to);
    if (m_def.hasGroupings() && (!ComboBox1 || ComboBox1->currentIndex() < 0)) {
        ShowMessageBox(QStringLiteral("请选择汇总方式！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (!m_db)
        throw ServiceError(QStringLiteral("没有打开的帐套！"));
    if (m_def.directList) {
        const ReportStatement statement = ListStatement(m_def, m_env, r);
        QStringList allowed;
        for (const ReportColumn &c : m_def.columns)
            allowed << c.field;
        Connection *db = m_db;
        const QString key = m_def.listKey;
        m_model->setFetcher(
            [db, statement, allowed, key](int offset, int limit, const QString &order, bool descending) {
                return FetchStatementRows(*db, statement, allowed, order, descending, key, offset, limit);
            },
            CountStatementRows(*m_db, statement));
    } else {
        RunReport(m_def, m_env, r, m_result);
        m_model->setRowSet(m_result.rows());
    }
    m_ran = true;
    showCaptions();
    ApplyGridLayout(m_grid, {}, m_def.frame.extraCostColumns);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void ReportWindow::tbHZClick()
{
    guarded([this] { run(); });
}

void ReportWindow::tbTJClick()
{
    if (!m_db || m_def.frame.conditionCode.isEmpty())
        return;
    guarded([this] {
        TFormCX_TJ dialog(this, *m_db, m_def.frame.conditionCode);
        QApplication::restoreOverrideCursor();
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (accepted)
            m_condition = dialog.condition();
    });
}

bool ReportWindow::isTotalRow(const RowSet &rows, int row) const
{
    return rows.text(row, m_def.totals.labelColumn) == m_def.totals.label ||
           rows.text(row, m_def.totals.fallbackColumn) == m_def.totals.label;
}

void ReportWindow::tbChartClick()
{
    if (m_def.frame.chartColumn.isEmpty())
        return;
    ChartRequest chart;
    chart.valueColumn = m_def.frame.chartColumn;
    chart.labelColumn = m_def.totals.labelColumn;
    chart.title = m_def.frame.chartTitle;
    chart.excludedColumns = ReportCostColumns(m_def, m_env);
    chart.keep = [this](const RowSet &rows, int row) { return !isTotalRow(rows, row); };
    TFormChart dialog(this, m_model, chart);
    dialog.exec();
}

void ReportWindow::tbDCClick()
{
    guarded([this] {
        while (m_model->canFetchMore())
            m_model->fetchMore();
        QApplication::restoreOverrideCursor();
        ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

QVariant ReportWindow::reportVariable(const QString &name) const
{
    ReportRunTexts texts{m_fromText, m_toText, ComboBox1 ? ComboBox1->currentText() : QString(),
                         DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText() : QString()};
    return ReportVariable(m_def, name, texts);
}

PrintData ReportWindow::printData() const
{
    PrintData data;
    data.lines = ReportPrintRows(m_def, m_env, m_model->rowSet());
    data.hideCost = m_env.hideCost;
    data.extraCostColumns = m_def.frame.extraCostColumns;
    data.variable = [this](const QString &name, int) {
        const QVariant v = reportVariable(name);
        return v.isValid() ? v.toString() : QString();
    };
    return data;
}

void ReportWindow::tbPrintClick()
{
    guarded([this] {
        while (m_model->canFetchMore())
            m_model->fetchMore();
        if (m_format.file.isEmpty()) {
            PrintTableSpec spec;
            spec.title = windowTitle();
            spec.pageHeader = m_def.frame.gridPrintLabel + m_fromText + QStringLiteral("至") + m_toText;
            spec.pageFooter = QStringLiteral("制表日期：") + DateText(m_env.workingDate);
            spec.titleAlign = 0;
            const RowSet rows = GridRows(*m_grid, &spec.columns);
            PrintData data;
            data.lines = rows;
            const PrintRenderer pages(LayOutPrint(BuildTableFormat(spec, rows), data));
            QApplication::restoreOverrideCursor();
            previewSlot()(this, windowTitle(), pages);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        std::optional<PrintRenderer> pages = RenderPrintFile(m_format.file, printData());
        if (!pages)
            return;
        QApplication::restoreOverrideCursor();
        if (m_format.preview) {
            previewSlot()(this, windowTitle(), *pages);
        } else if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            ShowMessageBox(QStringLiteral("打印失败！原因：没有安装打印机。"));
        } else {
            QPrinter printer(QPrinter::HighResolution);
            pages->preparePrinter(printer);
            printer.setDocName(windowTitle());
            pages->print(printer);
            ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

void ReportWindow::tbPrintFormatClick()
{
    if (!m_db || m_def.frame.printCode.isEmpty())
        return;
    ShowPrintFormatSetup(this, *m_db, QStringLiteral("BB"), m_def.frame.printCode, PrintUserFromLogin(CurrentLogin()));
    guarded([this] { resolvePrintFormat(); });
}

void ReportWindow::tbBLClick()
{
    ShowColumnSettings(m_grid, objectName(), m_def.frame.extraCostColumns);
}

void ReportWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_def.frame.enterMoves && EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
