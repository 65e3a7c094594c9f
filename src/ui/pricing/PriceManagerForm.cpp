/*
 * Shows the price list of one device category in a grid and lets the user change prices by hand or
 * by percentages. Picking a category loads rows into m_model, the filter narrows what is shown,
 * and edits and adjustments both go through the model, which tracks the changed rows until they
 * are saved. Saving hands those rows to SavePriceList and clears the marks only on success. The
 * percentage boxes live outside the list: they are read from the settings file at the start and
 * written back on closing.
 */
#include "ui/pricing/PriceManagerForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/IniFile.h"
#include "context/LoginContext.h"
#include "pricing/PriceSaving.h"
#include "services/CategoryTree.h"
#include "services/LineArithmetic.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

using pricing::Column;

namespace {

// Besides naming the window, this is the key given to both ShowColumnSettings and ApplyGridLayout,
// so the two must go on using the same one.
const QString kFormName = QStringLiteral("FormPriceManager");
const QString kSection = QStringLiteral("PriceManager");
// The targets of the percentage boxes, in the order of the adjustment.
const char *const kTargetKeys[7] = {"PFJ", "LSJ", "P1", "P2", "P3", "P4", "P5"};

// The edit filter uses this to tell the managed price columns from the other columns; letter case
// does not matter.
bool IsPriceField(const QString &field)
{
    for (const ManagedPrice &p : ManagedPrices()) {
        if (p.column.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Without a connection passed in, the account's own is used. The pointer may still be null, so
// loading and saving test it first.
TFormPriceManager::TFormPriceManager(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("商品价格管理"));
    resize(1100, 640);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbHZ"), QStringLiteral("汇总[&H]")), &QToolButton::clicked, this,
            &TFormPriceManager::tbHZClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrice"), QStringLiteral("调价[&T]")), &QToolButton::clicked, this,
            &TFormPriceManager::tbPriceClick);
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormPriceManager::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbBL"), QStringLiteral("表栏[&B]")), &QToolButton::clicked, this,
            [this] { ShowColumnSettings(DBGridEh1, kFormName); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    // The adjustment: a percentage per target over the chosen base price.
    auto *adjust = new QGroupBox(QStringLiteral("在[基准价格]基础上的调价幅度(%)"), this);
    adjust->setObjectName(QStringLiteral("GroupBox_TJFD"));
    auto *adjustGrid = new QGridLayout(adjust);
    for (int i = 0; i < 7; ++i) {
        // Box i belongs to entry i + 1 of ManagedPrices(): PFJ to entry 1 and so on up to P5 at
        // entry 7. Entry 0 has no box. The list therefore needs at least eight entries, and its
        // order must match kTargetKeys.
        const ManagedPrice &target = ManagedPrices().at(i + 1);
        m_percent[i] = new QLineEdit(adjust);
        m_percent[i]->setObjectName(QStringLiteral("Edit_") + QString::fromLatin1(kTargetKeys[i]));
        m_percent[i]->setText(DefaultIni().readString(kSection, QString::fromLatin1(kTargetKeys[i])));
        adjustGrid->addWidget(new QLabel(target.caption, adjust), 0, i);
        adjustGrid->addWidget(m_percent[i], 1, i);
    }
    adjustGrid->addWidget(new QLabel(QStringLiteral("基准价格："), adjust), 2, 0);
    ComboBox_JZJ = new QComboBox(adjust);
    ComboBox_JZJ->setObjectName(QStringLiteral("ComboBox_JZJ"));
    pricing::FillPriceCombo(ComboBox_JZJ, 0);
    adjustGrid->addWidget(ComboBox_JZJ, 2, 1, 1, 2);
    auto *spClear = new QPushButton(QStringLiteral("清空幅度[&C]"), adjust);
    spClear->setObjectName(QStringLiteral("spClear"));
    connect(spClear, &QPushButton::clicked, this, &TFormPriceManager::spClearClick);
    adjustGrid->addWidget(spClear, 2, 6);

    m_conditions = pricing::BuildPriceConditionBox(this);

    auto *settings = new QHBoxLayout;
    settings->addWidget(adjust, 3);
    settings->addWidget(m_conditions.group, 1);

    // The condition box has to be built before this call, which takes it as an argument. The
    // callback runs only applyFilter, so it works on the loaded rows without reading the database.
    const pricing::GoodsFilterBar filter = pricing::BuildGoodsFilterBar(this, m_conditions, [this] { applyFilter(); });
    ComboBox_FilterItems = filter.items;
    Edit_FilterContent = filter.content;

    m_model = new GridModel(this);
    m_model->setInsertAllowed(false);
    QList<GridColumn> columns = pricing::DeviceColumns(true);
    // Every managed price gets a column, but only the first three start visible. The display
    // format has two decimals whatever PriceDecimals is, so a cell may show fewer digits than are
    // stored.
    for (int i = 0; i < ManagedPrices().size(); ++i) {
        GridColumn c = Column(ManagedPrices().at(i).column, ManagedPrices().at(i).caption, 70, false);
        c.displayFormat = QStringLiteral("0.00");
        c.storeDecimals = CurrentLogin().PriceDecimals;
        c.visible = i < 3;
        columns << c;
    }
    GridColumn gzj = Column(QStringLiteral("GZJ"), QStringLiteral("跟踪价"), 70);
    gzj.visible = false;
    gzj.displayFormat = QStringLiteral("0.00");
    columns << gzj << pricing::GiftFlagColumns(true);
    m_model->setColumns(columns);
    // Typed prices pass the numeric checks of a price field.
    m_model->setEditFilter([this](int, int column, const QVariant &value) {
        const GridColumn &c = m_model->column(column);
        // Returning true lets the value in. Other fields pass unchecked, and so does a null, which
        // means a price can be emptied. The check uses the login's price decimals and the column
        // caption.
        if (!IsPriceField(c.field) || value.isNull())
            return true;
        return !CheckBcdText(CurrentLogin().PriceDecimals, Decimal::fromVariant(value).toString(), c.caption);
    });

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->setTitleSort(true);

    auto *split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(DBGridEh1);
    // Extra width goes to the grid when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 900});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(settings);
    layout->addLayout(filter.layout);
    layout->addWidget(split, 1);

    // Comes last because the callback runs tbHZClick, which needs the model, the grid, the tree
    // and the filter boxes to exist already.
    pricing::ShowDeviceCategoryTree(m_db, tv_lb, this, [this] { tbHZClick(); });
}

// Loads the selected category under the chosen conditions. With no connection, no current tree
// item or an empty category it returns and the present list stays. A load replaces all rows, so
// changes not yet saved are gone.
void TFormPriceManager::tbHZClick()
{
    if (!m_db || !tv_lb->currentItem())
        return;
    const QString category = pricing::SelectedCategory(tv_lb);
    if (category.isEmpty())
        return;
    const bool opened = pricing::OpenWithWaitCursor([&] {
        m_model->setRowSet(OpenPriceList(*m_db, CurrentLogin(), category, m_conditions.conditions()));
        // Marks left from the former rows must not carry over to the new ones, or the next save
        // would take rows nobody changed.
        m_model->clearPending();
        ApplyGridLayout(DBGridEh1, kFormName, QStringLiteral("GZJ"));
    });
    // The new rows are filtered at once by whatever the filter boxes hold; this is skipped when
    // the load did not succeed.
    if (opened)
        applyFilter();
}

// Decides more than the display: tbPriceClick adjusts just the rows that pass this filter.
void TFormPriceManager::applyFilter()
{
    FilterGoodsList(m_model, ComboBox_FilterItems->currentText(), Edit_FilterContent->text());
}

void TFormPriceManager::tbPriceClick()
{
    // Posts the cell still being edited, so that the adjustment starts from the value just typed.
    PostGridEdit(DBGridEh1);
    PriceAdjustment adjustment;
    adjustment.baseIndex = ComboBox_JZJ->currentIndex();
    for (QLineEdit *e : m_percent)
        adjustment.percentages << e->text();
    // The rows the list shows, adjusted on a copy and written back through the model so that
    // each changed row is pending.
    const RowSet &all = m_model->rowSet();
    // Row r of the copy stands for row r of the list, and sourceRow(r) leads to the same device in
    // the full set. With source rows 2 and 5 shown, copy row 1 is compared with source row 5.
    // Since the adjustment works on the copy, a failure leaves the list untouched.
    RowSet shown(all.columns());
    for (int r = 0; r < m_model->rowCount(); ++r)
        shown.appendRow(all.row(m_model->sourceRow(r)));
    // Stops the grid repainting for each cell written. It is switched on again before the failure
    // test, so both ways out leave the grid live.
    DBGridEh1->setUpdatesEnabled(false);
    const QString failure = AdjustPrices(shown, adjustment, CurrentLogin().PriceDecimals);
    if (failure.isEmpty()) {
        for (int r = 0; r < shown.rowCount(); ++r) {
            // Starts at 1 because entry 0 is not a percentage target. Only values that differ are
            // written, so rows the adjustment left alone do not become pending.
            for (int i = 1; i < ManagedPrices().size(); ++i) {
                const QString &field = ManagedPrices().at(i).column;
                const int column = m_model->columnOf(field);
                const QVariant now = shown.value(r, field);
                if (column >= 0 && now != all.value(m_model->sourceRow(r), field))
                    m_model->setData(m_model->index(r, column), now);
            }
        }
    }
    DBGridEh1->setUpdatesEnabled(true);
    if (!failure.isEmpty()) {
        ShowMessageBox(failure, kPromptCaptionColon, mb::Warning);
        return;
    }
    ShowMessageBox(QStringLiteral("调价成功！"), kPromptCaptionColon, mb::Information);
}

// Returns true only when the save went through. The edit in progress is posted first so that its
// row counts among the modified ones.
bool TFormPriceManager::tbSaveClick()
{
    if (!m_db)
        return false;
    PostGridEdit(DBGridEh1);
    if (!RunSave([this] { SavePriceList(*m_db, m_model->rowSet(), m_model->modifiedRows()); }))
        return false;
    // Reached only after a successful save; after a failure the rows stay pending and the user can
    // try again.
    m_model->clearPending();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Empties the boxes only. Prices already adjusted stay as they are, and the stored percentages
// change when the window closes.
void TFormPriceManager::spClearClick()
{
    for (QLineEdit *e : m_percent)
        e->clear();
}

// Uses the same keys as the constructor, so a 5 typed in the second box is stored under LSJ and
// appears there when the window is next opened.
void TFormPriceManager::closeEvent(QCloseEvent *event)
{
    // The boxes are kept as typed; unsaved adjustments are dropped.
    for (int i = 0; i < 7; ++i)
        DefaultIni().writeString(kSection, QString::fromLatin1(kTargetKeys[i]), m_percent[i]->text());
    event->accept();
}

// The shared window keys get the first look; a key they do not take goes on to the normal widget
// handling.
void TFormPriceManager::keyPressEvent(QKeyEvent *event)
{
    if (!HandleWindowKeys(this, event, Edit_FilterContent))
        QWidget::keyPressEvent(event);
}

} // namespace meddesk
