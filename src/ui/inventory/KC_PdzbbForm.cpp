/*
 * Keeps the counted rows of one warehouse in memory and writes them back as a whole on saving. The
 * constructor loads them into the RowSet behind the grid model, and typing, picking, scanning,
 * importing and clearing work on that same set through rows(). Changes set m_modified, a
 * successful save clears it, and reject() asks before it is lost. The barcode and quantity boxes
 * work as a pair: a scan leaves its row in m_lastScan, and the quantity box later corrects that
 * row by comparing its text with m_remembered.
 */
#include "ui/inventory/KC_PdzbbForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/inventory/Stocktake.h"
#include "master/CodeLookups.h"
#include "services/FailureReason.h"
#include "services/LineArithmetic.h"
#include "services/TextLookups.h"
#include "ui/inventory/KC_LPMXForm.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ImportDataForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

const QString kTitle = QStringLiteral("盘点准备表");

// Builds the column list from a table of field, caption, width and editable flag. Captions are
// UTF-8 and need fromUtf8, while the field names are plain ASCII.
QList<GridColumn> PreparationColumns()
{
    const std::tuple<const char *, const char *, int, bool> spec[] = {
        {"XH", "序号", 40, false},        {"SPBM", "器械编码", 90, true}, {"SPMC", "器械名称", 140, false},
        {"XHGG", "规格型号", 90, false},  {"CLMC", "材料名称", 80, false}, {"SCCJ", "生产企业", 110, false},
        {"ZCZH", "注册证号", 100, false}, {"JLDW", "单位", 40, false},     {"YXQX", "", 40, false},
        {"SPSL", "实盘数量", 70, true},   {"HWBH", "货位编号", 70, true},  {"CB", "", 20, false},
    };
    QList<GridColumn> out;
    for (const auto &[field, caption, width, editable] : spec) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.readOnly = !editable;
        // A column without a caption is hidden, but its field stays in the row set and can still
        // be read and written there.
        c.visible = !c.caption.isEmpty();
        if (editable)
            c.titleColor = QColor(Qt::blue);
        if (c.field == u"SPSL")
            c.decimals = 2;
        if (c.field == u"SPBM")
            c.editButton = true;
        out << c;
    }
    return out;
}

} // namespace

// The constructor is protected, so callers outside the class create the dialog here. The owner
// becomes the Qt parent and deletes it at the latest with itself.
TFormKC_Pdzbb *TFormKC_Pdzbb::CreateForCK(QWidget *owner, Connection &db, const QString &stockDept,
                                          const QString &deptName, const QString &warehouse,
                                          const QString &warehouseName)
{
    return new TFormKC_Pdzbb(owner, db, stockDept, deptName, warehouse, warehouseName);
}

