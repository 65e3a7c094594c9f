/*
 * Lists what a count has missed in one warehouse. MissedGoodsDialog builds the toolbar, the two
 * filters and the read-only grid, while its subclasses supply the columns and the query. The
 * summary button runs listMissed, which reads both filters, calls the subclass's query and hands
 * the rows to the model. Export and print work from that grid and do nothing until a listing has
 * been made. The dialog holds the connection by reference, so the connection must outlive it.
 */
#include "ui/inventory/KC_LPMXForm.h"

#include "base/DateText.h"
#include "context/LoginContext.h"
#include "documents/inventory/Stocktake.h"
#include "master/CodeLookups.h"
#include "services/ListRoutines.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kMissedCaption = QStringLiteral("漏盘器械明细表");

// The device columns both lists begin with.
QList<std::pair<QString, QString>> DeviceColumns(QList<std::pair<QString, QString>> more)
{
    // Columns appear in list order, so these six come first and the caller's own follow.
    QList<std::pair<QString, QString>> columns{{QStringLiteral("BM"), QStringLiteral("器械编码")},
                                               {QStringLiteral("MC"), QStringLiteral("器械名称")},
                                               {QStringLiteral("XHGG"), QStringLiteral("规格型号")},
                                               {QStringLiteral("CLMC"), QStringLiteral("材料名称")},
                                               {QStringLiteral("SCCJ"), QStringLiteral("生产企业")},
                                               {QStringLiteral("ZCZH"), QStringLiteral("注册证号")}};
    return columns + more;
}

} // namespace

void FillStocktakeCategoryBox(QComboBox *box, Connection &db)
{
    RowSet categories = DeviceCategoriesInUse(db);
    IndentByLevel(categories, true);
    box->clear();
    for (int r = 0; r < categories.rowCount(); ++r)
        box->addItem(categories.text(r, u"MC"), categories.text(r, u"BM"));
    // findData gives -1 when the all-categories code is not among the entries; max turns that into
    // 0, so the first entry is chosen rather than none.
    box->setCurrentIndex(std::max(box->findData(kAllCode), 0));
}

// The columns come in as an argument because a virtual call made here would not reach the
// subclass. For the same reason query() must not be called during construction; listMissed calls
// it later.
MissedGoodsDialog::MissedGoodsDialog(QWidget *owner, Connection &db, const QString &objectName,
                                     const QString &stockDept, const QString &warehouse,
                                     const QList<std::pair<QString, QString>> &columns)
    : QDialog(owner), m_db(db), m_stockDept(stockDept), m_warehouse(warehouse)
{
    setObjectName(objectName);
    setWindowTitle(kMissedCaption);
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    connect(AddBarButton(this, tools, QStringLiteral("tbSum"), QStringLiteral("汇总[&H]")), &QToolButton::clicked, this,
            &MissedGoodsDialog::listMissed);
    connect(AddBarButton(this, tools, QStringLiteral("tbExport"), QStringLiteral("导出[&O]")), &QToolButton::clicked,
            this, &MissedGoodsDialog::exportList);
    connect(AddBarButton(this, tools, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked,
            this, &MissedGoodsDialog::printList);
    connect(AddBarButton(this, tools, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked,
            this, &QDialog::reject);
    tools->addSpacing(12);
    tools->addWidget(new QLabel(QStringLiteral("器械类别："), this));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbLB"));
    // Nothing is connected to the box or to the location field, so changing a filter leaves the
    // grid as it is until the summary button is pressed.
    FillStocktakeCategoryBox(m_category, db);
    tools->addWidget(m_category);
    tools->addWidget(new QLabel(QStringLiteral("货位编号："), this));
    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("Edit_HWBH"));
    tools->addWidget(m_location);
    tools->addStretch();
    layout->addLayout(tools);

    QList<GridColumn> gridColumns;
    for (const auto &[field, caption] : columns) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = field == u"MC" ? 140 : 90;
        // Quantity, amount and average cost show two decimals; other fields keep the GridColumn
        // default. A new numeric column has to be added to this test to be formatted alike.
        if (field == u"KCSL" || field == u"KCJE" || field == u"CBJJ")
            c.decimals = 2;
        gridColumns << c;
    }
    m_model = new GridModel(this);
    m_model->setColumns(gridColumns);
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);
    resize(900, 500);
}

