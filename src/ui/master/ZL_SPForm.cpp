/*
 * Runs the window that maintains the device list: a category tree picks the category, a grid shows
 * one page of devices, and tabs below edit further fields of the current row. Tree, filter and
 * page controls set the category or page and end in loadPage, which replaces the rows of m_model.
 * Grid and tab input both go through the model's setData and from there to entryRule, which
 * accepts, refuses or replaces the text. The changes stay pending in the model until tbSaveClick
 * writes them, so an open cell editor has to be posted and pending changes settled before rows are
 * replaced.
 */
#include "ui/master/ZL_SPForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "master/CodeLookups.h"
#include "services/CategoryTree.h"
#include "services/Codes.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/MdiChild.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/devicekits/KitDialogs.h"
#include "ui/master/GridFormRoutines.h"
#include "ui/master/ZL_SPLBForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("FormZL_SP");
// The same text serves two stores: kSection is the ini section for the page size and the tab
// switch, kGridKey the key of the grid's column layout.
const QString kGridKey = QStringLiteral("FormZL_SP");

// One grid column. The caption is read as UTF-8, the field name as Latin-1. A column with visible
// false is still in the model, so code can read and write it, as the radio buttons of the tabs do
// with CB_FLAG.
struct ColumnDef {
    const char *field;
    const char *caption;
    int width;
    bool visible;
};

// The grid's columns in their order.
const ColumnDef kGridColumns[] = {
    {"BM", "器械编码", 90, true},
    {"TM", "器械条码", 100, true},
    {"MC", "器械名称", 160, true},
    {"XHGG", "规格型号", 100, true},
    {"CLMC", "材料名称", 90, true},
    {"SCCJ", "生产企业", 140, true},
    {"XKZH", "生产企业许可证号(备案凭证号)", 130, true},
    {"ZCZH", "注册证号(备案凭证号)", 130, true},
    {"PZWH", "批准文号", 100, false},
    {"BZWH", "产品标准号", 100, true},
    {"YXQX", "有效期(天)", 70, true},
    {"JXQX", "近效期(天)", 70, true},
    {"JLDW", "单位", 50, true},
    {"MJSL", "每件数量", 70, true},
    {"MIN_KC", "最低库存", 70, false},
    {"MAX_KC", "最高库存", 70, false},
    {"RT", "税率(%)", 60, false},
    {"JJ", "进价", 70, true},
    {"PFJ", "批发价", 70, true},
    {"LSJ", "零售价", 70, true},
    {"P1", "售价一", 70, false},
    {"P2", "售价二", 70, false},
    {"P3", "售价三", 70, false},
    {"P4", "售价四", 70, false},
    {"P5", "售价五", 70, false},
    {"GZJ", "跟踪价", 70, false},
    {"CB_FLAG", "成本核算方式", 80, false},
    {"ZP_FLAG", "赠品", 40, true},
    {"DZ_FLAG", "打折", 40, true},
    {"YJBM", "药监编码", 90, false},
    {"BZGG", "包装规格", 90, false},
    {"JFGZ", "积分规则", 70, false},
    {"HWBH", "货位编号", 70, true},
    {"JP", "简拼", 90, true},
    {"BJ", "标记", 40, false},
    {"LB", "类别", 70, true},
    {"QY_FLAG", "启用", 40, true},
};

// The fields the property tabs edit; hidden columns of the grid so that they share its pending
// changes.
const char *const kPropertyFields[] = {"FD_PFJ", "FD_LSJ", "FD1",  "FD2",  "FD3",   "FD4",  "FD5",
                                       "TCL_LR", "TCL_JE", "TCL_SL", "ZPCX", "BYFS", "CCTJ", "YSTJ",
                                       "ZCSB",   "CPBZ",   "JYFL", "GLFL", "PWXQ", "GHSBM", "GHSMC"};

// The constructor makes the editors of these fields read-only and entryRule refuses their columns
// when the user lacks the right. entryRule compares an upper-cased field name, so the names here
// have to be in upper case.
const QStringList kCommissionFields = {QStringLiteral("TCL_LR"), QStringLiteral("TCL_JE"), QStringLiteral("TCL_SL")};

// True only for a node that carries a category code; the roots, the two marker nodes and the two
// action nodes are ruled out. Expanding a node, walking to a code and adding a device all rely on
// this, since the node data is passed on as a category code.
bool isCategoryNode(const QString &data)
{
    return !data.isEmpty() && data != kTreeRootAll && data != kTreeRootTop && data != u"??" && data != u"@@"
           && data != kAddNewCodeNode && data != kRefreshTreeViewNode;
}

// Shown as plain text on the last tab. It describes rules that are coded elsewhere, such as page
// size 0 or the defaults taken from the previous row, so a change of those rules needs a change
// here too.
const char kHelpText[] =
    "1.新增器械前，请先在左侧窗口中选择最下一级的器械类别，器械编码将按类别自动生成。\n"
    "2.器械编码、生产企业和类别必须填写，器械编码不能重复。\n"
    "3.输入器械名称后，系统自动生成简拼；点击[简拼]可重新生成当前列表的简拼。\n"
    "4.输入进价后，跟踪价自动等于进价。\n"
    "5.在[生产企业]中输入编码、名称或简拼，可从生产企业资料中选择，并带出许可证号。\n"
    "6.在[单位]中输入编码、名称或简拼，可从计量单位中选择。\n"
    "7.新增器械时自动沿用上一行的单位、有效期、近效期和成本核算方式。\n"
    "8.[整行复制]后可将当前行除编码外的内容[整行粘贴]到其他行。\n"
    "9.已在单据、库存中使用的器械不能删除，可取消[启用]将其停用。\n"
    "A.[每页显示行数]为0时不分页，器械较多时建议分页显示。\n"
    "B.勾选[不显示停用商品]时，列表中不显示停用的器械。\n"
    "C.可通过[导入]从Excel文件中批量导入器械资料。";

} // namespace

