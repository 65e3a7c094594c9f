/*
 * Builds the dialogs that work on one device: an editor of component lines for kits and splits, an
 * editor of bundled devices, a supplier list, and beside them a check of the device data with a
 * printout. In both editors a typed code is stopped by the model's edit filter, looked up, and
 * written by fillLine straight into the row set; a picked device ends in the same fillLine. Saving
 * first posts the open cell editor, then hands the rows to the save routine and, on success,
 * reloads the grid from the database. A missing connection leaves the grids empty and makes saving
 * return false.
 */
#include "ui/devicekits/KitDialogs.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "master/CodeLookups.h"
#include "services/FailureReason.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kLeaveWhileEditing = QStringLiteral("数据还没有保存，您确信要退出吗？");

QAction *ToolButton(QToolBar *bar, const char *name, const QString &caption)
{
    QAction *a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QPushButton *NavButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The last argument makes the column read-only. Such cells are filled by fillLine, which writes to
// the row set and so does not depend on the column being editable.
GridColumn ReadOnly(const char *field, const QString &caption, int width)
{
    return MakeColumn(QString::fromLatin1(field), caption, width, true);
}

// An editable column with two decimals, set both in the display format and in the column's
// decimals, so that what is shown and what is typed follow one precision.
GridColumn Quantity(const QString &field, const QString &caption)
{
    GridColumn c = MakeColumn(field, caption, 70);
    c.displayFormat = QStringLiteral("0.00");
    c.decimals = 2;
    return c;
}

// An open cell editor inside the grid.
bool EditingIn(DataGrid *grid)
{
    // A cell editor is a child of the viewport, so the focus lies below the viewport only while a
    // cell is open. Focus on the grid itself does not count, because the grid is the viewport's
    // parent.
    QWidget *focus = QApplication::focusWidget();
    return focus && grid->viewport()->isAncestorOf(focus);
}

// One lookup serves the title and the fee: a fee of 12.5 comes back through fy as "12.50". An
// unknown device gives an empty caption and leaves fy as the caller set it.
QString DeviceCaption(Connection &db, const QString &code, QString *fy = nullptr)
{
    const RowSet r = DeviceRow(db, code);
    if (r.isEmpty())
        return {};
    if (fy)
        *fy = r.decimal(0, u"FY").toFixed(2);
    return QStringLiteral(" － 品名：%1 单位：%2").arg(r.text(0, u"MC"), r.text(0, u"JLDW"));
}

// Sets a cell of a grid row (read-only columns included) and tells the view.
void SetCell(GridModel *model, int row, const QString &field, const QVariant &value)
{
    // Callers count rows as the grid shows them, while the row set has its own numbering, so the
    // row is translated first. A row without a source, or a field the row set lacks, is skipped
    // silently.
    const int src = model->sourceRow(row);
    if (src < 0 || !model->rowSet().hasColumn(field))
        return;
    model->rowSet().setValue(src, field, value);
    // A field without a grid column is still stored; there is just no cell to repaint, so no
    // signal is sent.
    const int column = model->columnOf(field);
    if (column >= 0)
        emit model->dataChanged(model->index(row, column), model->index(row, column));
}

} // namespace

// ---- Kit and split ----------------------------------------------------------------------------

