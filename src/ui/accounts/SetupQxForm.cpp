/*
 * Edits the rights of one subject, an employee or a permission group, on four pages: menu items,
 * documents, departments and others. Choosing a node in the left tree runs tvChange, which loads
 * the subject's right texts into m_texts; ShowRights turns them into ticks, and textsFromPages
 * turns the ticks back into texts for tbSaveClick. The mode chosen in RadioGroup1Click decides
 * what the left tree lists. An empty m_subject.code means that nobody is chosen, and saving and
 * updating then do nothing. m_silent is raised while code fills the widgets, so their signals are
 * not taken for user actions.
 */
#include "ui/accounts/SetupQxForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/accounts/MyTreeView.h"
#include "ui/accounts/ZL_QXZForm.h"
#include "ui/shell/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The order is fixed: entry d is right d of a DocumentTicks row and sits in grid column 2 + d,
// after the hidden code and the name. The export right, d = 3, is therefore in column 5. The
// number 7 in the loops below is the length of this list.
const QStringList kActionCaptions = {QStringLiteral("查看权"), QStringLiteral("新增权"), QStringLiteral("删除权"),
                                     QStringLiteral("导出权"), QStringLiteral("打印权"), QStringLiteral("审核权"),
                                     QStringLiteral("反审权")};

// Called in the constructor's initializer list, so without an open account the throw comes before
// any widget is built.
Connection &connectionOf(Connection *db)
{
    if (db)
        return *db;
    if (Connection *c = AccountConnection())
        return *c;
    throw DbError(QStringLiteral("没有打开的帐套"));
}

