/*
 * Shows devices with their stock in a paged grid beside a category tree. The constructor prepares
 * columns, search items, page size and tree before it loads rows for the first time. loadRows()
 * gathers the document context, the tree category and the search inputs into one filter; a tree
 * selection changes the category and loads again. The price field of the context is converted once
 * at the start, and together with the login's cost setting it decides which price columns show.
 * The page size is written back to the ini file when the dialog ends.
 */
#include "ui/pickers/ChoiceSP_KCForm.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/CategoryTree.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PagedListKit.h"
#include "ui/pickers/PickerMenus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("FormChoiceSP_KC");

GridColumn col(const QString &field, const QString &caption, int width, bool visible = true)
{
    GridColumn c = MakeColumn(field, caption, width, true);
    c.visible = visible;
    return c;
}

GridColumn tick(const QString &field, const QString &caption)
{
    GridColumn c = MakeColumn(field, caption, 40, true);
    c.checkBox = true;
    return c;
}

} // namespace

TFormChoiceSP_KC::TFormChoiceSP_KC(QWidget *owner, Connection &db, const TChoiceSP_KC &context)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceSP_KC"), QStringLiteral("器械选择"),
                   Options{true, true, true, false, false, false, QStringLiteral("BM")}),
      m_context(context)
{
    // The flag is text: "1" gives single choice, and anything else, an empty string included,
    // leaves multiple choice on.
    setSingleChoice(context.SingleChoice == u"1");
    // The copy held in m_context is replaced here, so code below must read m_context.PriceField
    // and not the argument. An empty result leaves m_hidden empty and skips the price-specific
    // column choice further down.
    m_context.PriceField = InStockPriceField(context.PriceField);
    if (!m_context.PriceField.isEmpty())
        m_hidden = InStockHiddenPrices(m_context.PriceField);

    setColumns({col(QStringLiteral("BM"), QStringLiteral("器械编码"), 90),
                col(QStringLiteral("TM"), QStringLiteral("器械条码"), 100),
                col(QStringLiteral("MC"), QStringLiteral("器械名称"), 160),
                col(QStringLiteral("XHGG"), QStringLiteral("型号规格"), 100),
                col(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 80),
                col(QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 120),
                col(QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100),
                col(QStringLiteral("PZWH"), QStringLiteral("批准文号"), 100, false),
                col(QStringLiteral("BZWH"), QStringLiteral("产品标准号"), 100, false),
                col(QStringLiteral("XKZH"), QStringLiteral("生产许可证号"), 100),
                col(QStringLiteral("JLDW"), QStringLiteral("单位"), 40),
                col(QStringLiteral("SL"), QStringLiteral("数量"), 60),
                col(QStringLiteral("JJ"), QStringLiteral("进价"), 60, false),
                col(QStringLiteral("PFJ"), QStringLiteral("批发价"), 60),
                col(QStringLiteral("LSJ"), QStringLiteral("零售价"), 60),
                col(QStringLiteral("P1"), QStringLiteral("售价一"), 60, false),
                col(QStringLiteral("P2"), QStringLiteral("售价二"), 60, false),
                col(QStringLiteral("P3"), QStringLiteral("售价三"), 60, false),
                col(QStringLiteral("P4"), QStringLiteral("售价四"), 60, false),
                col(QStringLiteral("P5"), QStringLiteral("售价五"), 60, false),
                col(QStringLiteral("CB_FLAG"), QStringLiteral("成本核算方式"), 50, false),
                tick(QStringLiteral("ZP_FLAG"), QStringLiteral("赠品")),
                tick(QStringLiteral("DZ_FLAG"), QStringLiteral("打折")),
                col(QStringLiteral("HWBH"), QStringLiteral("货位编号"), 60, false),
                col(QStringLiteral("JP"), QStringLiteral("简拼"), 60)});

    const LoginContext &ctx = CurrentLogin();
    InstallGoodsContextMenu(this);
    FillGoodsFilterItems(searchField());
    // Has to come before reload(), so that the first page is already read at this size. The ini
    // value falls back to 0 when there is no entry, and the login settings are weighed in as well.
    setPageSizeSilently(EffectivePageSize(DefaultIni().readInteger(kSection, QStringLiteral("PageSize"), 0),
                                          ctx.ForcePaging, ctx.PageSizeGoodsPicker));
    LoadCodeTree(this->db(), tree(), kTreeRootAll, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), false,
                 true, kTreeRootTop);
    // Called from this constructor because a virtual call made while the base constructor runs
    // would not reach the loadRows() override here. m_category is still "%" at this point.
    reload();
    ApplyGridLayout(grid(), objectName(), m_hidden);
    // Runs after ApplyGridLayout() so that the price rules have the last word on these columns.
    // With a price field of P2, for example, the list passed is "P2,LSJ". With no price field and
    // cost not hidden, the applied layout stands.
    if (!m_context.PriceField.isEmpty())
        ShowPriceColumns(grid(), m_context.PriceField + QStringLiteral(",LSJ"), ctx.HideCost);
    else if (ctx.HideCost)
        ShowPriceColumns(grid(), {}, true);
    // Tick boxes serve multiple choice only; the index test covers a grid without that column.
    if (isSingleChoice())
        if (const int c = model()->columnOf(kTickColumn); c >= 0)
            grid()->setColumnVisible(c, false);
}

RowSet TFormChoiceSP_KC::loadRows(int page, int pageSize, int &recordCount, int &pageCount)
{
    const LoginContext &ctx = CurrentLogin();
    GoodsInStockFilter f;
    f.dept = m_context.DeptCode;
    f.store = m_context.StoreCode;
    f.docKind = m_context.DocKind;
    f.allowNegative = ctx.AllowNegativeStock;
    f.category = m_category;
    // The right is asked for again on each page load, hence the silent notice: a denied user gets
    // a narrower filter and not a message per page.
    f.maySeeAllGoods = !IsRightDenied(ctx, QStringLiteral("SEE_ALL_SP"), RightNotice::Silent, &db());
    f.searchItem = searchField()->currentText();
    f.searchText = searchBox()->text();
    return OpenGoodsInStockPage(db(), f, pageSize, page, recordCount, pageCount);
}

void TFormChoiceSP_KC::treeNodeChanged(QTreeWidgetItem *item)
{
    // With no item, or while the tree's Tag property is 1, the category stays as it was and no
    // query runs.
    if (!item || tree()->property("Tag").toInt() == 1)
        return;
    m_category = TreeNodeData(item);
    if (m_category != kTreeRootAll)
        ExpandCodeTreeNode(db(), false, tree(), m_category, {}, QStringLiteral("BM_SPLB"), true);
    reload();
}

QString TFormChoiceSP_KC::helpText() const
{
    return QStringLiteral("热键：[F1过滤][F2明细][F3器械类别]\n\n成本核算方式：M-移动加权；A-先进先出或批次法；N-不核算");
}

void TFormChoiceSP_KC::done(int result)
{
    // Saved for every result, so a cancelled dialog keeps its page size too.
    DefaultIni().writeInteger(kSection, QStringLiteral("PageSize"), pageSize());
    PickerDialog::done(result);
}

} // namespace meddesk