ComponentDialog::ComponentDialog(ComponentKind kind, QWidget *owner, const QString &deviceCode, Connection *db)
    : QDialog(owner), m_kind(kind), m_db(db ? db : AccountConnection()), m_device(deviceCode)
{
    const bool kit = kind == ComponentKind::Kit;
    setObjectName(kit ? QStringLiteral("FormSPAssemble") : QStringLiteral("FormSPSplit"));
    const QString caption = kit ? QStringLiteral("器械组装定义") : QStringLiteral("器械拆零定义");
    // Filled while the title is built below and used further down as the starting text of the fee
    // box, so the title has to come first.
    QString fy;
    setWindowTitle(caption + (m_db ? DeviceCaption(*m_db, deviceCode, &fy) : QString()));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    QAction *save = ToolButton(bar, "tbSave", QStringLiteral("保存[&S]"));
    QAction *exit = ToolButton(bar, "tbExit", QStringLiteral("退出[&E]"));
    connect(save, &QAction::triggered, this, &ComponentDialog::tbSaveClick);
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    const QString what = kit ? QStringLiteral("组装器械") : QStringLiteral("拆零器械");
    GridColumn code = MakeColumn(ComponentCodeColumn(kind), what + QStringLiteral("|编码"), 90);
    code.editButton = true;
    QList<GridColumn> columns{code,
                              ReadOnly("SPMC", what + QStringLiteral("|名称"), 140),
                              ReadOnly("XHGG", QStringLiteral("规格型号"), 100),
                              ReadOnly("CLMC", QStringLiteral("材料名称"), 90),
                              ReadOnly("SCCJ", QStringLiteral("生产企业"), 120),
                              ReadOnly("ZCZH", QStringLiteral("注册证号"), 110),
                              ReadOnly("JLDW", QStringLiteral("单位"), 50),
                              Quantity(ComponentQuantityColumn(kind), QStringLiteral("数量"))};
    if (!kit)
        columns << Quantity(QStringLiteral("CBBL"), QStringLiteral("分摊成本比例(%)"));
    m_model = new GridModel(this);
    m_model->setRowSet(m_db ? OpenComponents(*m_db, kind, deviceCode) : RowSet());
    m_model->setColumns(columns);
    // Decides whether the grid may store a typed value itself. Other columns pass. In the code
    // column the raw text is refused every time: enterCode writes the code that the lookup found,
    // so " A1 " is searched as "A1" and a text without a match leaves the line as it was. Blank
    // text starts no lookup and changes nothing.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        if (m_editing || m_model->column(column).field != ComponentCodeColumn(m_kind))
            return true;
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            enterCode(row, text);
        return false;
    });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    connect(DBGridEh1, &DataGrid::editButtonClicked, this, [this](int row, int) { pickDevice(row); });

    auto *nav = new QHBoxLayout;
    QPushButton *add = NavButton(this, "btInsert", QStringLiteral("增加"));
    QPushButton *del = NavButton(this, "btDelete", QStringLiteral("删除"));
    connect(add, &QPushButton::clicked, this, &ComponentDialog::appendLine);
    connect(del, &QPushButton::clicked, this, [this] {
        const int row = DBGridEh1->currentIndex().row();
        if (row >= 0)
            m_model->removeRows(row, 1);
    });
    nav->addWidget(add);
    nav->addWidget(del);
    nav->addStretch();
    // Only a kit has the fee box. For a split Edit_FY stays null, and tbSaveClick relies on that
    // to tell whether there is a fee to read.
    if (kit) {
        nav->addWidget(new QLabel(QStringLiteral("组装费用："), this));
        Edit_FY = new QLineEdit(fy, this);
        Edit_FY->setObjectName(QStringLiteral("Edit_FY"));
        Edit_FY->setFixedWidth(90);
        nav->addWidget(Edit_FY);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(nav);
    layout->addWidget(DBGridEh1);
    if (!kit) {
        auto *hint = new QLabel(QStringLiteral("提示：当[分摊成本比例]为空或0时,系统自动取平均数补填"), this);
        hint->setObjectName(QStringLiteral("lbHint"));
        layout->addWidget(hint);
    }
    resize(860, 420);
}

// The row count before the insert is the index of the new line: with three lines present, the new
// one is row 3. The cursor then goes to column 0, the code, ready for typing.
void ComponentDialog::appendLine()
{
    const int row = m_model->rowCount();
    m_model->insertRows(row, 1);
    DBGridEh1->setCurrentIndex(m_model->index(row, 0));
}