// Leaves out the editable flag, so the user can toggle the box but cannot type into the cell.
QTableWidgetItem *checkItem(bool ticked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

bool isTicked(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

// Raises the counter for the length of a scope and lowers it again even when an exception leaves
// the scope. A counter, not a flag, lets scopes nest: an inner guard that ends does not switch the
// signals back on for the outer one.
struct Silence {
    explicit Silence(int &depth) : d(depth) { ++d; }
    ~Silence() { --d; }
    int &d;
};

} // namespace

TFormSetupQx::TFormSetupQx(Connection *db, QMenuBar *menu, QWidget *parent)
    : QWidget(parent), m_db(connectionOf(db)), m_menu(menu)
{
    setObjectName(QStringLiteral("FormSetupQX"));
    setWindowTitle(QStringLiteral("操作权限设置"));

    auto *RadioGroup1 = new QGroupBox(QStringLiteral("操作类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_modeEmployees = new QRadioButton(QStringLiteral("设置员工权限"), RadioGroup1);
    m_modeGroups = new QRadioButton(QStringLiteral("设置权限组权限"), RadioGroup1);
    m_modeEmployees->setObjectName(QStringLiteral("RadioGroup1_0"));
    m_modeGroups->setObjectName(QStringLiteral("RadioGroup1_1"));
    m_modeEmployees->setChecked(true);
    auto *modes = new QButtonGroup(this);
    modes->addButton(m_modeEmployees, 0);
    modes->addButton(m_modeGroups, 1);
    auto *modeRow = new QHBoxLayout(RadioGroup1);
    modeRow->addWidget(m_modeEmployees);
    modeRow->addWidget(m_modeGroups);

    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbQXZ = new QPushButton(QStringLiteral("权限组"), this);
    tbQXZ->setObjectName(QStringLiteral("tbQXZ"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(tbSave);
    tools->addWidget(tbQXZ);
    tools->addWidget(tbExit);
    tools->addStretch(1);
    tools->addWidget(RadioGroup1);

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    MyTreeView1 = new TMyTreeView;
    MyTreeView1->setObjectName(QStringLiteral("MyTreeView1"));
    DBGridEh1 = new QTableWidget(0, 9);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QStringList docTitles = {QStringLiteral("DJLX"), QStringLiteral("单据类型")};
    docTitles << kActionCaptions;
    DBGridEh1->setHorizontalHeaderLabels(docTitles);
    DBGridEh1->setColumnHidden(0, true);
    DBGridEh1->verticalHeader()->hide();
    MyTreeView2 = new TMyTreeView;
    MyTreeView2->setObjectName(QStringLiteral("MyTreeView2"));
    DBGridEh2 = new QTableWidget(0, 2);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("名称")});
    DBGridEh2->verticalHeader()->hide();
    PageControl1->addTab(MyTreeView1, QStringLiteral("菜单"));
    PageControl1->addTab(DBGridEh1, QStringLiteral("单据"));
    PageControl1->addTab(MyTreeView2, QStringLiteral("部门"));
    PageControl1->addTab(DBGridEh2, QStringLiteral("其它"));

    btSelectALL = new QPushButton(QStringLiteral("全选"), this);
    btSelectALL->setObjectName(QStringLiteral("btSelectALL"));
    btUnSelect = new QPushButton(QStringLiteral("全撤"), this);
    btUnSelect->setObjectName(QStringLiteral("btUnSelect"));
    lbQXZ = new QLabel(QStringLiteral("当前员工所属权限组："), this);
    lbQXZ->setObjectName(QStringLiteral("lbQXZ"));
    DBLookupComboboxEh_QXZ = new QComboBox(this);
    DBLookupComboboxEh_QXZ->setObjectName(QStringLiteral("DBLookupComboboxEh_QXZ"));
    btUpdate = new QPushButton(QStringLiteral("更新当前权限组所属员工权限[&G]"), this);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lbQXZ);
    bottom->addWidget(DBLookupComboboxEh_QXZ, 1);
    bottom->addWidget(btUpdate);
    bottom->addStretch(1);
    bottom->addWidget(btSelectALL);
    bottom->addWidget(btUnSelect);

    auto *right = new QVBoxLayout;
    right->addWidget(PageControl1, 1);
    right->addLayout(bottom);
    auto *body = new QHBoxLayout;
    body->addWidget(tv, 1);
    body->addLayout(right, 3);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(tools);
    outer->addLayout(body, 1);

    // The document list and the other rights are read once.
    m_docRows = DocumentRightRows(m_db);
    m_others = OtherRights(m_db);
    {
        Silence s(m_silent);
        // Row r of each grid stands for entry r of m_docRows or m_others, and later code pairs
        // them by that number alone, so the grids must not be sorted or have rows inserted. Each
        // box is created here, which is why other methods use item(r, column) without testing for
        // null.
        DBGridEh1->setRowCount(static_cast<int>(m_docRows.size()));
        for (int r = 0; r < m_docRows.size(); ++r) {
            DBGridEh1->setItem(r, 0, readOnlyItem(m_docRows[r].DJLX));
            DBGridEh1->setItem(r, 1, readOnlyItem(m_docRows[r].DJMC));
            for (int d = 0; d < 7; ++d)
                DBGridEh1->setItem(r, 2 + d, checkItem(false));
        }
        DBGridEh2->setRowCount(static_cast<int>(m_others.size()));
        for (int r = 0; r < m_others.size(); ++r) {
            DBGridEh2->setItem(r, 0, checkItem(false));
            DBGridEh2->setItem(r, 1, readOnlyItem(m_others[r].MC));
        }
    }
    // Ticking the view right carries the whole row with it.
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only column 2, the view right, spreads, and clearing it clears the other six as well.
        // Ticks that ShowRights and clearPages write are under a Silence guard and stop here;
        // btSelectAllClick writes without one because it relies on this handler.
        if (m_silent || item->column() != 2)
            return;
        Silence s(m_silent);
        for (int d = 1; d < 7; ++d)
            DBGridEh1->item(item->row(), 2 + d)->setCheckState(item->checkState());
    });

    connect(modes, &QButtonGroup::idClicked, this, &TFormSetupQx::RadioGroup1Click);
    connect(tv, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_silent)
            tvChange(node);
    });
    // The mouse press makes the node current, which loads its children through tvChange; the click
    // that follows opens it to show them.
    connect(tv, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *node) { node->setExpanded(true); });
    connect(tbSave, &QPushButton::clicked, this, &TFormSetupQx::tbSaveClick);
    connect(tbQXZ, &QPushButton::clicked, this, &TFormSetupQx::tbQXZClick);
    connect(tbExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btSelectALL, &QPushButton::clicked, this, [this] { btSelectAllClick(true); });
    connect(btUnSelect, &QPushButton::clicked, this, [this] { btSelectAllClick(false); });
    connect(btUpdate, &QPushButton::clicked, this, &TFormSetupQx::btUpdateClick);
    connect(DBLookupComboboxEh_QXZ, &QComboBox::activated, this, &TFormSetupQx::groupChosen);

    PageControl1->setCurrentIndex(0);
    // Comes last because it fills and clears widgets created above, and it brings the window into
    // employee mode with nobody chosen.
    RadioGroup1Click(0);
}

