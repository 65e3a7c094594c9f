/*
 * Edits the payroll sheet of one month and takes it through audit, accrual voucher and payment
 * voucher. The model holds the rows being edited, while m_sheet holds the header and the lines as
 * last loaded or saved; Save() carries the rows from the one to the other. ShowDBGrid() has to run
 * before ShowGZ(), since the layout it loads shapes both the columns and the loading of a sheet.
 * After each step that changes the header, SetState() derives the buttons, the edit lock and the
 * voucher boxes from it. Changes to the rows set m_changed, which guards closing and moving to
 * another month.
 */
#include "ui/payroll/GZ_MainForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/ledger/VoucherEditor.h"
#include "ui/ledger/ZW_JzpzForm.h"
#include "ui/payroll/GZ_HZBForm.h"
#include "ui/payroll/GZ_TableDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("GZ");

// The expense-type column's pick list.
class ExpenseTypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The box is not editable, so the typist can only pick one of the two expense types.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("FYLX_List"));
        box->addItems({kAdminExpense, kSalesExpense});
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findText() gives -1 for an empty or unknown value, and max() turns that into 0. Such a
        // cell therefore opens on kAdminExpense, and committing the editor stores it.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

// Anything but an explicit yes counts as a refusal, including closing the box.
bool Ask(const QString &question)
{
    return ShowMessageBox(question, kPromptCaptionColon, mb::Question) == IdYes;
}

void Tell(const QString &text)
{
    ShowMessageBox(text, kPromptCaptionColon, mb::Information);
}

void Warn(const QString &text)
{
    ShowMessageBox(text, kPromptCaptionColon, mb::Warning);
}

} // namespace

