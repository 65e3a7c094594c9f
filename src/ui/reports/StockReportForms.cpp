/*
 * Implements the stock report windows on top of a general report window. The shared base adds a
 * warehouse box, a category tree and, where asked for, a type box and a search, and writes their
 * choices into the request. After a run it records the department and warehouse the run used, then
 * derives title, totals and footers from them and the rows. The list windows turn the current row
 * into a target for history dialogs or for a process-wide handler that opens further windows. That
 * handler has to be set before a window is built, since the related buttons and menu items take
 * their visibility from it then.
 */
#include "ui/reports/StockReportForms.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/FailureReason.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/ledger/DeviceHistoryForms.h"
#include "ui/sales/XS_BHDForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace meddesk {

namespace {

// One slot for the whole process, created empty on first use, so it can be set from other static
// initialisation without depending on its order.
StockRowActionHandler &handlerSlot()
{
    static StockRowActionHandler handler;
    return handler;
}

void runAction(QWidget *owner, StockRowAction action, const StockRowTarget &target)
{
    if (handlerSlot())
        handlerSlot()(owner, action, target);
}

// Called in the constructors' initialiser lists, so an undeclared report throws before any part of
// the window exists. The result refers to the declared definition and is not a copy.
const ReportDefinition &stockDefinitionOf(const char *form)
{
    const ReportDefinition *def = FindReport(QString::fromLatin1(form));
    if (!def)
        throw std::logic_error("stock report not declared");
    return *def;
}

QColor shadeColor(ExpiryShade shade)
{
    switch (shade) {
    case ExpiryShade::Red: return QColor(255, 0, 0);
    case ExpiryShade::Lime: return QColor(0, 255, 0);
    case ExpiryShade::Green: return QColor(0, 128, 0);
    case ExpiryShade::Blue: return QColor(0, 0, 255);
    case ExpiryShade::None: break;
    }
    // None gives an invalid QColor, which is distinct from black, so an unshaded row has no colour
    // of its own.
    return {};
}

// "近效期警示色：" with the three swatches.
void addLegend(QWidget *panel)
{
    // The swatches go through shadeColor, as the rows do, so legend and rows cannot drift apart in
    // colour. They are appended at the end of the row, so callers add their own controls first if
    // these are to stand before the legend.
    auto *row = qobject_cast<QHBoxLayout *>(panel->layout());
    if (!row)
        return;
    row->addWidget(new QLabel(QStringLiteral("近效期警示色："), panel));
    const std::pair<ExpiryShade, const char *> swatches[] = {
        {ExpiryShade::Lime, "< 60天"}, {ExpiryShade::Green, "< 90天"}, {ExpiryShade::Blue, "< 180天"}};
    for (const auto &[shade, text] : swatches) {
        auto *l = new QLabel(QString::fromUtf8(text), panel);
        // A label does not paint its Window colour by itself; without this the swatch would show
        // the panel behind it.
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, shadeColor(shade));
        l->setPalette(p);
        row->addWidget(l);
    }
}

QString figure(const Decimal &value, int decimals)
{
    return FormatNumber(12, decimals, false, value).trimmed();
}

} // namespace

// Hands back the previous handler so that a caller can put it back later. Windows already open
// keep the visibility of their buttons, but their actions go to the new handler.
StockRowActionHandler SetStockRowActionHandler(StockRowActionHandler handler)
{
    StockRowActionHandler previous = handlerSlot();
    handlerSlot() = std::move(handler);
    return previous;
}

bool HasStockRowActionHandler()
{
    return static_cast<bool>(handlerSlot());
}

// ---- StockReportWindow ------------------------------------------------------------------------