// Switches between employees (0) and groups (1); a value other than 1 counts as 0. The radio
// buttons are set as well, so that a call from code leaves them showing the right mode. The
// subject and the ticks on the pages are dropped.
void TFormSetupQx::RadioGroup1Click(int mode)
{
    m_mode = mode == 1 ? 1 : 0;
    {
        QSignalBlocker b1(m_modeEmployees), b2(m_modeGroups);
        (m_mode == 1 ? m_modeGroups : m_modeEmployees)->setChecked(true);
    }
    const bool groups = m_mode == 1;
    lbQXZ->setVisible(!groups);
    DBLookupComboboxEh_QXZ->setVisible(!groups);
    btUpdate->setVisible(groups);
    loadGroupList();
    fillSubjectTree();
    clearPages();
}

// Shows the group's name and keeps its code as item data. The last entry, for no group, carries an
// empty code. The box ends with nothing chosen, and setGroupBox picks the entry later.
void TFormSetupQx::loadGroupList()
{
    QSignalBlocker block(DBLookupComboboxEh_QXZ);
    DBLookupComboboxEh_QXZ->clear();
    for (const PermissionGroup &g : GroupsInUse(m_db))
        DBLookupComboboxEh_QXZ->addItem(g.MC, g.BM);
    DBLookupComboboxEh_QXZ->addItem(QStringLiteral("未分配权限组"), QString());
    DBLookupComboboxEh_QXZ->setCurrentIndex(-1);
}

// Each node keeps its code under UserRole and its kind under UserRole + 1, which tvChange reads
// back. Only the top level is filled here, starting from the parent code "*"; lower departments
// and employees are added when a department is chosen. The subject is reset because the node it
// came from is gone.
void TFormSetupQx::fillSubjectTree()
{
    Silence s(m_silent);
    tv->clear();
    if (m_mode == 1) {
        for (const PermissionGroup &g : GroupsInUse(m_db)) {
            auto *node = new QTreeWidgetItem(tv, {g.MC});
            node->setData(0, Qt::UserRole, g.BM);
            node->setData(0, Qt::UserRole + 1, GroupNodeKind);
        }
    } else {
        for (const DepartmentNode &d : SubjectDepartments(m_db, CurrentLogin(), QStringLiteral("*"))) {
            auto *node = new QTreeWidgetItem(tv, {d.MC});
            node->setData(0, Qt::UserRole, d.BM);
            node->setData(0, Qt::UserRole + 1, DepartmentNodeKind);
        }
    }
    m_subject = {};
    m_texts = {};
}

// Brings the pages to the state for no subject: empty trees and unticked, disabled grids. The
// grids keep their rows, as these are built only once; tvChange enables them again for an employee
// or a group.
void TFormSetupQx::clearPages()
{
    MyTreeView1->clear();
    MyTreeView2->clear();
    DBGridEh1->setEnabled(false);
    DBGridEh2->setEnabled(false);
    Silence s(m_silent);
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        for (int d = 0; d < 7; ++d)
            DBGridEh1->item(r, 2 + d)->setCheckState(Qt::Unchecked);
    for (int r = 0; r < DBGridEh2->rowCount(); ++r)
        DBGridEh2->item(r, 0)->setCheckState(Qt::Unchecked);
}

// Selects the entry with this code; an empty or unlisted code leaves the box with nothing chosen.
void TFormSetupQx::setGroupBox(const QString &code)
{
    QSignalBlocker block(DBLookupComboboxEh_QXZ);
    const int at = code.isEmpty() ? -1 : DBLookupComboboxEh_QXZ->findData(code);
    DBLookupComboboxEh_QXZ->setCurrentIndex(at);
}

