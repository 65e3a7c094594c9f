/*
 * Builds a report window from a ReportDefinition and passes events between its request box, result
 * grid, chart and output parts. A run gathers a ReportRequest from the boxes, then either fills
 * m_result and hands its rows to the grid model, or gives the model a fetcher that reads slices on
 * demand. Chart, export and print take their rows from that model. The parts call back through the
 * private hook overrides; goodsChosen(), for example, starts a run just as the tbHZ button does.
 * Runs, exports and prints go through guarded(), which turns a std::exception into a message.
 */
#include "ui/kit/ReportWindow.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintRenderer.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {


// Holds the Custom row actions by form name, shared by the report windows. As a function-local
// static the table is built on first use, so an action can be registered during static
// initialisation too.
QHash<QString, ReportWindow::RowAction> &rowActions()
{
    static QHash<QString, ReportWindow::RowAction> actions;
    return actions;
}

// Gives the window a private definition that `prepare` may change, leaving the shared one
// untouched. Null means the definition needs no preparing or there is no connection, and the
// window then uses the caller's object. After a DbError the copy is still returned, with whatever
// `prepare` had already set.
std::unique_ptr<const ReportDefinition> preparedCopy(const ReportDefinition &def, Connection *db)
{
    if (!def.prepare || !db)
        return {};
    auto copy = std::make_unique<ReportDefinition>(def);
    try {
        def.prepare(*db, *copy);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
    return copy;
}

} // namespace

void ReportWindow::printPages(QWidget *parent, const QString &title, const PrintRenderer &pages, bool preview)
{
    ReportOutput::printPages(parent, title, pages, preview);
}

ReportWindow::Preview ReportWindow::setPreview(Preview preview)
{
    return ReportOutput::setPreview(std::move(preview));
}

