/*
 * Edits the agreed device prices of one supplier or customer at a time. Choosing a partner in the
 * tree runs selectPartner, which offers to save, empties the grid and calls openList; only a
 * successful read sets m_open, on which adding, deleting, looking up and saving depend. A typed or
 * picked code goes through enterDevice, which fills the row from the device found. Deleted stored
 * rows wait in m_deleted until tbSaveClick writes them with the changed rows and reads the list
 * again. The two subclasses at the end choose the side, the object name and the title.
 */
#include "ui/pricing/SP_PriceForms.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/CategoryTree.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/pricing/PricingKit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

using pricing::Column;

SP_PriceForm::SP_PriceForm(AgreementSide side, Connection *db, QWidget *parent)
    : QWidget(parent), m_side(side), m_db(db ? db : AccountConnection())
{
    resize(1000, 600);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &SP_PriceForm::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &SP_PriceForm::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &SP_PriceForm::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    QToolBar *nav = AddGridNavigator(this, DBGridEh1, [this] { appendRow(); }, [this] { deleteCurrentRow(); });

    m_model = new GridModel(this);
    // An empty row set gives the grid its fields before a partner is chosen; the model stays
    // read-only until openList succeeds.
    m_model->setRowSet(EmptyAgreementPrices());
    GridColumn code = Column(QStringLiteral("SPBM"), QStringLiteral("器械编码"), 100, false);
    code.editButton = true;
    code.footer = {GridFooterCell::Text, QStringLiteral("合  计")};
    GridColumn price = Column(QStringLiteral("Price"), QStringLiteral("协议价"), 80, false);
    price.displayFormat = QStringLiteral("0.00");
    // Display and storage differ: the cell shows two decimals, while storeDecimals follows the
    // login's PriceDecimals.
    price.storeDecimals = CurrentLogin().PriceDecimals;
    GridColumn added = Column(QStringLiteral("AddDate"), QStringLiteral("新增日期"), 90);
    added.displayFormat = QStringLiteral("YYYY-MM-DD");
    m_model->setColumns({code, Column(QStringLiteral("SPMC"), QStringLiteral("器械名称"), 150),
                         Column(QStringLiteral("XHGG"), QStringLiteral("规格型号"), 110),
                         Column(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 100),
                         Column(QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 150),
                         Column(QStringLiteral("JLDW"), QStringLiteral("单位"), 50), price, added});
    m_model->setReadOnly(true);
    // A new value for SPBM is refused even when the lookup succeeds, because enterDevice has then
    // written the row itself. Other columns pass, and m_filling lets the form's own writes
    // through.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        if (m_filling || m_model->column(column).field != u"SPBM")
            return true;
        // The typed text is looked up; the row takes the device found, never the text itself.
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            enterDevice(row, text, false);
        return false;
    });

    tv_lb = new QTreeWidget(this);
    tv_lb->setObjectName(QStringLiteral("tv_lb"));
    tv_lb->setHeaderHidden(true);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->setFooterVisible(true);
    connect(DBGridEh1, &DataGrid::editButtonClicked, this, [this](int row, int) { pickDevices(row); });

    auto *split = new QSplitter(this);
    split->addWidget(tv_lb);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 780});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(nav);
    layout->addWidget(split, 1);

    const bool supplier = side == AgreementSide::Supplier;
    if (m_db) {
        try {
            LoadCodeTree(*m_db, tv_lb, kTreeRootAll, supplier ? QStringLiteral("供货商列表") : QStringLiteral("客户列表"),
                         AgreementPartnerCondition(side),
                         QStringLiteral("BM_WLDW"), false, false, {});
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        }
    }
    // Connected after the first load, and Tag 1 marks a load in progress, so only a node chosen
    // later reaches selectPartner.
    connect(tv_lb, &QTreeWidget::currentItemChanged, this, [this] {
        if (tv_lb->property("Tag").toInt() != 1)
            selectPartner(TreeNodeData(tv_lb->currentItem()));
    });
}

// Removing a stored row counts as a change even when no remaining row was modified. Without an
// open list there is nothing to save.
bool SP_PriceForm::hasPendingChanges() const
{
    return m_open && (m_model->isModified() || !m_deleted.isEmpty());
}

void SP_PriceForm::selectPartner(const QString &code)
{
    PostGridEdit(DBGridEh1);
    if (hasPendingChanges() &&
        ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::QuestionYesDefault) == IdYes)
        tbSaveClick(); // whatever its outcome, the switch goes on
    // Set after the save, because tbSaveClick reopens the list of m_partner, which must still be
    // the partner being left.
    m_partner = code;
    // From here the list is closed for editing; for the root node, or when the read fails, it
    // stays so.
    m_open = false;
    m_deleted.clear();
    m_model->setRowSet(EmptyAgreementPrices());
    m_model->clearPending();
    m_model->setReadOnly(true);
    if (code.isEmpty() || code == kTreeRootAll)
        return;
    openList();
}