// A null db means the account connection. The order matters: widgets and model first, then the
// stored settings, then the signals, so that restoring a setting starts no load, and loadTree at
// the very end because it brings in the first page.
TFormZL_SP::TFormZL_SP(Connection *db, QWidget *parent) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormZL_SP"));
    setWindowTitle(QStringLiteral("器械资料"));
    resize(1000, 640);
    const LoginContext &ctx = CurrentLogin();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    // Filter bar.
    auto *filterBar = new QHBoxLayout;
    filterBar->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    m_filterItems = new QComboBox(this);
    m_filterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    FillGoodsFilterItems(m_filterItems);
    filterBar->addWidget(m_filterItems);
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("Edit_FilterContent"));
    filterBar->addWidget(m_filterText, 1);
    // Adds the button to the bar at once, so the order of the calls below is the order on screen.
    auto navButton = [&](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        filterBar->addWidget(b);
        return b;
    };
    connect(navButton("nbFirst", QStringLiteral("|<")), &QToolButton::clicked, this, [this] { setCurrentRow(0); });
    // Without a current cell row() is -1, so r - 1 is -2 and max lifts it to 0; from row 5 it
    // gives 4.
    connect(navButton("nbPrior", QStringLiteral("<")), &QToolButton::clicked, this, [this] {
        const int r = m_grid->currentIndex().row();
        setCurrentRow(std::max(0, r - 1));
    });
    // Without a current cell row() is -1, so this goes to row 0.
    connect(navButton("nbNext", QStringLiteral(">")), &QToolButton::clicked, this,
            [this] { setCurrentRow(m_grid->currentIndex().row() + 1); });
    connect(navButton("nbLast", QStringLiteral(">|")), &QToolButton::clicked, this,
            [this] { setCurrentRow(m_model->rowCount() - 1); });
    connect(navButton("nbInsert", QStringLiteral("+")), &QToolButton::clicked, this, [this] { addDevice(); });
    connect(navButton("nbDelete", QStringLiteral("-")), &QToolButton::clicked, this, [this] { deleteDevice(); });
    connect(navButton("sbCopy", QStringLiteral("整行复制(&F)")), &QToolButton::clicked, this, &TFormZL_SP::copyRow);
    m_paste = navButton("sbPaste", QStringLiteral("整行粘贴(&N)"));
    // Stays disabled until copyRow has stored a row to paste.
    m_paste->setEnabled(false);
    connect(m_paste, &QToolButton::clicked, this, &TFormZL_SP::pasteRow);
    connect(navButton("spGHS", QStringLiteral("供货商(&G)")), &QToolButton::clicked, this, [this] {
        const int r = currentSourceRow();
        if (r >= 0)
            TFormCX_GHS(this, m_model->rowSet().text(r, u"MC"), m_model->rowSet().text(r, u"BM"), m_db).exec();
    });
    layout->addLayout(filterBar);

    // Tree | grid over the property tabs.
    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    auto *right = new QSplitter(Qt::Vertical, split);
    m_grid = new DataGrid(right);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    // The order of this list is the column order of the model: the grid columns, then the property
    // fields, then the stored key. Code looks columns up by field name with columnOf and does not
    // count on positions.
    QList<GridColumn> columns;
    for (const ColumnDef &d : kGridColumns) {
        GridColumn c;
        c.field = QString::fromLatin1(d.field);
        c.caption = QString::fromUtf8(d.caption);
        c.width = d.width;
        c.visible = d.visible;
        c.checkBox = c.field == u"ZP_FLAG" || c.field == u"DZ_FLAG" || c.field == u"QY_FLAG";
        c.editButton = c.field == u"SCCJ" || c.field == u"JLDW";
        columns << c;
    }
    for (const char *f : kPropertyFields) {
        GridColumn c;
        c.field = QString::fromLatin1(f);
        // These columns are hidden, so the field name is enough as a caption.
        c.caption = c.field;
        c.visible = false;
        c.tag = 1;
        columns << c;
    }
    // Keeps the code a row is stored under beside the editable BM. entryRule compares new codes
    // with it and deleteDevice looks for uses under it, so an edited BM does not hide the code the
    // database knows.
    GridColumn stored;
    stored.field = kDeviceStoredKey;
    stored.caption = kDeviceStoredKey;
    stored.visible = false;
    stored.tag = 1;
    columns << stored;
    m_model->setColumns(columns);
    m_model->setRowStyle([](const RowSet &rows, int r) {
        GridRowStyle s;
        // Only the exact text "T" counts as enabled; an empty or missing flag turns the row gray
        // just as "F" does.
        if (rows.text(r, u"QY_FLAG") != u"T")
            s.foreground = Qt::gray;
        return s;
    });
    // The filter runs before a value is stored, and false keeps the typed value out. Rules that
    // put something else in the cell therefore write it themselves and return false.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return entryRule(row, column, value); });
    m_grid->setGridModel(m_model);
    m_grid->setTitleSort(true);
    // Lets eventFilter see the grid's key presses before the grid does, for moving with Enter.
    m_grid->installEventFilter(this);
    m_grid->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_grid->setProperty("ImeName", ctx.ImeName);
    connect(m_grid, &DataGrid::editButtonClicked, this, &TFormZL_SP::onEditButton);
    // Building the tabs also fills m_fieldEdits, which the commission lock further down walks
    // through, so the tabs have to exist before it.
    m_tabs = qobject_cast<QTabWidget *>(buildPropertyTabs());
    m_tabs->setParent(right);
    // The widgets are added in this order so that the grid lies above the tabs, and the stretch
    // factors 3 and 1 below belong to these positions.
    right->addWidget(m_grid);
    right->addWidget(m_tabs);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    layout->addWidget(split, 1);

    // Footer.
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("每页显示行数："), this));
    m_pageSizeEdit = new QLineEdit(this);
    m_pageSizeEdit->setObjectName(QStringLiteral("Edit_PageSize"));
    m_pageSizeEdit->setToolTip(QStringLiteral("值为[0]时不分页"));
    m_pageSizeEdit->setMaximumWidth(60);
    footer->addWidget(m_pageSizeEdit);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lbPageTotal"));
    footer->addWidget(m_pageLabel);
    auto pageButton = [&](const char *name, const QString &caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        footer->addWidget(b);
        return b;
    };
    m_first = pageButton("sbFirstPage", QStringLiteral("首页"));
    m_prior = pageButton("sbPriorPage", QStringLiteral("上页"));
    m_next = pageButton("sbNextPage", QStringLiteral("下页"));
    m_last = pageButton("sbLastPage", QStringLiteral("尾页"));
    connect(m_first, &QToolButton::clicked, this, [this] { gotoPage(1); });
    connect(m_prior, &QToolButton::clicked, this, [this] { gotoPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { gotoPage(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { gotoPage(m_pageCount); });
    footer->addStretch(1);
    m_moreProperty = new QCheckBox(QStringLiteral("显示更多属性"), this);
    m_moreProperty->setObjectName(QStringLiteral("CheckBox1"));
    m_hideDisabled = new QCheckBox(QStringLiteral("不显示停用商品"), this);
    m_hideDisabled->setObjectName(QStringLiteral("CheckBox2"));
    // Set before toggled is connected, so this default starts no load of its own.
    m_hideDisabled->setChecked(true);
    footer->addWidget(m_moreProperty);
    footer->addWidget(m_hideDisabled);
    layout->addLayout(footer);

    // Settings and the account set's forced paging.
    m_moreProperty->setChecked(DefaultIni().readBool(kSection, QStringLiteral("MoreProperty"), false));
    // toggled is not connected yet, so the restored state has to be applied to the tabs by hand.
    m_tabs->setVisible(m_moreProperty->isChecked());
    // The ini value, 0 if there is none, is combined with the login's paging settings. m_pageSize
    // holds the result, and it is this result that closeEvent writes back.
    m_pageSize = EffectivePageSize(DefaultIni().readInteger(kSection, QStringLiteral("PageSize"), 0), ctx.ForcePaging,
                                   ctx.PageSizeGoods);
    m_pageSizeEdit->setText(QString::number(m_pageSize));

    // Asked silently because this runs on opening and not on an attempt to edit. The flag is kept,
    // since entryRule needs it for each later entry in the commission columns.
    m_mayEditCommission = !IsRightDenied(ctx, QStringLiteral("TCTZ"), RightNotice::Silent);
    if (!m_mayEditCommission)
        for (auto &[field, edit] : m_fieldEdits)
            if (kCommissionFields.contains(field))
                if (auto *line = qobject_cast<QLineEdit *>(edit)) {
                    line->setReadOnly(true);
                    line->setStyleSheet(QStringLiteral("background: lightgray;"));
                }

    connect(m_moreProperty, &QCheckBox::toggled, this, [this](bool on) { m_tabs->setVisible(on); });
    connect(m_hideDisabled, &QCheckBox::toggled, this, [this] {
        // A list with fewer rows may not have the current page any more, so each change of the
        // filter starts again at page 1.
        m_page = 1;
        refreshList();
    });
    // clear() emits textChanged only if there was text. An unpaged list then reloads at once; a
    // paged one keeps its rows until Enter is pressed.
    connect(m_filterItems, &QComboBox::currentIndexChanged, this, [this] { m_filterText->clear(); });
    connect(m_filterText, &QLineEdit::textChanged, this, [this] {
        // Without paging the list follows each keystroke; with paging it waits for Enter, handled
        // below.
        if (m_pageSize == 0) {
            m_page = 1;
            refreshList();
        }
    });
    connect(m_filterText, &QLineEdit::returnPressed, this, [this] {
        if (m_pageSize > 0) {
            m_page = 1;
            refreshList();
        } else {
            // An unpaged list is already filtered by the typing, so Enter only moves the focus on.
            focusNextChild();
        }
    });
    // This signal comes on Enter and again when the focus leaves, so the size is compared first
    // and an unchanged one starts no reload. Text that is no positive number means 0: " 50 " gives
    // 50, "abc" and "-5" give 0.
    connect(m_pageSizeEdit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int size = m_pageSizeEdit->text().trimmed().toInt(&ok);
        const int next = ok && size > 0 ? size : 0;
        if (next != m_pageSize)
            setPageSize(next);
    });
    // Two signals share the work: a change of the current node loads the list, a click runs the
    // action nodes and fetches children. A click on the node that is already current emits only
    // the second, so it does not reload the list.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { onTreeSelection(); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { onTreeClicked(item); });
    // The view gets its selection model together with its model, so this connection has to come
    // after setGridModel.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { onCurrentRowChanged(); });
    // A reset or a changed cell refills the tabs, so values typed in the grid or set by a resolver
    // show up there too.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showProperties(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { showProperties(); });

    // Comes last because selecting the first node runs onTreeSelection and loads a page, which
    // reads the filter widgets, the page size and the model.
    loadTree();
}

void TFormZL_SP::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormZL_SP::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbImport"), QStringLiteral("导入[&I]")), &QToolButton::clicked, this,
            &TFormZL_SP::tbImportClick);
    connect(AddBarButton(bar, QStringLiteral("tbExport"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormZL_SP::tbExportClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormZL_SP::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbJP"), QStringLiteral("简拼[&J]")), &QToolButton::clicked, this,
            &TFormZL_SP::tbJPClick);
    connect(AddBarButton(bar, QStringLiteral("tbSplit"), QStringLiteral("拆零[&L]")), &QToolButton::clicked, this, [this] {
        // The dialog works on one device code, so nothing opens without a current row or with an
        // empty code. The assemble button follows the same rule.
        const QString code = currentCode();
        if (!code.isEmpty())
            TFormSPSplit(this, code, m_db).exec();
    });
    connect(AddBarButton(bar, QStringLiteral("tbAssemble"), QStringLiteral("组装[&Z]")), &QToolButton::clicked, this, [this] {
        const QString code = currentCode();
        if (!code.isEmpty())
            TFormSPAssemble(this, code, m_db).exec();
    });
    connect(AddBarButton(bar, QStringLiteral("rbJC"), QStringLiteral("检测[&C]")), &QToolButton::clicked, this,
            [this] { TFormCheckError(this, m_db).exec(); });
    connect(AddBarButton(bar, QStringLiteral("tbBL"), QStringLiteral("表栏[&B]")), &QToolButton::clicked, this,
            [this] { ShowColumnSettings(m_grid, kGridKey); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);
    layout->addWidget(bar);
}

QWidget *TFormZL_SP::buildPropertyTabs()
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    // Makes an editor for one field and enters it in m_fieldEdits, through which showProperties
    // fills it. The editor is not bound to the row: it writes through setCurrentField when editing
    // ends.
    auto lineEdit = [this](QWidget *parent, const QString &field) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("DBEdit_") + field);
        m_fieldEdits.append({field, e});
        // Text set by code clears the modified flag, so only typed text passes this test. Leaving
        // an untouched editor thus does not mark the row as changed.
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            if (m_showing || e->isReadOnly() || !e->isModified())
                return;
            // Cleared before the value is stored, for two reasons. A prompt or chooser that takes
            // the focus can make this signal fire again, and that second call must find nothing to
            // do. And showProperties leaves a focused, modified editor alone, so only after this
            // can it replace the typed text with what the rule has stored.
            e->setModified(false);
            setCurrentField(field, e->text().trimmed());
            showProperties();
        });
        return e;
    };
    auto comboBox = [this](QWidget *parent, const QString &field, const QStringList &items) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("DBComboBox_") + field);
        // The blank first entry stands for an empty field and lets the user clear a value.
        c->addItem(QString());
        c->addItems(items);
        m_fieldEdits.append({field, c});
        // activated comes only from a choice by the user, not from setCurrentIndex, so filling the
        // combo in showProperties writes nothing back.
        connect(c, &QComboBox::activated, this, [this, c, field] {
            if (m_showing)
                return;
            setCurrentField(field, c->currentText());
        });
        return c;
    };

    // 价格生成幅度(%)
    auto *markups = new QWidget(tabs);
    auto *mg = new QGridLayout(markups);
    const QList<QPair<QString, QString>> markupFields = {
        {QStringLiteral("FD_PFJ"), QStringLiteral("批发价：")}, {QStringLiteral("FD_LSJ"), QStringLiteral("零售价：")},
        {QStringLiteral("FD1"), QStringLiteral("售价一：")},    {QStringLiteral("FD2"), QStringLiteral("售价二：")},
        {QStringLiteral("FD3"), QStringLiteral("售价三：")},    {QStringLiteral("FD4"), QStringLiteral("售价四：")},
        {QStringLiteral("FD5"), QStringLiteral("售价五：")}};
    // Four pairs of label and editor per row: i = 5 goes to row 1, with the label in column 2 and
    // the editor in column 3.
    for (int i = 0; i < markupFields.size(); ++i) {
        mg->addWidget(new QLabel(markupFields[i].second, markups), i / 4, (i % 4) * 2);
        mg->addWidget(lineEdit(markups, markupFields[i].first), i / 4, (i % 4) * 2 + 1);
    }
    tabs->addTab(markups, QStringLiteral("价格生成幅度(%)"));

    // 提成率(额)
    auto *commission = new QWidget(tabs);
    auto *cg = new QGridLayout(commission);
    cg->addWidget(new QLabel(QStringLiteral("1.按器械销售毛利的"), commission), 0, 0);
    cg->addWidget(lineEdit(commission, QStringLiteral("TCL_LR")), 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("% 提成"), commission), 0, 2);
    cg->addWidget(new QLabel(QStringLiteral("2.按器械销售金额的"), commission), 1, 0);
    cg->addWidget(lineEdit(commission, QStringLiteral("TCL_JE")), 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("% 提成"), commission), 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("3.每销售一件(以实际计量单位为准)器械提"), commission), 2, 0);
    cg->addWidget(lineEdit(commission, QStringLiteral("TCL_SL")), 2, 1);
    cg->addWidget(new QLabel(QStringLiteral("元"), commission), 2, 2);
    tabs->addTab(commission, QStringLiteral("提成率(额)"));

    // GSP属性
    auto *gsp = new QWidget(tabs);
    auto *gg = new QFormLayout(gsp);
    gg->addRow(QStringLiteral("养护类型："),
               comboBox(gsp, QStringLiteral("BYFS"),
                        {QStringLiteral("不需要养护"), QStringLiteral("常规养护"), QStringLiteral("重点养护")}));
    const QStringList storage = {QStringLiteral("常温"), QStringLiteral("阴凉"), QStringLiteral("冷藏"), QStringLiteral("冷冻")};
    gg->addRow(QStringLiteral("存储条件："), comboBox(gsp, QStringLiteral("CCTJ"), storage));
    gg->addRow(QStringLiteral("运输条件："), comboBox(gsp, QStringLiteral("YSTJ"), storage + QStringList{QStringLiteral("冷链")}));
    gg->addRow(QStringLiteral("产品注册商标："), lineEdit(gsp, QStringLiteral("ZCSB")));
    gg->addRow(QStringLiteral("产品标准："), lineEdit(gsp, QStringLiteral("CPBZ")));
    gg->addRow(QStringLiteral("批准文件效期："), lineEdit(gsp, QStringLiteral("PWXQ")));
    gg->addRow(QStringLiteral("管理分类："),
               comboBox(gsp, QStringLiteral("GLFL"), {QStringLiteral("一类"), QStringLiteral("二类"), QStringLiteral("三类")}));
    QStringList scopes;
    // The list of scopes is a convenience, so a failed query is no reason to stop the window. The
    // value of a row still shows, because showProperties adds a text the combo lacks.
    if (m_db) {
        try {
            const RowSet rows = BusinessScopes(*m_db);
            for (int r = 0; r < rows.rowCount(); ++r)
                scopes << rows.text(r, u"MC");
        } catch (const DbError &) {
        }
    }
    auto *scope = comboBox(gsp, QStringLiteral("JYFL"), scopes);
    scope->setMaxVisibleItems(20);
    gg->addRow(QStringLiteral("经营范围分类："), scope);
    // The index is kept so that this tab can be opened first wherever it stands in the order.
    const int gspIndex = tabs->addTab(gsp, QStringLiteral("GSP属性"));

    // 增强属性
    auto *more = new QWidget(tabs);
    auto *eg = new QGridLayout(more);
    auto *costing = new QGroupBox(QStringLiteral("成本核算方式"), more);
    costing->setObjectName(QStringLiteral("RadioGroup_CB_FLAG"));
    auto *cl = new QVBoxLayout(costing);
    m_costing = new QButtonGroup(this);
    const QList<QPair<QString, QString>> methods = {{kCostingNone, QStringLiteral("&N.不核算")},
                                                    {kCostingMoving, QStringLiteral("&M.移动加权")},
                                                    {kCostingBatch, QStringLiteral("&A.先进先出或批次法")}};
    for (int i = 0; i < methods.size(); ++i) {
        auto *b = new QRadioButton(methods[i].second, costing);
        b->setObjectName(QStringLiteral("rb_CB_FLAG_") + methods[i].first);
        // The code travels with the button, while the id is just the position in the list. The
        // methods can be reordered without changing what is stored.
        b->setProperty("code", methods[i].first);
        m_costing->addButton(b, i);
        cl->addWidget(b);
    }
    // idClicked is emitted for clicks and not for setChecked, and m_showing is tested as well, so
    // showing a row does not write its costing method back.
    connect(m_costing, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_showing)
            setCurrentField(QStringLiteral("CB_FLAG"), m_costing->button(id)->property("code"));
    });
    eg->addWidget(costing, 0, 0, 3, 1);
    eg->addWidget(new QLabel(QStringLiteral("赠品促销方案："), more), 0, 1);
    eg->addWidget(lineEdit(more, QStringLiteral("ZPCX")), 0, 2);
    auto *giftButton = new QToolButton(more);
    giftButton->setObjectName(QStringLiteral("sbZPCX"));
    giftButton->setText(QStringLiteral("..."));
    connect(giftButton, &QToolButton::clicked, this, [this] {
        const int r = currentSourceRow();
        // An empty text with always set skips the search and goes straight to the chooser. The
        // result needs no check, since a choice has already been assigned to the row.
        if (r >= 0)
            resolveGiftScheme(r, {}, true);
        showProperties();
    });
    eg->addWidget(giftButton, 0, 3);
    m_giftName = new QLabel(more);
    m_giftName->setObjectName(QStringLiteral("lbZPCXMC"));
    eg->addWidget(m_giftName, 0, 4);
    eg->addWidget(new QLabel(QStringLiteral("最近一次供货商："), more), 1, 1);
    eg->addWidget(lineEdit(more, QStringLiteral("GHSBM")), 1, 2);
    auto *supplierButton = new QToolButton(more);
    supplierButton->setObjectName(QStringLiteral("sbGHSBM"));
    supplierButton->setText(QStringLiteral("..."));
    connect(supplierButton, &QToolButton::clicked, this, &TFormZL_SP::chooseSupplier);
    eg->addWidget(supplierButton, 1, 3);
    QLineEdit *supplierName = lineEdit(more, QStringLiteral("GHSMC"));
    // The name is filled in together with the supplier code by resolveSupplier and chooseSupplier,
    // so it is not typed by hand.
    supplierName->setReadOnly(true);
    eg->addWidget(supplierName, 1, 4);
    auto *bundle = new QPushButton(QStringLiteral("&1.捆绑销售设置"), more);
    bundle->setObjectName(QStringLiteral("btBundle"));
    connect(bundle, &QPushButton::clicked, this, [this] {
        const QString code = currentCode();
        if (!code.isEmpty())
            TFormZL_InputKbxs(this, code, m_db).exec();
    });
    eg->addWidget(bundle, 2, 1);
    auto *pictures = new QPushButton(QStringLiteral("&2.器械图片设置"), more);
    pictures->setObjectName(QStringLiteral("btPicture"));
    connect(pictures, &QPushButton::clicked, this, [this] {
        const QString code = currentCode();
        if (!code.isEmpty())
            ShowGoodsPicture(code);
    });
    eg->addWidget(pictures, 2, 2);
    tabs->addTab(more, QStringLiteral("增强属性"));

    // 操作方法
    auto *help = new QPlainTextEdit(tabs);
    help->setObjectName(QStringLiteral("Memo1"));
    help->setReadOnly(true);
    help->setPlainText(QString::fromUtf8(kHelpText));
    tabs->addTab(help, QStringLiteral("操作方法"));

    tabs->setCurrentIndex(gspIndex);
    return tabs;
}

