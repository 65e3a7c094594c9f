/*
 * Maintains business partners, either suppliers or customers, as a paged list beside a category
 * tree, on top of the shared TMasterListForm. Kind, category, filter, page size and page together
 * choose the rows, and refreshList reads them all into one request. Before rows are replaced, the
 * user's pending changes are settled through saveBeforeDropping or mayLeaveNode. The detail tabs
 * hold no data of their own: showDetails copies the current row into them, and setCurrentField
 * sends edits back through the model. The flags m_showingDetails, m_loadingTree and m_importing
 * tell changes made by the program from those made by the user.
 */
#include "ui/master/ZL_WldwForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "master/Partners.h"
#include "services/CategoryTree.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/PartnerBalance.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/ChoiceJyfwForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/shell/MainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

namespace meddesk {

namespace {

// Section of the settings file; the constructor reads from it what saveSettings writes to it.
const QString kSection = QStringLiteral("FormZL_WLDW");
const QString kPriceNames = QStringLiteral("批发价,零售价,售价一,售价二,售价三,售价四,售价五");

} // namespace

// Returns a reference to the one function-local opener, so a caller can replace how folders are
// opened for all windows of this class. The default opens the path with the desktop's own file
// handler.
std::function<void(const QString &)> &TFormZL_WLDW::FolderOpener()
{
    static std::function<void(const QString &)> opener = [](const QString &path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

// Builds the window in an order that matters. The columns come before the detail tabs, which edit
// through them; buildDetails comes before the settings, because it creates the page-size box and
// the check boxes they fill; and choosing the supplier button comes near the end, because that
// loads the first list.
TFormZL_WLDW::TFormZL_WLDW(QWidget *parent, Connection *db) : TMasterListForm(db, parent)
{
    setObjectName(QStringLiteral("FormZL_WLDW"));
    setCaption(QStringLiteral("往来单位"));
    m_tree->setObjectName(QStringLiteral("TreeView1"));

    addTool("tbSave", QStringLiteral("保存[&S]"), [this] { tbSaveClick(); });
    addTool("tbImport", QStringLiteral("导入[&I]"), [this] { tbImportClick(); });
    addTool("tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); });
    addTool("tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); });
    addTool("tbJP", QStringLiteral("简拼[&J]"), [this] { tbJPClick(); });
    addTool("tbAccessory", QStringLiteral("附件[&A]"), [this] { tbAccessoryClick(); });
    addTool("tbBL", QStringLiteral("表栏[&B]"), [this] { tbBLClick(); });
    addTool("tbExit", QStringLiteral("退出[&E]"), [this] { tbExitClick(); });

    m_topBar->addWidget(new QLabel(QStringLiteral("单位类型："), this));
    RB1 = new QRadioButton(QStringLiteral("供货商"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("客户"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    m_topBar->addWidget(RB1);
    m_topBar->addWidget(RB2);
    m_topBar->addSpacing(20);
    m_topBar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    // refreshList passes the text of the chosen entry on as the filter item, so the entries serve
    // as keys and not just as labels.
    FillPartnerFilterItems(ComboBox_FilterItems, PartnerListKind::Plain);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_topBar->addWidget(ComboBox_FilterItems);
    m_topBar->addWidget(Edit_FilterContent);
    m_topBar->addStretch();

    // Grid columns; the detail fields travel as hidden columns of the same list.
    const bool administrator = IsAdministrator(CurrentLogin());
    QList<GridColumn> cols;
    // The returned pointer refers to the last list element and is good only until the next add(),
    // which may move the list's storage. Use it at once, as the lines below do.
    auto add = [&](const char *field, const QString &caption, int width) {
        cols << column(QString::fromLatin1(field), caption, width);
        return &cols.last();
    };
    add("BM", QStringLiteral("编码"), 80);
    add("MC", QStringLiteral("名称"), 180);
    add("DZ", QStringLiteral("地址"), 160);
    add("DH", QStringLiteral("电话"), 90);
    add("SJ", QStringLiteral("手机"), 90);
    add("CZ", QStringLiteral("传真"), 90);
    add("EMAIL", QStringLiteral("邮箱"), 100);
    add("LXR", QStringLiteral("联系人"), 70);
    add("XKZH", QStringLiteral("许可证号"), 110);
    // Paired by position with PartnerBalanceFields(); a field added there needs a caption here at
    // the same index, or the loop would read past the end of this list.
    const QStringList balanceCaptions = {QStringLiteral("往来余额|预收账款"), QStringLiteral("往来余额|预付账款"),
                                         QStringLiteral("往来余额|应收账款"), QStringLiteral("往来余额|应付账款"),
                                         QStringLiteral("往来余额|合计")};
    for (int i = 0; i < PartnerBalanceFields().size(); ++i) {
        // The temporary byte array lives until the end of this statement, and add() copies the
        // name into a QString, so no pointer to it is kept.
        GridColumn *c = add(PartnerBalanceFields()[i].toLatin1().constData(), balanceCaptions[i], 80);
        // The net is always computed; the four balances are typed by the administrator only.
        c->readOnly = !administrator || i == PartnerBalanceFields().size() - 1;
        c->footer.kind = GridFooterCell::Sum;
    }
    add("XYTS", QStringLiteral("信用天数"), 60);
    add("XYJE", QStringLiteral("信用金额"), 80);
    add("SYJG", QStringLiteral("适用价格"), 70);
    add("SYZK", QStringLiteral("适用折扣"), 60);
    add("DJRQ", QStringLiteral("登记日期"), 80)->displayFormat = QStringLiteral("YYYY/MM/DD");
    add("DWLX", QStringLiteral("单位类型"), 50)->readOnly = true;
    add("JP", QStringLiteral("简拼"), 70);
    add("LB", QStringLiteral("类别"), 60);
    add("QY_FLAG", QStringLiteral("启用"), 40)->checkBox = true;
    // These need a column although they are not shown: setCurrentField looks its field up with
    // columnOf and does nothing when there is none, so edits in the detail tabs would be lost.
    for (const char *hidden : {"NSBH", "JYFW", "KHYH", "YHZH", "WEBSITE", "LLBM", "LLR", "BZ"})
        add(hidden, QString::fromLatin1(hidden), 60)->visible = false;
    m_model->setColumns(cols);
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return acceptEdit(row, column, value); });
    SetPickList(m_grid, m_model->columnOf(QStringLiteral("SYJG")), kPriceNames.split(u','));

    buildDetails();

    // Settings.
    int stored = 0;
    bool showSum = false;
    bool more = true;
    // Without an open program folder there is no settings file to read, and the values above
    // apply: no stored page size, no totals, detail tabs shown.
    if (IsProgramFolderOpen()) {
        stored = DefaultIni().readInteger(kSection, QStringLiteral("PageSize"), 0);
        showSum = DefaultIni().readBool(kSection, QStringLiteral("ShowSum"), false);
        more = DefaultIni().readBool(kSection, QStringLiteral("MoreProperty"), true);
    }
    const LoginContext &ctx = CurrentLogin();
    // The stored size is a wish; the login's paging settings have a say in the result. The box
    // shows the size in effect, not the stored one.
    m_pageSize = EffectivePageSize(stored, ctx.ForcePaging, ctx.PageSizePartners);
    Edit_PageSize->setText(QString::number(m_pageSize));
    CheckBox1->setChecked(showSum);
    CheckBox2->setChecked(more);
    // Set directly as well, because toggled is not emitted when the check box keeps its state: a
    // new box is unchecked, so a stored false would otherwise leave the tabs visible.
    PageControl1->setVisible(more);

    // Switching kinds emits toggled twice, off for one button and on for the other. Reacting to
    // "on" alone gives one setKind call per switch.
    connect(RB1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setKind(kSupplierKind);
    });
    connect(RB2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setKind(kCustomerKind);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { treeNodeChosen(); });
    // A new filter starts again at page 1, since the page shown before may not exist in the new
    // result.
    connect(Edit_FilterContent, &QLineEdit::returnPressed, this, [this] {
        m_page = 1;
        refreshList(true);
    });
    // With no filter text the chosen item has no effect on the list, so nothing is reloaded.
    // Clearing the text does not emit returnPressed, which leaves the one refresh below.
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, [this] {
        if (!Edit_FilterContent->text().isEmpty()) {
            Edit_FilterContent->clear();
            m_page = 1;
            refreshList(true);
        }
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showDetails(); });
    // On a model reset Qt's selection model drops the current row without emitting
    // currentRowChanged, so the tabs would go on showing a partner that is no longer current.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showDetails(); });

    // This check loads the first list: toggled calls setKind, which fills the tree and the grid.
    // The stored grid layout is applied after it, on top of the column visibility that setKind
    // sets.
    RB1->setChecked(true);
    ApplyGridLayout(m_grid, gridKey());
}

// Creates the detail, remark and help tabs and the footer with the page bar. Nothing here loads a
// partner; showDetails fills the boxes when a row becomes current.
void TFormZL_WLDW::buildDetails()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *details = new QWidget(PageControl1);
    auto *form = new QFormLayout(details);
    auto edit = [&](const char *name, const QString &label, const QString &field) {
        auto *e = new QLineEdit(details);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        // textEdited is emitted for typing but not for setText, so showDetails can fill these
        // boxes without writing the values back.
        connect(e, &QLineEdit::textEdited, this, [this, field](const QString &text) { setCurrentField(field, text); });
        return e;
    };
    Edit_NSBH = edit("Edit_NSBH", QStringLiteral("税号："), QStringLiteral("NSBH"));
    Edit_JYFW = new QLineEdit(details);
    Edit_JYFW->setObjectName(QStringLiteral("Edit_JYFW"));
    // Read-only because the text is composed in the dialog behind the "..." button; see
    // chooseBusinessScope.
    Edit_JYFW->setReadOnly(true);
    auto *scope = new QHBoxLayout;
    scope->addWidget(Edit_JYFW, 1);
    auto *scopeButton = new QPushButton(QStringLiteral("..."), details);
    scopeButton->setObjectName(QStringLiteral("btnJYFW"));
    connect(scopeButton, &QPushButton::clicked, this, [this] { chooseBusinessScope(); });
    scope->addWidget(scopeButton);
    form->addRow(QStringLiteral("经营范围："), scope);
    Edit_KHYH = edit("Edit_KHYH", QStringLiteral("开户银行："), QStringLiteral("KHYH"));
    Edit_YHZH = edit("Edit_YHZH", QStringLiteral("银行帐号："), QStringLiteral("YHZH"));
    Edit_WEBSITE = edit("Edit_WEBSITE", QStringLiteral("网址："), QStringLiteral("WEBSITE"));
    ComboBox_LLBM = new QComboBox(details);
    ComboBox_LLBM->setObjectName(QStringLiteral("ComboBox_LLBM"));
    ComboBox_LLBM->setMaxVisibleItems(20);
    form->addRow(QStringLiteral("联络部门："), ComboBox_LLBM);
    ComboBox_LLR = new QComboBox(details);
    ComboBox_LLR->setObjectName(QStringLiteral("ComboBox_LLR"));
    ComboBox_LLR->setMaxVisibleItems(20);
    form->addRow(QStringLiteral("联 络 人："), ComboBox_LLR);
    PageControl1->addTab(details, QStringLiteral("详细信息"));

    Memo_BZ = new QPlainTextEdit(PageControl1);
    Memo_BZ->setObjectName(QStringLiteral("Memo_BZ"));
    // QPlainTextEdit has no signal for typing alone: textChanged also fires when showDetails sets
    // the text, hence the test of m_showingDetails.
    connect(Memo_BZ, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showingDetails)
            setCurrentField(QStringLiteral("BZ"), Memo_BZ->toPlainText());
    });
    PageControl1->addTab(Memo_BZ, QStringLiteral("备注信息"));
    auto *help = new QPlainTextEdit(PageControl1);
    help->setReadOnly(true);
    help->setPlainText(QStringLiteral("1.先在左侧选择单位类别，再在右侧列表中新增、修改或删除往来单位；\n"
                                      "2.修改后点击[保存]按钮保存；\n"
                                      "3.[简拼]按钮按名称重新生成全部简拼；[附件]按钮打开本单位的附件文件夹。"));
    PageControl1->addTab(help, QStringLiteral("操作方法"));
    m_right->addWidget(PageControl1);

    // Departments in use that the user may see, names indented by level.
    try {
        const RowSet depts = OpenDepartmentList(m_db, CurrentLogin(), false, true, false);
        // The blank first entry stands for "no department" and is what showDetails falls back to.
        // If the query fails the box stays empty and the window still opens.
        ComboBox_LLBM->addItem(QString(), QString());
        for (int r = 0; r < depts.rowCount(); ++r)
            ComboBox_LLBM->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
    } catch (const DbError &) {
    }
    // activated is emitted for a choice by the user, not for setCurrentIndex, so showing another
    // row does not write to it. A new department also changes who can be picked as contact.
    connect(ComboBox_LLBM, &QComboBox::activated, this, [this] {
        const QString dept = ComboBox_LLBM->currentData().toString();
        setCurrentField(QStringLiteral("LLBM"), dept);
        fillContacts(dept);
    });
    connect(ComboBox_LLR, &QComboBox::activated, this,
            [this] { setCurrentField(QStringLiteral("LLR"), ComboBox_LLR->currentData().toString()); });

    auto *footer = new QHBoxLayout;
    const PageBar pages = AddPageBar(this, footer, {"Label_Page", "btnFirst", "btnPrior", "btnNext", "btnLast"});
    Edit_PageSize = pages.pageSize;
    Label_Page = pages.label;
    btnFirst = pages.first;
    btnPrior = pages.prior;
    btnNext = pages.next;
    btnLast = pages.last;
    // The buttons pass plain arithmetic on the page number; gotoPage rejects what falls outside
    // the range.
    connect(btnFirst, &QPushButton::clicked, this, [this] { gotoPage(1); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { gotoPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { gotoPage(m_page + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { gotoPage(m_pageCount); });
    CheckBox1 = new QCheckBox(QStringLiteral("显示合计"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("显示更多属性"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    footer->addStretch();
    footer->addWidget(CheckBox1);
    footer->addWidget(CheckBox2);
    m_right->addLayout(footer);

    // editingFinished comes on Enter and also when the box loses focus, so an unchanged size must
    // not reload the list. Text that is no positive number, such as "abc" or "-5", counts as 0,
    // meaning no wish, and is then overwritten with the size in effect.
    connect(Edit_PageSize, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int typed = Edit_PageSize->text().toInt(&ok);
        const LoginContext &ctx = CurrentLogin();
        const int size = EffectivePageSize(ok && typed > 0 ? typed : 0, ctx.ForcePaging, ctx.PageSizePartners);
        Edit_PageSize->setText(QString::number(size));
        if (size == m_pageSize)
            return;
        m_pageSize = size;
        m_page = 1;
        refreshList(true);
    });
    // Totals are switched by a full refresh, because refreshList hides the footer and shows it
    // again when the box is checked. That is also why pending changes are asked about here.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { refreshList(true); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { PageControl1->setVisible(on); });
}

// Switches between suppliers and customers, reloading both tree and list. Calling it with the
// current kind does nothing. A kind of 0 means none has been chosen yet, so there are no rows to
// ask about.
void TFormZL_WLDW::setKind(int kind)
{
    if (kind == m_kind)
        return;
    if (m_kind != 0 && !saveBeforeDropping()) {
        // The user kept the pending rows, so the old button is checked again. Signals are blocked
        // meanwhile, or the toggle would call setKind once more.
        QSignalBlocker b1(RB1), b2(RB2);
        (m_kind == kSupplierKind ? RB1 : RB2)->setChecked(true);
        return;
    }
    m_kind = kind;
    {
        // After a click the button is already right; this keeps it in step when setKind is called
        // from code. Blocked signals prevent a nested call.
        QSignalBlocker b1(RB1), b2(RB2);
        (kind == kSupplierKind ? RB1 : RB2)->setChecked(true);
    }
    const bool customers = kind == kCustomerKind;
    // Price level and discount are shown for customers and hidden for suppliers. The columns stay
    // in the model either way.
    for (const char *f : {"SYJG", "SYZK"}) {
        const int c = m_model->columnOf(QString::fromLatin1(f));
        if (c >= 0)
            m_grid->setColumnVisible(c, customers);
    }
    m_page = 1;
    loadTree();
    m_category = QStringLiteral("%");
    // Whatever was pending has been saved or given up by now, so the marks are cleared and the
    // refresh does not ask a second time.
    m_model->clearPending();
    refreshList(false);
}

// Runs inside changeTreeQuietly because filling the tree moves its current item, and
// treeNodeChosen must not take that for a choice.
void TFormZL_WLDW::loadTree()
{
    changeTreeQuietly(
        [this] { LoadPartnerCategoryTree(m_db, m_tree, PartnerKindName(m_kind) + QStringLiteral("类别"), m_kind, 1); },
        true);
}

void TFormZL_WLDW::selectCategory(const QString &code)
{
    selectTreeNode(code);
}

// Handles a newly chosen tree node. Two nodes are commands and not categories: one opens the
// category window and leaves the list alone, the other reloads the tree and goes back to the whole
// list. Any other node becomes the category of the list.
void TFormZL_WLDW::treeNodeChosen()
{
    // Loading and expanding the tree also change the current item; with this flag set such a
    // change is not a user's choice.
    if (m_loadingTree)
        return;
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString data = TreeNodeData(node);
    if (data == kAddNewCodeNode) {
        if (TFormMain *main = TFormMain::instance())
            main->ItemClick(QStringLiteral("ZL_DWLB"));
        return;
    }
    if (data == kRefreshTreeViewNode) {
        if (!saveBeforeDropping())
            return;
        loadTree();
        m_category = QStringLiteral("%");
        m_page = 1;
        m_model->clearPending();
        refreshList(false);
        return;
    }
    // The list keeps its rows: the tree goes back to their node.
    if (!mayLeaveNode(m_category))
        return;
    // Set only after mayLeaveNode agreed, which was given the old category as the node to return
    // to. The new value is then used by refreshList and as the category of added rows.
    m_category = data;
    if (data != kTreeRootAll && data != u"??" && data != u"@@")
        changeTreeQuietly([this, data] { ExpandPartnerCategoryNode(m_db, false, m_tree, m_kind, true, data); }, false);
    m_page = 1;
    m_model->clearPending();
    refreshList(false);
}

void TFormZL_WLDW::gotoPage(int page)
{
    // Ignores pages out of range and the page already shown. On page 1 the prior button asks for 0
    // and is turned away, as is the last button while the page count is 0. The upper limit is
    // tested only once a count is known.
    if (page < 1 || (m_pageCount > 0 && page > m_pageCount) || page == m_page)
        return;
    if (!saveBeforeDropping())
        return;
    // Changed after the question about saving, so a refusal leaves number and rows in agreement.
    m_page = page;
    m_model->clearPending();
    refreshList(false);
}

// Reads one page for the current kind, category and filter. Pass ask = true when pending changes
// have not been dealt with yet; setKind, treeNodeChosen and gotoPage settle them first and pass
// false. After a failed read the rows already in the grid stay.
void TFormZL_WLDW::refreshList(bool ask)
{
    if (ask && !saveBeforeDropping())
        return;
    // Hidden up front so that old totals are not seen beside new rows; showTotals brings the
    // footer back after a successful load.
    m_grid->setFooterVisible(false);
    PartnerListRequest request;
    request.kind = m_kind;
    request.category = m_category;
    request.filterItem = ComboBox_FilterItems->currentText();
    request.filterText = Edit_FilterContent->text();
    request.pageSize = m_pageSize;
    request.page = m_page;
    try {
        m_model->setRowSet(OpenPartnerList(m_db, request, m_recordCount, m_pageCount));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    m_model->clearPending();
    ShowPageInfo(btnFirst, btnPrior, btnNext, m_recordCount, m_pageCount, m_page, m_pageSize, Label_Page, btnLast);
    if (CheckBox1->isChecked())
        showTotals();
    // Making the first row current also fills the detail tabs, through currentRowChanged.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TFormZL_WLDW::showTotals()
{
    SetGridFooter(m_grid, QStringLiteral("MC"), PartnerBalanceFields().join(u','));
    m_grid->setFooterVisible(true);
}

bool TFormZL_WLDW::mayAddRow()
{
    // During an import the rows come from the dialog, and tbImportClick completes them afterwards,
    // so the selected node is not examined.
    if (m_importing)
        return true;
    const QString data = TreeNodeData(m_tree->currentItem());
    // None of these four nodes is a concrete category, and the selected node supplies the category
    // of the new partner, so the insert is refused with a hint.
    if (data == u"??" || data == u"@@" || data == kAddNewCodeNode || data == kRefreshTreeViewNode) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择具体的[") + PartnerKindName(m_kind) + QStringLiteral("类别]！"),
                       kPromptCaptionColon, mb::Warning);
        return false;
    }
    return nodeAllowsInsert(kTreeRootAll);
}

// Fills a freshly inserted row with its starting values. The code is derived from the row above
// and the category; when the proposal fails it stays empty, and the row is still added for the
// user to type one.
void TFormZL_WLDW::addRowAt(int sourceRow)
{
    RowSet &rows = m_model->rowSet();
    QString code;
    try {
        code = ProposePartnerCode(m_db, codeAbove(sourceRow), m_category);
    } catch (const DbError &) {
    }
    // The registration date follows the login's working date and falls back to today when none is
    // set.
    QDate working = CurrentLogin().WorkingDate;
    if (!working.isValid())
        working = QDate::currentDate();
    FillNewPartner(rows, sourceRow, code, m_category, m_kind, working);
}

// Edit filter of the grid, called before the model stores the value; false refuses it. Besides
// checking codes it updates dependent fields, writing these directly into the RowSet so that they
// do not pass through the filter again.
bool TFormZL_WLDW::acceptEdit(int row, int column, const QVariant &value)
{
    const QString field = m_model->column(column).field.toUpper();
    RowSet &rows = m_model->rowSet();
    const int r = m_model->sourceRow(row);
    if (field == u"BM")
        return acceptCodeEdit(r, value, kPartnerTable);
    if (field == u"MC") {
        // A changed name regenerates the abbreviation and replaces one typed by hand.
        rows.setValue(r, u"JP", PinyinInitials(m_db, value.toString()));
        return true;
    }
    if (PartnerBalanceFields().contains(field)) {
        // The new balance is put into the row early, because RecomputeWLYE works on the row and
        // would otherwise add up the old amount.
        rows.setValue(r, field, value);
        RecomputeWLYE(rows, r);
    }
    return true;
}

// Writes a detail box into the current row. It uses setData with EditRole, the same way as typing
// in the grid. Nothing happens while showDetails is filling the boxes, without a current row, or
// for a field that has no column.
void TFormZL_WLDW::setCurrentField(const QString &field, const QVariant &value)
{
    if (m_showingDetails)
        return;
    const QModelIndex current = m_grid->currentIndex();
    const int c = m_model->columnOf(field);
    if (!current.isValid() || c < 0)
        return;
    m_model->setData(m_model->index(current.row(), c), value, Qt::EditRole);
}

// Lists the possible contacts of a department: purchasing staff for suppliers, sales staff for
// customers. The blank entry is added before the query, so "no contact" can be shown even when the
// query fails.
void TFormZL_WLDW::fillContacts(const QString &dept)
{
    ComboBox_LLR->clear();
    ComboBox_LLR->addItem(QString(), QString());
    try {
        const RowSet people = OpenEmployeeList(m_db, CurrentLogin(), dept,
                                               m_kind == kSupplierKind ? QStringLiteral("采购岗") : QStringLiteral("销售岗"),
                                               false);
        for (int r = 0; r < people.rowCount(); ++r)
            ComboBox_LLR->addItem(people.text(r, u"MC"), people.text(r, u"BM"));
    } catch (const DbError &) {
    }
}

// Copies the current row into the detail boxes; without a current row they are all emptied. The
// flag set around the whole copy keeps the remark box's textChanged from writing back into the
// row.
void TFormZL_WLDW::showDetails()
{
    m_showingDetails = true;
    const int r = currentSourceRow();
    const RowSet &rows = m_model->rowSet();
    auto text = [&](const char *f) { return r >= 0 ? rows.text(r, QString::fromLatin1(f)) : QString(); };
    Edit_NSBH->setText(text("NSBH"));
    Edit_JYFW->setText(text("JYFW"));
    Edit_KHYH->setText(text("KHYH"));
    Edit_YHZH->setText(text("YHZH"));
    Edit_WEBSITE->setText(text("WEBSITE"));
    Memo_BZ->setPlainText(text("BZ"));
    const QString dept = text("LLBM");
    // findData gives -1 for an unknown department, which qMax turns into the blank first entry.
    ComboBox_LLBM->setCurrentIndex(qMax(0, ComboBox_LLBM->findData(dept)));
    // The contact list depends on the department, so it is refilled before the contact is looked
    // up in it.
    fillContacts(dept);
    const int person = ComboBox_LLR->findData(text("LLR"));
    // A stored contact who is not in the department's list is added with the code as its text. For
    // a row with LLR 0007 and no such entry, "0007" is appended and the lookup below then finds
    // it; without this the box would show a blank for a filled field.
    if (person < 0 && !text("LLR").isEmpty())
        ComboBox_LLR->addItem(text("LLR"), text("LLR"));
    ComboBox_LLR->setCurrentIndex(qMax(0, ComboBox_LLR->findData(text("LLR"))));
    m_showingDetails = false;
}

void TFormZL_WLDW::chooseBusinessScope()
{
    if (currentSourceRow() < 0)
        return;
    TFormChoiceJyfw dlg(this, m_db, Edit_JYFW->text());
    // An empty result is ignored even when accepted, so a scope cannot be cleared this way. The
    // box is set by hand because setCurrentField changes the row and does not refresh the detail
    // tabs.
    if (dlg.exec() == QDialog::Accepted && !dlg.scopeText().isEmpty()) {
        setCurrentField(QStringLiteral("JYFW"), dlg.scopeText());
        Edit_JYFW->setText(dlg.scopeText());
    }
}

bool TFormZL_WLDW::mayDeleteRow(int sourceRow)
{
    // Checks usage by the original code, as the user may have changed BM in the grid since. An
    // empty original code means the row has not been stored yet, so it can go without asking the
    // database.
    const QString code = m_model->rowSet().text(sourceRow, OriginalColumn(QStringLiteral("BM")));
    if (code.isEmpty())
        return true;
    try {
        return !PartnerInUse(m_db, code);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        // If the lookup fails it is unknown whether the partner is in use, so the row is kept.
        return false;
    }
}

MissingField TFormZL_WLDW::checkRows()
{
    return CheckPartnerRows(m_model->rowSet(), m_model->rowOrder());
}

void TFormZL_WLDW::writeRows()
{
    // The administrator flag goes along because the balance columns can be typed by administrators
    // and are read-only for others.
    SavePartners(m_db, m_model->rowSet(), pending(), IsAdministrator(CurrentLogin()));
}

QString TFormZL_WLDW::printTitle() const
{
    return windowTitle() + u'-' + PartnerKindName(m_kind);
}

void TFormZL_WLDW::tbDCClick()
{
    ExportToExcel(m_grid, printTitle(), QStringLiteral("黑体"), 18);
}

// Lets the import dialog append rows, then completes them. The row count taken beforehand marks
// where the new rows begin: with 40 rows before and 43 after, grid rows 40 to 42 are given the
// current category and kind.
void TFormZL_WLDW::tbImportClick()
{
    const int before = m_model->rowCount();
    m_importing = true;
    {
        // The inner block destroys the dialog before m_importing is reset, so the flag covers its
        // whole lifetime.
        TFormImportData dlg(this, m_db, QStringLiteral("WLDW"), m_grid);
        dlg.exec();
    }
    m_importing = false;
    RowSet &rows = m_model->rowSet();
    for (int i = before; i < m_model->rowCount(); ++i)
        FillImportedPartner(rows, m_model->sourceRow(i), m_category, m_kind);
    // FillImportedPartner wrote into the RowSet behind the model's back, so the views are told
    // here. The test avoids sending an empty range when nothing was imported.
    if (m_model->rowCount() > before)
        emit m_model->dataChanged(m_model->index(before, 0), m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1));
}

void TFormZL_WLDW::tbJPClick()
{
    // The rows are reloaded only when the routine reports success, so that the list shows the
    // regenerated abbreviations.
    if (RegenerateAbbreviations(this, m_db, m_model, kPartnerTable, QStringLiteral("BM"), QStringLiteral("MC"),
                                QStringLiteral("JP")))
        refreshList(false);
}

void TFormZL_WLDW::tbAccessoryClick()
{
    const int r = currentSourceRow();
    const QString code = r >= 0 ? m_model->rowSet().text(r, u"BM") : QString();
    // The folder is named after the partner's code, so a row that has none yet gets no folder.
    if (code.isEmpty())
        return;
    const QString path = MakePartnerAccessoryFolder(ProgramPath(QStringLiteral("Accessory")), code);
    // An empty path means there is no folder to open, and the replaceable opener may itself be
    // empty; calling an empty std::function would throw.
    if (!path.isEmpty() && FolderOpener())
        FolderOpener()(path);
}

// Stores the page size in effect and the two check boxes under the keys the constructor reads.
// Without a program folder the settings are not kept.
void TFormZL_WLDW::saveSettings()
{
    if (!IsProgramFolderOpen())
        return;
    DefaultIni().writeInteger(kSection, QStringLiteral("PageSize"), m_pageSize);
    DefaultIni().writeBool(kSection, QStringLiteral("ShowSum"), CheckBox1->isChecked());
    DefaultIni().writeBool(kSection, QStringLiteral("MoreProperty"), CheckBox2->isChecked());
}

} // namespace meddesk
