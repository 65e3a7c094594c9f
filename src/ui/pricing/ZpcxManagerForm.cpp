/*
 * Keeps the devices of a gift promotion scheme: one tab lists those in the scheme, the other those
 * that can join it. The chosen scheme, the tab, the tree category and the price conditions
 * together form the query of btHZClick, and applyFilter then narrows the loaded rows by the filter
 * boxes. A move writes the device's scheme to the database first and drops the row from the grid
 * afterwards. m_open tells the move methods that a query has filled the grid; closeList resets it
 * when another scheme is chosen.
 */
#include "ui/pricing/ZpcxManagerForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "pricing/GiftSchemeEditing.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/pricing/ZL_ZpcxForm.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

using pricing::Column;

namespace {
const QString kFormName = QStringLiteral("FormZpcxManager");
}

// Without a connection argument the window uses AccountConnection(). The entry points that query
// or write test m_db first, so moveDevice can dereference it.
TFormZpcxManager::TFormZpcxManager(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("赠品促销管理"));
    resize(1050, 620);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("当前赠品促销方案："), this));
    ComboBox_ZPCX = new QComboBox(this);
    ComboBox_ZPCX->setObjectName(QStringLiteral("ComboBox_ZPCX"));
    ComboBox_ZPCX->setMinimumWidth(220);
    top->addWidget(ComboBox_ZPCX);
    auto *btModify = new QPushButton(QStringLiteral("编辑赠品促销方案[&B]"), this);
    btModify->setObjectName(QStringLiteral("btModify"));
    connect(btModify, &QPushButton::clicked, this, &TFormZpcxManager::btModifyClick);
    top->addWidget(btModify);
    auto *btExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(btExit);
    top->addStretch(1);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("&1.当前方案适用器械"));
    TabControl1->addTab(QStringLiteral("&2.待添加器械"));

    m_conditions = pricing::BuildPriceConditionBox(this);
    const pricing::GoodsFilterBar filter = pricing::BuildGoodsFilterBar(this, m_conditions, [this] { applyFilter(); });
    ComboBox_FilterItems = filter.items;
    Edit_FilterContent = filter.content;
    QHBoxLayout *filterBar = filter.layout;
    auto *btHZ = new QPushButton(QStringLiteral("汇总[&H]"), this);
    btHZ->setObjectName(QStringLiteral("btHZ"));
    connect(btHZ, &QPushButton::clicked, this, &TFormZpcxManager::btHZClick);
    filterBar->addWidget(btHZ);
    btAddOrMoveAll = new QPushButton(this);
    btAddOrMoveAll->setObjectName(QStringLiteral("btAddOrMoveAll"));
    connect(btAddOrMoveAll, &QPushButton::clicked, this, &TFormZpcxManager::btAddOrMoveAllClick);
    filterBar->addWidget(btAddOrMoveAll);

    m_model = new GridModel(this);
    m_model->setInsertAllowed(false);
    QList<GridColumn> columns = pricing::DeviceColumns(false);
    // Takes the first three managed prices, so ManagedPrices() must hold at least three entries.
    for (int i = 0; i < 3; ++i) {
        GridColumn c = Column(ManagedPrices().at(i).column, ManagedPrices().at(i).caption, 70);
        c.displayFormat = QStringLiteral("0.00");
        columns << c;
    }
    columns << pricing::GiftFlagColumns(false);
    m_model->setColumns(columns);

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The index carries a row of the grid model, not of the row set; moveRow translates it with
    // sourceRow.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) { moveRow(index.row()); });

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tv_lb, 1);
    leftLayout->addWidget(m_conditions.group);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(TabControl1);
    rightLayout->addLayout(filterBar);
    rightLayout->addWidget(DBGridEh1, 1);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 800});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    pricing::ShowDeviceCategoryTree(m_db, tv_lb, this, [this] { btHZClick(); });
    reloadSchemes();
    showTabTexts();
    connect(TabControl1, &QTabBar::currentChanged, this, [this] {
        showTabTexts();
        btHZClick();
    });
    // The list is closed before the query because btHZClick returns early for the blank scheme and
    // would otherwise leave the former scheme's devices on show.
    connect(ComboBox_ZPCX, &QComboBox::currentIndexChanged, this, [this] {
        closeList();
        btHZClick();
    });
}