// ---- tree and list ----

void TFormZL_SP::loadTree()
{
    if (!m_db)
        return;
    try {
        LoadCodeTree(*m_db, m_tree, kTreeRootAll, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), true, true,
                     kTreeRootTop);
    } catch (const DbError &e) {
        // After a failed load no node is selected, so the list on the right stays as it was.
        WarnPrompt(e.message());
        return;
    }
    // The first node is selected here, and the callback lets that selection load the first page.
    SelectFirstTreeNode(m_tree, [this] { onTreeSelection(); });
}

void TFormZL_SP::onTreeSelection()
{
    // Selection changes are ignored while the tree's Tag property is 1, so moves made under that
    // mark load nothing.
    if (m_tree->property("Tag").toInt() == 1)
        return;
    const QString data = TreeNodeData(m_tree->currentItem());
    // The action nodes are handled in onTreeClicked. Taking their data as m_category would filter
    // the list by something that is no category.
    if (data.isEmpty() || data == kAddNewCodeNode || data == kRefreshTreeViewNode)
        return;
    // Pending changes are settled before m_category and m_page change, because loadPage drops
    // them. If saving fails, the category, the page and the rows all stay as they were.
    if (m_model->isModified() && !askSavePending())
        return;
    m_category = data;
    m_page = 1;
    loadPage();
}