// Keeps only a reference to db, so the connection must outlive the dialog. The edit filter and the
// button handlers are set up before the first row is made current.
TFormKC_Pdzbb::TFormKC_Pdzbb(QWidget *owner, Connection &db, const QString &stockDept, const QString &deptName,
                             const QString &warehouse, const QString &warehouseName)
    : QDialog(owner), m_db(db), m_stockDept(stockDept), m_warehouse(warehouse)
{
    setObjectName(QStringLiteral("TFormKC_Pdzbb"));
    setWindowTitle(QStringLiteral("登记盘点准备表  [ 部门：") + deptName + QStringLiteral(" ] [ 仓库：") + warehouseName
                   + QStringLiteral(" ]"));
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    connect(AddBarButton(this, tools, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormKC_Pdzbb::saveRows);
    connect(AddBarButton(this, tools, QStringLiteral("tbImport"), QStringLiteral("导入[&I]")), &QToolButton::clicked,
            this, &TFormKC_Pdzbb::importLines);
    connect(AddBarButton(this, tools, QStringLiteral("tbExport"), QStringLiteral("导出[&O]")), &QToolButton::clicked,
            this, &TFormKC_Pdzbb::exportRows);
    connect(AddBarButton(this, tools, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked,
            this, &TFormKC_Pdzbb::printRows);
    connect(AddBarButton(this, tools, QStringLiteral("tbHotKey"), QStringLiteral("热键[&H]")), &QToolButton::clicked,
            this, [] {
                ShowMessageBox(QStringLiteral("F1-输入焦点定位[器械编码] F2-输入焦点定位[器械条码] F3-选择器械 F4-搜索器械"),
                               QStringLiteral("[热键]提示："), mb::Information);
            });
    connect(AddBarButton(this, tools, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked,
            this, &QDialog::reject);
    tools->addStretch();
    layout->addLayout(tools);

    m_model = new GridModel(this);
    m_model->setColumns(PreparationColumns());
    m_model->setRowSet(PreparationRows(db, warehouse));
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        const int r = m_model->sourceRow(row);
        const QString field = m_model->column(column).field;
        // A typed code is only a search text. The filter returns false so that the text is not
        // stored in the cell; typedCode fills the whole row from the device found instead.
        if (field == u"SPBM") {
            typedCode(r, value.toString().trimmed());
            return false;
        }
        // CheckBcdText answers true for a text that is not accepted with two decimals, so true
        // here means the edit is refused.
        if (field == u"SPSL" && CheckBcdText(2, value.toString(), QStringLiteral("实盘数量")))
            return false;
        m_modified = true;
        return true;
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setToolTip(QStringLiteral("Ctrl+Enter 选择器械 ； 双击－显示图例、库存"));
    // The dialog must see the grid's keys first, because Ctrl+Enter opens the device picker
    // instead of acting on the cell.
    m_grid->installEventFilter(this);
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int, int) { pickGoods(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &at) {
        const int r = m_model->sourceRow(at.row());
        if (r >= 0 && !rows().text(r, u"SPBM").isEmpty())
            ShowGoodsPicture(rows().text(r, u"SPBM"), m_stockDept);
    });
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("器械条码："), this));
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("Edit_TM"));
    bottom->addWidget(m_barcode);
    bottom->addWidget(new QLabel(QStringLiteral("数量："), this));
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("Edit_SL"));
    m_quantity->installEventFilter(this);
    bottom->addWidget(m_quantity);
    auto *clear = new QPushButton(QStringLiteral("清空盘点准备表(&C)"), this);
    clear->setObjectName(QStringLiteral("btClear"));
    auto *terminal = new QPushButton(QStringLiteral("导入盘点机数据(&I)"), this);
    terminal->setObjectName(QStringLiteral("btImportPDJ"));
    auto *missed = new QPushButton(QStringLiteral("查看漏盘器械(&L)"), this);
    missed->setObjectName(QStringLiteral("btLPSP"));
    for (QPushButton *b : {clear, terminal, missed}) {
        // Push buttons in a QDialog are auto-default and would take Enter as a click. Here Enter
        // belongs to the barcode box and to moving the focus.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);
    connect(m_barcode, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_barcode->text().trimmed();
        if (text.isEmpty()) {
            m_quantity->setFocus();
            return;
        }
        scanBarcode(text);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (ShowMessageBox(QStringLiteral("您确信要清空盘点准备表吗?"), kPromptCaptionColon, mb::Question) == IdYes)
            clearRows();
    });
    connect(terminal, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择盘点机文件"), QString(),
                                                          QStringLiteral("Excel files (*.xls)"));
        if (!path.isEmpty())
            importTerminalFile(path);
    });
    connect(missed, &QPushButton::clicked, this, [this] {
        // The unique_ptr deletes the list as soon as it is closed; with the parent alone, one more
        // dialog would stay alive for each click.
        std::unique_ptr<TFormKC_LPMX1> list(TFormKC_LPMX1::CreateForCK(this, m_db, m_stockDept, m_warehouse));
        list->exec();
    });
    resize(960, 540);
    showRows(0);
}

RowSet &TFormKC_Pdzbb::rows()
{
    return m_model->rowSet();
}

// Must follow a change in the number of rows or a replacement of the set, since the model does not
// see direct changes to rows(). A current row outside the range, such as the default -1 or 0 in an
// empty grid, resets the view without choosing a cell.
void TFormKC_Pdzbb::showRows(int current)
{
    m_model->rowsReset();
    if (current >= 0 && current < m_model->rowCount())
        m_grid->setCurrentIndex(m_model->index(current, m_model->columnOf(QStringLiteral("SPBM"))));
}

