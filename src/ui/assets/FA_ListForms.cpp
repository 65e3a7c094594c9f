/*
 * Builds two windows that list fixed assets and their change records on one shared frame. A
 * derived constructor fills the conditions row, calls finish() to build the toolbar, filter box
 * and grid, and then sets the columns; the asset list also adds a page bar. Nothing is read until
 * the user asks: the query button and the page buttons go through gotoPage() to load(), which
 * calls the derived query() and shows its rows. The first successful load also attaches the model
 * to the grid, and m_queried records that this has happened.
 */
#include "ui/assets/FA_ListForms.h"

#include "assets/FixedAssets.h"
#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/assets/AssetWidgets.h"
#include "ui/assets/FA_ChangeForm.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace meddesk {

namespace {

// Falls back to today's date when the login carries no valid working date.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

// The catalogued columns of the table in the order given, with the captions given where set.
QList<GridColumn> pick(const QString &table, const QList<std::pair<const char *, const char *>> &fields)
{
    const QList<GridColumn> all = AssetTableColumns(table);
    QList<GridColumn> out;
    // Looping over the requested fields on the outside gives the result their order. A field that
    // the catalogue lacks adds no column and raises no error.
    for (const auto &[field, caption] : fields)
        for (const GridColumn &c : all)
            if (c.field == QLatin1String(field)) {
                // The column is copied, so a new caption does not touch the catalogue's list.
                out << c;
                if (caption)
                    out.last().caption = QString::fromUtf8(caption);
            }
    return out;
}

// Builds a box whose first entry stands for no choice: its data is an empty string, which the
// query then receives. The other entries carry their own text as data.
QComboBox *allBox(QWidget *owner, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(owner);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(kAllName, QString());
    for (const QString &i : items)
        c->addItem(i, i);
    return c;
}

// The cards a page of the asset list shows at first (the device window's default page).
constexpr int kAssetPageSize = 30;

} // namespace

// Creates only the empty conditions row. The derived constructor must fill it and then call
// finish(), which creates the grid and the model and puts the row into the window's layout.
AssetListWindow::AssetListWindow(Connection *db, QWidget *parent, const char *name, const QString &caption)
    : QWidget(parent), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);
    m_conditions = new QHBoxLayout;
}