// Builds the widgets first, then restores settings and loads data, and connects the month and year
// boxes last. That order keeps the initial values from setting off a reload of their own.
TFormGZ_Main::TFormGZ_Main(QWidget *parent, Connection *db) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("TFormGZ_Main"));
    setWindowTitle(QStringLiteral("工资管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *main = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout();
    auto tool = [&](const char *name, const QString &text, auto slot) {
        connect(AddBarButton(this, tools, QString::fromLatin1(name), text), &QToolButton::clicked, this, slot);
    };
    tool("tbSave", QStringLiteral("保存[&S]"), [this] { Save(false); });
    tool("tbJS", QStringLiteral("计算[&J]"), [this] { tbJSClick(); });
    tool("tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); });
    tool("tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); });
    tool("tbPrintFormat", QStringLiteral("格式[&G]"), [this] { tbPrintFormatClick(); });
    tool("tbReport", QStringLiteral("报表[&B]"), [this] { tbReportClick(); });
    tool("tbXM", QStringLiteral("项目[&X]"), [this] { tbXMClick(); });
    tool("tbSL", QStringLiteral("税率[&L]"), [this] { tbSLClick(); });
    tool("tbExit", QStringLiteral("退出[&E]"), [this] { close(); });
    tools->addStretch();
    main->addLayout(tools);

    auto *bar = new QHBoxLayout();
    bar->addWidget(new QLabel(QStringLiteral("年度："), this));
    m_year = new QLineEdit(this);
    m_year->setObjectName(QStringLiteral("Edit1"));
    m_year->setMaxLength(4);
    m_year->setMaximumWidth(60);
    bar->addWidget(m_year);
    bar->addWidget(new QLabel(QStringLiteral("月份："), this));
    m_month = new QSpinBox(this);
    m_month->setObjectName(QStringLiteral("Edit2"));
    m_month->setRange(1, 12);
    bar->addWidget(m_month);
    auto nav = [&](const char *name, const QString &text, auto slot) {
        connect(AddBarButton(this, bar, QString::fromLatin1(name), text), &QToolButton::clicked, this, slot);
    };
    // The row is clamped, so the buttons need no checks at either end: with 5 rows, "next" on row
    // 4 asks for 5 and stays on 4. Without a current cell the row is -1, "next" asks for 0, and
    // max() lifts column -1 to 0.
    auto go = [this](int row) {
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(std::clamp(row, 0, m_model->rowCount() - 1),
                                                   std::max(0, m_grid->currentIndex().column())));
    };
    nav("nvFirst", QStringLiteral("|<"), [go] { go(0); });
    nav("nvPrior", QStringLiteral("<"), [this, go] { go(m_grid->currentIndex().row() - 1); });
    nav("nvNext", QStringLiteral(">"), [this, go] { go(m_grid->currentIndex().row() + 1); });
    nav("nvLast", QStringLiteral(">|"), [this, go] { go(m_model->rowCount() - 1); });
    nav("nvInsert", QStringLiteral("+"), [this] { insertLine(); });
    nav("nvDelete", QStringLiteral("-"), [this] { deleteLine(); });
    m_more = new QCheckBox(QStringLiteral("显示增强功能"), this);
    m_more->setObjectName(QStringLiteral("CheckBox1"));
    bar->addWidget(m_more);
    bar->addStretch();
    main->addLayout(bar);

    m_model = new GridModel(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    main->addWidget(m_grid, 1);

    // The lower panel: audit, accrual, payment and the other boxes.
    m_lower = new QWidget(this);
    m_lower->setObjectName(QStringLiteral("Panel2"));
    auto *lower = new QHBoxLayout(m_lower);
    // The lambda returns the button because SetState() later enables or disables each one by its
    // member pointer.
    auto button = [&](QLayout *into, const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, m_lower);
        b->setObjectName(QString::fromLatin1(name));
        into->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto group = [&](const QString &title) {
        auto *g = new QGroupBox(title, m_lower);
        lower->addWidget(g);
        return new QVBoxLayout(g);
    };
    QVBoxLayout *audit = group(QStringLiteral("审核工资"));
    m_btOK = button(audit, "btOK", QStringLiteral("审核通过(&T)"), [this] { btOKClick(true); });
    m_btNotOK = button(audit, "btNotOK", QStringLiteral("取消审核(&Q)"), [this] { btOKClick(false); });
    QVBoxLayout *accrual = group(QStringLiteral("计提工资"));
    m_btJT = button(accrual, "btJT", QStringLiteral("生成计提工资凭证"), [this] { btJTClick(); });
    m_btNotJT = button(accrual, "btNotJT", QStringLiteral("删除计提工资凭证"), [this] { btNotJTClick(); });
    m_btDYJT = button(accrual, "btDYJT", QStringLiteral("调阅计提工资凭证"), [this] { btDYJTClick(); });
    QVBoxLayout *pay = group(QStringLiteral("支付工资"));
    m_btZF = button(pay, "btZF", QStringLiteral("生成支付工资凭证"), [this] { btZFClick(); });
    m_btNotZF = button(pay, "btNotZF", QStringLiteral("删除支付工资凭证"), [this] { btNotZFClick(); });
    m_btDYZF = button(pay, "btDYZF", QStringLiteral("调阅支付工资凭证"), [this] { btDYZFClick(); });
    auto *accountRow = new QHBoxLayout();
    accountRow->addWidget(new QLabel(QStringLiteral("支付帐户："), m_lower));
    m_account = new QComboBox(m_lower);
    m_account->setObjectName(QStringLiteral("DBLookupComboboxEh1"));
    m_account->setMinimumWidth(160);
    accountRow->addWidget(m_account, 1);
    pay->addLayout(accountRow);
    QVBoxLayout *other = group(QStringLiteral("其它"));
    m_tax = new QCheckBox(QStringLiteral("计提个人所得税"), m_lower);
    m_tax->setObjectName(QStringLiteral("CheckBox2"));
    other->addWidget(m_tax);
    auto box = [&](const char *name, const QString &caption) {
        auto *row = new QHBoxLayout();
        row->addWidget(new QLabel(caption, m_lower));
        auto *e = new QLineEdit(m_lower);
        e->setObjectName(QString::fromLatin1(name));
        // These boxes only mirror the sheet's header; showHeader() fills them.
        e->setReadOnly(true);
        row->addWidget(e, 1);
        other->addLayout(row);
        return e;
    };
    m_pzhJt = box("Edit_PZH_JT", QStringLiteral("计提工资凭证号："));
    m_pzhZf = box("Edit_PZH_ZF", QStringLiteral("支付工资凭证号："));
    m_zbr = box("Edit_ZBR", QStringLiteral("制表人："));
    m_shr = box("Edit_SHR", QStringLiteral("审核人："));
    main->addWidget(m_lower);

    // The grid's pop-up menu.
    m_popup = new QMenu(this);
    auto item = [&](const char *name, const QString &text, auto slot) {
        QAction *a = m_popup->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    item("miCopy", QStringLiteral("复制数据(&C)"), [this] { miCopyClick(); });
    m_miPaste = item("miPaste", QStringLiteral("粘贴数据(&P)"), [this] { miPasteClick(); });
    // Pasting is possible only after a month has been noted by miCopyClick().
    m_miPaste->setEnabled(false);
    m_popup->addSeparator();
    item("miQC1", QStringLiteral("清除本月数据(&B)"), [this] { miQC1Click(); });
    item("miQC2", QStringLiteral("清除本月所有数据(&S)"), [this] { miQC2Click(); });
    item("miQC3", QStringLiteral("清除所有未审核数据(&A)"), [this] { miQC3Click(); });
    m_popup->addSeparator();
    item("miTQ", QStringLiteral("从[基础资料->员工资料]中提取员工(&T)"), [this] { miTQClick(); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(m_grid->viewport()->mapToGlobal(p)); });

    // Opening: the settings, the roster format, the payment accounts, the grid and the month.
    const IniFile &ini = DefaultIni();
    m_more->setChecked(ini.readBool(kSection, QStringLiteral("More"), false));
    m_tax->setChecked(ini.readBool(kSection, QStringLiteral("SDS"), false));
    // Visibility is set by hand because the toggled signal is connected only on the next line, and
    // a box that stays unchecked would send none anyway.
    m_lower->setVisible(m_more->isChecked());
    connect(m_more, &QCheckBox::toggled, m_lower, &QWidget::setVisible);
    loadFormat();
    try {
        m_accounts = PaymentAccounts(*m_db);
    } catch (const std::exception &) {
        m_accounts = RowSet(); // a lookup: no accounts to offer
    }
    // Items are added in row order, so an item's index equals its row in m_accounts; btZFClick()
    // relies on this. The code BM is stored as item data for the lookup in SetState().
    for (int r = 0; r < m_accounts.rowCount(); ++r)
        m_account->addItem(m_accounts.text(r, u"MC") + QStringLiteral("  ") + m_accounts.text(r, u"BM"),
                           m_accounts.text(r, u"BM"));
    m_account->setCurrentIndex(-1);

    // The filter is asked before a cell takes a value. It refuses on an audited sheet and
    // otherwise notes the change as a side effect. It reads m_sheet through this, so it follows
    // each reload.
    m_model->setEditFilter([this](int, int, const QVariant &) {
        if (m_sheet.header.audited())
            return false;
        m_changed = true;
        return true;
    });
    // The footer shows sums, so it is repainted whenever a cell changes.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_grid->footer()->update(); });
    // The layout must be there before the first ShowGZ() further down, which passes it to
    // LoadPayrollSheet().
    ShowDBGrid();
    const QDate today = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    m_year->setText(QString::number(today.year()));
    m_month->setValue(today.month());
    ShowGZ();
    // Another month is loaded only after the typed lines are saved or given up.
    auto another = [this] {
        PostGridEdit(m_grid);
        if (isModified() && !ConfirmPayrollLeave()) {
            // The user chose to stay, so both boxes go back to the month on display. The blockers
            // keep this from starting another change: with month 5 shown and 6 picked, the box
            // returns to 5 quietly.
            const QSignalBlocker a(m_month);
            const QSignalBlocker b(m_year);
            m_month->setValue(m_shownMonth);
            m_year->setText(m_shownYear);
            return;
        }
        ShowGZ();
    };
    connect(m_month, &QSpinBox::valueChanged, this, [this, another] {
        // The comparison skips values that match the sheet on display.
        if (m_month->value() != m_shownMonth)
            another();
    });
    // editingFinished also comes when the box merely loses focus, so the text is compared with the
    // year shown; otherwise leaving the box would reload the sheet.
    connect(m_year, &QLineEdit::editingFinished, this, [this, another] {
        if (m_year->text().trimmed() != m_shownYear)
            another();
    });
}

QString TFormGZ_Main::year() const
{
    return m_year->text().trimmed();
}

// The spin box has no prefix or suffix, so March gives "3", not "03". The text can be empty while
// the box is being retyped, which ShowGZ() checks.
QString TFormGZ_Main::month() const
{
    return m_month->text().trimmed();
}

void TFormGZ_Main::loadFormat()
{
    try {
        m_format = ReportPrintFormatFile(*m_db, QStringLiteral("GZ001"), PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        // An empty format is a valid state: tbPrintClick() then prints the grid as a plain table.
        m_format = {};
    }
}

// Rebuilds the columns from the stored payroll items and leaves the grid without lines, so a
// caller has to follow it with ShowGZ(). It runs at opening and again after the items dialog.
void TFormGZ_Main::ShowDBGrid()
{
    try {
        m_layout = LoadPayrollLayout(*m_db);
    } catch (const ServiceError &e) {
        Warn(e.message());
        // With an empty layout the grid still gets its fixed columns, only without any item
        // columns.
        m_layout = {};
    }
    auto column = [](const QString &field, const QString &caption, int width, bool item) {
        GridColumn g;
        g.field = field;
        g.caption = caption;
        g.width = width;
        if (item)
            g.titleColor = Qt::blue;
        return g;
    };
    // An item amount is typed by the user and stored with two decimals. The totals, the tax and
    // the net pay pass item = false and become read-only, as they are not meant to be typed.
    auto amount = [&](const QString &field, const QString &caption, int width, bool item, bool visible) {
        GridColumn g = column(field, caption, width, item);
        g.displayFormat = QStringLiteral("0.00");
        g.decimals = 2;
        g.visible = visible;
        if (item)
            g.storeDecimals = 2;
        else
            g.readOnly = true;
        return g;
    };
    QList<GridColumn> cols{column(QStringLiteral("BM"), QStringLiteral("员工编码"), 60, true),
                           column(QStringLiteral("MC"), QStringLiteral("员工姓名"), 90, true)};
    // Hidden items still get a column, merely an invisible one, so their amounts stay part of the
    // rows. The text before the bar is shared by the earnings columns and their total.
    for (const PayrollItem &i : m_layout.earnings)
        cols << amount(i.column, QStringLiteral("应发项目|") + i.name, 60, true, i.shown);
    cols << amount(QStringLiteral("YFXMHJ"), QStringLiteral("应发项目|合计"), 60, false, true);
    for (const PayrollItem &i : m_layout.deductions)
        cols << amount(i.column, QStringLiteral("扣除项目|") + i.name, 60, true, i.shown);
    cols << amount(QStringLiteral("SDS"), QStringLiteral("扣除项目|个所税"), 60, false, true)
         << amount(QStringLiteral("KCXMHJ"), QStringLiteral("扣除项目|合计"), 60, false, true)
         << amount(QStringLiteral("SFGZ"), QStringLiteral("实发工资"), 60, false, true);
    GridColumn fylx = column(QStringLiteral("FYLX"), QStringLiteral("费用类型"), 70, true);
    cols << fylx;
    m_model->setColumns(cols);
    // The rows must match the new layout, so the old ones are replaced by an empty set until a
    // sheet is loaded.
    m_model->setRowSet(EmptyPayrollLines(m_layout));
    m_grid->syncColumns();
    m_grid->setFrozenColumns(2);
    // A delegate is tied to a column number, not to a field. When items are added or removed FYLX
    // moves, so all delegates are cleared before the pick list is set at its new place; otherwise
    // an amount column could keep the list.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setItemDelegateForColumn(c, nullptr);
    m_grid->setItemDelegateForColumn(m_model->columnOf(QStringLiteral("FYLX")), new ExpenseTypeDelegate(m_grid));
    SetGridFooter(m_grid, QStringLiteral("MC"), m_layout.amountColumns().join(u','));
}

// For lines that come from the database: dropping the pending marks makes them count as
// unmodified. Rows changed in the form go in through setRowSet() and m_changed instead.
void TFormGZ_Main::showLines(const RowSet &lines)
{
    m_model->setRowSet(lines);
    m_model->clearPending();
    linesChanged();
}

void TFormGZ_Main::linesChanged()
{
    SetGridFooter(m_grid, QStringLiteral("MC"), m_layout.amountColumns().join(u','));
    m_grid->footer()->update();
}

// Replaces the sheet on display without asking about unsaved lines; callers that must not lose
// them ask beforehand.
void TFormGZ_Main::ShowGZ()
{
    if (year().isEmpty()) {
        Warn(QStringLiteral("请输入年度！"));
        return;
    }
    if (month().isEmpty()) {
        Warn(QStringLiteral("请输入月份！"));
        return;
    }
    try {
        // The login's name is handed over along with year and month. When loading throws, m_sheet
        // is not assigned and the old lines stay in the grid.
        m_sheet = LoadPayrollSheet(*m_db, m_layout, year(), month(), CurrentLogin().UserDisplayName);
    } catch (const std::exception &e) {
        Warn(FailureReason(e));
        return;
    }
    // The shown month is recorded only after a successful load; the month and year boxes compare
    // with it and fall back to it.
    m_shownYear = year();
    m_shownMonth = m_month->value();
    m_changed = false;
    showLines(m_sheet.lines);
    SetState();
}

void TFormGZ_Main::showHeader()
{
    m_pzhJt->setText(m_sheet.header.pzhJt);
    m_pzhZf->setText(m_sheet.header.pzhZf);
    m_zbr->setText(m_sheet.header.zbr);
    m_shr->setText(m_sheet.header.shr);
}

// Everything that depends on the audit and voucher state is set here from the header alone, so
// call it after each change to m_sheet.header.
void TFormGZ_Main::SetState()
{
    const PayrollState s = PayrollStateOf(m_sheet.header);
    // The choice is cleared each time, so an account picked for a payment that then failed must be
    // picked again.
    m_account->setCurrentIndex(-1);
    m_account->setEnabled(s.accountBox);
    m_btOK->setEnabled(s.audit);
    m_btNotOK->setEnabled(s.cancelAudit);
    m_btJT->setEnabled(s.makeAccrual);
    m_btNotJT->setEnabled(s.deleteAccrual);
    m_btDYJT->setEnabled(s.viewAccrual);
    m_btZF->setEnabled(s.makePayment);
    m_btNotZF->setEnabled(s.deletePayment);
    m_btDYZF->setEnabled(s.viewPayment);
    m_model->setReadOnly(!s.editable);
    if (m_sheet.header.zf == u"T") {
        try {
            // Items are found by their account code. If the voucher's account is not on offer,
            // findData() gives -1 and the box stays empty.
            m_account->setCurrentIndex(m_account->findData(PaymentVoucherAccount(*m_db, m_sheet.header.pzhZf)));
        } catch (const std::exception &) {
            // a lookup: the box stays empty
        }
    }
    showHeader();
}

// Two sources are needed: the model knows its own pending edits, while m_changed also covers rows
// changed as a whole, as by calculating, pasting or clearing.
bool TFormGZ_Main::isModified() const
{
    return m_changed || m_model->isModified();
}

void TFormGZ_Main::tbJSClick()
{
    // A cell still being typed in is posted first, so that the calculation sees its value.
    PostGridEdit(m_grid);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Works directly on the model's rows, which the model cannot notice; hence the explicit
        // rowsChanged() and m_changed afterwards. The tax table is read anew on each run, so
        // edited rates apply at once.
        ComputePayroll(m_model->rowSet(), m_layout, LoadTaxTable(*m_db), m_tax->isChecked());
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Warn(FailureReason(e));
        return;
    }
    m_model->rowsChanged();
    m_changed = true;
    linesChanged();
    QApplication::restoreOverrideCursor();
}

// Returns true only when the sheet is stored. With silent set the success message is left out,
// while refusals and errors are still shown; btOKClick() uses this.
bool TFormGZ_Main::Save(bool silent)
{
    PostGridEdit(m_grid);
    const MissingLineField missing = CheckPayrollLines(m_model->rowSet());
    if (missing.row >= 0) {
        // The check gives a row of the row set, but the grid may show the rows in another order.
        // With rowOrder 2, 0, 1 a fault in row 0 is shown at position 1.
        const int shown = m_model->rowOrder().indexOf(missing.row);
        m_grid->setCurrentIndex(m_model->index(shown, m_model->columnOf(missing.field == u"姓名" ? QStringLiteral("MC") : QStringLiteral("BM"))));
        Warn(QStringLiteral("当前行[") + missing.field + QStringLiteral("]还没有填呢！"));
        return false;
    }
    // The save works on a copy, so a failure leaves m_sheet, the rows and the modified marks as
    // they were and the user can try again.
    PayrollSheet next = m_sheet;
    next.lines = m_model->rowSet();
    try {
        SavePayrollSheet(*m_db, next);
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), FailureReason(e));
        return false;
    }
    m_sheet = next;
    // The model takes over the lines as the save left them, so grid and m_sheet hold the same rows
    // before the marks are cleared.
    m_model->rowSet() = m_sheet.lines;
    m_model->clearPending();
    m_changed = false;
    showHeader();
    if (!silent)
        Tell(QStringLiteral("保存成功！"));
    return true;
}

// True audits the sheet, false takes the audit back.
void TFormGZ_Main::btOKClick(bool audit)
{
    if (audit) {
        // The audit works on m_sheet, not on the grid, so the typed lines must be saved into it
        // first. If the save is refused, there is no audit.
        if (!Save(true))
            return;
        try {
            AuditPayroll(*m_db, m_sheet, m_layout, LoadTaxTable(*m_db), m_tax->isChecked(), CurrentLogin());
        } catch (const std::exception &e) {
            Warn(FailureReason(e));
            return;
        }
        // The audit receives the layout, the tax table and the tax choice, so the lines are shown
        // again as it left them. Cancelling only needs the header state.
        showLines(m_sheet.lines);
        SetState();
        Tell(QStringLiteral("审核通过") + QStringLiteral("成功！"));
        return;
    }
    try {
        CancelPayrollAudit(*m_db, m_sheet, CurrentLogin());
    } catch (const std::exception &e) {
        Warn(FailureReason(e));
        return;
    }
    SetState();
    Tell(QStringLiteral("取消审核") + QStringLiteral("成功！"));
}

// Common frame for the steps that make or delete a voucher. The step is expected to update
// m_sheet; SetState() runs before the message so the buttons already match. Returns false when the
// step threw.
bool TFormGZ_Main::voucherStep(const std::function<void()> &step, const QString &success)
{
    try {
        step();
    } catch (const std::exception &e) {
        Warn(FailureReason(e));
        // Another PC may have changed the month: show what is stored.
        m_sheet.header = LoadPayrollHeader(*m_db, m_sheet.header.nd, m_sheet.header.yf, m_sheet.header.zbr);
        SetState();
        return false;
    }
    SetState();
    Tell(success);
    return true;
}

void TFormGZ_Main::btJTClick()
{
    voucherStep([this] { MakeAccrualVoucher(*m_db, m_sheet, CurrentLogin()); }, QStringLiteral("生成计提工资凭证成功！"));
}

void TFormGZ_Main::btZFClick()
{
    // The box index doubles as the row in m_accounts. It is -1 when nothing is chosen, which is
    // refused here before any voucher is attempted.
    const int r = m_account->currentIndex();
    if (r < 0 || r >= m_accounts.rowCount()) {
        Warn(kNoPaymentAccountText);
        m_account->setFocus();
        return;
    }
    // The account is copied out before the step runs, since SetState() clears the box afterwards.
    const PaymentAccount account{m_accounts.text(r, u"ID"), m_accounts.text(r, u"BM"), m_accounts.text(r, u"QC")};
    voucherStep([&] { MakePaymentVoucher(*m_db, m_sheet, account, CurrentLogin()); },
                QStringLiteral("生成支付工资凭证成功！"));
}

// Checks first and asks second, so nobody confirms a deletion that would be refused anyway.
void TFormGZ_Main::deleteVoucher(bool accrual)
{
    QString refusal;
    try {
        refusal = accrual ? AccrualDeletionRefusal(*m_db, m_sheet.header) : PaymentDeletionRefusal(*m_db, m_sheet.header);
    } catch (const std::exception &e) {
        // A failed check is treated like a refusal: its reason is shown and nothing is deleted.
        refusal = FailureReason(e);
    }
    if (!refusal.isEmpty()) {
        Warn(refusal);
        return;
    }
    const QString what = accrual ? QStringLiteral("计提工资凭证") : QStringLiteral("支付工资凭证");
    if (!Ask(QStringLiteral("您确信要删除该") + what + QStringLiteral("吗?")))
        return;
    voucherStep(
        [this, accrual] {
            LoginContext &login = CurrentLogin();
            accrual ? DeleteAccrualVoucher(*m_db, m_sheet, login) : DeletePaymentVoucher(*m_db, m_sheet, login);
        },
        QStringLiteral("删除") + what + QStringLiteral("成功！"));
}

void TFormGZ_Main::btNotJTClick()
{
    deleteVoucher(true);
}

void TFormGZ_Main::btNotZFClick()
{
    deleteVoucher(false);
}

// Opens the voucher window and has it look up the number; if no window is returned, nothing
// happens.
void TFormGZ_Main::viewVoucher(const QString &number)
{
    if (TFormZW_Jzpz *w = ShowMdiWindow<TFormZW_Jzpz>())
        w->pane()->openNumber(number);
}

void TFormGZ_Main::btDYJTClick()
{
    viewVoucher(m_sheet.header.pzhJt);
}

void TFormGZ_Main::btDYZFClick()
{
    viewVoucher(m_sheet.header.pzhZf);
}

void TFormGZ_Main::insertLine()
{
    if (m_sheet.header.audited())
        return;
    PostGridEdit(m_grid);
    RowSet &rows = m_model->rowSet();
    // r is a row of the row set, not a position in the grid. That is why the current cell is set
    // through rowOrder() below, once rowsUpdated() has let the model take in the new row.
    const int r = rows.appendRow();
    rows.setValue(r, u"ND", year());
    rows.setValue(r, u"YF", month());
    rows.setValue(r, u"FYLX", kAdminExpense);
    m_model->rowsUpdated();
    m_changed = true;
    linesChanged();
    m_grid->setCurrentIndex(m_model->index(m_model->rowOrder().indexOf(r), 0));
    m_grid->setFocus();
}

void TFormGZ_Main::deleteLine()
{
    if (m_sheet.header.audited())
        return;
    // A negative result means no row was removed, so the sheet is not marked as changed.
    if (RemoveCurrentRow(m_grid) < 0)
        return;
    m_changed = true;
    linesChanged();
}

void TFormGZ_Main::miTQClick()
{
    if (m_sheet.header.audited())
        return;
    PostGridEdit(m_grid);
    // The employees are appended to a copy; if reading them fails, the grid keeps its rows
    // untouched.
    RowSet rows = m_model->rowSet();
    try {
        AppendPayrollEmployees(rows, PayrollEmployees(*m_db), year(), month());
    } catch (const std::exception &e) {
        Warn(FailureReason(e));
        return;
    }
    m_model->setRowSet(rows);
    m_changed = true;
    linesChanged();
}

// Only the year and month are noted, not the lines. They are read when pasting, so what is pasted
// is what the database holds for that month then.
void TFormGZ_Main::miCopyClick()
{
    m_copiedYear = year();
    m_copiedMonth = month();
    m_miPaste->setEnabled(true);
}

void TFormGZ_Main::miPasteClick()
{
    if (m_copiedYear.isEmpty() || m_sheet.header.audited())
        return;
    PostGridEdit(m_grid);
    // Pasted lines are added to the existing ones rather than replacing them, hence the question
    // when the month already has rows.
    if (m_model->rowSet().rowCount() > 0 && !Ask(QStringLiteral("本月数据已存在，您确信要粘贴吗?")))
        return;
    RowSet rows = m_model->rowSet();
    try {
        // The first year and month name the source, the last two the month on display that
        // receives the lines.
        AppendPayrollLinesOf(*m_db, m_layout, m_copiedYear, m_copiedMonth, rows, year(), month());
    } catch (const std::exception &e) {
        Warn(FailureReason(e));
        return;
    }
    m_model->setRowSet(rows);
    m_changed = true;
    linesChanged();
}

// With everyLine the rows themselves go; otherwise the employees stay and only their amounts are
// cleared. Either way this happens in the grid alone and reaches the database with the next save.
void TFormGZ_Main::clearMonth(bool everyLine)
{
    if (m_sheet.header.audited()) {
        Warn(kSheetAuditedText);
        return;
    }
    if (!Ask(everyLine ? QStringLiteral("您确信要清除本月所有数据吗?") : QStringLiteral("您确信要清除本月工资数据吗?")))
        return;
    PostGridEdit(m_grid);
    if (everyLine) {
        RowSet rows = m_model->rowSet();
        rows.clearRows();
        m_model->setRowSet(rows);
    } else {
        ClearPayrollAmounts(m_model->rowSet(), m_layout);
        // The amounts were changed behind the model's back, so it has to be told; setRowSet() in
        // the other branch does that itself.
        m_model->rowsChanged();
    }
    m_changed = true;
    linesChanged();
}

void TFormGZ_Main::miQC1Click()
{
    clearMonth(false);
}

void TFormGZ_Main::miQC2Click()
{
    clearMonth(true);
}

// Unlike the two other clearing commands this one deletes in the database at once and is not
// limited to the month on display.
void TFormGZ_Main::miQC3Click()
{
    try {
        // The question is built from the list of unaudited sheets. It sits inside the try because
        // reading that list can fail too.
        if (!Ask(UnauditedDeletionQuestion(UnauditedSheets(*m_db))))
            return;
        DeleteUnauditedSheets(*m_db);
    } catch (const std::exception &e) {
        Warn(FailureReason(e));
        return;
    }
    // The month on display may have been among the deleted sheets, so it is loaded again.
    ShowGZ();
}

void TFormGZ_Main::tbDCClick()
{
    ExportToExcel(m_grid,
                  CurrentLogin().CompanyName + QStringLiteral("工资花名册(") + year() + QStringLiteral("年") + month()
                      + QStringLiteral("月)"),
                  QStringLiteral("黑体"), 18);
}

void TFormGZ_Main::tbPrintClick()
{
    PostGridEdit(m_grid);
    const QString title = CurrentLogin().CompanyName + QStringLiteral("《工资花名册》");
    // Stays false when there is no format file or it cannot be rendered; the grid is then printed
    // as a plain table instead.
    bool printed = false;
    if (!m_format.file.isEmpty() && QFileInfo::exists(m_format.file)) {
        PrintData data;
        data.lines = m_model->rowSet();
        // Supplies the values a print format asks for by name, such as 月份 for the month. An
        // unknown name gives an empty text.
        data.variable = [this, title](const QString &name, int) -> QString {
            if (name == u"title")
                return title;
            if (name == u"年度")
                return year();
            if (name == u"月份")
                return month();
            return {};
        };
        if (std::optional<PrintRenderer> r = RenderPrintFile(m_format.file, data)) {
            if (m_format.preview) {
                // Closed without printing: nothing printed, nothing said.
                if (!r->preview(this, title))
                    return;
            } else {
                QPrinter printer;
                r->preparePrinter(printer);
                r->print(printer);
            }
            printed = true;
        }
    }
    if (!printed) {
        PrintTableSpec spec;
        spec.title = title;
        spec.pageHeader = QStringLiteral("年度：") + year() + QStringLiteral("  月份：") + month();
        spec.landscape = true;
        PrintTable(this, spec, *m_grid);
    }
    Tell(QStringLiteral("打印完成！"));
}

void TFormGZ_Main::tbPrintFormatClick()
{
    ShowPrintFormatSetup(this, *m_db, QStringLiteral("BB"), QStringLiteral("GZ001"), PrintUserFromLogin(CurrentLogin()));
    // The choice may have changed in the dialog, and tbPrintClick() uses the copy kept in
    // m_format.
    loadFormat();
}

void TFormGZ_Main::tbReportClick()
{
    ShowMdiWindow<TFormGZ_HZB>();
}

void TFormGZ_Main::tbXMClick()
{
    {
        std::unique_ptr<TFormGZ_XM> dlg(new TFormGZ_XM(this, m_db));
        dlg->exec();
    }
    // Items may have been added, renamed or hidden, so the columns are rebuilt first and the month
    // is then loaded with the new layout. The other order would load the lines with the old items.
    ShowDBGrid();
    ShowGZ();
}

// The grid needs no refresh here: calculating and auditing read the tax table themselves each
// time.
void TFormGZ_Main::tbSLClick()
{
    std::unique_ptr<TFormGZ_SL> dlg(new TFormGZ_SL(this, m_db));
    dlg->exec();
}

void TFormGZ_Main::closeEvent(QCloseEvent *event)
{
    // An open cell editor is posted first, otherwise its value would escape the check for unsaved
    // changes.
    PostGridEdit(m_grid);
    if (isModified() && !ConfirmPayrollLeave()) {
        event->ignore();
        return;
    }
    // The settings are written only when the form really closes; a close the user calls off leaves
    // them as stored. The constructor reads the same two keys.
    IniFile &ini = DefaultIni();
    ini.writeBool(kSection, QStringLiteral("More"), m_more->isChecked());
    ini.writeBool(kSection, QStringLiteral("SDS"), m_tax->isChecked());
    event->accept();
}

void TFormGZ_Main::keyPressEvent(QKeyEvent *event)
{
    // A key that EnterAsTab() has handled must not go on to the base class as well.
    if (EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