// A department is not a subject: choosing one empties the pages, resets m_subject and loads the
// department's children. An employee or a group becomes the subject, and its rights are read and
// shown. The node is null when the tree loses its current item.
void TFormSetupQx::tvChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString code = node->data(0, Qt::UserRole).toString();
    const int kind = node->data(0, Qt::UserRole + 1).toInt();
    if (kind == DepartmentNodeKind) {
        clearPages();
        m_subject = {};
        m_texts = {};
        setGroupBox(QString());
        // Children are loaded the first time a department is chosen and kept after that. Their
        // text joins code and name, so code "01" and name "Sales" show as "01.Sales".
        if (node->childCount() == 0) {
            Silence s(m_silent);
            for (const DepartmentNode &d : SubjectDepartments(m_db, CurrentLogin(), code)) {
                auto *child = new QTreeWidgetItem(node, {d.BM + u'.' + d.MC});
                child->setData(0, Qt::UserRole, d.BM);
                child->setData(0, Qt::UserRole + 1, DepartmentNodeKind);
            }
            for (const EmployeeNode &e : DepartmentEmployees(m_db, code)) {
                auto *child = new QTreeWidgetItem(node, {e.BM + u'.' + e.MC});
                child->setData(0, Qt::UserRole, e.BM);
                child->setData(0, Qt::UserRole + 1, EmployeeNodeKind);
            }
        }
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DBGridEh1->setEnabled(true);
    DBGridEh2->setEnabled(true);
    m_subject = {kind == GroupNodeKind ? RightsSubjectKind::Group : RightsSubjectKind::Employee, code};
    QString group;
    try {
        m_texts = LoadRights(m_db, m_subject, &group);
    } catch (...) {
        // Override cursors form a stack, so this one has to be taken off before the exception
        // leaves, or the wait cursor would remain.
        QApplication::restoreOverrideCursor();
        throw;
    }
    // Only an employee belongs to a group, so a group subject gets a disabled, empty box.
    DBLookupComboboxEh_QXZ->setEnabled(!m_subject.isGroup());
    setGroupBox(m_subject.isGroup() ? QString() : group);
    ShowRights();
    QApplication::restoreOverrideCursor();
}

// Mirrors the menu as a tree by calling itself for each submenu. Separators and hidden entries are
// skipped with all that lies below them. The action's object name, not its caption, is the node's
// data and the item looked up in QX_CD, so renaming an action detaches it from stored rights.
void TFormSetupQx::addMenuNodes(const QList<QAction *> &actions, QTreeWidgetItem *parent)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || a->text() == u"-" || !a->isVisible())
            continue;
        QString caption = a->text();
        // Drops the access key from the caption: "Stock(&S)" becomes "Stock".
        const qsizetype cut = caption.indexOf(QStringLiteral("(&"));
        if (cut >= 0)
            caption = caption.left(cut);
        const QString name = a->objectName();
        QTreeWidgetItem *node = MyTreeView1->addNode(parent, caption, name, RightTextHolds(m_texts.QX_CD, name));
        if (QMenu *sub = a->menu())
            addMenuNodes(sub->actions(), node);
    }
}

// Builds the tree from a flat list: each call scans the whole list for departments whose FL is the
// given parent and then does the same for each one found. A department that is its own parent is
// skipped, because following it would repeat the same call without end.
void TFormSetupQx::addDepartmentNodes(const QList<DepartmentNode> &all, const QString &parent, QTreeWidgetItem *node)
{
    for (const DepartmentNode &d : all) {
        if (d.FL != parent || d.BM == parent)
            continue;
        QTreeWidgetItem *child = MyTreeView2->addNode(node, d.MC, d.BM, RightTextHolds(m_texts.QX_BM, d.BM));
        addDepartmentNodes(all, d.BM, child);
    }
}

// Turns m_texts into ticks on all four pages, without reading the subject's rights again, so
// groupChosen can use it for texts that are not the subject's stored ones. Both trees are rebuilt
// from scratch, while the grids only have their boxes set.
void TFormSetupQx::ShowRights()
{
    MyTreeView1->clear();
    QMenuBar *menu = m_menu;
    // A menu given to the constructor wins; otherwise the main window's menu is used, if there is
    // a main window.
    if (!menu && TFormMain::instance())
        menu = TFormMain::instance()->mainMenu();
    if (menu)
        addMenuNodes(menu->actions(), nullptr);
    MyTreeView1->expandAll();

    {
        Silence s(m_silent);
        const DocumentTicks ticks = DocumentTicksOf(m_docRows, m_texts.QX_DJ);
        for (int r = 0; r < m_docRows.size(); ++r)
            for (int d = 0; d < 7; ++d)
                DBGridEh1->item(r, 2 + d)->setCheckState(ticks[r][static_cast<size_t>(d)] ? Qt::Checked : Qt::Unchecked);
        for (int r = 0; r < m_others.size(); ++r)
            DBGridEh2->item(r, 0)->setCheckState(RightTextHolds(m_texts.QX_QT, m_others[r].ZJF) ? Qt::Checked
                                                                                                : Qt::Unchecked);
    }

    MyTreeView2->clear();
    addDepartmentNodes(AllDepartments(m_db), QStringLiteral("*"), nullptr);
    MyTreeView2->expandAll();
}

