/*
 * Edits the barcode rules in one grid and writes them back together. reload() fills the model from
 * the database; typing, adding and deleting then change only the model and m_deletedKeys until
 * tbSaveClick posts the open cell, checks the rows, stores changes and deletions in one call and
 * reloads. Each row carries the number it has in the database under kRuleStoredKey, apart from the
 * editable BM, so a renumbered or deleted rule can still be found there. Closing asks first if
 * hasPendingChanges() reports anything unsaved.
 */
#include "ui/barcodes/CodebarRuleForm.h"

#include "barcodes/BarcodeRules.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/Codes.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"
#include "ui/shell/ModuleRegistry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kCaption = QStringLiteral("条码规则设置");

GridColumn Column(const QString &field, const QString &caption, int width)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    return c;
}

} // namespace

TFormCodebarRule::TFormCodebarRule(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormCodebarRule"));
    setWindowTitle(kCaption);
    resize(980, 480);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormCodebarRule::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbDC"), QStringLiteral("导出[&O]")), &QToolButton::clicked, this,
            &TFormCodebarRule::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &TFormCodebarRule::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    QToolBar *nav = AddGridNavigator(this, DBGridEh1, [this] { appendRow(); }, [this] { deleteCurrentRow(); });

    m_model = new GridModel(this);
    GridColumn flag = Column(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40);
    flag.checkBox = true;
    // By their captions, the fields ending in 1 and 2 are pairs: the start and end position of one
    // part of the barcode.
    m_model->setColumns({Column(QStringLiteral("BM"), QStringLiteral("序号"), 50),
                         Column(QStringLiteral("SM"), QStringLiteral("说明"), 160),
                         Column(QStringLiteral("CD"), QStringLiteral("条码长度"), 60),
                         Column(QStringLiteral("CPDM1"), QStringLiteral("产品代码|起始位"), 60),
                         Column(QStringLiteral("CPDM2"), QStringLiteral("产品代码|截止位"), 60),
                         Column(QStringLiteral("SCRQ1"), QStringLiteral("生产日期|起始位"), 60),
                         Column(QStringLiteral("SCRQ2"), QStringLiteral("生产日期|截止位"), 60),
                         Column(QStringLiteral("YXQZ1"), QStringLiteral("有效期至|起始位"), 60),
                         Column(QStringLiteral("YXQZ2"), QStringLiteral("有效期至|截止位"), 60),
                         Column(QStringLiteral("SCPH1"), QStringLiteral("生产批号|起始位"), 60),
                         Column(QStringLiteral("SCPH2"), QStringLiteral("生产批号|截止位"), 60),
                         Column(QStringLiteral("PSID1"), QStringLiteral("序列号|起始位"), 60),
                         Column(QStringLiteral("PSID2"), QStringLiteral("序列号|截止位"), 60), flag});
    // A typed number that another rule already has is refused; the field keeps its old value.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        // The filter guards only the number; edits in other columns pass unchecked, and so does
        // everything when there is no connection.
        if (!m_db || m_model->column(column).field != u"BM")
            return true;
        const QString code = value.toString().trimmed();
        // The grid's row can differ from the row's place in the row set, so it is translated
        // before the row set is read.
        const int src = m_model->sourceRow(row);
        // A rule may get its own stored number back: one stored as 005 and changed to 009 can
        // return to 005, although the table still holds 005 until the save.
        if (code.isEmpty() || code == m_model->rowSet().text(src, kRuleStoredKey))
            return true;
        // This asks the saved table, so a number typed into another unsaved row is not seen here.
        return !CodeExists(*m_db, QStringLiteral("SP_TMGZ"), code);
    });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    // The form has to see the grid's keys first to put its question before Ctrl+Delete.
    DBGridEh1->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(nav);
    layout->addWidget(DBGridEh1, 1);
    // Loading comes last because it needs the model and its columns.
    reload();
}