void TFormZL_SP::onTreeClicked(QTreeWidgetItem *item)
{
    const QString data = TreeNodeData(item);
    if (data == kAddNewCodeNode) {
        if (AskYesNo(QStringLiteral("您确信要新增类别吗?"), false))
            ShowMdiWindow<TFormZL_SPLB>();
        return;
    }
    if (data == kRefreshTreeViewNode) {
        // loadTree builds the nodes anew, so item may be gone afterwards and the method returns
        // without using it again.
        if (AskYesNo(QStringLiteral("您确信要刷新列表吗?"), false))
            loadTree();
        return;
    }
    // Children are fetched when a category is first clicked. A node that already has some is left
    // alone, while a category without subcategories is asked for again on each click.
    if (isCategoryNode(data) && item->childCount() == 0 && m_db) {
        try {
            ExpandCodeTreeNode(*m_db, false, m_tree, data, {}, QStringLiteral("BM_SPLB"), true);
        } catch (const DbError &e) {
            WarnPrompt(e.message());
        }
    }
}

// Goes down to the node of a category code and relies on the code of a category beginning with
// that of its parent: for "0102" the walk passes "01" and ends at "0102". Returns the result of
// the walk.
bool TFormZL_SP::selectCategory(const QString &code)
{
    // Each level on the way is selected and loaded.
    return WalkTreeToCode(
        m_tree, code, kTreeRootAll, [&code](const QString &d) { return d == code || (isCategoryNode(d) && code.startsWith(d)); },
        [this](QTreeWidgetItem *next) {
            // Setting the current node loads its list. The click handler is called by hand because
            // it fetches the children, and the next level of the walk has to be in the tree before
            // it can be found.
            m_tree->setCurrentItem(next);
            onTreeClicked(next);
        });
}