// Searches by text, lets PickGoodsFromList settle which match is meant, then reads the full device
// by its BM. The result is a flag and not a row index: 0 means device is filled, -1 means nothing
// was found, chosen or read.
int TFormKC_Pdzbb::deviceFor(const QString &text, RowSet &device)
{
    RowSet found = FindGoodsByText(m_db, text);
    if (found.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
        return -1;
    }
    int chosen = 0;
    if (PickGoodsFromList(found, chosen) || found.isEmpty())
        return -1;
    device = DeviceRow(m_db, found.text(chosen, u"BM"));
    return device.isEmpty() ? -1 : 0;
}

// Runs inside the grid's edit filter. When no device is taken the row keeps its former content and
// m_modified is not touched.
void TFormKC_Pdzbb::typedCode(int row, const QString &text)
{
    if (text.isEmpty() || row < 0)
        return;
    RowSet device;
    if (deviceFor(text, device) < 0)
        return;
    FillPreparationRow(rows(), row, device);
    m_modified = true;
    m_model->rowChanged(row);
}

// Adds the chosen devices, using the current row for the first one if it has no SPBM yet. With ten
// rows and the cursor on a blank one, two codes fill that row and append an eleventh with XH 11.
void TFormKC_Pdzbb::pickGoods()
{
    QStringList codes;
    if (!ChooseGoods(codes))
        return;
    RowSet &r = rows();
    const QModelIndex at = m_grid->currentIndex();
    int row = at.isValid() ? m_model->sourceRow(at.row()) : -1;
    for (int i = 0; i < codes.size(); ++i) {
        const RowSet device = DeviceRow(m_db, codes[i]);
        if (device.isEmpty())
            continue;
        // Only the first code may use the blank current row. If its device cannot be read, the
        // next code is appended and the blank row stays.
        if (!(i == 0 && row >= 0 && r.text(row, u"SPBM").isEmpty())) {
            row = r.appendRow();
            r.setValue(row, u"XH", row + 1);
        }
        FillPreparationRow(r, row, device);
        m_modified = true;
    }
    showRows(row);
}

// Books one scan and remembers the row that ScanIntoPreparation reports, so that a quantity typed
// afterwards goes to it. The quantity box is set to 1 to match the single piece just added. The
// barcode box is emptied after a failed search too, ready for the next scan.
void TFormKC_Pdzbb::scanBarcode(const QString &text)
{
    RowSet device;
    if (deviceFor(text, device) >= 0) {
        m_lastScan = ScanIntoPreparation(rows(), device);
        m_modified = true;
        showRows(m_lastScan);
        m_quantity->setText(QStringLiteral("1"));
    }
    m_barcode->clear();
}

// Notes the quantity shown when the box gets the focus, as the old value for quantityLeft. Text
// that is not a number counts as a default Decimal.
void TFormKC_Pdzbb::quantityEntered()
{
    bool ok = false;
    const Decimal shown = Decimal::fromString(m_quantity->text().trimmed(), &ok);
    m_remembered = ok ? shown : Decimal();
}

// Applies the quantity when the box loses the focus. After a scan the box shows 1; typing 5 hands
// 1 and 5 to CorrectLastScan, and 5 becomes the remembered value, so leaving again without a
// change corrects nothing.
void TFormKC_Pdzbb::quantityLeft()
{
    const QModelIndex at = m_grid->currentIndex();
    // The last scanned row wins over the grid's cursor, which may have moved since. The cursor row
    // is used only while no scan is remembered.
    const int row = m_lastScan >= 0 ? m_lastScan : (at.isValid() ? m_model->sourceRow(at.row()) : -1);
    if (row < 0 || row >= rows().rowCount())
        return;
    Decimal typed;
    if (ParseBcdText(2, m_quantity->text().trimmed(), QStringLiteral("数量"), typed)) {
        m_quantity->setText(m_remembered.toString());
        // The focus is still on its way to another widget during FocusOut, so it is taken back
        // from the event loop once that change is finished.
        QTimer::singleShot(0, m_quantity, [this] { m_quantity->setFocus(); });
        return;
    }
    if (typed != m_remembered && CorrectLastScan(rows(), row, m_remembered, typed)) {
        m_modified = true;
        m_model->rowChanged(row);
    }
    m_remembered = typed;
}