// Copies one row of a lookup result into a grid line; row counts grid lines, deviceRow counts
// lookup rows. The quantity is set to 1 each time, so a line that held 5 starts again at 1 when
// its device is replaced.
bool ComponentDialog::fillLine(int row, const RowSet &device, int deviceRow)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    // While this is set the edit filter accepts every value, the code column included, so no
    // lookup can start from within the filling of a line. It must be cleared again before
    // returning, or typed codes would be stored unchecked.
    m_editing = true;
    SetCell(m_model, row, ComponentCodeColumn(m_kind), device.text(deviceRow, u"BM"));
    SetCell(m_model, row, QStringLiteral("SPMC"), device.text(deviceRow, u"MC"));
    // These fields bear the same name in the lookup and in the component line; the code and the
    // name above differ on the two sides and are mapped one by one.
    for (const char *c : {"XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW"})
        SetCell(m_model, row, QString::fromLatin1(c), device.text(deviceRow, QString::fromLatin1(c)));
    SetCell(m_model, row, ComponentQuantityColumn(m_kind), QVariant::fromValue(Decimal(1)));
    m_editing = false;
    return true;
}

// Turns typed text into a device and fills the line with it. Returns true only when a line was
// filled; any other lookup outcome leaves the line's old contents in place.
bool ComponentDialog::enterCode(int row, const QString &text)
{
    if (!m_db || text.isEmpty())
        return false;
    RowSet goods;
    int chosen = 0;
    GoodsTextMatch match;
    match.barcode = false;
    if (LookupGoodsByText(*m_db, text, goods, chosen, match) != TextLookup::Found) {
        // The cursor is put back on the code cell, so the operator can retype the code without
        // having to find the line again.
        DBGridEh1->setFocus();
        DBGridEh1->setCurrentIndex(m_model->index(row, 0));
        return false;
    }
    return fillLine(row, goods, chosen);
}

// Only the first chosen device is used. Its code goes through ComponentDeviceByCode, because the
// picker yields codes only while fillLine needs the full device row.
void ComponentDialog::pickDevice(int row)
{
    QStringList codes;
    if (!m_db || !ChooseGoods(codes) || codes.isEmpty())
        return;
    // Reached with row -1 when no line is current. The line is added only after the picker has
    // returned a choice, so cancelling the picker leaves no blank line behind.
    if (row < 0 || row >= m_model->rowCount()) {
        appendLine();
        row = m_model->rowCount() - 1;
    }
    const RowSet device = ComponentDeviceByCode(*m_db, codes.first());
    if (!device.isEmpty())
        fillLine(row, device, 0);
}

bool ComponentDialog::tbSaveClick()
{
    if (!m_db)
        return false;
    // Brings a value still being typed into the model. Without this step the copy taken next would
    // miss the cell that is open.
    PostGridEdit(DBGridEh1);
    // A copy is handed to the save routine, which may change it; the grid takes those changes over
    // only in the branch below that asks for them.
    RowSet lines = m_model->rowSet();
    int failed = -1;
    Decimal fy;
    if (Edit_FY) {
        bool ok = false;
        // A blank fee counts as 0; other text must parse as a number, or nothing is saved. For a
        // split this block is skipped and fy keeps its default value.
        fy = Decimal::fromString(Edit_FY->text().trimmed().isEmpty() ? QStringLiteral("0") : Edit_FY->text(), &ok);
        if (!ok) {
            ShowMessageBox(QStringLiteral("[组装费用]不是有效的数值！"), kPromptCaptionColon, mb::Warning);
            return false;
        }
    }
    // An empty message means success. On failure the last argument may receive the row at fault;
    // it stays -1 when the failure belongs to no single line.
    const QString message = SaveComponents(*m_db, m_kind, m_device, lines, fy, &failed);
    if (!message.isEmpty()) {
        if (m_kind == ComponentKind::Split && failed < 0)
            m_model->setRowSet(lines); // the shares filled so far stay
        // A message with this prefix is shown in two parts. The heading has 5 characters and the
        // longer prefix, with the word for the reason, has 8, so mid(8) leaves the bare reason.
        if (message.startsWith(QStringLiteral("保存失败！")))
            ShowErrorBox(QStringLiteral("保存失败！"), message.mid(QStringLiteral("保存失败！原因：").size()));
        else
            ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
        if (failed >= 0)
            DBGridEh1->setCurrentIndex(m_model->index(failed, 0));
        return false;
    }
    // Reading the lines back shows what the database now holds instead of what was typed,
    // including values the save may have filled in.
    m_model->setRowSet(OpenComponents(*m_db, m_kind, m_device));
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void ComponentDialog::keyPressEvent(QKeyEvent *event)
{
    // Both the main Return key and the keypad's Enter count. Without a current line the row is -1,
    // which pickDevice answers by adding one.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        pickDevice(DBGridEh1->currentIndex().row());
        return;
    }
    QDialog::keyPressEvent(event);
}

