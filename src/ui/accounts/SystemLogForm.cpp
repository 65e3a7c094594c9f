/*
 * Shows the system log of a date range in a read-only grid and lets the user filter, print, export
 * and empty it. tbSumClick loads the rows between the two pickers into the model and sets
 * m_listed; until then filtering, printing and exporting return at once. The filter box then
 * narrows the rows already loaded, without another query. Emptying asks first and ends by listing
 * again, so the grid shows what the log holds afterwards. A DbError from loading or emptying ends
 * in an error box and does not leave the handler.
 */
#include "ui/accounts/SystemLogForm.h"

#include "accounts/SystemLogQuery.h"
#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The login's working date, or the machine's current date while the login has no valid one. It
// sets both ends of the initial range, so the window opens on a single day, and it dates the print
// footer.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

// Falls back to the account connection when db is null. Nothing is queried here: the grid stays
// empty until the first tbSumClick.
TFormSystemLog::TFormSystemLog(Connection *db, QWidget *parent) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormSystemLog"));
    setWindowTitle(QStringLiteral("系统日志"));
    resize(900, 560);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSum"), QStringLiteral("汇总[&H]")), &QToolButton::clicked, this,
            &TFormSystemLog::tbSumClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormSystemLog::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExport"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormSystemLog::tbExportClick);
    connect(AddBarButton(bar, QStringLiteral("tbClear"), QStringLiteral("清空[&C]")), &QToolButton::clicked, this,
            &TFormSystemLog::tbClearClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *top = new QHBoxLayout;
    const PeriodBoxes period = AddPeriodBoxes(this, top, QStringLiteral("日期范围："), workingDate(), workingDate());
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    ComboBox_sd = period.period;
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    ComboBox_FilterItems->addItems(LogFilterCaptions());
    // The index is set before the signal is connected, so building the window does not run the
    // change handler.
    ComboBox_FilterItems->setCurrentIndex(0);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, &TFormSystemLog::ComboBoxFilterItemsChange);
    top->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormSystemLog::EditFilterContentChange);
    top->addWidget(Edit_FilterContent, 1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    const int ch = fontMetrics().averageCharWidth();
    // Widths are given in average characters plus 8 pixels: with ch = 7, a column of 19 characters
    // becomes 19 * 7 + 8 = 141 pixels wide.
    auto column = [ch](const char *field, const QString &caption, int chars) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.width = chars * ch + 8;
        c.readOnly = true;
        return c;
    };
    // Shown with its time even at midnight.
    GridColumn time = column("", QStringLiteral("登录时间"), 19);
    // The column has no field name because its text is worked out here from LOGIN_TIME. A value
    // that gives no valid date and time yields an empty QVariant instead of a malformed text.
    time.calculate = [](const RowSet &rows, int row) -> QVariant {
        const QDateTime dt = DateTimeFromVariant(rows.value(row, u"LOGIN_TIME"));
        return dt.isValid() ? QVariant(DateTimeText(dt)) : QVariant();
    };
    m_model->setColumns({column("BM", QStringLiteral("员工|编码"), 4), column("MC", QStringLiteral("员工|名称"), 10), time,
                         column("CONTENT", QStringLiteral("操作内容"), 30),
                         column("COMPUTER_NAME", QStringLiteral("计算机名称"), 30),
                         column("COMPUTER_IP", QStringLiteral("计算机IP"), 16)});
    m_grid->setGridModel(m_model);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
}

QString TFormSystemLog::title() const
{
    return windowTitle() + QStringLiteral("-") + TodayKey();
}

void TFormSystemLog::tbSumClick()
{
    if (!m_db)
        return;
    // The print header takes these texts, not the pickers, so moving a picker after the listing
    // does not change the printed range.
    m_from = DateText(DateTimePicker1->date());
    m_to = DateText(DateTimePicker2->date());
    try {
        m_model->setRowSet(LoadSystemLog(*m_db, DateTimePicker1->date(), DateTimePicker2->date()));
        // Must be set before the filter call below, which returns at once while m_listed is false.
        // That call applies the text already in the filter box to the new rows.
        m_listed = true;
        EditFilterContentChange();
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取系统日志失败！"), e.message());
    }
}

// Runs on each edit of the filter text, and is also called directly after a load and after a
// change of filter field.
void TFormSystemLog::EditFilterContentChange()
{
    if (!m_listed)
        return;
    // The combo index is used directly as the LogFilterField value, so the order of
    // LogFilterCaptions must match the enum. An index of -1, meaning no selection, becomes 0.
    const auto field = static_cast<LogFilterField>(std::max(0, ComboBox_FilterItems->currentIndex()));
    m_model->setRowFilter(FilterSystemLog(m_model->rowSet(), field, Edit_FilterContent->text()));
}

void TFormSystemLog::ComboBoxFilterItemsChange()
{
    Edit_FilterContent->clear();
    // clear() emits textChanged only if there was text to remove. With an already empty box no
    // signal comes, so the filter is run here for the new field.
    EditFilterContentChange();
}

void TFormSystemLog::tbPrintClick()
{
    if (!m_listed)
        return;
    PrintTableSpec table;
    table.title = title();
    table.pageHeader = QStringLiteral("日期范围:") + m_from + QStringLiteral("至") + m_to;
    table.pageFooter = QStringLiteral("制表日期：") + DateText(workingDate());
    PrintTable(this, table, *m_grid);
}

void TFormSystemLog::tbExportClick()
{
    if (!m_listed)
        return;
    ExportToExcel(m_grid, title(), QStringLiteral("黑体"), 18);
}

void TFormSystemLog::tbClearClick()
{
    if (!m_db)
        return;
    const QString question =
        QStringLiteral("您确信要清空日志吗?") + QStringLiteral("\n\n") + QStringLiteral("日志被清空后将不能再恢复！");
    // Any answer other than Yes, including closing the box, leaves the log untouched.
    if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        // A false result ends the handler without listing again, so the current rows stay on
        // screen.
        if (!EmptySystemLog(*m_db, CurrentLogin()))
            return;
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("清空日志失败！"), e.message());
        return;
    }
    // Lists by the dates now in the pickers, even if nothing had been listed before.
    tbSumClick();
}

// Escape closes the window and is not passed on; other keys get the default handling.
void TFormSystemLog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