// Writes the rows for the warehouse. If the save throws, the rows and m_modified stay as they are,
// so the user can try again and closing still asks.
bool TFormKC_Pdzbb::saveRows()
{
    try {
        SavePreparationRows(m_db, m_warehouse, rows());
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), FailureReason(e));
        return false;
    }
    m_modified = false;
    showRows(0);
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Reads the file into a separate result first. A failed read or an unknown barcode returns before
// rows() is assigned, which keeps the present rows whole.
bool TFormKC_Pdzbb::importTerminalFile(const QString &path)
{
    TerminalRead read;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor on each way out of the block, including the return in
        // the catch. The block ends before the unknown barcode message, which therefore appears
        // without the hourglass.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        try {
            read = ReadTerminalFile(m_db, path);
        } catch (const std::exception &e) {
            ShowErrorBox(QStringLiteral("导入盘点机数据失败！"), FailureReason(e));
            return false;
        }
    }
    if (!read.complete()) {
        ShowMessageBox(UnknownBarcodeMessage(read.unknownBarcode), kPromptCaptionColon, mb::Warning);
        return false;
    }
    rows() = read.rows;
    // The index pointed into the replaced rows; kept, it would send the next quantity correction
    // to an unrelated device.
    m_lastScan = -1;
    m_modified = true;
    showRows(0);
    return true;
}

void TFormKC_Pdzbb::clearRows()
{
    rows().clearRows();
    // No scanned row is left to correct, so the quantity box falls back to the grid's cursor until
    // the next scan.
    m_lastScan = -1;
    m_modified = true;
    showRows();
}

// Lets the shared import dialog work on the grid and recognises added lines by a different row
// count. The imported lines are then completed from the device data.
void TFormKC_Pdzbb::importLines()
{
    const int before = rows().rowCount();
    TFormImportData dialog(this, m_db, QStringLiteral("KC_Pdzbb"), m_grid);
    dialog.exec();
    RowSet &r = rows();
    if (r.rowCount() == before)
        return;
    // Runs over the old rows as well: CB is read again for each device found, while XH is filled
    // only where it is null, so existing numbers stay.
    for (int i = 0; i < r.rowCount(); ++i) {
        const RowSet device = DeviceRow(m_db, r.text(i, u"SPBM"));
        if (!device.isEmpty())
            r.setValue(i, u"CB", device.value(0, u"CB_FLAG"));
        if (r.value(i, u"XH").isNull())
            r.setValue(i, u"XH", i + 1);
    }
    m_modified = true;
    showRows(0);
}

void TFormKC_Pdzbb::exportRows()
{
    ExportToExcel(m_grid, kTitle, QStringLiteral("黑体"), 18);
}

void TFormKC_Pdzbb::printRows()
{
    PrintTableSpec spec;
    spec.title = kTitle;
    spec.pageFooter = QStringLiteral("制表日期：") + DateText(CurrentLogin().WorkingDate);
    spec.titleAlign = 1;
    spec.landscape = true;
    PrintTable(this, spec, *m_grid);
}

// The focus events of the quantity box are only observed and still reach the box. Ctrl+Enter in
// the grid is consumed by returning true.
bool TFormKC_Pdzbb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_quantity) {
        if (event->type() == QEvent::FocusIn)
            quantityEntered();
        else if (event->type() == QEvent::FocusOut)
            quantityLeft();
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            pickGoods();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handled keys return without reaching QDialog. Other keys go on to it, so Escape still ends in
// reject() and its question about unsaved rows.
void TFormKC_Pdzbb::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        m_grid->setFocus();
        if (m_model->rowCount() > 0) {
            const QModelIndex at = m_grid->currentIndex();
            // F1 keeps the current row and moves only to the SPBM column; without a current cell
            // it starts at the first row.
            m_grid->setCurrentIndex(m_model->index(at.isValid() ? at.row() : 0, m_model->columnOf(QStringLiteral("SPBM"))));
        }
        return;
    case Qt::Key_F2:
        m_barcode->setFocus();
        return;
    case Qt::Key_F3:
        pickGoods();
        return;
    case Qt::Key_F4:
        SearchGoods(m_grid);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The barcode box handles its own Enter; the quantity box goes back to it.
        if (focusWidget() == m_quantity)
            m_barcode->setFocus();
        else if (focusWidget() != m_barcode)
            focusNextChild();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// Escape, the exit button and the window's close button lead here, so the question about unsaved
// changes is needed only once.
void TFormKC_Pdzbb::reject()
{
    if (m_modified && !ConfirmLeaveUnsaved())
        return;
    QDialog::reject();
}

} // namespace meddesk