void ComponentDialog::done(int r)
{
    // Closing by button, Escape or the window frame passes through here. The question depends on
    // an open cell editor, not on changed rows; answering no returns before the base call, so the
    // dialog stays open.
    if (EditingIn(DBGridEh1) &&
        ShowMessageBox(kLeaveWhileEditing, QStringLiteral("提示"), mb::Question) != IdYes)
        return;
    QDialog::done(r);
}

// ---- Bundle sales -----------------------------------------------------------------------------

TFormZL_InputKbxs::TFormZL_InputKbxs(QWidget *owner, const QString &deviceCode, Connection *db)
    : QDialog(owner), m_db(db ? db : AccountConnection()), m_device(deviceCode)
{
    setObjectName(QStringLiteral("FormZL_InputKbxs"));
    QString name, unit;
    if (m_db) {
        const RowSet r = DeviceRow(*m_db, deviceCode);
        if (!r.isEmpty())
            name = r.text(0, u"MC"), unit = r.text(0, u"JLDW");
    }
    setWindowTitle(QStringLiteral("捆绑销售设置 - 品名：") + name);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(ToolButton(bar, "tbSave", QStringLiteral("保存[&S]")), &QAction::triggered, this, &TFormZL_InputKbxs::tbSaveClick);
    connect(ToolButton(bar, "tbDelete", QStringLiteral("删除[&D]")), &QAction::triggered, this,
            &TFormZL_InputKbxs::tbDeleteClick);
    connect(ToolButton(bar, "tbExit", QStringLiteral("退出[&E]")), &QAction::triggered, this, &QDialog::reject);

    GridColumn xh = ReadOnly("XH", QStringLiteral("序号"), 40);
    GridColumn code = MakeColumn(QStringLiteral("KBBM"), QStringLiteral("捆绑器械|编码"), 90);
    code.editButton = true;
    // Hidden in the grid but kept as a column, since fillLine writes this field together with the
    // visible ones.
    GridColumn certificate = ReadOnly("ZCZH", QStringLiteral("注册证号"), 100);
    certificate.visible = false;
    m_model = new GridModel(this);
    m_model->setRowSet(m_db ? OpenBundle(*m_db, deviceCode) : RowSet());
    m_model->setColumns({xh, code, ReadOnly("KBMC", QStringLiteral("捆绑器械|名称"), 140),
                         ReadOnly("XHGG", QStringLiteral("型号规格"), 100), ReadOnly("SCCJ", QStringLiteral("生产企业"), 120),
                         certificate, ReadOnly("JLDW", QStringLiteral("单位"), 50),
                         Quantity(QStringLiteral("KBSL"), QStringLiteral("捆绑数量"))});
    // Works like the filter of the component dialog but needs no flag for filling: fillLine here
    // writes to the row set directly and does not pass through the filter.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        if (m_model->column(column).field != u"KBBM")
            return true;
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            enterCode(row, text);
        return false;
    });
    // Connected after the first load, so that opening the dialog does not count as a change and
    // closing it at once asks nothing.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_dirty = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_dirty = true; });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    // The button belongs to an existing line, so the picked device replaces that line's contents
    // and no new line is added here.
    connect(DBGridEh1, &DataGrid::editButtonClicked, this, [this](int row, int) {
        QStringList codes;
        if (!m_db || !ChooseGoods(codes) || codes.isEmpty())
            return;
        const RowSet device = ComponentDeviceByCode(*m_db, codes.first());
        if (!device.isEmpty())
            fillLine(row, device, 0);
    });

    auto *nav = new QHBoxLayout;
    QPushButton *add = NavButton(this, "btInsert", QStringLiteral("增加"));
    QPushButton *del = NavButton(this, "btDeleteLine", QStringLiteral("删除行"));
    connect(add, &QPushButton::clicked, this, &TFormZL_InputKbxs::appendLine);
    connect(del, &QPushButton::clicked, this, [this] {
        const int row = DBGridEh1->currentIndex().row();
        if (row >= 0)
            m_model->removeRows(row, 1);
    });
    nav->addWidget(add);
    nav->addWidget(del);
    nav->addStretch();
    // Both values are put in by one call, so a device name that happens to contain "%1" is not
    // replaced a second time.
    auto *hint = new QLabel(QStringLiteral(" 提示：捆绑销售是指每销售[1]%1[%2]的同时附带销售上表所列器械。").arg(unit, name), this);
    hint->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(nav);
    layout->addWidget(DBGridEh1);
    layout->addWidget(hint);
    resize(820, 400);
}

