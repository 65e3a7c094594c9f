/*
 * Lists stock transfers for one step, receipt or acceptance, and lets the user carry that step out
 * or take it back. The step given to the constructor picks the titles, captions, columns and flag,
 * so one class serves both windows. The department, the period and the two radio buttons are the
 * filter from which tbHZClick loads the upper grid; its current row then decides which lines
 * showLines puts in the lower one. sbCmdClick acts on that same row and reloads the list
 * afterwards.
 */
#include "ui/inventory/KC_DRSHForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/inventory/StockDocumentWindow.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Both steps share the first eight columns and the last four; a receipt puts its own three between
// them, which gives 15 columns against 12 for acceptance. The acceptance columns stay in the
// receipt list because an accepted transfer cannot have its receipt undone there.
QList<GridColumn> ListColumns(TransferStep step)
{
    struct C {
        const char *field, *caption;
        bool check;
    };
    QList<C> cols = {{"RQ", "开单日期", false},     {"ID", "单据编号", false},   {"DCBMMC", "调出部门", false},
                     {"DCCKMC", "调出仓库", false}, {"DRBMMC", "调入部门", false}, {"DRCKMC", "调入仓库", false},
                     {"ZSL", "总数量", false},      {"ZJE", "总金额", false}};
    if (step == TransferStep::Receipt)
        cols += QList<C>{{"QR", "已收货", true}, {"QRR", "收货人", false}, {"QRRQ", "收货日期", false}};
    cols += QList<C>{{"YS", "已验收", true}, {"YSR", "验收人", false}, {"YSRQ", "验收日期", false}, {"BZ", "备注", false}};
    QList<GridColumn> out;
    for (const C &c : cols) {
        GridColumn g;
        // Field names are plain ASCII, while the captions are Chinese text in UTF-8 and would come
        // out garbled through fromLatin1.
        g.field = QString::fromLatin1(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.readOnly = true;
        g.checkBox = c.check;
        out << g;
    }
    return out;
}

// Extends the shared device columns with batch, quantity, price and serial fields, then copies
// field, caption and width into grid columns, each made read-only.
QList<GridColumn> LineColumns()
{
    QList<DocumentColumn> cols = DeviceLineColumns(false);
    cols += QList<DocumentColumn>{
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80}, {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80}, {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60},       {QStringLiteral("DJ"), QStringLiteral("单价"), 60},
        {QStringLiteral("JE"), QStringLiteral("金额"), 70},       {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90}, {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90},
    };
    QList<GridColumn> out;
    for (const DocumentColumn &c : cols) {
        GridColumn g;
        g.field = c.field;
        g.caption = c.caption;
        g.width = c.width;
        g.readOnly = true;
        out << g;
    }
    return out;
}

} // namespace

// A null db falls back to the account connection. That can be null as well, so the slots test m_db
// before they query.
TransferStepWindow::TransferStepWindow(TransferStep step, Connection *db, QWidget *parent)
    : QWidget(parent), m_step(step), m_db(db ? db : AccountConnection())
{
    const bool receipt = step == TransferStep::Receipt;
    // Set before the grids are built, because the object name is passed on to SetUpReadOnlyList
    // and differs for each step.
    setObjectName(receipt ? QStringLiteral("TFormKC_DRSH") : QStringLiteral("TFormKC_DRYS"));
    setWindowTitle(receipt ? QStringLiteral("调入收货") : QStringLiteral("调入验收"));
    resize(1000, 600);
    QToolBar *bar = AddListToolBar(this, {{"tbHZ", QStringLiteral("汇总[&H]"), [this] { tbHZClick(); }},
                                          {"tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); }}});
    m_cmd = new QToolButton(this);
    m_cmd->setObjectName(QStringLiteral("sbCmd"));
    connect(m_cmd, &QToolButton::clicked, this, [this] { sbCmdClick(); });
    // insertWidget places the button before the bar's last action. With no actions it is not
    // inserted and remains a plain child of the window.
    if (QAction *exit = bar->actions().isEmpty() ? nullptr : bar->actions().last())
        bar->insertWidget(exit, m_cmd);

    const LoginContext &login = CurrentLogin();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("调入部门："), this));
    m_dept = new QComboBox(this);
    m_dept->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    if (m_db) {
        const RowSet depts = OpenDepartmentList(*m_db, CurrentLogin(), false, true, true);
        for (int r = 0; r < depts.rowCount(); ++r)
            m_dept->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
    }
    // findData gives -1 when the list has no "%" entry; max turns that into 0, so the first
    // department is taken instead.
    m_dept->setCurrentIndex(std::max(0, m_dept->findData(QStringLiteral("%"))));
    top->addWidget(m_dept);
    // The period starts on the first of the working month: a working date on the 15th gives the
    // 1st to the 15th.
    const PeriodBoxes period = AddPeriodBoxes(this, top, QStringLiteral("日期范围："),
                                              QDate(login.WorkingDate.year(), login.WorkingDate.month(), 1),
                                              login.WorkingDate);
    m_from = period.from;
    m_to = period.to;
    m_waiting = new QRadioButton(receipt ? QStringLiteral("待收货调拨单") : QStringLiteral("待验收调拨单"), this);
    m_waiting->setObjectName(QStringLiteral("RadioButton1"));
    m_waiting->setChecked(true);
    m_done = new QRadioButton(receipt ? QStringLiteral("已收货调拨单") : QStringLiteral("已验收调拨单"), this);
    m_done->setObjectName(QStringLiteral("RadioButton2"));
    top->addWidget(m_waiting);
    top->addWidget(m_done);
    top->addStretch();
    // The two radio buttons exclude each other, so one click toggles both; listening to one of
    // them reloads the list once. The department and dates have no such connection and take effect
    // at the next load.
    connect(m_waiting, &QRadioButton::toggled, this, [this] {
        showCommand();
        tbHZClick();
    });

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = SetUpReadOnlyList(m_grid, ListColumns(step), objectName());
    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("DBGridEh2"));
    m_lineModel = SetUpReadOnlyList(m_lines, LineColumns(), objectName() + QStringLiteral("_MX"));
    // The cost columns only for those who may see them.
    if (IsRightDenied(login, QStringLiteral("SEE_CB"), RightNotice::Silent, m_db)) {
        m_grid->setColumnVisible(m_model->columnOf(QStringLiteral("ZJE")), false);
        for (const char *c : {"DJ", "JE"})
            m_lines->setColumnVisible(m_lineModel->columnOf(QString::fromLatin1(c)), false);
    }
    // Connected only after the grid has its model, since setting a model on a Qt view replaces its
    // selection model.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showLines(); });
    // A double click in the lines also runs the command, on the transfer current in the upper
    // grid.
    for (DataGrid *g : {m_grid, m_lines})
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { sbCmdClick(); });

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(m_lines);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    // Both calls read the radio buttons and the second fills both grids, so they come after all
    // widgets exist.
    showCommand();
    tbHZClick();
}