// Returns true when the caller may replace the rows: nothing was pending, the save succeeded or
// the user gave the changes up. False means that the save did not go through and the rows have to
// stay.
bool TFormZL_SP::askSavePending()
{
    postEdit();
    if (!m_model->isModified())
        return true;
    if (AskYesNo(QStringLiteral("数据没有保存，现在保存吗？"), true))
        return tbSaveClick();
    // This drops only the marks of the changes and not the edited values, which go when the caller
    // loads the page again.
    m_model->clearPending();
    return true;
}

// Returns false if pending changes could not be saved and the page was therefore not loaded;
// gotoPage uses this to go back to its old page number.
bool TFormZL_SP::refreshList()
{
    if (m_model->isModified() && !askSavePending())
        return false;
    loadPage();
    return true;
}

void TFormZL_SP::loadPage()
{
    if (!m_db)
        return;
    // Override cursors are stacked, so each path out of here has to restore exactly once. The
    // error path does it before the prompt, so the message is not shown under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Built from the members and widgets on each load, so callers only set m_category or
        // m_page and need not pass on the filter.
        const SqlCondition condition =
            DeviceListCondition(m_category, m_hideDisabled->isChecked(),
                                !IsRightDenied(CurrentLogin(), QStringLiteral("SEE_ALL_SP"), RightNotice::Silent),
                                m_filterItems->currentText(), m_filterText->text());
        // Besides returning the rows, this call supplies the record count and page count that
        // showPage and gotoPage work with.
        RowSet rows = OpenDevicePage(*m_db, condition, m_pageSize, m_page, m_recordCount, m_pageCount);
        m_model->setRowSet(std::move(rows));
        // The old marks belong to rows that are no longer there, so they are dropped right after
        // the exchange.
        m_model->clearPending();
        ApplyGridLayout(m_grid, kGridKey);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        WarnPrompt(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    showPage();
    // Going to the first row also fills the tabs and the defaults. An empty list has no row to go
    // to, so the tabs are emptied by calling showProperties directly.
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
    else
        showProperties();
}

void TFormZL_SP::showPage()
{
    ShowPageInfo(m_first, m_prior, m_next, m_recordCount, m_pageCount, m_page, m_pageSize, m_pageLabel, m_last);
}

void TFormZL_SP::setPageSize(int size)
{
    // A negative size becomes 0, which means no paging.
    m_pageSize = std::max(0, size);
    m_pageSizeEdit->setText(QString::number(m_pageSize));
    // A page number means other rows at another size: page 3 begins at row 41 with 20 rows a page
    // but at row 101 with 50. The list therefore starts again at the first page.
    m_page = 1;
    refreshList();
}

void TFormZL_SP::gotoPage(int page)
{
    if (m_pageSize <= 0)
        return;
    // The buttons pass m_page - 1 and m_page + 1 unchecked and count on this limit: with 5 pages,
    // 0 becomes 1 and 6 becomes 5. The inner max keeps the upper bound at 1 or more when the page
    // count is 0, since clamp needs its bounds in order.
    const int target = std::clamp(page, 1, std::max(1, m_pageCount));
    // Staying on a page that shows rows needs no reload, but an empty list is loaded again.
    if (target == m_page && m_model->rowCount() > 0)
        return;
    const int before = m_page;
    m_page = target;
    // When the rows stay because saving failed, the old number is put back so that m_page still
    // names the page on screen.
    if (!refreshList())
        m_page = before;
}

// ---- rows ----

int TFormZL_SP::currentSourceRow() const
{
    // Grid rows follow the display order, which sorting by title can change, while the row set is
    // indexed by source row. Anything that reads or writes the row set has to use this index; -1
    // means no current cell.
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? m_model->sourceRow(index.row()) : -1;
}

QString TFormZL_SP::currentCode() const
{
    const int r = currentSourceRow();
    return r >= 0 ? m_model->rowSet().text(r, u"BM") : QString();
}

int TFormZL_SP::gridRowOf(int sourceRow) const
{
    // The way back from source row to grid row. indexOf gives -1 for a row that is not in the
    // display order, and assign tests for that.
    return static_cast<int>(m_model->rowOrder().indexOf(sourceRow));
}

void TFormZL_SP::setCurrentRow(int gridRow)
{
    SetCurrentGridRow(m_grid, m_model, gridRow);
}

void TFormZL_SP::onCurrentRowChanged()
{
    const int r = currentSourceRow();
    if (r >= 0)
        m_defaults = DefaultsFromRow(m_model->rowSet(), r);
    showProperties();
}

// Fills the tabs from the current row, or empties them if there is none. It runs on row changes,
// resets and cell changes, so it has to leave text that is just being typed alone.
void TFormZL_SP::showProperties()
{
    const int r = currentSourceRow();
    const RowSet &rows = m_model->rowSet();
    // While this is set, the editors and radio buttons ignore their own signals, so values shown
    // here are not written back as changes.
    m_showing = true;
    for (auto &[field, widget] : m_fieldEdits) {
        QString text;
        if (r >= 0 && rows.hasColumn(field)) {
            const int c = m_model->columnOf(field);
            // The model's display text is preferred, so a tab shows a field as the grid would; the
            // raw text is used only for a field that has no model column.
            text = c >= 0 ? m_model->displayText(gridRowOf(r), c) : rows.text(r, field);
        }
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            // An editor with the focus and unsaved typing keeps its text. Otherwise a change in
            // another field, which also ends up here, would wipe out the input.
            if (!line->hasFocus() || !line->isModified())
                line->setText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            int i = combo->findText(text);
            // A stored value missing from the fixed list is added and then selected, so that it is
            // not shown as blank. It stays in the list for the rows visited later.
            if (i < 0) {
                combo->addItem(text);
                i = combo->count() - 1;
            }
            combo->setCurrentIndex(i);
        }
    }
    const QString costing = r >= 0 ? rows.text(r, u"CB_FLAG") : QString();
    // An exclusive group does not let its checked button be unchecked. It is switched off for the
    // moment so that a row with an empty or unknown code shows no method at all, instead of the
    // one from the row before.
    m_costing->setExclusive(false);
    for (QAbstractButton *b : m_costing->buttons())
        b->setChecked(b->property("code").toString() == costing);
    m_costing->setExclusive(true);
    QString gift;
    if (r >= 0 && m_db) {
        // The name is only shown beside the code, so a failed lookup leaves the label empty and
        // the rest of the tabs usable.
        try {
            gift = GiftSchemeName(*m_db, rows.text(r, u"ZPCX"));
        } catch (const DbError &) {
        }
    }
    m_giftName->setText(gift);
    m_showing = false;
}