void TFormZL_InputKbxs::appendLine()
{
    const int row = m_model->rowCount();
    m_model->insertRows(row, 1);
    // Line numbers start at 1 while rows start at 0: the third line is row 2 and gets number 3.
    // The cursor goes to column 1 because column 0 holds this number.
    SetCell(m_model, row, QStringLiteral("XH"), row + 1);
    DBGridEh1->setCurrentIndex(m_model->index(row, 1));
    // Set by hand because the insert signal is not among those the constructor watches.
    m_dirty = true;
}

// The fields are written into the row set without a signal each, and one signal at the end, from
// the code column to the last one, repaints them together. The quantity starts at 1, whatever the
// line held before.
bool TFormZL_InputKbxs::fillLine(int row, const RowSet &device, int deviceRow)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const int column = m_model->columnOf(QStringLiteral("KBBM"));
    const int src = m_model->sourceRow(row);
    // The code column's own filter is bypassed: the value is the looked-up code.
    m_model->rowSet().setValue(src, u"KBBM", device.text(deviceRow, u"BM"));
    m_model->rowSet().setValue(src, u"KBMC", device.text(deviceRow, u"MC"));
    for (const char *c : {"XHGG", "SCCJ", "ZCZH", "JLDW"})
        m_model->rowSet().setValue(src, QString::fromLatin1(c), device.text(deviceRow, QString::fromLatin1(c)));
    SetCell(m_model, row, QStringLiteral("KBSL"), QVariant::fromValue(Decimal(1)));
    emit m_model->dataChanged(m_model->index(row, column), m_model->index(row, m_model->columnCount() - 1));
    m_dirty = true;
    return true;
}

bool TFormZL_InputKbxs::enterCode(int row, const QString &text)
{
    if (!m_db)
        return false;
    RowSet goods;
    int chosen = 0;
    GoodsTextMatch match;
    // Here the restriction to active devices is switched off, whereas the component dialog leaves
    // that setting at its default.
    match.activeOnly = false;
    match.barcode = false;
    if (LookupGoodsByText(*m_db, text, goods, chosen, match) != TextLookup::Found)
        return false;
    return fillLine(row, goods, chosen);
}