void TFormCodebarRule::reload()
{
    // The keys go together with the old rows; if they stayed after a save, the next save would
    // send the same deletions again and the window would still count as changed.
    m_deletedKeys.clear();
    m_model->setRowSet(m_db ? OpenBarcodeRules(*m_db) : RowSet());
    ApplyDecimalFormats(m_model);
}

bool TFormCodebarRule::hasPendingChanges() const
{
    // A deleted row is no longer in the model, so its key is tested separately.
    return m_model->isModified() || !m_deletedKeys.isEmpty();
}

void TFormCodebarRule::appendRow()
{
    if (m_db)
        AppendCodedRow(*m_db, DBGridEh1, QStringLiteral("001"), QStringLiteral("SP_TMGZ"));
}

void TFormCodebarRule::deleteCurrentRow()
{
    const int row = DBGridEh1->currentIndex().row();
    if (row < 0)
        return;
    // The stored number is read before the row goes. A rule stored as 003, renumbered to 007 and
    // then deleted, puts 003 on the list; a row that was never saved has no stored number and
    // leaves nothing to delete.
    const QString stored = m_model->rowSet().text(m_model->sourceRow(row), kRuleStoredKey);
    if (!stored.isEmpty())
        m_deletedKeys << stored;
    m_model->removeRows(row, 1);
}

bool TFormCodebarRule::tbSaveClick()
{
    if (!m_db)
        return false;
    // Text still in the cell editor must reach the model first, or the check and the save would
    // miss it.
    PostGridEdit(DBGridEh1);
    const int current = DBGridEh1->currentIndex().row();
    int failed = -1;
    const QString message = CheckBarcodeRuleRows(m_model->rowSet(), m_model->rowOrder(), &failed);
    if (!message.isEmpty()) {
        ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
        // The failed row is given as a row set index, and its position in rowOrder() is the grid
        // row: with the order 2, 0, 1 a failure in row 0 selects grid row 1.
        DBGridEh1->setCurrentIndex(m_model->index(m_model->rowOrder().indexOf(failed), 0));
        return false;
    }
    try {
        // On an error the grid and m_deletedKeys stay as they are, so the user can correct the
        // data and save again.
        SaveBarcodeRules(*m_db, m_model->rowSet(), m_model->modifiedRows(), m_deletedKeys);
    } catch (const DbError &e) {
        ShowMessageBox(QStringLiteral("保存失败！原因：") + e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Reading the rules again also renews the stored numbers, which later edits and deletions are
    // compared with.
    reload();
    MoveGridRow(DBGridEh1, current);
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormCodebarRule::tbDCClick()
{
    ExportToExcel(DBGridEh1, kCaption, QStringLiteral("黑体"), 18);
}

void TFormCodebarRule::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = kCaption;
    PrintTable(this, spec, *DBGridEh1);
}

void TFormCodebarRule::closeEvent(QCloseEvent *event)
{
    // An edit still open in a cell has to be posted before the test, or it would be lost without a
    // question.
    PostGridEdit(DBGridEh1);
    if (hasPendingChanges() &&
        ShowMessageBox(QStringLiteral("数据没有保存，您确信要退出吗"), kPromptCaptionColon, mb::Question) != IdYes) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormCodebarRule::keyPressEvent(QKeyEvent *event)
{
    if (!HandleWindowKeys(this, event))
        QWidget::keyPressEvent(event);
}

bool TFormCodebarRule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            if (DBGridEh1->currentIndex().isValid() &&
                ShowMessageBox(QStringLiteral("您确信要删除当前记录吗？"), kPromptCaptionColon, mb::Question) == IdYes)
                deleteCurrentRow();
            // The key is consumed even when the answer is no or no row is current, so the grid
            // never acts on Ctrl+Delete itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RegisterBarcodeModules()
{
    RegisterModuleWindow<TFormCodebarRule>(QStringLiteral("FZ_CodebarRule"));
}

} // namespace meddesk