// Moves the text of an open cell editor into the model. Methods that save, copy, import or export
// call this first, because they would otherwise miss what was typed last.
void TFormZL_SP::postEdit()
{
    CommitGridEdit(m_grid);
}

// Stores a value that a rule or chooser has already settled. It goes through setData so that the
// row is marked as changed, but with entryRule switched off; otherwise a resolved name would be
// looked up again and could open a second chooser. False if the field or the row is not in the
// grid.
bool TFormZL_SP::assign(int sourceRow, const QString &field, const QVariant &value)
{
    const int column = m_model->columnOf(field);
    const int row = gridRowOf(sourceRow);
    if (column < 0 || row < 0)
        return false;
    const bool was = m_inRule;
    m_inRule = true;
    const bool done = m_model->setData(m_model->index(row, column), value, Qt::EditRole);
    // The earlier state is put back, and not simply false, so that a call made inside another rule
    // does not switch the rules on too early.
    m_inRule = was;
    return done;
}

bool TFormZL_SP::setCurrentField(const QString &field, const QVariant &value)
{
    const int r = currentSourceRow();
    const int column = m_model->columnOf(field);
    if (r < 0 || column < 0)
        return false;
    // Unlike assign, this leaves m_inRule alone, so input from the tabs passes through entryRule
    // just like input in the grid.
    return m_model->setData(m_model->index(gridRowOf(r), column), value, Qt::EditRole);
}