void TransferStepWindow::showCommand()
{
    m_cmd->setText(TransferStepWord(m_step, m_done->isChecked()) + QStringLiteral("[Q]"));
}

// Only "T" counts as done; an empty or other value means the step is still open. The caller must
// pass a valid row.
bool TransferStepWindow::doneOf(int row) const
{
    return m_model->rowSet().text(row, m_step == TransferStep::Receipt ? u"QR" : u"YS") == u"T";
}

void TransferStepWindow::tbHZClick()
{
    if (!m_db)
        return;
    const QString dept = m_dept->currentData().toString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->setRowSet(ListTransfersFor(*m_db, CurrentLogin(), m_step,
                                            {dept, m_from->date(), m_to->date(), m_done->isChecked()}));
    } catch (const DbError &e) {
        // The wait cursor is restored before the message box opens, and once on each path, because
        // Qt stacks override cursors. The former rows stay in the grid after a failure.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    // An empty list sets no current row, so this call is what clears the lines of the previous
    // transfer.
    showLines();
}

void TransferStepWindow::showLines()
{
    // An invalid index has row -1, which leads to the branch that empties the line grid.
    const int row = m_grid->currentIndex().row();
    if (!m_db || row < 0 || row >= m_model->rowCount()) {
        m_lineModel->setRowSet(RowSet());
        return;
    }
    m_lineModel->setRowSet(TransferLines(*m_db, m_model->rowSet().text(row, u"ID")));
}

void TransferStepWindow::sbCmdClick()
{
    const int row = m_grid->currentIndex().row();
    if (!m_db || row < 0 || row >= m_model->rowCount())
        return;
    const RowSet &rows = m_model->rowSet();
    const QString number = rows.text(row, u"ID");
    // What the command does follows the transfer's own flag, not the list chosen.
    const bool undo = doneOf(row);
    // Receipt comes before acceptance, so it is undone last: with QR and YS both "T" the command
    // stops here, before any right is checked or question asked.
    if (m_step == TransferStep::Receipt && undo && rows.text(row, u"YS") == u"T") {
        ShowMessageBox(QStringLiteral("该单已确认验收，取消收货前，请先取消验收！"));
        return;
    }
    // Both steps use the same pair of rights, DRQX to undo and DRQR to carry out.
    if (IsRightDenied(CurrentLogin(), undo ? QStringLiteral("DRQX") : QStringLiteral("DRQR"), RightNotice::Warn, m_db))
        return;
    const QString word = TransferStepWord(m_step, undo);
    if (ShowMessageBox(QStringLiteral("您确信要执行[") + word + QStringLiteral("]吗?"), kPromptCaptionColon, mb::Question)
        != IdYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RunTransferStep(*m_db, CurrentLogin(), number, m_step, undo);
        QApplication::restoreOverrideCursor();
        ShowMessageBox(word + QStringLiteral("成功！"), kPromptCaptionColon, mb::Information);
    } catch (const ServiceError &e) {
        QApplication::restoreOverrideCursor();
        ShowErrorBox(word + QStringLiteral("失败！"), e.message());
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowErrorBox(word + QStringLiteral("失败！"), e.message());
    }
    // Reloads after a failure too, so the list shows the stored state; the selection returns to
    // the first row.
    tbHZClick();
}

// Exports the transfer list without its lines, under the company name joined to the window title,
// which tells the two steps apart.
void TransferStepWindow::tbDCClick()
{
    ExportToExcel(m_grid, CurrentLogin().CompanyName + windowTitle(), QStringLiteral("黑体"), 18);
}

void TransferStepWindow::keyPressEvent(QKeyEvent *event)
{
    if (HandleWindowKeys(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
