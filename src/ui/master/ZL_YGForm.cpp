/*
 * Shows the employees of the department chosen in a tree and lets them be edited in a grid, with a
 * panel of tickable posts beside it. A department change goes through nodeChosen to refreshList,
 * which opens the rows, adds the print-format tick columns, reapplies the text filter and selects
 * the first row. The grid model is the shared state: the post panel is filled from it and writes
 * back to it, and acceptEdit judges edits and updates related fields. Passwords take a separate
 * path straight to the database and need an unmodified list.
 */
#include "ui/master/ZL_YGForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/Employees.h"
#include "services/CategoryTree.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/shell/MainForm.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The tick columns of the print-format choices: per format field, "1" own and "2" global.
struct FormatPair {
    // The stored field keeps the choice; own and global name two display columns derived from it,
    // and title is the caption text both share.
    const char *field;
    const char *own;
    const char *global;
    const char *title;
};
// This table drives the grid columns, the derived ticks and the edit handling, so a further format
// needs an entry here and a matching field in the employee rows. Field names are read as Latin-1
// and must stay ASCII, while titles are read as UTF-8.
const FormatPair kFormatPairs[] = {
    {"PrintFormatDJ", "PF_DJ1", "PF_DJ2", "单据格式"},
    {"PrintFormatBB", "PF_BB1", "PF_BB2", "业务报表格式"},
    {"PrintFormatGSP", "PF_GSP1", "PF_GSP2", "GSP报表格式"},
};

// Derives both ticks from the stored value: "2" gives own "F" and global "T". A value other than
// "1" or "2", an empty one included, gives "F" for both.
void fillFormatTicks(RowSet &rows, int r)
{
    for (const FormatPair &p : kFormatPairs) {
        const QString value = rows.text(r, QString::fromLatin1(p.field));
        rows.setValue(r, QString::fromLatin1(p.own), value == u"1" ? QStringLiteral("T") : QStringLiteral("F"));
        rows.setValue(r, QString::fromLatin1(p.global), value == u"2" ? QStringLiteral("T") : QStringLiteral("F"));
    }
}

RowSet withFormatTicks(RowSet rows)
{
    // The columns are added before any row is filled, and also when there are no rows, so the
    // grid's tick fields exist in an empty department too.
    for (const FormatPair &p : kFormatPairs) {
        rows.addColumn(QString::fromLatin1(p.own), FieldType::Text);
        rows.addColumn(QString::fromLatin1(p.global), FieldType::Text);
    }
    for (int r = 0; r < rows.rowCount(); ++r)
        fillFormatTicks(rows, r);
    return rows;
}

} // namespace