// The reverse of ShowRights: gathers the ticks of all four pages into texts. The ticks array gets
// one row per document, in the order of m_docRows, because DocumentRightsText receives the two
// lists side by side. It changes nothing, so m_texts stays as it was until tbSaveClick assigns the
// result.
RightTexts TFormSetupQx::textsFromPages() const
{
    RightTexts t;
    t.QX_CD = JoinRightItems(MyTreeView1->checkedData());
    DocumentTicks ticks;
    for (int r = 0; r < m_docRows.size(); ++r) {
        std::array<bool, 7> row{};
        for (int d = 0; d < 7; ++d)
            row[static_cast<size_t>(d)] = isTicked(DBGridEh1, r, 2 + d);
        ticks.append(row);
    }
    t.QX_DJ = DocumentRightsText(m_docRows, ticks);
    t.QX_BM = JoinRightItems(MyTreeView2->checkedData());
    QStringList others;
    for (int r = 0; r < m_others.size(); ++r)
        if (isTicked(DBGridEh2, r, 0))
            others << m_others[r].ZJF;
    t.QX_QT = JoinRightItems(others);
    return t;
}

void TFormSetupQx::tbSaveClick()
{
    // Also the case after a department was chosen, since tvChange then empties the subject.
    if (m_subject.code.isEmpty())
        return;
    m_texts = textsFromPages();
    // For an employee, both the no-group entry and a box with nothing chosen give an empty code. A
    // group subject is saved without a group of its own.
    const QString group = m_subject.isGroup() ? QString() : DBLookupComboboxEh_QXZ->currentData().toString();
    SaveRights(m_db, m_subject, m_texts, group);
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaption, mb::Information);
}

// Copies the chosen group's rights onto the pages for the current employee, replacing the ticks
// shown. Nothing is stored until tbSaveClick, which saves these rights together with the group.
// The no-group entry has an empty code and leaves the ticks alone.
void TFormSetupQx::groupChosen(int index)
{
    const QString code = DBLookupComboboxEh_QXZ->itemData(index).toString();
    if (code.isEmpty() || m_subject.code.isEmpty() || m_subject.isGroup())
        return;
    RightTexts group;
    if (!LoadGroupRights(m_db, code, group))
        return;
    m_texts = group;
    ShowRights();
}

void TFormSetupQx::btSelectAllClick(bool ticked)
{
    QWidget *page = PageControl1->currentWidget();
    if (page == MyTreeView1) {
        MyTreeView1->setAllChecked(ticked);
    } else if (page == MyTreeView2) {
        MyTreeView2->setAllChecked(ticked);
    } else if (page == DBGridEh1) {
        // Writes only the view box; when its state changes, the itemChanged handler carries it to
        // the rest of the row.
        for (int r = 0; r < DBGridEh1->rowCount(); ++r)
            DBGridEh1->item(r, 2)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    } else if (page == DBGridEh2) {
        for (int r = 0; r < DBGridEh2->rowCount(); ++r)
            DBGridEh2->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormSetupQx::btUpdateClick()
{
    if (m_mode != 1 || m_subject.code.isEmpty())
        return;
    // Only the group's code is handed over, so ticks changed on the pages but not yet saved take
    // no part in the update.
    PushGroupRights(m_db, m_subject.code);
    ShowMessageBox(QStringLiteral("更新成功！"), kPromptCaption, mb::Information);
}

void TFormSetupQx::tbQXZClick()
{
    {
        TFormZL_QXZ dlg(m_db, this);
        dlg.exec();
    }
    loadGroupList();
    // In this mode the left tree lists the groups themselves, so it is rebuilt after the dialog,
    // and the chosen group and its ticks are dropped with the old nodes.
    if (m_mode == 1) {
        fillSubjectTree();
        clearPages();
    }
}

// The rights just edited may be those of the signed-in user, so they are read again and applied to
// the main window on leaving. A database error is reported, but the menu is still applied and the
// window still closes.
void TFormSetupQx::closeEvent(QCloseEvent *event)
{
    LoginContext &ctx = CurrentLogin();
    if (ctx.isLoggedIn()) {
        try {
            RefreshUserRights(m_db, ctx);
        } catch (const DbError &e) {
            ShowErrorBox(QStringLiteral("刷新用户权限失败！"), e.message());
        }
        if (TFormMain *main = TFormMain::instance())
            main->ApplyRights();
    }
    event->accept();
}

} // namespace meddesk