// Empties the grid only. The stored bundle changes when the operator saves, which then passes an
// empty list; leaving without saving keeps it.
void TFormZL_InputKbxs::tbDeleteClick()
{
    if (ShowMessageBox(QStringLiteral("您确信要删除捆绑销售设置吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    // An empty grid is left alone, since Qt expects a removal to name at least one existing row.
    if (m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
    m_dirty = true;
}

bool TFormZL_InputKbxs::tbSaveClick()
{
    if (!m_db)
        return false;
    PostGridEdit(DBGridEh1);
    RowSet lines = m_model->rowSet();
    // Rows the grid removed are not in the list any more; the list is what is saved.
    RowSet kept(lines.columns());
    // Walks the grid's rows and fetches each source row, so a removed line drops out: with the
    // second of three lines deleted, two rows go to the save.
    for (int row = 0; row < m_model->rowCount(); ++row)
        kept.appendRow(lines.row(m_model->sourceRow(row)));
    const QString message = SaveBundle(*m_db, m_device, kept);
    if (!message.isEmpty()) {
        ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // The reload may signal changes that set the flag, so the flag is cleared only after it. A
    // failed save returns earlier and keeps the flag, so closing still asks.
    m_model->setRowSet(OpenBundle(*m_db, m_device));
    m_dirty = false;
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZL_InputKbxs::done(int r)
{
    if (m_dirty && ShowMessageBox(QStringLiteral("数据没有保存，您确信要退出吗"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    QDialog::done(r);
}

// ---- Device data check ------------------------------------------------------------------------

TFormCheckError::TFormCheckError(QWidget *owner, Connection *db) : QDialog(owner), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormCheckError"));
    setWindowTitle(QStringLiteral("器械信息检测"));
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(ToolButton(bar, "tbCheck", QStringLiteral("检验[&J]")), &QAction::triggered, this, &TFormCheckError::tbCheckClick);
    connect(ToolButton(bar, "tbPrint", QStringLiteral("打印[&P]")), &QAction::triggered, this, &TFormCheckError::tbPrintClick);
    connect(ToolButton(bar, "tbExit", QStringLiteral("退出[&E]")), &QAction::triggered, this, &QDialog::reject);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(RichEdit1);
    layout->addWidget(ProgressBar1);
    resize(700, 480);
}

// Runs the whole check inside this call and shows the text once it is complete; until then the
// progress bar reports how far it has come.
void TFormCheckError::tbCheckClick()
{
    if (!m_db)
        return;
    RichEdit1->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    try {
        text = CheckDeviceData(*m_db, [this](int done, int total) {
            // With nothing to check, total is 0; the upper end is then held at 1, so the range
            // does not end below its start.
            ProgressBar1->setRange(1, qMax(1, total));
            ProgressBar1->setValue(done);
        });
    } catch (const DbError &e) {
        // Override cursors are stacked, so each path undoes the one set above exactly once, and
        // does so before a message box waits for the operator.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    RichEdit1->setPlainText(text);
    QApplication::restoreOverrideCursor();
    ShowMessageBox(QStringLiteral("检测完成！"), kPromptCaptionColon, mb::Information);
}

void TFormCheckError::tbPrintClick()
{
    QPrinter printer;
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Prints what the result box holds at this moment, so the check has to run first for the page
    // to show anything.
    RichEdit1->document()->print(&printer);
}

QString TFormCheckError::resultText() const { return RichEdit1->toPlainText(); }

// ---- Suppliers of a device --------------------------------------------------------------------

TFormCX_GHS::TFormCX_GHS(QWidget *owner, const QString &deviceName, const QString &deviceCode, Connection *db)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_GHS"));
    setWindowTitle(QStringLiteral("供货商 - ") + deviceName);
    Connection *c = db ? db : AccountConnection();
    m_model = new GridModel(this);
    m_model->setReadOnly(true);
    // The list is read once, here, so the connection is not kept in a member. Without a connection
    // the grid opens empty.
    m_model->setRowSet(c ? SuppliersOfDevice(*c, deviceCode) : RowSet());
    m_model->setColumns({ReadOnly("DWBM", QStringLiteral("供货商编码"), 100), ReadOnly("DWMC", QStringLiteral("供货商名称"), 260)});
    auto *grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setGridModel(m_model);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    resize(420, 320);
}

} // namespace meddesk