// The initialiser order matters: m_prepared must exist before m_def binds to it, and m_env and
// m_chart are built from the members before them. Without a prepared copy m_def refers to the
// caller's definition, which must then outlive the window.
ReportWindow::ReportWindow(const ReportDefinition &definition, Connection *db, QWidget *parent)
    : QWidget(parent), m_prepared(preparedCopy(definition, db ? db : AccountConnection())),
      m_def(m_prepared ? *m_prepared : definition), m_db(db ? db : AccountConnection()),
      m_env(ReportEnvFromLogin(m_db, CurrentLogin())), m_chart(m_def, m_env), m_output(*this, *this, m_def.frame.printCode),
      m_result(MakeResultTable(m_def))
{
    const ReportDefinition &def = m_def;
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


    // The panel comes first because the rankings, and the row button below, are placed on it. The
    // grid is built on the still empty m_result.
    m_box = new ReportRequestBox(*this, def, m_db, m_env, *this);
    QWidget *panel = m_box->buildPanel();
    QWidget *boxes = m_box->buildBoxes();
    QGroupBox *rankings = m_box->buildRankings(panel);
    m_resultGrid = new ReportResultGrid(*this, def, m_env, *this);
    DataGrid *resultGrid = m_resultGrid->build(m_result.rows());
    if (!f.rowButton.isEmpty()) {
        auto *rowButton = new QPushButton(f.rowButtonCaption, panel);
        rowButton->setObjectName(f.rowButton);
        m_box->addPanelButton(rowButton);
        // The button does what a double-click does, for the grid's current row; with no current
        // row the index is invalid and openRow() returns at once.
        connect(rowButton, &QPushButton::clicked, this, [this] { openRow(grid()->currentIndex()); });
    }
    QWidget *results = m_box->wrapWithGoodsList(resultGrid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    if (boxes)
        layout->addWidget(boxes);
    if (rankings)
        layout->addWidget(rankings);
    layout->addWidget(results, 1);
    // Kept so that addSidePanel() can later find this widget in the layout and replace it.
    m_results = results;

    m_box->startGoodsList();
    // A failed read here is shown and the window still opens. The category box is not filled when
    // resolving the print format throws, as both share one guard.
    guarded([this] {
        resolvePrintFormat();
        m_box->fillCategoryBox();
    });
    m_box->chooseOpeningGrouping();
    // Called directly so that the period, the empty result and the captions match the opening
    // grouping. During construction addOwnRequest() resolves to this class's version, so a derived
    // window's values are not yet in the request used for the captions.
    ComboBox1Change();
    ApplyGridLayout(resultGrid, f.userLayout ? objectName() : QString(), f.extraCostColumns);
}

DataGrid *ReportWindow::grid() const
{
    return m_resultGrid->grid();
}

GridModel *ReportWindow::model() const
{
    return m_resultGrid->model();
}

const SqlCondition &ReportWindow::condition() const
{
    return m_box->condition();
}

// Maps the grid row to its row in the row set, since filtering or sorting can make the two differ,
// then acts on the definition's RowOpens kind. An invalid index or a negative source row does
// nothing.
void ReportWindow::openRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const RowSet &rows = model()->rowSet();
    const int row = model()->sourceRow(index.row());
    if (row < 0)
        return;
    if (m_def.opens == RowOpens::GoodsPicture) {
        const QString code = rows.text(row, m_def.goodsColumn);
        if (!code.isEmpty())
            ShowGoodsPicture(code);
    } else if (m_def.opens == RowOpens::Document && !isTotalRow(rows, row)) {
        // The total row opens nothing, even with its label in the number column.
        const QString kind = m_def.openKindColumn.isEmpty() ? m_def.openKind : rows.text(row, m_def.openKindColumn);
        // The kind comes from the row where a kind column is declared, otherwise one fixed kind
        // serves the whole report. A row without a number has no document to open.
        const QString number = rows.text(row, m_def.openNumberColumn);
        if (number.isEmpty())
            return;
        guarded([&] {
            // The document opens under the normal cursor. RunGuarded() pushed one override and
            // will pop one, so the push afterwards keeps the count level: 1, 0 while the document
            // opens, 1, then 0.
            QApplication::restoreOverrideCursor();
            OpenDJ(kind, number);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        });
    } else if (m_def.opens == RowOpens::Custom && !isTotalRow(rows, row)) {
        // An unregistered form name yields an empty std::function, which tests false, so the
        // double-click does nothing.
        if (const RowAction action = rowActions().value(m_def.frame.formName))
            action(*this, rows, row);
    } else if (m_def.opens == RowOpens::Report && !isTotalRow(rows, row)) {
        const ReportDefinition *target = FindReport(m_def.openReport);
        const QString key = rows.text(row, m_def.keyColumns.value(0));
        if (!target || key.isEmpty())
            return;
        // The target report gets this window's current box values, with the settlement method
        // replaced by the row's first key column.
        ReportRequest filters = request();
        filters.method = key;
        auto *w = qobject_cast<ReportWindow *>(ShowMdiWindow(MdiSlotOf<ReportWindow>(target->frame.formName),
                                                             [target] { return new ReportWindow(*target); }));
        if (w)
            w->openFor(filters);
    }
}
void ReportWindow::setRowAction(const QString &formName, RowAction action)
{
    rowActions().insert(formName, std::move(action));
}
// Reports the last grouping to the definition. The destructor body runs before QWidget deletes its
// children, so the box can still be read.
ReportWindow::~ReportWindow()
{
    if (m_def.closingGrouping && m_box->hasGroupingBox())
        m_def.closingGrouping(m_box->groupingIndex());
}

void ReportWindow::Edit_WLDWExit()
{
    m_box->Edit_WLDWExit();
}

void ReportWindow::btWLDWClick()
{
    m_box->btWLDWClick();
}

bool ReportWindow::guarded(const std::function<void()> &action)
{
    return RunGuarded(action);
}
// The reason is kept as text and shown only after the cursor is restored, so the message box does
// not appear under the wait cursor.
bool RunGuarded(const std::function<void()> &action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        action();
    } catch (const std::exception &e) {
        failure = FailureText(e);
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty())
        ShowMessageBox(failure, kPromptCaptionColon, mb::Warning);
    return failure.isEmpty();
}
void ReportWindow::resolvePrintFormat()
{
    m_output.resolveFormat(m_db);
}

// Reads the boxes first and lets a derived window add to or override those values afterwards.
ReportRequest ReportWindow::request() const
{
    ReportRequest r;
    m_box->fill(r);
    addOwnRequest(r);
    return r;
}