// Shows the category's name and keeps its code as the entry's data, which the queries read. If the
// categories can't be read, the error is shown and the box still offers the entry for all.
QComboBox *AssetListWindow::categoryBox()
{
    auto *c = allBox(this, "Combo_Type", {});
    try {
        const RowSet types = AssetTypesInUse(m_db);
        for (int r = 0; r < types.rowCount(); ++r)
            c->addItem(types.text(r, u"MC"), types.text(r, u"BM"));
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
    return c;
}

// Call it once, after the conditions are added: the filter label and box go to the end of the same
// row. Columns are set afterwards, because the model does not exist before this call.
void AssetListWindow::finish(const QString &filterLabel)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbHZ"), QStringLiteral("汇总[&H]")), &QToolButton::clicked, this,
            &AssetListWindow::tbHZClick);
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &AssetListWindow::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &AssetListWindow::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbAdd"), QStringLiteral("增加[&A]")), &QToolButton::clicked, this,
            [this] { openCard(kAssetAdd); });
    connect(AddBarButton(bar, QStringLiteral("tbCut"), QStringLiteral("减少[&C]")), &QToolButton::clicked, this,
            [this] { openCard(kAssetCut); });
    connect(AddBarButton(bar, QStringLiteral("tbEdit"), QStringLiteral("修改[&M]")), &QToolButton::clicked, this,
            [this] { openCard(kAssetEdit); });
    connect(AddBarButton(bar, QStringLiteral("btColumn"), QStringLiteral("表栏[&B]")), &QToolButton::clicked, this,
            [this] { ShowColumnSettings(DBGridEh1, objectName()); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    m_conditions->addWidget(new QLabel(filterLabel, this));
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    m_conditions->addWidget(Edit_Filter, 1);
    connect(Edit_Filter, &QLineEdit::textChanged, this, &AssetListWindow::applyFilter);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The model is not attached to the grid yet; load() does that after the first successful
    // query, when the columns have been set.
    m_model = new GridModel(DBGridEh1);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    DBGridEh1->setTitleSort(true);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { openCard(kAssetEdit); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(m_conditions);
    layout->addWidget(DBGridEh1, 1);
}

void AssetListWindow::applyFilter()
{
    FilterAssetRows(m_model, filterColumns(), Edit_Filter->text());
}

// Must follow finish(), because the cast relies on the vertical layout created there. A window
// that skips this call leaves m_pageLabel null, and load() then shows no page information.
void AssetListWindow::addPageBar(int pageSize)
{
    auto *row = new QHBoxLayout;
    const PageBar bar = AddPageBar(this, row, {"lbPageTotal", "sbFirstPage", "sbPriorPage", "sbNextPage", "sbLastPage"});
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    m_pageSizeEdit = bar.pageSize;
    m_pageLabel = bar.label;
    m_first = bar.first;
    m_prior = bar.prior;
    m_next = bar.next;
    m_last = bar.last;
    m_pageSize = std::max(0, pageSize);
    m_pageSizeEdit->setText(QString::number(m_pageSize));
    connect(m_first, &QAbstractButton::clicked, this, [this] { gotoPage(1); });
    // The number may fall below 1 here, as gotoPage() raises it: from page 1 the result is 0,
    // which becomes 1 again. The last-page button relies on the same rule while the page count is
    // still 0.
    connect(m_prior, &QAbstractButton::clicked, this, [this] { gotoPage(m_page - 1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { gotoPage(m_page + 1); });
    connect(m_last, &QAbstractButton::clicked, this, [this] { gotoPage(m_pageCount); });
    connect(m_pageSizeEdit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int typed = m_pageSizeEdit->text().toInt(&ok);
        // Text that is no number, zero and negative numbers all become 0, so "50" stays 50 while
        // "abc" and "-5" turn into 0. The box is rewritten to show the value in use.
        m_pageSize = ok && typed > 0 ? typed : 0;
        m_pageSizeEdit->setText(QString::number(m_pageSize));
        // Page numbers lose their meaning when the size changes, so the list returns to page 1.
        // Before the first query only the size is stored.
        if (m_queried)
            gotoPage(1);
    });
    // Sets the bar to its state before any query: no records, no pages, page 1.
    ShowPageInfo(m_first, m_prior, m_next, 0, 0, 1, m_pageSize, m_pageLabel, m_last);
}

void AssetListWindow::gotoPage(int page)
{
    m_page = std::max(1, page);
    load();
}

// Starts again at page 1, since the conditions may have changed and the former page number may not
// exist in the new result.
void AssetListWindow::tbHZClick()
{
    gotoPage(1);
}

// The query runs first: if it throws, the rows on show stay and m_queried keeps its value, so a
// failed first query leaves the grid setup to the next try.
void AssetListWindow::load()
{
    try {
        m_model->setRowSet(query());
        // Attaching the model and applying the saved layout happen once, so that later queries
        // keep the grid as the user has arranged it.
        if (!m_queried) {
            DBGridEh1->setGridModel(m_model);
            ApplyGridLayout(DBGridEh1, objectName());
        }
        m_queried = true;
        // Reads the counts that query() has just filled in, so it can't come before the query.
        if (m_pageLabel)
            ShowPageInfo(m_first, m_prior, m_next, m_recordCount, m_pageCount, m_page, m_pageSize, m_pageLabel, m_last);
        applyFilter();
        // Checked after filtering, because the filter may leave no row to select.
        if (m_model->rowCount() > 0)
            DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
}

void AssetListWindow::tbDCClick()
{
    // Before the first query the grid has no model and so nothing to export; printing has the same
    // guard.
    if (m_queried)
        ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void AssetListWindow::tbPrintClick()
{
    if (!m_queried)
        return;
    PrintAssetGrid(this, DBGridEh1, windowTitle());
}

// For "增加" and "减少" the code stays empty even when a row is current. For "修改" it comes from the
// column named by codeColumn(), as the two lists keep it under different names; without a current
// row it stays empty and the card opens all the same.
void AssetListWindow::openCard(const QString &action)
{
    QString code;
    if (action == kAssetEdit) {
        const int row = m_model->sourceRow(DBGridEh1->currentIndex().row());
        if (row >= 0)
            code = m_model->rowSet().text(row, codeColumn());
    }
    std::unique_ptr<TFormFA_Change> card(new TFormFA_Change(this, code, action, &m_db));
    card->exec();
}

// The order of the steps counts: conditions before finish(), then the columns, then the page bar.
TFormFA_List::TFormFA_List(Connection *db, QWidget *parent)
    : AssetListWindow(db, parent, "FormFA_List", QStringLiteral("固定资产清单"))
{
    QHBoxLayout *row = conditions();
    m_type = categoryBox();
    m_state = allBox(this, "Combo_UseState", AssetUseStates());
    QStringList depts;
    // A failed read of the departments is reported but does not stop the window; the box then
    // offers only the entry for all.
    try {
        depts = AssetDepartmentNames(this->db());
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
    }
    m_dept = allBox(this, "Combo_UseDept", depts);
    m_inRegister = new QCheckBox(kInRegister, this);
    m_inRegister->setObjectName(QStringLiteral("cbInRegister"));
    m_retired = new QCheckBox(kRetired, this);
    m_retired->setObjectName(QStringLiteral("cbRetired"));
    row->addWidget(new QLabel(QStringLiteral("资产类别："), this));
    row->addWidget(m_type);
    row->addWidget(new QLabel(QStringLiteral("使用情况："), this));
    row->addWidget(m_state);
    row->addWidget(new QLabel(QStringLiteral("使用部门："), this));
    row->addWidget(m_dept);
    row->addWidget(m_inRegister);
    row->addWidget(m_retired);
    finish(QStringLiteral("过    滤："));
    model()->setColumns(pick(QStringLiteral("FA_Info"),
                             {{"InState", nullptr},        {"TypeName", nullptr},      {"Code", nullptr},
                              {"Name", nullptr},           {"Specs", nullptr},         {"Factory", nullptr},
                              {"ProductionDate", nullptr}, {"Uses", nullptr},          {"Locat", nullptr},
                              {"UseState", nullptr},       {"UseDept", nullptr},       {"Remark", nullptr},
                              {"AddMode", nullptr},        {"DepMode", nullptr},       {"OrgValue", nullptr},
                              {"AccDepValue", nullptr},    {"RemainderValue", nullptr}, {"NetRate", nullptr},
                              {"NetValue", nullptr},       {"LifeSpan", nullptr},      {"WorkUnit", nullptr},
                              {"LastDepPerid", nullptr},   {"LastDepValue", nullptr},  {"AccDepPerid", nullptr},
                              {"PerRate", nullptr},        {"PerValue", nullptr},      {"FaSubCode", nullptr},
                              {"FaSubName", nullptr},      {"AccDepSubCode", nullptr}, {"AccDepSubName", nullptr},
                              {"DepExpSubCode", nullptr},  {"DepExpSubName", nullptr}}));
    addPageBar(kAssetPageSize);
}

// Reads the conditions afresh on every call, so turning a page also picks up conditions changed
// since the last query.
RowSet TFormFA_List::query()
{
    AssetListQuery q;
    q.typeCode = m_type->currentData().toString();
    q.useState = m_state->currentData().toString();
    q.useDept = m_dept->currentData().toString();
    q.inRegister = m_inRegister->isChecked();
    q.retired = m_retired->isChecked();
    // recordCount() and pageCount() return references, so this call writes the totals into the
    // base class, where load() shows them.
    return ListAssetsPage(db(), q, pageSize(), page(), recordCount(), pageCount());
}

// Has no page bar, so a query shows all the rows it returns at once.
TFormFA_Changes::TFormFA_Changes(Connection *db, QWidget *parent)
    : AssetListWindow(db, parent, "FormFA_Changes", QStringLiteral("固定资产变动情况"))
{
    QHBoxLayout *row = conditions();
    const PeriodBoxes period =
        AddPeriodBoxes(this, row, QStringLiteral("日期范围："), QDate(workingDate().year(), 1, 1), workingDate());
    m_from = period.from;
    m_to = period.to;
    m_type = categoryBox();
    m_unbooked = new QCheckBox(QStringLiteral("未记账"), this);
    m_unbooked->setObjectName(QStringLiteral("cbUnbooked"));
    row->addWidget(new QLabel(QStringLiteral("资产类别："), this));
    row->addWidget(m_type);
    row->addWidget(m_unbooked);
    finish(QStringLiteral("过滤："));
    // A caption given here replaces the catalogue's, while nullptr keeps it.
    QList<GridColumn> columns =
        pick(QStringLiteral("FA_Change"),
             {{"ChangeDate", "变动日期"},          {"ChangeType", "变动方式"},      {"VoucherWord", nullptr},
              {"VoucherNumber", nullptr},          {"FaCode", nullptr},             {"FaName", nullptr},
              {"Specs", nullptr},                  {"Factory", nullptr},            {"Remark", nullptr},
              {"OrgValueDedit", "原值|借方"},      {"OrgValueCredit", "原值|贷方"}, {"AccDepDedit", "累计折旧|借方"},
              {"AccDepCredit", "累计折旧|贷方"},   {"LifeSpan", nullptr},           {"NetValue", nullptr},
              {"DepMode", "变动后|折旧方法"},      {"UseState", "变动后|使用情况"}, {"UseDept", "变动后|使用部门"},
              {"Locat", "变动后|存放地点"},        {"FaSubCode", "变动后|固定资产科目编码"},
              {"FaSubName", "变动后|固定资产科目"}, {"AccDepSubCode", "变动后|累计折旧科目编码"},
              {"AccDepSubName", "变动后|累计折旧科目"}, {"DepExpSubCode", "变动后|折旧费用科目编码"},
              {"DepExpSubName", "变动后|折旧费用科目"}});
    model()->setColumns(columns);
}

RowSet TFormFA_Changes::query()
{
    AssetChangeQuery q;
    q.from = m_from->date();
    q.to = m_to->date();
    q.typeCode = m_type->currentData().toString();
    q.unbookedOnly = m_unbooked->isChecked();
    return ListAssetChanges(db(), q);
}

} // namespace meddesk
