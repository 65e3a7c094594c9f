/*
 * Shows a year's payroll summed either per employee or per month. Two read-only tables are built
 * once and a single grid is switched between them: the radio buttons decide which table counts as
 * chosen, and bindChosen() puts it on the grid. Only the summary button queries the database,
 * through HZ1() or HZ2(); print and export take whatever rows the chosen table already holds.
 */
#include "ui/payroll/GZ_HZBForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "payroll/PayrollSummary.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Amount columns get two fixed decimals, so 1200 is displayed as 1200.00; text columns keep their
// plain form. Each column is read-only because the sums are only shown here.
GridColumn Column(const QString &field, const QString &caption, int width, bool amount)
{
    GridColumn g;
    g.field = field;
    g.caption = caption;
    g.width = width;
    g.readOnly = true;
    if (amount) {
        g.displayFormat = QStringLiteral("0.00");
        g.decimals = 2;
    }
    return g;
}

} // namespace

// Without a connection passed in, the form works on AccountConnection(). The form does not delete
// m_db.
TFormGZ_HZB::TFormGZ_HZB(QWidget *parent, Connection *db) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("TFormGZ_HZB"));
    setWindowTitle(QStringLiteral("工资汇总表"));
    // The form deletes itself once closed, so a pointer kept elsewhere must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    auto tool = [&](const char *name, const QString &text, auto slot) {
        connect(AddBarButton(this, tools, QString::fromLatin1(name), text), &QToolButton::clicked, this, slot);
    };
    tool("tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); });
    tool("tbOut", QStringLiteral("导出[&O]"), [this] { tbOutClick(); });
    tool("tbDY", QStringLiteral("打印[&P]"), [this] { tbDYClick(); });
    tool("tbExit", QStringLiteral("退出[&E]"), [this] { close(); });
    tools->addStretch();
    main->addLayout(tools);

    auto *bar = new QHBoxLayout();
    bar->addWidget(new QLabel(QStringLiteral("报表类型："), this));
    m_person = new QRadioButton(QStringLiteral("分人汇总表"), this);
    m_person->setObjectName(QStringLiteral("RadioButton1"));
    m_person->setChecked(true);
    m_month = new QRadioButton(QStringLiteral("分月汇总表"), this);
    m_month->setObjectName(QStringLiteral("RadioButton2"));
    bar->addWidget(m_person);
    bar->addWidget(m_month);
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("年度："), this));
    m_year = new QLineEdit(this);
    m_year->setObjectName(QStringLiteral("Edit1"));
    m_year->setMaxLength(4);
    m_year->setMaximumWidth(60);
    // The year starts as that of the login's working date; only when that date is invalid does the
    // PC's clock decide.
    m_year->setText(QString::number(CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate.year()
                                                                          : QDate::currentDate().year()));
    bar->addWidget(m_year);
    bar->addStretch();
    main->addLayout(bar);

    QList<GridColumn> cols{Column(QStringLiteral("BM"), QStringLiteral("编码"), 80, false),
                           Column(QStringLiteral("MC"), QStringLiteral("姓名"), 90, false)};
    // The twelve month columns are bound to fields L1 to L12, so m = 3 gives field L3 with the
    // caption 3月. The rows given to m_hz1 must use these field names.
    for (int m = 1; m <= 12; ++m)
        cols << Column(QStringLiteral("L%1").arg(m), QString::number(m) + QStringLiteral("月"), 70, true);
    cols << Column(QStringLiteral("HJ"), QStringLiteral("合计"), 80, true);
    m_hz1 = new GridModel(this);
    m_hz1->setColumns(cols);
    m_hz2 = new GridModel(this);
    m_hz2->setColumns({Column(QStringLiteral("YF"), QStringLiteral("月份"), 60, false),
                       Column(QStringLiteral("ZJE"), QStringLiteral("实发工资"), 100, true)});
    for (GridModel *m : {m_hz1, m_hz2}) {
        m->setReadOnly(true);
        m->setClientDataSet(true);
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // Matches the radio button checked above, so grid and choice agree from the start.
    m_grid->setGridModel(m_hz1);
    main->addWidget(m_grid, 1);
}

GridModel *TFormGZ_HZB::model() const
{
    return byEmployee() ? m_hz1 : m_hz2;
}

// Toggling a radio button does not touch the grid; each action calls this first. Nothing happens
// when the right table is already bound, and each report type has a layout key of its own.
void TFormGZ_HZB::bindChosen()
{
    if (m_grid->gridModel() != model()) {
        m_grid->setGridModel(model());
        ApplyGridLayout(m_grid, byEmployee() ? QStringLiteral("TFormGZ_HZB1") : QStringLiteral("TFormGZ_HZB2"));
    }
}

bool TFormGZ_HZB::byEmployee() const
{
    return m_person->isChecked();
}

// Fills the per-employee table without switching the grid, and lets exceptions through to the
// caller.
void TFormGZ_HZB::HZ1()
{
    m_hz1->setRowSet(PayrollByEmployee(*m_db, m_year->text().trimmed()));
    // An index belongs to one model, so the current cell is set only while the grid shows this
    // table and there is a row to stand on.
    if (m_grid->gridModel() == m_hz1 && m_hz1->rowCount() > 0)
        m_grid->setCurrentIndex(m_hz1->index(0, 0));
}

void TFormGZ_HZB::HZ2()
{
    m_hz2->setRowSet(PayrollByMonth(*m_db, m_year->text().trimmed()));
    if (m_grid->gridModel() == m_hz2 && m_hz2->rowCount() > 0)
        m_grid->setCurrentIndex(m_hz2->index(0, 0));
}

// The chosen table is bound before it is filled, because HZ1() and HZ2() place the current cell
// only in the table the grid is showing.
void TFormGZ_HZB::tbHZClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bindChosen();
    try {
        if (byEmployee())
            HZ1();
        else
            HZ2();
    } catch (const std::exception &e) {
        // The wait cursor goes before the message box opens, and each way out of this method
        // restores it exactly once.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Follows the radio buttons at the time of the call, so callers bind the chosen table first to
// keep title and rows of the same type.
QString TFormGZ_HZB::reportTitle() const
{
    return CurrentLogin().CompanyName + (byEmployee() ? m_person->text() : m_month->text());
}

// No query runs here: a type that has not been summed yet is exported without rows.
void TFormGZ_HZB::tbOutClick()
{
    bindChosen();
    ExportToExcel(m_grid, reportTitle(), QStringLiteral("黑体"), 18);
}

void TFormGZ_HZB::tbDYClick()
{
    bindChosen();
    PrintTableSpec spec;
    spec.title = reportTitle();
    spec.pageFooter = QStringLiteral("制表日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    spec.landscape = false;
    PrintTable(this, spec, *m_grid);
}

} // namespace meddesk