// Decides for each typed value whether it is stored as it stands. Returning false has two
// meanings: the entry is refused, or a resolver has already put the proper value in the row.
bool TFormZL_SP::entryRule(int gridRow, int column, const QVariant &value)
{
    // Values set by assign are settled already, and imported rows are completed afterwards in one
    // go, so neither is checked here. Without a connection nothing can be looked up and the entry
    // is accepted.
    if (m_inRule || m_importing || !m_db)
        return true;
    const QString field = m_model->column(column).field.toUpper();
    const int r = m_model->sourceRow(gridRow);
    RowSet &rows = m_model->rowSet();
    const QString text = value.toString().trimmed();
    try {
        if (field == u"BM") {
            // Typing the code the row is already stored under is no duplicate, though the database
            // would report it as existing. This lets a user change a code and then change it back.
            if (text.isEmpty() || text == rows.text(r, kDeviceStoredKey))
                return true;
            if (DeviceCodeExists(*m_db, text)) {
                WarnPrompt(QStringLiteral("该编码已存在!"));
                return false;
            }
            return true;
        }
        if (field == u"TM") {
            if (text.isEmpty())
                return true;
            // The check gets the row set itself and may fill the row from the barcode library or
            // ask the user. If it has not handled the entry, the typed barcode is stored in the
            // usual way.
            const bool handled = CheckBarcode(
                *m_db, rows, r, QStringLiteral("BM_SP"), text,
                [](const QString &question) { return AskYesNo(question, false); },
                BarcodeLibraryPath(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("CodeBarStorage"))));
            if (handled && rows.text(r, u"TM") == text) {
                // Filled in from the barcode library: the row counts as changed.
                assign(r, QStringLiteral("TM"), text);
                if (rows.hasColumn(u"MC"))
                    ApplyDeviceFieldRule(*m_db, rows, r, QStringLiteral("MC"));
            }
            return !handled;
        }
        if (field == u"MC" || field == u"JJ") {
            // The model has not stored the value yet, and the rule is given only the row and the
            // field. The value is therefore put in the row first; returning true then lets the
            // model store it and mark the change.
            rows.setValue(r, field, value);
            ApplyDeviceFieldRule(*m_db, rows, r, field);
            return true;
        }
        if (field == u"SCCJ")
            return text.isEmpty() ? true : resolveManufacturer(r, text, false);
        if (field == u"JLDW")
            return text.isEmpty() ? false : resolveUnit(r, text, false);
        if (field == u"ZPCX")
            return text.isEmpty() ? true : resolveGiftScheme(r, text, false);
        if (field == u"GHSBM")
            return text.isEmpty() ? false : resolveSupplier(r, text);
        if (kCommissionFields.contains(field))
            return m_mayEditCommission;
    } catch (const DbError &e) {
        // A failed query means that the value could not be checked, so the cell keeps its old
        // content.
        WarnPrompt(e.message());
        return false;
    }
    return true;
}

// Each resolver returns whether the typed text itself is to be stored.
bool TFormZL_SP::resolveManufacturer(int sourceRow, const QString &text, bool always)
{
    // Three outcomes for typed text: no match keeps it as free text, one match replaces it with
    // the manufacturer's name, and several open the chooser with the text as its starting point.
    // With always set the search is skipped.
    if (!always) {
        const RowSet found = FindManufacturers(*m_db, text);
        if (found.isEmpty())
            return true;
        if (found.rowCount() == 1) {
            assign(sourceRow, QStringLiteral("SCCJ"), found.text(0, u"MC"));
            return false;
        }
    }
    QString code, name, licence;
    // A cancelled chooser assigns nothing, and the false below then leaves the old name in place.
    if (ChooseManufacturer(text, code, name, licence)) {
        assign(sourceRow, QStringLiteral("SCCJ"), name);
        assign(sourceRow, QStringLiteral("XKZH"), licence);
    }
    return false;
}