// The splitter must take the layout slot first, because adding m_results to it reparents that
// widget out of the layout. m_results then names the splitter, so a second call puts its panel to
// the left of the first one.
void ReportWindow::addSidePanel(QWidget *panel)
{
    auto *splitter = new QSplitter(this);
    layout()->replaceWidget(m_results, splitter);
    splitter->addWidget(panel);
    splitter->addWidget(m_results);
    splitter->setStretchFactor(1, 3);
    m_results = splitter;
}
void ReportWindow::showCaptions()
{
    m_resultGrid->showCaptions(request(), m_box->hasGroupingBox());
}

// The old rows belong to the previous grouping, so they are dropped until the next run. A
// direct-query list keeps its model rows, which do not come from m_result.
void ReportWindow::ComboBox1Change()
{
    m_box->applyGroupingPeriod();
    m_result.clear();
    if (!m_def.directList)
        model()->setRowSet(m_result.rows());
    showCaptions();
}

void ReportWindow::run()
{
    // Must precede request(), which reads the boxes.
    m_box->normalizeThreshold();
    const ReportRequest r = request();
    m_lastRun = r;
    // Captured at run time because gridPrint() and the report variables use these texts later,
    // when the boxes may have been changed.
    m_fromText = DateText(r.from);
    m_toText = DateText(r.to);
    if (m_def.frame.timedPrintDates) {
        m_fromText += QStringLiteral(" 00:00:00");
        m_toText += QStringLiteral(" 23:59:59");
    }
    if (m_def.hasGroupings() && !m_box->groupingChosen()) {
        ShowMessageBox(QStringLiteral("请选择汇总方式！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (!m_db)
        throw ServiceError(QStringLiteral("没有打开的帐套！"));
    // The definition's check goes first and mayRun() is asked only when it passes. A refusal by
    // either leaves the model's rows and m_ran as they were.
    if ((m_def.runCheck && !m_def.runCheck(r)) || !mayRun(r))
        return;
    if (m_def.directList) {
        const ReportStatement statement = ListStatement(m_def, m_env, r);
        QStringList allowed;
        for (const ReportColumn &c : m_def.columns)
            allowed << c.field;
        Connection *db = m_db;
        const QString key = m_def.listKey;
        // The model calls the fetcher after run() has returned, so it captures copies of the
        // statement, fields and key; the connection is held as a bare pointer and must stay alive.
        // The row count is read before setFetcher() is entered, so a failing count leaves the
        // model unchanged.
        model()->setFetcher(
            [db, statement, allowed, key](int offset, int limit, const QString &order, bool descending) {
                return FetchStatementRows(*db, statement, allowed, order, descending, key, offset, limit);
            },
            CountStatementRows(*m_db, statement));
    } else {
        try {
            RunReport(m_def, m_env, r, m_result);
        } catch (...) {
            // A refused run leaves the emptied result in sight.
            model()->setRowSet(m_result.rows());
            throw;
        }
        // The model gets all rows first and the filter is then applied again, so a ticked filter
        // box also holds for the new result.
        model()->setRowSet(m_result.rows());
        applyPositiveFilter();
    }
    // Reached only by a run that neither failed nor was refused; it unlocks export and print where
    // the definition sets outputAfterRun.
    m_ran = true;
    showCaptions();
    m_resultGrid->showRun(m_def.frame.userLayout ? objectName() : QString());
    afterRun();
}
void ReportWindow::applyPositiveFilter()
{
    if (m_box->hasPositiveFilter())
        m_resultGrid->applyPositiveFilter(m_box->positiveFilterOn());
}

void ReportWindow::RadioGroup1Click()
{
    // Ranking works on the complete m_result, which a direct-query list does not fill.
    if (!m_box->hasRankings() || m_def.directList)
        return;
    guarded([this] {
        ApplyReportRanking(m_def, m_box->ranking(), m_result);
        model()->setRowSet(m_result.rows());
        applyPositiveFilter();
        m_resultGrid->selectFirstRow();
    });
}

QString ReportWindow::reportTitle() const
{
    if (m_def.frame.titleWithGrouping && m_box->hasGroupingBox())
        return windowTitle() + u'-' + m_box->groupingText();
    return windowTitle();
}

void ReportWindow::openFor(const ReportRequest &filters)
{
    m_box->takeFilters(filters);
    tbHZClick();
}

// Runs only when the request box accepts the partner.
void ReportWindow::openForPartner(const QString &code, const QString &name)
{
    if (m_box->takePartner(code, name))
        tbHZClick();
}

void ReportWindow::applyPeriod(const QString &period)
{
    m_box->applyPeriod(period);
}

void ReportWindow::tbHZClick()
{
    guarded([this] { run(); });
}
void ReportWindow::tbTJClick()
{
    m_box->chooseConditions();
}

bool ReportWindow::isTotalRow(const RowSet &rows, int row) const
{
    return m_chart.isTotalRow(rows, row);
}

void ReportWindow::tbChartClick()
{
    if (m_chart.declared())
        m_chart.show(this, model());
}

void ReportWindow::tbDCClick()
{
    if (m_def.frame.outputAfterRun && !m_ran)
        return;
    guarded([this] {
        // A direct-query list holds only the slices scrolled to so far; the rest is loaded first
        // so that the export is complete.
        while (model()->canFetchMore())
            model()->fetchMore();
        m_output.exportGrid(grid());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

QVariant ReportWindow::reportVariable(const QString &name) const
{
    const ReportRunTexts texts = m_box->runTexts(m_fromText, m_toText);
    // The definition may compute its declared print variables from the result rows. An invalid
    // QVariant means it has no value for this name, and the general lookup below answers instead.
    if (m_def.resultVariable && m_def.printVariables.contains(name)) {
        const QVariant v = m_def.resultVariable(m_result.rows(), name);
        if (v.isValid())
            return v;
    }
    return ReportVariable(m_def, name, texts);
}

PrintData ReportWindow::printData() const
{
    PrintData data;
    data.lines = ReportPrintRows(m_def, m_env, model()->rowSet());
    data.hideCost = m_env.hideCost;
    data.extraCostColumns = m_def.frame.extraCostColumns;
    // The function captures this window, so the PrintData must not be used after the window is
    // gone. A variable without a value prints as empty text.
    data.variable = [this](const QString &name, int) {
        const QVariant v = reportVariable(name);
        return v.isValid() ? v.toString() : QString();
    };
    return data;
}
QString ReportWindow::outputTitle() const
{
    return reportTitle();
}

PrintTableSpec ReportWindow::gridPrint() const
{
    PrintTableSpec spec;
    const FrameConfig &f = m_def.frame;
    spec.title = reportTitle();
    // A one-date report heads the page with its date box. Other reports, and one whose date is
    // invalid, get the from and to texts of the run.
    if (f.gridPrintHeader && f.dates == ReportDates::OneDate && m_box->firstDate().isValid())
        spec.pageHeader = f.gridPrintLabel + DateText(m_box->firstDate());
    else if (f.gridPrintHeader)
        spec.pageHeader = f.gridPrintLabel + m_fromText + QStringLiteral("至") + m_toText;
    if (!f.gridPrintFooter.isEmpty())
        spec.pageFooter = f.gridPrintFooter + DateText(f.gridPrintComputerDate ? QDate::currentDate() : m_env.workingDate);
    spec.titleAlign = f.gridPrintTitleAlign;
    spec.landscape = f.gridPrintLandscape;
    spec.a3 = f.gridPrintA3;
    return spec;
}

void ReportWindow::tbPrintClick()
{
    if (m_def.frame.outputAfterRun && !m_ran)
        return;
    guarded([this] {
        while (model()->canFetchMore())
            model()->fetchMore();
        // Printing runs under the normal cursor; the override is pushed again for RunGuarded() to
        // pop.
        QApplication::restoreOverrideCursor();
        m_output.print(*grid(), windowTitle());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    });
}

void ReportWindow::tbPrintFormatClick()
{
    m_output.setUpFormat(m_db);
}
void ReportWindow::tbBLClick()
{
    ShowColumnSettings(grid(), objectName(), m_def.frame.extraCostColumns);
}
void ReportWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter is consumed here when it moved the focus; other keys get the normal widget handling.
    if (m_def.frame.enterMoves && EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}
} // namespace meddesk