StockReportWindow::StockReportWindow(const ReportDefinition &def, const Options &options, Connection *db, QWidget *parent)
    : ReportWindow(def, db, parent), m_db(db ? db : AccountConnection())
{
    // The base constructor has already built Panel1 and the department box, so both are looked up
    // by object name. A renamed object there would leave this window without its extra boxes or
    // without the link between department and warehouse.
    QWidget *top = panel();
    auto *row = top ? qobject_cast<QHBoxLayout *>(top->layout()) : nullptr;
    DBLookupComboboxEh_BM = findChild<QComboBox *>(QStringLiteral("DBLookupComboboxEh_BM"));
    if (row) {
        // `at` keeps the added controls in front in the order they are created: with both options
        // the type label and box take 0 and 1, the search label, its box and its edit 2, 3 and 4.
        int at = 0;
        if (options.typeBox) {
            row->insertWidget(at++, new QLabel(QStringLiteral("类型："), top));
            ComboBox1 = new QComboBox(top);
            ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
            ComboBox1->addItems(StockTypeItems());
            ComboBox1->setCurrentIndex(kDefaultStockType);
            row->insertWidget(at++, ComboBox1);
        }
        if (options.search) {
            row->insertWidget(at++, new QLabel(QStringLiteral("过滤："), top));
            ComboBox_FilterItems = new QComboBox(top);
            ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
            FillGoodsFilterItems(ComboBox_FilterItems);
            row->insertWidget(at++, ComboBox_FilterItems);
            Edit_FilterContent = new QLineEdit(top);
            Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
            row->insertWidget(at++, Edit_FilterContent);
            // Choosing another search field clears the text, and the textChanged that follows
            // lifts the old filter through Edit_FilterContentChange.
            connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, Edit_FilterContent, &QLineEdit::clear);
            connect(Edit_FilterContent, &QLineEdit::textChanged, this, &StockReportWindow::Edit_FilterContentChange);
        }
        // Looked up after the insertions above, as they have moved the department box to the
        // right. The warehouse label and box follow it directly, or close the row when there is no
        // department box.
        const int after = DBLookupComboboxEh_BM ? row->indexOf(DBLookupComboboxEh_BM) + 1 : row->count();
        row->insertWidget(after, new QLabel(QStringLiteral("仓库："), top));
        DBLookupComboboxEh_CK = new QComboBox(top);
        DBLookupComboboxEh_CK->setObjectName(QStringLiteral("DBLookupComboboxEh_CK"));
        DBLookupComboboxEh_CK->setMinimumContentsLength(10);
        row->insertWidget(after + 1, DBLookupComboboxEh_CK);
    }
    if (DBLookupComboboxEh_BM)
        connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this,
                &StockReportWindow::DBLookupComboboxEh_BMKeyValueChanged);
    // Called once by hand so that the warehouse box has its "全部" entry and enabled state before
    // the user touches the department.
    DBLookupComboboxEh_BMKeyValueChanged();

    // The category tree at the left of the result.
    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    auto *splitter = new QSplitter(this);
    // The splitter takes the grid's place in the layout, and the grid then moves into the
    // splitter. replaceWidget returns the old layout item to the caller, who has to delete it; the
    // grid itself is not deleted with it.
    if (QLayout *l = layout())
        delete l->replaceWidget(grid(), splitter);
    splitter->addWidget(tv_lb);
    splitter->addWidget(grid());
    // Only the grid has a stretch factor, so extra width goes to it while the tree tends to keep
    // its size.
    splitter->setStretchFactor(1, 4);
    splitter->setSizes({180, 820});
    if (m_db) {
        m_filling = true;
        try {
            LoadCodeTree(*m_db, tv_lb, kTreeRootAll, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), false, true,
                         kTreeRootTop);
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
        if (tv_lb->topLevelItemCount() > 0)
            tv_lb->setCurrentItem(tv_lb->topLevelItem(0));
        m_filling = false;
    }
    // Connected after the tree is filled and its first node chosen, so opening the window does not
    // start a run through this signal. On a mouse click the current item changes on press and the
    // click arrives on release, so the report runs before the node is expanded.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this] { tv_lbChange(); });
    connect(tv_lb, &QTreeWidget::itemClicked, this, [this] { tv_lbClick(); });
    grid()->setFrozenColumns(2);
}