void TFormZpcxManager::reloadSchemes()
{
    // The code is read before clear() empties the box, so that the same scheme can be selected
    // again after the refill.
    const QString keep = scheme();
    // Clearing and refilling changes the current index; unblocked, those changes would close the
    // list and run queries halfway through.
    const QSignalBlocker block(ComboBox_ZPCX);
    ComboBox_ZPCX->clear();
    ComboBox_ZPCX->addItem(QString(), QString());
    if (m_db) {
        try {
            const RowSet schemes = GiftSchemesInUse(*m_db);
            // The item shows code and name, but its data is the code alone, which scheme() and
            // findData rely on.
            for (int r = 0; r < schemes.rowCount(); ++r)
                ComboBox_ZPCX->addItem(schemes.text(r, u"BM") + u' ' + schemes.text(r, u"MC"), schemes.text(r, u"BM"));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    // findData gives -1 when the kept scheme is gone or the read failed, and qMax turns that into
    // 0, the blank entry.
    ComboBox_ZPCX->setCurrentIndex(qMax(0, ComboBox_ZPCX->findData(keep)));
}

QString TFormZpcxManager::scheme() const
{
    return ComboBox_ZPCX->currentData().toString();
}

// Signals are not blocked here, so a changed index closes the list and queries again. An unknown
// code selects the blank entry.
void TFormZpcxManager::chooseScheme(const QString &code)
{
    const int index = ComboBox_ZPCX->findData(code);
    ComboBox_ZPCX->setCurrentIndex(index < 0 ? 0 : index);
}

int TFormZpcxManager::tab() const
{
    return TabControl1->currentIndex();
}

void TFormZpcxManager::setTab(int tab)
{
    TabControl1->setCurrentIndex(tab);
}

// The texts must name the same direction that moveDevice takes from tab(): tab 0 moves out, tab 1
// adds.
void TFormZpcxManager::showTabTexts()
{
    const bool assigned = tab() == 0;
    btAddOrMoveAll->setText(assigned ? QStringLiteral("全部移出[&Y]") : QStringLiteral("全部添加[&T]"));
    DBGridEh1->setToolTip(assigned ? QStringLiteral("双击=>将本品移出当前方案") : QStringLiteral("双击=>将本品添加到当前方案"));
}

void TFormZpcxManager::closeList()
{
    m_open = false;
    m_model->setRowSet(RowSet());
    m_model->clearPending();
}

// Needs a connection, a scheme and a category; if one is absent it returns before touching the
// model.
void TFormZpcxManager::btHZClick()
{
    const QString category = pricing::SelectedCategory(tv_lb);
    if (!m_db || scheme().isEmpty() || category.isEmpty())
        return;
    // m_open is set as the last step, so a query that throws cannot turn a closed list into an
    // open one.
    const bool opened = pricing::OpenWithWaitCursor([&] {
        m_model->setRowSet(OpenSchemeDevices(*m_db, scheme(), tab() == 0, category, m_conditions.conditions()));
        m_model->clearPending();
        ApplyGridLayout(DBGridEh1, kFormName);
        m_open = true;
    });
    if (opened)
        applyFilter();
}

void TFormZpcxManager::applyFilter()
{
    FilterGoodsList(m_model, ComboBox_FilterItems->currentText(), Edit_FilterContent->text());
}

// Leaving a scheme is stored as an empty scheme code. On a database error the row stays in the
// grid and false is returned, which also ends the loop of btAddOrMoveAllClick.
bool TFormZpcxManager::moveDevice(int row)
{
    const QString device = m_model->rowSet().text(m_model->sourceRow(row), u"BM");
    if (device.isEmpty())
        return false;
    try {
        SetDeviceScheme(*m_db, device, tab() == 0 ? QString() : scheme());
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    m_model->removeRows(row, 1);
    // The database already holds the move, so removing the row must not linger as a pending
    // change.
    m_model->clearPending();
    return true;
}

// Bounds are tested before the row is translated and read, and the question is asked only for a
// row that carries a device code. False means that nothing was moved.
bool TFormZpcxManager::moveRow(int row)
{
    if (!m_db || !m_open || scheme().isEmpty() || row < 0 || row >= m_model->rowCount() ||
        m_model->rowSet().text(m_model->sourceRow(row), u"BM").isEmpty())
        return false;
    const QString question = tab() == 0 ? QStringLiteral("您确信要将本品移出当前方案吗?")
                                        : QStringLiteral("您确信要将本品添加到当前方案吗?");
    if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    return moveDevice(row);
}

void TFormZpcxManager::btAddOrMoveAllClick()
{
    if (!m_db || !m_open || scheme().isEmpty())
        return;
    const QString question = tab() == 0 ? QStringLiteral("您确信要将全部商品移出当前方案吗?")
                                        : QStringLiteral("您确信要将全部商品添加到当前方案吗?");
    if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
        return;
    // Runs from the last row up because each success removes its row. With three rows it handles
    // 2, 1, 0; counting upwards, removing row 0 would shift the next device into its place and
    // skip it. Devices moved before a failure stay moved, as each is written on its own.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        if (!moveDevice(row))
            break;
    }
}

void TFormZpcxManager::btModifyClick()
{
    TFormZL_ZPCX editor(m_db, this);
    editor.exec();
    // The editor may have changed the schemes, so the box is refilled first; that refill is
    // silent, hence the explicit query after it.
    reloadSchemes();
    btHZClick();
}

void TFormZpcxManager::keyPressEvent(QKeyEvent *event)
{
    if (!HandleWindowKeys(this, event, Edit_FilterContent))
        QWidget::keyPressEvent(event);
}

} // namespace meddesk