void MissedGoodsDialog::listMissed()
{
    // The item data holds the category code; the visible text is indented for display and would
    // not serve as a filter.
    RowSet rows = query(m_category->currentData().toString(), m_location->text().trimmed());
    m_model->setRowSet(std::move(rows));
    // Set only after query() has returned, so if the first query throws, export and print stay
    // shut. A result without rows still counts as a listing.
    m_listed = true;
}

void MissedGoodsDialog::exportList()
{
    if (m_listed)
        ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

void MissedGoodsDialog::printList()
{
    if (!m_listed)
        return;
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.pageFooter = QStringLiteral("制表日期：") + DateText(CurrentLogin().WorkingDate);
    spec.titleAlign = 0;
    spec.landscape = false;
    PrintTable(this, spec, *m_grid);
}

TFormKC_LPMX1 *TFormKC_LPMX1::CreateForCK(QWidget *owner, Connection &db, const QString &stockDept,
                                          const QString &warehouse)
{
    // The constructor is protected, so callers create the list here. The dialog is a child of
    // owner, which deletes it unless the caller does so earlier.
    return new TFormKC_LPMX1(owner, db, stockDept, warehouse);
}

TFormKC_LPMX1::TFormKC_LPMX1(QWidget *owner, Connection &db, const QString &stockDept, const QString &warehouse)
    : MissedGoodsDialog(owner, db, QStringLiteral("TFormKC_LPMX1"), stockDept, warehouse,
                        DeviceColumns({{QStringLiteral("JLDW"), QStringLiteral("单位")},
                                       {QStringLiteral("KCSL"), QStringLiteral("库存数量")},
                                       {QStringLiteral("HWBH"), QStringLiteral("货位编号")}}))
{
}

// Compares the warehouse's stock with its preparation table, so no document number is needed.
RowSet TFormKC_LPMX1::query(const QString &category, const QString &location)
{
    return MissedAgainstPreparation(db(), stockDept(), warehouse(), category, location);
}

TFormKC_LPMX2 *TFormKC_LPMX2::CreateForDJ(QWidget *owner, Connection &db, const QString &number,
                                          const QString &stockDept, const QString &warehouse)
{
    return new TFormKC_LPMX2(owner, db, number, stockDept, warehouse);
}

TFormKC_LPMX2::TFormKC_LPMX2(QWidget *owner, Connection &db, const QString &number, const QString &stockDept,
                             const QString &warehouse)
    : MissedGoodsDialog(owner, db, QStringLiteral("TFormKC_LPMX2"), stockDept, warehouse,
                        DeviceColumns({{QStringLiteral("SCPH"), QStringLiteral("生产批号")},
                         {QStringLiteral("YXQZ"), QStringLiteral("有效期至")},
                         {QStringLiteral("JLDW"), QStringLiteral("单位")},
                         {QStringLiteral("KCSL"), QStringLiteral("库存数量")},
                         {QStringLiteral("CBJJ"), QStringLiteral("成本均价")},
                         {QStringLiteral("KCJE"), QStringLiteral("库存金额")},
                         {QStringLiteral("HWBH"), QStringLiteral("货位编号")}})),
      m_number(number)
{
}

// Passes only the document's number, not the lines held by the window, so edits there that are not
// yet saved do not reach this comparison.
RowSet TFormKC_LPMX2::query(const QString &category, const QString &location)
{
    return MissedAgainstDocument(db(), m_number, stockDept(), warehouse(), category, location);
}

} // namespace meddesk