QWidget *StockReportWindow::panel() const
{
    return findChild<QWidget *>(QStringLiteral("Panel1"));
}

// ToolBar1 must exist already. The button goes in front of tbDC, so several calls leave their
// buttons in call order before it; without tbDC it goes to the end.
QToolButton *StockReportWindow::addTool(const char *name, const QString &caption)
{
    auto *bar = findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *before = nullptr;
    for (QAction *a : bar->actions())
        if (QWidget *w = bar->widgetForAction(a); w && w->objectName() == u"tbDC")
            before = a;
    if (before)
        bar->insertWidget(before, button);
    else
        bar->addWidget(button);
    return button;
}

// Rebuilds the warehouse list for the chosen department. "全部" is added before the query, so it is
// there even when the query fails, and the box is enabled only for a particular department.
void StockReportWindow::DBLookupComboboxEh_BMKeyValueChanged()
{
    if (!DBLookupComboboxEh_CK)
        return;
    const QString dept = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentData().toString() : kAllCode;
    // Clearing and refilling would otherwise emit an index change for each intermediate state.
    const QSignalBlocker block(DBLookupComboboxEh_CK);
    DBLookupComboboxEh_CK->clear();
    DBLookupComboboxEh_CK->addItem(kAllName, kAllCode);
    if (!dept.isEmpty() && dept != kAllCode && m_db) {
        try {
            const RowSet rows = OpenWarehouseList(*m_db, dept, false);
            for (int r = 0; r < rows.rowCount(); ++r)
                DBLookupComboboxEh_CK->addItem(rows.text(r, u"MC"), rows.text(r, u"BM"));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    DBLookupComboboxEh_CK->setCurrentIndex(0);
    DBLookupComboboxEh_CK->setEnabled(!dept.isEmpty() && dept != kAllCode);
}

// Narrows the rows already in the model and sends no query. afterRun calls it again so that text
// left in the box also applies to the new rows.
void StockReportWindow::Edit_FilterContentChange()
{
    if (ComboBox_FilterItems)
        FilterGoodsList(model(), ComboBox_FilterItems->currentText(), Edit_FilterContent->text());
}

// Choosing a category runs the report at once, except while the tree is being filled.
void StockReportWindow::tv_lbChange()
{
    if (!m_filling)
        tbHZClick();
}

// Loads the children of a node when it is clicked, and only while it has none, so a node already
// expanded is not queried again. The root for all categories is left out.
void StockReportWindow::tv_lbClick()
{
    QTreeWidgetItem *item = tv_lb->currentItem();
    const QString code = TreeNodeData(item);
    if (!item || !m_db || item->childCount() > 0 || code.isEmpty() || code == kTreeRootAll)
        return;
    try {
        ExpandCodeTreeNode(*m_db, false, tv_lb, code, {}, QStringLiteral("BM_SPLB"), true);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
}

// Sets a field only when its control has a usable choice and otherwise leaves the value the
// request came with. A disabled warehouse box therefore adds nothing.
void StockReportWindow::addOwnRequest(ReportRequest &r) const
{
    if (DBLookupComboboxEh_CK && DBLookupComboboxEh_CK->isEnabled() && !DBLookupComboboxEh_CK->currentData().toString().isEmpty())
        r.warehouse = DBLookupComboboxEh_CK->currentData().toString();
    if (ComboBox1)
        r.stockType = ComboBox1->currentIndex();
    if (tv_lb && tv_lb->currentItem()) {
        // The tree can hold nodes that stand for commands, adding a code or refreshing; these are
        // not categories and must not reach the request.
        const QString code = TreeNodeData(tv_lb->currentItem());
        if (!code.isEmpty() && code != kAddNewCodeNode && code != kRefreshTreeViewNode)
            r.category = code;
    }
}

// For department A and warehouse B this gives "【A】caption(B)"; a part that covers everything is
// left out. The names are those of the last run, so afterRun has to set them first.
QString StockReportWindow::makeTitle() const
{
    QString title = windowTitle();
    if (m_runDept != kAllCode)
        title = QStringLiteral("【") + m_runDeptName + QStringLiteral("】") + title;
    if (m_runWarehouse != kAllCode)
        title += u'(' + m_runWarehouseName + u')';
    return title;
}

// Keeps the choices of the run, because the user may change the boxes while its rows are still
// shown. The order counts: makeTitle reads the recorded names, and the footers read m_totals.
void StockReportWindow::afterRun()
{
    const ReportRequest r = request();
    m_runDept = r.dept;
    m_runDeptName = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText().trimmed() : kAllName;
    // A warehouse has a meaning only within a department, so a run over all departments is
    // recorded as covering all warehouses too.
    m_runWarehouse = r.dept == kAllCode ? kAllCode : r.warehouse;
    m_runWarehouseName = m_runWarehouse == kAllCode ? kAllName : DBLookupComboboxEh_CK->currentText().trimmed();
    m_title = makeTitle();
    m_totals = SumStockRows(model()->rowSet());
    // The footers are texts of the run: a search narrowing the rows leaves them.
    const int qtyDecimals = env().qtyDecimals;
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QString field = model()->column(c).field;
        // A column that matches none of the cases gets this empty cell, which also clears a footer
        // left by an earlier run.
        GridFooterCell cell;
        if (field == u"MC" && !footerLabel().isEmpty())
            cell = {GridFooterCell::Text, footerLabel()};
        else if (field == u"BM" && definition().frame.formName == u"TFormKc002")
            cell = {GridFooterCell::Text, QStringLiteral("合  计")};
        else if (field == u"KCSL")
            cell = {GridFooterCell::Text, figure(m_totals.quantity, qtyDecimals)};
        else if (field == u"KCJE")
            cell = {GridFooterCell::Text, figure(m_totals.value, 2)};
        else if (field == u"PFJE")
            cell = {GridFooterCell::Text, figure(m_totals.wholesale, 2)};
        else if (field == u"LSJE")
            cell = {GridFooterCell::Text, figure(m_totals.retail, 2)};
        model()->updateColumn(c, [&](GridColumn &g) { g.footer = cell; });
    }
    // Footers appear only when the result has a quantity column to total.
    grid()->setFooterVisible(model()->rowSet().hasColumn(u"KCSL"));
    if (Edit_FilterContent && !Edit_FilterContent->text().isEmpty())
        Edit_FilterContentChange();
}

// Department and warehouse are read from the boxes when asked for, while the totals come from the
// last run. With hidden cost 库存合计 is empty, but the wholesale and retail totals are still given.
// Names not handled here go to the base window.
QVariant StockReportWindow::reportVariable(const QString &name) const
{
    const bool cost = !env().hideCost;
    if (name == u"部门")
        return DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText().trimmed() : QString();
    if (name == u"仓库")
        return DBLookupComboboxEh_CK ? DBLookupComboboxEh_CK->currentText() : QString();
    if (name == u"截止日期")
        return DateText(env().workingDate);
    if (name == u"库存合计")
        return cost ? m_totals.value.toString() : QString();
    if (name == u"批发合计")
        return m_totals.wholesale.toString();
    if (name == u"零售合计")
        return m_totals.retail.toString();
    return ReportWindow::reportVariable(name);
}

// The search can hide rows, so the grid's row is mapped to its row in the full row set before it
// is used as an index. Gives -1 when no row is current or the mapped row is out of range.
int StockReportWindow::currentRow() const
{
    const int row = model()->sourceRow(grid()->currentIndex().row());
    return row >= 0 && row < model()->rowSet().rowCount() ? row : -1;
}

// ---- StockListWindow --------------------------------------------------------------------------

StockListWindow::StockListWindow(const ReportDefinition &def, Connection *db, QWidget *parent)
    : StockReportWindow(def, Options{true, true}, db, parent)
{
    // addTool puts each button before tbDC, so the bar reads tbTZ, tbBH, tbDelete, tbDC. The
    // ledger button needs the row action handler and is hidden when none is set at this moment.
    QToolButton *tz = addTool("tbTZ", QStringLiteral("台帐[&T]"));
    tz->setVisible(HasStockRowActionHandler());
    connect(tz, &QToolButton::clicked, this, &StockListWindow::tbTZClick);
    connect(addTool("tbBH", QStringLiteral("补货[&B]")), &QToolButton::clicked, this, &StockListWindow::tbBHClick);
    connect(addTool("tbDelete", QStringLiteral("删除[&D]")), &QToolButton::clicked, this, &StockListWindow::tbDeleteClick);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const QString &caption, void (StockListWindow::*handler)()) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item("RKJL", QStringLiteral("采购记录(&J)"), &StockListWindow::RKJLClick);
    item("XSJL", QStringLiteral("销售记录(&X)"), &StockListWindow::XSJLClick);
    item("KCFB", QStringLiteral("库存分布(&F)"), &StockListWindow::KCFBClick);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping
    // through viewport() and not through the grid itself.
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(grid()->viewport()->mapToGlobal(at)); });
}