bool TFormZL_SP::resolveUnit(int sourceRow, const QString &text, bool always)
{
    // Unlike a manufacturer, a unit cannot be free text: no match opens the chooser just as
    // several matches do, and cancelling keeps the old unit.
    if (!always) {
        const RowSet found = FindUnits(*m_db, text);
        if (found.rowCount() == 1) {
            assign(sourceRow, QStringLiteral("JLDW"), found.text(0, u"MC"));
            return false;
        }
    }
    QString code, name;
    if (ChooseCode(QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"), text, code, name))
        assign(sourceRow, QStringLiteral("JLDW"), name);
    return false;
}

bool TFormZL_SP::resolveGiftScheme(int sourceRow, const QString &text, bool always)
{
    if (!always) {
        const RowSet found = FindGiftSchemes(*m_db, text);
        if (found.rowCount() == 1) {
            // The row stores the code of the scheme and not its name; showProperties looks the
            // name up for the label beside the field.
            assign(sourceRow, QStringLiteral("ZPCX"), found.text(0, u"BM"));
            return false;
        }
    }
    QString code, name;
    if (ChooseCode(QStringLiteral("BM_ZPCX"), QStringLiteral("赠品促销方案"), text, code, name))
        assign(sourceRow, QStringLiteral("ZPCX"), code);
    return false;
}

bool TFormZL_SP::resolveSupplier(int sourceRow, const QString &text)
{
    // There is no chooser on this path: with several matches the first row is taken. Code and name
    // are always set together, and with no match both are cleared, so the row cannot show the name
    // of one supplier beside the code of another.
    const RowSet found = FindSuppliers(*m_db, text);
    if (found.isEmpty()) {
        WarnPrompt(QStringLiteral("无符合条件的供货商！"));
        assign(sourceRow, QStringLiteral("GHSBM"), QVariant());
        assign(sourceRow, QStringLiteral("GHSMC"), QVariant());
        return false;
    }
    assign(sourceRow, QStringLiteral("GHSBM"), found.text(0, u"BM"));
    assign(sourceRow, QStringLiteral("GHSMC"), found.text(0, u"MC"));
    return false;
}

void TFormZL_SP::chooseSupplier()
{
    const int r = currentSourceRow();
    if (r < 0)
        return;
    QString code, name;
    // A cancelled choice leaves both fields alone; the two are written as a pair here as well.
    if (ChoosePartner(QStringLiteral("GHS"), code, name)) {
        assign(r, QStringLiteral("GHSBM"), code);
        assign(r, QStringLiteral("GHSMC"), name);
    }
    showProperties();
}

void TFormZL_SP::onEditButton(int row, int column)
{
    // The button opens the chooser with an empty search text, so all entries are offered, whatever
    // the cell holds. Only the manufacturer and unit columns react.
    if (!m_db || row < 0 || column < 0)
        return;
    const QString field = m_model->column(column).field.toUpper();
    const int r = m_model->sourceRow(row);
    try {
        if (field == u"SCCJ")
            resolveManufacturer(r, {}, true);
        else if (field == u"JLDW")
            resolveUnit(r, {}, true);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
    }
}

// Appends a device to the current category. Whatever can refuse or fail is done before insertRows,
// so a refused category or a failed query leaves no half-filled row behind.
bool TFormZL_SP::addDevice()
{
    if (!m_db)
        return false;
    postEdit();
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString data = TreeNodeData(node);
    const QString caption = node ? node->text(0) : QString();
    QString refusal;
    try {
        // The node is touched only after isCategoryNode has accepted its data. Children already in
        // the tree answer the question without a query; the query is needed for a category that
        // has not been expanded yet.
        refusal = DeviceInsertRefusal(data, caption,
                                      isCategoryNode(data) && (node->childCount() > 0 || CategoryHasChildren(*m_db, data)));
    } catch (const DbError &e) {
        // A database error is treated like a refusal, so both are shown and left through the same
        // exit.
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        WarnPrompt(refusal);
        return false;
    }
    // The last row is where the defaults come from.
    const int last = m_model->rowCount() - 1;
    if (last >= 0) {
        // Moving there runs onCurrentRowChanged, which takes m_defaults from that row. Its code is
        // kept as the starting point for the proposal below.
        setCurrentRow(last);
        m_lastCode = m_model->rowSet().text(m_model->sourceRow(last), u"BM");
    } else {
        m_lastCode.clear();
        // An empty list has no row to take over from, so defaults left from an earlier page or
        // category must not be used.
        m_defaults = {};
    }
    QString code;
    try {
        code = ProposeDeviceCode(*m_db, m_lastCode, data);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
        return false;
    }
    const int at = m_model->rowCount();
    if (!m_model->insertRows(at, 1))
        return false;
    // The new row is last in the grid, but its place in the row set is asked for and not assumed
    // to be the same number.
    const int r = m_model->sourceRow(at);
    FillNewDevice(m_model->rowSet(), r, code, data, m_defaults);
    // FillNewDevice writes to the row set behind the model's back, so the view has to be told.
    m_model->rowChanged(r);
    // The code is already proposed, so the cursor goes to the name as the first field to type.
    m_grid->setCurrentIndex(m_model->index(at, m_model->columnOf(QStringLiteral("MC"))));
    return true;
}

bool TFormZL_SP::deleteDevice()
{
    if (!m_db)
        return false;
    // The callback returns true if the row may go. It asks with the stored key and not with BM,
    // since other records refer to the device under the code it was saved with.
    return DeleteCurrentGridRow(m_grid, m_model, [this](int r) {
        return !DeviceInUse(*m_db, m_model->rowSet().text(r, kDeviceStoredKey));
    });
}

// Returns true only after everything was written, and askSavePending passes that on as leave to
// replace the rows. On each other path the changes stay pending, so the user can correct them and
// save again.
bool TFormZL_SP::tbSaveClick()
{
    if (!m_db)
        return false;
    postEdit();
    // Kept as a grid position so that the cursor can be put back there after the save.
    const int current = m_grid->currentIndex().row();
    ListSaveResult result;
    try {
        // The row order goes along with the changed and deleted rows, so the save knows the rows
        // in the order the user sees them.
        result = SaveDevices(*m_db, CurrentLogin(), m_model->rowSet(), m_model->rowOrder(), m_model->modifiedRows(),
                             m_model->deletedRows());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    if (result.denied)
        return false;
    // The result names a source row, which has to be turned into a grid row before the cursor can
    // go there.
    if (!ShowListSaveResult(result, [this](int row) { setCurrentRow(gridRowOf(row)); }))
        return false;
    m_model->clearPending();
    setCurrentRow(current);
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZL_SP::copyRow()
{
    const int r = currentSourceRow();
    if (r < 0)
        return;
    postEdit();
    // The copy belongs to the form and not to the page, so it can still be pasted after another
    // page or category has been loaded.
    m_copy = CopyDeviceRow(m_model->rowSet(), r);
    m_hasCopy = true;
    m_paste->setEnabled(true);
}

void TFormZL_SP::pasteRow()
{
    const int r = currentSourceRow();
    if (r < 0 || !m_hasCopy || !m_db)
        return;
    postEdit();
    try {
        PasteDeviceRow(*m_db, m_model->rowSet(), r, m_copy);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
    }
    // The row counts as changed (a stored row) or stays inserted.
    assign(r, kDeviceStoredKey, m_model->rowSet().value(r, kDeviceStoredKey));
    m_model->rowChanged(r);
}

void TFormZL_SP::tbJPClick()
{
    if (!m_db)
        return;
    // A name still being typed has to be in the row before its abbreviation is made.
    postEdit();
    RegenerateAbbreviations(this, *m_db, m_model, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("MC"),
                            QStringLiteral("JP"),
                            [](QWidget *, const QString &text, const QString &) { return AskYesNo(text, false); });
}

void TFormZL_SP::tbImportClick()
{
    if (!m_db)
        return;
    postEdit();
    // Imported rows are appended, so those from this index on are the new ones: with 20 rows
    // before and 25 after, rows 20 to 24 are completed.
    const int before = m_model->rowSet().rowCount();
    // Keeps entryRule from looking up values and opening prompts for each imported cell. The inner
    // block ends the dialog's life while the flag is still set.
    m_importing = true;
    {
        TFormImportData dialog(this, *m_db, QStringLiteral("ZL_YP"), m_grid);
        dialog.exec();
    }
    m_importing = false;
    RowSet &rows = m_model->rowSet();
    // Nothing was added, for example because the dialog was cancelled, so there is nothing to
    // complete.
    if (rows.rowCount() <= before)
        return;
    try {
        // Takes the category chosen in the tree along, as it was at the time of the import.
        CompleteImportedDevices(*m_db, rows, before, m_category);
    } catch (const DbError &e) {
        WarnPrompt(e.message());
    }
    // Runs after a failed completion too, because the imported rows are in the row set either way
    // and the grid has to show them.
    m_model->rowsChanged();
}

void TFormZL_SP::tbExportClick()
{
    postEdit();
    ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormZL_SP::tbPrintClick()
{
    postEdit();
    PrintGridTable(this, *m_grid, windowTitle());
}

void TFormZL_SP::closeEvent(QCloseEvent *event)
{
    // Posting first makes an unfinished cell count as a pending change, so that closing does not
    // lose it unasked.
    postEdit();
    if (!MayCloseWithPending(m_model, event))
        return;
    // The settings are written only once the window really closes, and not when the user decides
    // to stay.
    DefaultIni().writeInteger(kSection, QStringLiteral("PageSize"), m_pageSize);
    DefaultIni().writeBool(kSection, QStringLiteral("MoreProperty"), m_moreProperty->isChecked());
    event->accept();
}

void TFormZL_SP::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        m_filterText->setFocus();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() so that closeEvent still asks about pending changes.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFormZL_SP::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the next shown cell, then to the first of the next row.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            const QModelIndex index = m_grid->currentIndex();
            if (!index.isValid())
                return false;
            const int columns = m_model->columnCount();
            int row = index.row();
            int column = index.column() + 1;
            // Hidden columns are stepped over. With the default layout Enter in column 7 skips the
            // hidden column 8 and stops at 9.
            while (column < columns && !m_grid->isColumnVisible(column))
                ++column;
            // Past the last shown column the search starts again at column 0, one row further
            // down.
            if (column >= columns) {
                column = 0;
                while (column < columns && !m_grid->isColumnVisible(column))
                    ++column;
                ++row;
            }
            // In the last shown cell of the last row there is nowhere to go, so the cursor stays;
            // column equals columns only if no column is shown at all.
            if (row < m_model->rowCount() && column < columns)
                m_grid->setCurrentIndex(m_model->index(row, column));
            // The key is used up even if the cursor did not move, so the grid does not act on
            // Enter as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace meddesk