TFormZL_YG::TFormZL_YG(QWidget *parent, Connection *db) : TMasterListForm(db, parent)
{
    setObjectName(QStringLiteral("FormZL_YG"));
    setCaption(QStringLiteral("员工资料"));
    m_tree->setObjectName(QStringLiteral("tv_bm"));

    addTool("tbSave", QStringLiteral("保存[&S]"), [this] { tbSaveClick(); });
    addTool("tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); });
    addTool("tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); });
    addTool("tbQX", QStringLiteral("权限[&Q]"), [this] { tbQXClick(); });
    QToolButton *password = addTool("tbMM", QStringLiteral("密码[&M]"), [this] { tbMMClick(); });
    if (password)
        password->setEnabled(IsAdministrator(CurrentLogin()));
    // The action named tbMM gets the same state as the button, so neither is left enabled for
    // someone who is not an administrator.
    for (QAction *a : ToolBar1->actions())
        if (a->objectName() == u"tbMM")
            a->setEnabled(IsAdministrator(CurrentLogin()));
    addTool("tbSZBL", QStringLiteral("表栏[&B]"), [this] { tbBLClick(); });
    addTool("tbExit", QStringLiteral("退出[&E]"), [this] { tbExitClick(); });

    m_topBar->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    m_topBar->addWidget(Edit_Filter);
    m_topBar->addStretch();

    QList<GridColumn> cols;
    // Returns a pointer to the column just appended. It must be used at once, as the next append
    // may reallocate the list and leave it dangling.
    auto add = [&](const char *field, const QString &caption, int width) {
        cols << column(QString::fromLatin1(field), caption, width);
        return &cols.last();
    };
    add("BM", QStringLiteral("编码"), 60);
    add("ID", QStringLiteral("标识"), 40)->visible = false;
    add("MC", QStringLiteral("名称"), 80);
    add("XB", QStringLiteral("性别"), 40);
    add("SR", QStringLiteral("生日"), 80);
    add("DH", QStringLiteral("电话"), 90);
    add("DZ", QStringLiteral("住址"), 150);
    add("XL", QStringLiteral("学历"), 60);
    add("ZC", QStringLiteral("职称"), 60);
    add("SFZH", QStringLiteral("身份证号"), 140);
    add("SGSJ", QStringLiteral("上岗时间"), 80);
    add("GW", QStringLiteral("工作岗位"), 150);
    add("DLMC", QStringLiteral("登录名称"), 70);
    add("TCL_LR", QStringLiteral("提成率(额)|利润(%)"), 70);
    add("TCL_JE", QStringLiteral("提成率(额)|销售额(%)"), 70);
    add("TCL_SL", QStringLiteral("提成率(额)|数量"), 70);
    for (const FormatPair &p : kFormatPairs) {
        add(p.own, QString::fromUtf8(p.title) + QStringLiteral("|自定义"), 50)->checkBox = true;
        add(p.global, QString::fromUtf8(p.title) + QStringLiteral("|全局"), 50)->checkBox = true;
    }
    m_model->setColumns(cols);
    // The model hands over its visible row number; acceptEdit converts it to a source row before
    // touching the row set.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return acceptEdit(row, column, value); });
    SetPickList(m_grid, m_model->columnOf(QStringLiteral("XB")), {QStringLiteral("男"), QStringLiteral("女")});
    SetPickList(m_grid, m_model->columnOf(QStringLiteral("XL")),
                {QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中"), QStringLiteral("中专"),
                 QStringLiteral("大专"), QStringLiteral("本科")});

    // The post panel beside the grid.
    auto *posts = new QWidget(this);
    auto *postLayout = new QVBoxLayout(posts);
    postLayout->setContentsMargins(0, 0, 0, 0);
    lbTitle = new QLabel(QStringLiteral("工作岗位："), posts);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    CheckListBox1 = new QListWidget(posts);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // The order of these entries matters, because ticks are exchanged with PostTicks and PostsText
    // by position. Leaving out the selectable flag means an item can be checked but not selected.
    for (const QString &entry : EmployeePostEntries()) {
        auto *item = new QListWidgetItem(entry, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    postLayout->addWidget(lbTitle);
    postLayout->addWidget(CheckListBox1, 1);
    m_splitter->addWidget(posts);
    m_splitter->setSizes({180, 640, 220});

    // itemChanged also fires when showPosts sets the boxes from code; the flag keeps those changes
    // from being written back as edits.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_showingPosts)
            postTicked(CheckListBox1->row(item));
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { nodeChosen(); });
    connect(Edit_Filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showPosts(); });
    // A model reset clears the current index without emitting currentRowChanged, so the panel
    // needs this second trigger.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showPosts(); });

    // nodeChosen is already connected at this point, so the tree is filled through
    // changeTreeQuietly and the rows are then loaded by the explicit refreshList below.
    changeTreeQuietly(
        [this] {
            LoadCodeTree(m_db, m_tree, QStringLiteral("%"), QStringLiteral("部门"), EmployeeDeptCondition(CurrentLogin()),
                         QStringLiteral("BM_BM"), false, true, QStringLiteral("*"));
        },
        true);
    refreshList(false);
    ApplyGridLayout(m_grid, gridKey());
}

void TFormZL_YG::selectDepartment(const QString &code)
{
    selectTreeNode(code);
}

// Asks mayLeaveNode about the old department before m_dept changes; on refusal the department and
// its rows stay as they are.
void TFormZL_YG::nodeChosen()
{
    if (m_loadingTree || !mayLeaveNode(m_dept))
        return;
    m_dept = TreeNodeData(m_tree->currentItem());
    // Any node but the root "%" gets its children loaded when it is chosen, again quietly because
    // this alters the tree while its own signal is being handled.
    if (m_dept != u"%")
        changeTreeQuietly(
            [this] {
                ExpandCodeTreeNode(m_db, false, m_tree, m_dept, EmployeeDeptCondition(CurrentLogin()),
                                   QStringLiteral("BM_BM"), true);
            },
            false);
    // Pending changes belong to the rows being left, so they are cleared before the new department
    // loads. The question was already put by mayLeaveNode, hence false for ask.
    m_model->clearPending();
    refreshList(false);
}

// With ask set, the reload is abandoned if saveBeforeDropping returns false. If openRows fails,
// the filter and the current row are not touched.
void TFormZL_YG::refreshList(bool ask)
{
    if (ask && !saveBeforeDropping())
        return;
    if (!openRows([this] { return withFormatTicks(OpenEmployees(m_db, CurrentLogin(), m_dept)); }))
        return;
    // The filter comes first so that index(0, 0) is the first row still visible; if nothing
    // matches, no row is selected.
    applyFilter();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TFormZL_YG::applyFilter()
{
    const QString text = Edit_Filter->text();
    // An empty text removes the filter altogether, which differs from a filter that matches no
    // rows. Matching works on the rows already loaded.
    if (text.isEmpty())
        m_model->setRowFilter(std::nullopt);
    else
        m_model->setRowFilter(FilterEmployeeRows(m_model->rowSet(), text));
}

void TFormZL_YG::showPosts()
{
    // Set around the whole update so that the check state changes below do not reach postTicked.
    // An early return added in between would leave the flag on and make later ticks by the user
    // have no effect.
    m_showingPosts = true;
    const int r = currentSourceRow();
    if (r >= 0) {
        lbTitle->setText(QStringLiteral("[") + m_model->rowSet().text(r, u"MC") + QStringLiteral("]工作岗位："));
        const QList<bool> ticks = PostTicks(m_model->rowSet().text(r, u"GW"));
        // Bounded by both counts, as the list of ticks may be shorter or longer than the list box.
        for (int i = 0; i < CheckListBox1->count() && i < ticks.size(); ++i)
            CheckListBox1->item(i)->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
    }
    m_showingPosts = false;
}

// Rebuilds the complete post text from all the boxes, which is why the index of the changed entry
// is not needed.
void TFormZL_YG::postTicked(int entry)
{
    Q_UNUSED(entry);
    const QModelIndex current = m_grid->currentIndex();
    const int c = m_model->columnOf(QStringLiteral("GW"));
    if (!current.isValid() || c < 0)
        return;
    QList<bool> ticks;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        ticks << (CheckListBox1->item(i)->checkState() == Qt::Checked);
    // Goes through setData with the edit role instead of writing to the row set, so the model
    // handles it as an edit. The index takes the visible row, not the source row.
    m_model->setData(m_model->index(current.row(), c), PostsText(ticks), Qt::EditRole);
}

bool TFormZL_YG::mayAddRow()
{
    return nodeAllowsInsert(QStringLiteral("%"));
}

void TFormZL_YG::addRowAt(int sourceRow)
{
    RowSet &rows = m_model->rowSet();
    QString code;
    try {
        code = ProposeEmployeeCode(m_db, codeAbove(sourceRow));
    } catch (const DbError &) {
    }
    FillNewEmployee(rows, sourceRow, code, m_dept);
    // Must follow FillNewEmployee, because the ticks are derived from the format fields of the
    // finished row.
    fillFormatTicks(rows, sourceRow);
}

// Returning true lets the model take the edited value itself; this method writes only the other
// fields that depend on it. Fields without a rule here are accepted as they are.
bool TFormZL_YG::acceptEdit(int row, int column, const QVariant &value)
{
    const QString field = m_model->column(column).field.toUpper();
    RowSet &rows = m_model->rowSet();
    const int r = m_model->sourceRow(row);
    if (field == u"BM")
        return acceptCodeEdit(r, value, kEmployeeTable);
    try {
        if (field == u"MC") {
            // A new name also sets the login name to the proposal. If the proposal throws, nothing
            // has been written yet and the name edit is refused.
            rows.setValue(r, u"DLMC", ProposeLoginName(m_db, rows, r, value.toString()));
            return true;
        }
        if (field == u"DLMC") {
            if (const auto refusal = LoginNameConflict(m_db, rows, r, value.toString())) {
                ShowMessageBox(*refusal);
                return false;
            }
            return true;
        }
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return false;
    }
    for (const FormatPair &p : kFormatPairs) {
        const bool own = field == QString::fromLatin1(p.own).toUpper();
        if (!own && field != QString::fromLatin1(p.global).toUpper())
            continue;
        // A pair always holds one tick: ticking one sets the value it stands for.
        if (value.toString() != u"T")
            return false;
        // Ticking PF_DJ2, for example, stores "2" in PrintFormatDJ and sets PF_DJ1 to "F", while
        // the "T" itself is stored by the model once true is returned.
        rows.setValue(r, QString::fromLatin1(p.field), own ? QStringLiteral("1") : QStringLiteral("2"));
        rows.setValue(r, QString::fromLatin1(own ? p.global : p.own), QStringLiteral("F"));
        return true;
    }
    return true;
}

bool TFormZL_YG::mayDeleteRow(int sourceRow)
{
    // Uses the code as it was loaded, since BM may have been edited in the grid and other records
    // refer to the saved one. An empty original code marks a row not yet saved, which can be
    // removed without a check.
    const QString code = m_model->rowSet().text(sourceRow, OriginalColumn(QStringLiteral("BM")));
    if (code.isEmpty())
        return true;
    try {
        const QString used = EmployeeInUseMessage(m_db, code);
        if (used.isEmpty())
            return true;
        ShowMessageBox(used);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    // Reached when the employee is in use and also when the check itself failed, so an unanswered
    // check refuses the deletion.
    return false;
}

MissingField TFormZL_YG::checkRows()
{
    return CheckEmployeeRows(m_model->rowSet(), m_model->rowOrder());
}

void TFormZL_YG::writeRows()
{
    // No DbError is caught here, so a failed save is passed on to the caller.
    SaveEmployees(m_db, m_model->rowSet(), pending());
}

void TFormZL_YG::tbQXClick()
{
    // Without a main form instance the click does nothing.
    if (TFormMain *main = TFormMain::instance())
        main->ItemClick(QStringLiteral("XT_QX"));
}

// Returns true only once the password has been stored; tbMMClick relies on this to decide whether
// its dialog may close. A missing row or a user who is not an administrator is turned away without
// a message.
bool TFormZL_YG::setPassword(const QString &password, const QString &verification)
{
    const int r = currentSourceRow();
    if (r < 0 || !IsAdministrator(CurrentLogin()))
        return false;
    const QString code = m_model->rowSet().text(r, OriginalColumn(QStringLiteral("BM")));
    // The password is written directly to the database under the saved code, so the employee must
    // exist there. isModified covers the whole list, so an unsaved edit to another employee blocks
    // this too.
    if (code.isEmpty() || m_model->isModified()) {
        ShowMessageBox(QStringLiteral("请先保存员工资料！"));
        return false;
    }
    if (password != verification) {
        ShowMessageBox(QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
        return false;
    }
    // An empty password is possible but needs an explicit yes; any other answer cancels.
    if (password.isEmpty()
        && ShowMessageBox(QStringLiteral("密码为空时该员工不输入密码即可登录，您确信吗？"), QStringLiteral("提示"), mb::Question)
               != IdYes)
        return false;
    try {
        if (!SetEmployeePassword(m_db, CurrentLogin(), code, password))
            return false;
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    ShowMessageBox(QStringLiteral("密码设置成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZL_YG::tbMMClick()
{
    if (!IsAdministrator(CurrentLogin()) || currentSourceRow() < 0)
        return;
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("设置密码"));
    auto *form = new QFormLayout(&dlg);
    auto *first = new QLineEdit(&dlg);
    first->setObjectName(QStringLiteral("Edit_NewPass"));
    first->setEchoMode(QLineEdit::Password);
    auto *second = new QLineEdit(&dlg);
    second->setObjectName(QStringLiteral("Edit_VerifyPass"));
    second->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("新密码："), first);
    form->addRow(QStringLiteral("验证密码："), second);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    form->addRow(buttons);
    // The dialog closes only on success, so after a mismatch or a failed save the user can correct
    // the input and try again. Capturing by reference works because exec returns before these
    // locals are destroyed.
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (setPassword(first->text(), second->text()))
            dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    dlg.exec();
}

void TFormZL_YG::keyPressEvent(QKeyEvent *event)
{
    // F1 is used up here to reach the filter box, as its label announces; other keys go on to the
    // base class.
    if (event->key() == Qt::Key_F1) {
        Edit_Filter->setFocus();
        return;
    }
    TMasterListForm::keyPressEvent(event);
}

} // namespace meddesk