void StockListWindow::tbTZClick()
{
    StockRowTarget t;
    if (GetCurrentRow(t))
        runAction(this, StockRowAction::Ledger, t);
}

void StockListWindow::tbBHClick()
{
    TFormXS_BHD::ShowRemembered(this);
}

// The right is checked before the question, so a user without it is not asked to confirm. After a
// failure the method returns before the success box. The report is not run again here, so the grid
// keeps its rows until the next run.
void StockListWindow::tbDeleteClick()
{
    if (!db() || IsRightDenied(QStringLiteral("KCTZ")))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要删除库存数量为零的器械吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        DeleteEmptyStockRows(*db(), CurrentLogin());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
        return;
    }
    ShowMessageBox(QStringLiteral("删除成功！"), kPromptCaptionColon, mb::Information);
}

// Does nothing where cost is hidden, unlike the sales and distribution entries, which need only a
// current row.
void StockListWindow::RKJLClick()
{
    StockRowTarget t;
    if (env().hideCost || !GetCurrentRow(t))
        return;
    // The dialog has this window as parent but is owned by the pointer, which deletes it once exec
    // returns; it would otherwise stay until the window closes.
    std::unique_ptr<TFormCX_RKJL> dlg(TFormCX_RKJL::CreateForSP(this, t.dept, t.deptName, t.warehouse, t.warehouseName,
                                                                t.goods, t.goodsName, t.batch));
    dlg->exec();
}