void SP_PriceForm::openList()
{
    if (!m_db)
        return;
    try {
        m_model->setRowSet(OpenAgreementPrices(*m_db, m_partner));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    // The rows just read are the new baseline, so change marks and noted deletions of the earlier
    // list go before editing is allowed.
    m_model->clearPending();
    m_model->setReadOnly(false);
    m_deleted.clear();
    m_open = true;
    ApplyGridLayout(DBGridEh1);
}

bool SP_PriceForm::appendRow()
{
    if (!m_open) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择具体的[客户资料]！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    PostGridEdit(DBGridEh1);
    const int row = m_model->rowCount();
    if (!m_model->insertRows(row, 1))
        return false;
    // DWBM has no grid column, so the partner code is written straight into the row set; sourceRow
    // turns the grid row into the row there.
    m_model->rowSet().setValue(m_model->sourceRow(row), u"DWBM", m_partner);
    DBGridEh1->setCurrentIndex(m_model->index(row, 0));
    return true;
}

void SP_PriceForm::deleteCurrentRow()
{
    const int row = DBGridEh1->currentIndex().row();
    if (!m_open || row < 0)
        return;
    const QList<QVariant> values = m_model->rowSet().row(m_model->sourceRow(row));
    // A row with an OLD_SPBM is noted so that the save can delete it; a row added here and not yet
    // saved has none and just disappears. The values were copied above because removeRows takes
    // the row away.
    if (!m_model->rowSet().text(m_model->sourceRow(row), u"OLD_SPBM").isEmpty())
        m_deleted << values;
    m_model->removeRows(row, 1);
}

bool SP_PriceForm::enterDevice(int row, const QString &text, bool fromPicker)
{
    if (!m_db || !m_open || text.trimmed().isEmpty() || row < 0 || row >= m_model->rowCount())
        return false;
    const int codeColumn = m_model->columnOf(QStringLiteral("SPBM"));
    RowSet goods;
    int chosen = 0;
    if (!FindRowDevice(*m_db, text, fromPicker, goods, chosen)) {
        // A typed text goes back to the code cell; nothing is stored.
        if (!fromPicker)
            DBGridEh1->setCurrentIndex(m_model->index(row, codeColumn));
        return false;
    }
    m_filling = true;
    // FillAgreementRow writes to the row set without the model noticing, so NotifyGridRow
    // announces the row afterwards. The date passed is the login's working date, or today's when
    // that is not valid.
    FillAgreementRow(m_model->rowSet(), m_model->sourceRow(row), goods, chosen, m_partner, m_side,
                     CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate());
    // Through the model, so that the row counts as changed.
    m_model->setData(m_model->index(row, m_model->columnOf(QStringLiteral("Price"))),
                     m_model->rowSet().value(m_model->sourceRow(row), u"Price"));
    m_filling = false;
    NotifyGridRow(m_model, row);
    return true;
}

void SP_PriceForm::pickDevices(int row)
{
    if (!m_open) {
        ShowMessageBox(QStringLiteral("请先在左侧窗口中选择具体的[客户资料]！"), kPromptCaptionColon, mb::Warning);
        return;
    }
    QStringList codes;
    if (!ChooseGoods(codes) || codes.isEmpty())
        return;
    // The first code takes the clicked row if its SPBM is empty; otherwise a row is added at the
    // end. With a single empty row 0 and the codes A, B and C, A fills row 0, then B and C get the
    // new rows 1 and 2. A code that is not found leaves its row empty, and the next code uses it.
    for (const QString &code : codes) {
        if (row < 0 || row >= m_model->rowCount() ||
            !m_model->rowSet().text(m_model->sourceRow(row), u"SPBM").isEmpty()) {
            if (!appendRow())
                return;
            row = m_model->rowCount() - 1;
        }
        enterDevice(row, code, true);
    }
}

bool SP_PriceForm::tbSaveClick()
{
    if (!m_db || !m_open)
        return false;
    PostGridEdit(DBGridEh1);
    // Once openList has replaced the rows, only the row and column numbers of this index are used,
    // to build a new one.
    const QModelIndex current = DBGridEh1->currentIndex();
    const int missing = FirstRowWithoutDevice(m_model->rowSet(), m_model->rowOrder());
    if (missing >= 0) {
        ShowMessageBox(QStringLiteral("当前行[商品编码]还没有填呢！"), kPromptCaptionColon, mb::Warning);
        // The missing row is numbered as in the row set, while the grid wants its own row: with a
        // rowOrder of 2, 0, 1, row 0 of the row set is grid row 1.
        DBGridEh1->setCurrentIndex(m_model->index(m_model->rowOrder().indexOf(missing), 0));
        return false;
    }
    // A failed save leaves the edits and m_deleted in place for another try; only after success
    // does openList replace them with what the database holds.
    if (!RunSave([this] { SaveAgreementPrices(*m_db, m_model->rowSet(), m_model->modifiedRows(), m_deleted); }))
        return false;
    openList();
    if (current.isValid() && current.row() < m_model->rowCount())
        DBGridEh1->setCurrentIndex(m_model->index(current.row(), current.column()));
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void SP_PriceForm::tbDCClick()
{
    // The subclass sets the window title, so this one method exports both windows under their own
    // headings.
    ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void SP_PriceForm::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    PrintTable(this, spec, *DBGridEh1);
}

void SP_PriceForm::closeEvent(QCloseEvent *event)
{
    PostGridEdit(DBGridEh1);
    // Unlike a change of partner, closing offers no save: yes drops the edits, and another answer
    // keeps the window open.
    if (hasPendingChanges() &&
        ShowMessageBox(QStringLiteral("数据还没有保存，您确信要退出吗？"), kPromptCaptionColon, mb::Question) != IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

void SP_PriceForm::keyPressEvent(QKeyEvent *event)
{
    if (!HandleWindowKeys(this, event))
        QWidget::keyPressEvent(event);
}

TFormSP_PriceIn::TFormSP_PriceIn(Connection *db, QWidget *parent) : SP_PriceForm(AgreementSide::Supplier, db, parent)
{
    setObjectName(QStringLiteral("FormSP_PriceIn"));
    setWindowTitle(QStringLiteral("供货商协议价管理"));
}

TFormSP_PriceOut::TFormSP_PriceOut(Connection *db, QWidget *parent)
    : SP_PriceForm(AgreementSide::Customer, db, parent)
{
    setObjectName(QStringLiteral("FormSP_PriceOut"));
    setWindowTitle(QStringLiteral("客户协议价管理"));
}

} // namespace meddesk