void StockListWindow::XSJLClick()
{
    StockRowTarget t;
    if (!GetCurrentRow(t))
        return;
    std::unique_ptr<TFormCX_XSJL> dlg(TFormCX_XSJL::CreateForSP(this, t.dept, t.deptName, t.warehouse, t.warehouseName,
                                                                t.goods, t.goodsName, t.batch));
    dlg->exec();
}

// Only goods and department are handed on, so the warehouse and batch of the row do not narrow the
// distribution.
void StockListWindow::KCFBClick()
{
    StockRowTarget t;
    if (!GetCurrentRow(t))
        return;
    std::unique_ptr<TFormKc006> form(TFormKc006::CreateForSP(this, t.goods, t.dept));
    form->exec();
}

// ---- TFormKc001 -------------------------------------------------------------------------------

TFormKc001::TFormKc001(Connection *db, QWidget *parent) : StockListWindow(stockDefinitionOf("TFormKc001"), db, parent)
{
    // The base constructor has already created the menu with its three entries, so this one comes
    // fourth.
    QAction *a = PopupMenu1->addAction(QStringLiteral("批号明细(&P)"));
    a->setObjectName(QStringLiteral("PHMX"));
    a->setVisible(HasStockRowActionHandler());
    connect(a, &QAction::triggered, this, &TFormKc001::PHMXClick);
    grid()->setToolTip(QStringLiteral("双击－显示器械图例(片)"));
}

// The row supplies only the goods. Department and warehouse are those of the run that produced it,
// not the present choice in the boxes, and the batch is set to all. A row without BM is refused.
bool TFormKc001::GetCurrentRow(StockRowTarget &t) const
{
    const int row = currentRow();
    if (row < 0 || model()->rowSet().text(row, u"BM").isEmpty())
        return false;
    t.dept = m_runDept;
    t.deptName = m_runDeptName;
    t.warehouse = m_runWarehouse;
    t.warehouseName = m_runWarehouseName;
    t.goods = model()->rowSet().text(row, u"BM");
    t.goodsName = model()->rowSet().text(row, u"MC");
    t.batch = kAllCode;
    return true;
}

// Acts only on rows whose CB_FLAG is "A"; other rows are passed over without a message. The row
// index is used only after GetCurrentRow has confirmed that there is one.
void TFormKc001::PHMXClick()
{
    StockRowTarget t;
    if (GetCurrentRow(t) && model()->rowSet().text(currentRow(), u"CB_FLAG") == u"A")
        runAction(this, StockRowAction::BatchDetail, t);
}

// Counts the rows of the whole result, so a search does not lower the number: 37 rows give
// "共[37]个品种" even when 5 are visible.
QString TFormKc001::footerLabel() const
{
    return QStringLiteral("共[%1]个品种").arg(model()->rowSet().rowCount());
}

QVariant TFormKc001::reportVariable(const QString &name) const
{
    if (name == u"数量合计")
        return totals().quantity.toString();
    if (name == u"品种合计")
        return totals().count;
    return StockListWindow::reportVariable(name);
}

// ---- TFormKc008 -------------------------------------------------------------------------------

TFormKc008::TFormKc008(Connection *db, QWidget *parent) : StockListWindow(stockDefinitionOf("TFormKc008"), db, parent)
{
    QAction *a = PopupMenu1->addAction(QStringLiteral("库存调整(&T)"));
    a->setObjectName(QStringLiteral("KCTZ"));
    a->setVisible(HasStockRowActionHandler());
    connect(a, &QAction::triggered, this, &TFormKc008::KCTZClick);
    if (auto *row = qobject_cast<QHBoxLayout *>(panel()->layout())) {
        auto *generate = new QToolButton(panel());
        generate->setObjectName(QStringLiteral("btGenerate"));
        generate->setText(QStringLiteral("条码格式"));
        auto *print = new QToolButton(panel());
        print->setObjectName(QStringLiteral("SpeedButton1"));
        print->setText(QStringLiteral("打印条码"));
        row->addWidget(generate);
        row->addWidget(print);
        connect(generate, &QToolButton::clicked, this, &TFormKc008::btGenerateClick);
        connect(print, &QToolButton::clicked, this, &TFormKc008::SpeedButton1Click);
    }
    addLegend(panel());
    // Taken by value when the window is built, so the days to expiry are counted from that date
    // for as long as the window is open.
    const QDate working = env().workingDate;
    model()->setRowStyle([working](const RowSet &rows, int row) {
        GridRowStyle s;
        s.foreground = shadeColor(
            ExpiryShadeOf(rows.integer(row, u"YXQX"), DaysToExpiry(rows.value(row, u"YXQZ"), working), true));
        return s;
    });
    LoadBarcodeFormat();
}

// Here department, warehouse and batch are read from the row itself, so a run over all departments
// still gives a precise target. The sterile batch, serial and supervision fields are filled in
// this window only.
bool TFormKc008::GetCurrentRow(StockRowTarget &t) const
{
    const int row = currentRow();
    const RowSet &rows = model()->rowSet();
    if (row < 0 || rows.text(row, u"BM").isEmpty())
        return false;
    t.dept = rows.text(row, u"BMBM");
    t.deptName = rows.text(row, u"BMMC");
    t.warehouse = rows.text(row, u"CKBM");
    t.warehouseName = rows.text(row, u"CKMC");
    t.goods = rows.text(row, u"BM");
    t.goodsName = rows.text(row, u"MC");
    t.batch = rows.text(row, u"SCPH");
    t.sterileBatch = rows.text(row, u"MJPH");
    t.serial = rows.text(row, u"PSID");
    t.supervision = rows.text(row, u"JGBM");
    return true;
}

void TFormKc008::KCTZClick()
{
    StockRowTarget t;
    // The right is checked last, so it is not asked for when there is no row or cost is hidden.
    if (!GetCurrentRow(t) || env().hideCost || IsRightDenied(QStringLiteral("KCTZ")))
        return;
    runAction(this, StockRowAction::Adjustment, t);
}

// The format is cleared first, so without a connection or after a failed query no earlier one
// stays in use, and printing then asks the user to set it.
void TFormKc008::LoadBarcodeFormat()
{
    m_label = {};
    if (!db())
        return;
    try {
        m_label = DocPrintFormatFile(*db(), QStringLiteral("QXTM"), PrintUserFromLogin(CurrentLogin()));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
}

void TFormKc008::btGenerateClick()
{
    if (!db())
        return;
    ShowPrintFormatSetup(this, *db(), QStringLiteral("DJ"), QStringLiteral("QXTM"), PrintUserFromLogin(CurrentLogin()));
    // Read again so that the next label uses what was just set up; otherwise the format loaded
    // with the window would stay in force.
    LoadBarcodeFormat();
}

// Copies the current row into a row set of its own, so that one label is printed and not the whole
// list. Without a current row the set has its columns but no rows.
PrintData TFormKc008::labelData() const
{
    PrintData data;
    const int row = currentRow();
    const RowSet &rows = model()->rowSet();
    RowSet one(rows.columns());
    if (row >= 0)
        one.appendRow(rows.row(row));
    data.lines = one;
    data.hideCost = env().hideCost;
    // The lambda keeps its own copy of the row, so it stays valid after this method returns and
    // the grid changes. A name it does not know gives an empty text.
    data.variable = [one](const QString &name, int) { return StockLabelVariable(one, 0, name).value_or(QString()); };
    return data;
}

// Prints the label of the current row, with the checks running from row and cost to the format
// file. A rendering error is shown and ends the method.
void TFormKc008::SpeedButton1Click()
{
    StockRowTarget t;
    if (!GetCurrentRow(t) || env().hideCost)
        return;
    if (m_label.file.isEmpty()) {
        ShowMessageBox(QStringLiteral("没有设置条码格式，请先点击[条码格式]设置！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    std::optional<PrintRenderer> pages;
    try {
        pages = RenderPrintFile(m_label.file, labelData());
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    // Reached without an exception but also without pages: nothing is printed and no message
    // appears.
    if (!pages)
        return;
    printPages(this, windowTitle(), *pages, m_label.preview);
}

// ---- TFormKc002 -------------------------------------------------------------------------------

TFormKc002::TFormKc002(Connection *db, QWidget *parent) : StockReportWindow(stockDefinitionOf("TFormKc002"), Options{}, db, parent)
{
    auto *row = qobject_cast<QHBoxLayout *>(panel()->layout());
    // Radio buttons under the same parent exclude one another, so no button group is needed;
    // another radio button placed on this panel would join the pair.
    rb1 = new QRadioButton(QStringLiteral("近效期器械"), panel());
    rb1->setObjectName(QStringLiteral("rb1"));
    rb1->setChecked(true);
    rb2 = new QRadioButton(QStringLiteral("已过期器械"), panel());
    rb2->setObjectName(QStringLiteral("rb2"));
    Edit_Day = new QLineEdit(panel());
    Edit_Day->setObjectName(QStringLiteral("Edit_Day"));
    Edit_Day->setMaximumWidth(6 * fontMetrics().averageCharWidth() + 12);
    // Inserting at 0 to 3 puts these controls before everything the base window has placed on the
    // row.
    row->insertWidget(0, rb1);
    row->insertWidget(1, rb2);
    row->insertWidget(2, new QLabel(QStringLiteral("指定[近效期]："), panel()));
    row->insertWidget(3, Edit_Day);
    addLegend(panel());
    model()->setRowStyle([this](const RowSet &rows, int row) {
        GridRowStyle s;
        // The expired list is not shaded, and a row without TS is left plain instead of being
        // judged by a day count it lacks. The days come from the query here, not from a
        // calculation in the window.
        if (!rb2->isChecked() && !rows.value(row, u"TS").isNull())
            s.foreground = shadeColor(ExpiryShadeOf(rows.integer(row, u"YXQX"), static_cast<int>(rows.integer(row, u"TS")), false));
        return s;
    });
}

void TFormKc002::addOwnRequest(ReportRequest &r) const
{
    StockReportWindow::addOwnRequest(r);
    if (rb1) {
        // 0 asks for goods near expiry, 1 for expired ones. The day limit is passed on as typed,
        // without surrounding blanks; an empty box sends an empty text.
        r.alarmMode = rb2->isChecked() ? 1 : 0;
        r.days = Edit_Day->text().trimmed();
    }
}

// For department A and warehouse B the near-expiry list is titled "【A】caption－B－近效期器械"; over all
// departments it is "caption－近效期器械". The warehouse is added only together with a department.
QString TFormKc002::makeTitle() const
{
    QString title = windowTitle();
    if (m_runDept != kAllCode) {
        title = QStringLiteral("【") + m_runDeptName + QStringLiteral("】") + title;
        if (m_runWarehouse != kAllCode)
            title += QStringLiteral("－") + m_runWarehouseName;
    }
    return title + QStringLiteral("－") + (rb2->isChecked() ? QStringLiteral("已过期器械") : QStringLiteral("近效期器械"));
}

// ---- TFormKc003 -------------------------------------------------------------------------------

TFormKc003::TFormKc003(Connection *db, QWidget *parent) : StockReportWindow(stockDefinitionOf("TFormKc003"), Options{}, db, parent)
{
    auto *row = qobject_cast<QHBoxLayout *>(panel()->layout());
    RB1 = new QRadioButton(QStringLiteral("下限报警"), panel());
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("上限报警"), panel());
    RB2->setObjectName(QStringLiteral("RB2"));
    // The two limits stand first on the row, ahead of the base window's boxes.
    row->insertWidget(0, RB1);
    row->insertWidget(1, RB2);
}

// The base adds warehouse and category first, then the mode is set: 0 for the lower limit, 1 for
// the upper.
void TFormKc003::addOwnRequest(ReportRequest &r) const
{
    StockReportWindow::addOwnRequest(r);
    if (RB2)
        r.alarmMode = RB2->isChecked() ? 1 : 0;
}

// The title follows the chosen limit and not the window's caption: the upper limit for department
// A and warehouse B gives "【A】器械库存上限报警表(B)".
QString TFormKc003::makeTitle() const
{
    QString title = RB2->isChecked() ? QStringLiteral("器械库存上限报警表") : QStringLiteral("器械库存下限报警表");
    if (m_runDept != kAllCode)
        title = QStringLiteral("【") + m_runDeptName + QStringLiteral("】") + title;
    if (m_runWarehouse != kAllCode)
        title += u'(' + m_runWarehouseName + u')';
    return title;
}

// ---- menu items -------------------------------------------------------------------------------

void RegisterStockReportModules()
{
    // Each window is tied to its module code through a lambda that creates it, so construction is
    // left to whoever calls the lambda. TFormKc006 has no entry here; KCFBClick opens it for a
    // row.
    RegisterModuleWindow<TFormKc001>(QStringLiteral("KC_KCHZ"), [] { return new TFormKc001(); });
    RegisterModuleWindow<TFormKc002>(QStringLiteral("KC_XQBJ"), [] { return new TFormKc002(); });
    RegisterModuleWindow<TFormKc003>(QStringLiteral("KC_KCBJ"), [] { return new TFormKc003(); });
    RegisterModuleWindow<TFormKc008>(QStringLiteral("KC_KCMX"), [] { return new TFormKc008(); });
}

} // namespace meddesk
