/*
 * Keeps each user's list of devices to print barcode labels or price tags for, and prints it.
 * LabelListForm does the work for both lists, chosen by m_list: lines come from typed codes, the
 * goods picker or a stock query, are changed in the grid's model, and go to the database as a
 * whole in tbSaveClick, which printing runs first. TFormPrintTM adds barcode generation and lines
 * taken from a stock-in document through the dialog TFormCX_RKD. While m_filling is set, the
 * code's own writes bypass the edit filter that handles what the user types.
 */
#include "ui/barcodes/PrintLabelForms.h"

#include "barcodes/InternalBarcodes.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "master/CodeLookups.h"
#include "services/FailureReason.h"
#include "services/HotKeys.h"
#include "services/ListRoutines.h"
#include "services/PrintFormatResolver.h"
#include "services/PrintVariables.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_CKDJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ListWindowRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/shell/HotKeyDefForm.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("SPTM");

// The display format and the decimals agree on two places, so 12.5 shows as 12.50.
GridColumn Price(const char *field, const QString &caption)
{
    GridColumn c = MakeColumn(QString::fromLatin1(field), caption, 70, true);
    c.displayFormat = QStringLiteral("0.00");
    c.decimals = 2;
    return c;
}

// The barcode column exists only in the label list. SPBM comes second in both lists, and the form
// relies on that when it selects column 1 to put the cursor on the device code.
QList<GridColumn> ListColumns(LabelList list)
{
    GridColumn code = MakeColumn(QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90);
    code.editButton = true;
    code.footer.kind = GridFooterCell::Text;
    code.footer.text = QStringLiteral("合  计");
    GridColumn quantity = MakeColumn(QStringLiteral("SL"), QStringLiteral("打印数量"), 60);
    quantity.footer.kind = GridFooterCell::Sum;
    QList<GridColumn> c{MakeColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, true), code};
    if (list == LabelList::Barcodes)
        c << MakeColumn(QStringLiteral("SPTM"), QStringLiteral("器械条码"), 110);
    c << MakeColumn(QStringLiteral("SPMC"), QStringLiteral("器械名称"), 140, true)
      << MakeColumn(QStringLiteral("XHGG"), QStringLiteral("规格型号"), 100, true)
      << MakeColumn(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 90, true)
      << MakeColumn(QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 120, true)
      << MakeColumn(QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 110, true)
      << MakeColumn(QStringLiteral("JLDW"), QStringLiteral("单位"), 40, true) << quantity
      << Price("PFJ", QStringLiteral("批发价")) << Price("LSJ", QStringLiteral("零售价"));
    return c;
}

} // namespace

LabelListForm::LabelListForm(LabelList list, Connection *db, QWidget *parent)
    : QWidget(parent), m_list(list), m_db(db ? db : AccountConnection())
{
    // Print format, column layout and hot keys are all looked up by LabelKind of the same list
    // value, so a window's settings belong together.
    const bool labels = list == LabelList::Barcodes;
    resize(980, 560);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { tbSaveClick(); });
    connect(AddBarButton(bar, QStringLiteral("tbDelete"), QStringLiteral("删除[&D]")), &QToolButton::clicked, this,
            &LabelListForm::tbDeleteClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrint"), QStringLiteral("打印[&P]")), &QToolButton::clicked, this,
            &LabelListForm::tbPrintClick);
    connect(AddBarButton(bar, QStringLiteral("tbPrintFormat"), QStringLiteral("格式[&G]")), &QToolButton::clicked, this,
            [this] {
                if (m_db)
                    ShowPrintFormatSetup(this, *m_db, QStringLiteral("DJ"), LabelKind(m_list),
                                         PrintUserFromLogin(CurrentLogin()));
            });
    connect(AddBarButton(bar, QStringLiteral("tbSZBL"), QStringLiteral("表栏[&B]")), &QToolButton::clicked, this,
            [this] { ShowColumnSettings(DBGridEh1, LabelKind(m_list)); });
    connect(AddBarButton(bar, QStringLiteral("tbHotKey"), QStringLiteral("热键[&H]")), &QToolButton::clicked, this,
            [this] { DefineHotKeys(this, LabelKind(m_list), &m_hotKeys); });
    // The cast below holds because TFormPrintTM is the class that passes LabelList::Barcodes;
    // another subclass passing it would make the cast invalid. The button can only be clicked once
    // the derived object is complete.
    if (labels)
        connect(AddBarButton(bar, QStringLiteral("tbGenerate"), QStringLiteral("生成[&G]")), &QToolButton::clicked, this,
                [this] { static_cast<TFormPrintTM *>(this)->tbGenerateClick(); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    // Moves the cursor to a fixed row or by an offset. An absolute -1 means the last row, so with
    // five rows it gives row 4; a relative step from row 0 to -1 stays at 0, and one from row 4 to
    // 5 is cut back to 4. The model and grid are read at click time, so they may be created
    // further down.
    auto step = [this](int delta, bool absolute) {
        if (m_model->rowCount() == 0)
            return;
        int row = absolute ? delta : DBGridEh1->currentIndex().row() + delta;
        if (row < 0)
            row = absolute ? m_model->rowCount() - 1 : 0;
        DBGridEh1->setCurrentIndex(m_model->index(qBound(0, row, m_model->rowCount() - 1), 1));
    };
    // The lambdas take step by value because they run long after this constructor's locals are
    // gone.
    struct Step { const char *name, *caption; std::function<void()> run; } steps[] = {
        {"nbFirst", "首条", [step] { step(0, true); }},     {"nbPrior", "上一条", [step] { step(-1, false); }},
        {"nbNext", "下一条", [step] { step(1, false); }},   {"nbLast", "末条", [step] { step(-1, true); }},
        {"nbInsert", "增加", [this] { appendLine(); }},    {"nbDelete", "删除", [this] { deleteCurrentLine(); }},
    };
    for (const Step &s : steps) {
        QAction *a = nav->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(QString::fromLatin1(s.name));
        connect(a, &QAction::triggered, this, s.run);
    }

    m_model = new GridModel(this);
    m_model->setRowSet(m_db ? OpenLabelList(*m_db, list, CurrentLogin().UserCode) : RowSet());
    m_model->setColumns(ListColumns(list));
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        // enterDevice and tbGenerateClick set m_filling around their own setData calls, which must
        // not be treated as typing.
        if (m_filling)
            return true;
        const QString field = m_model->column(column).field;
        // A typed code is never stored as such: enterDevice looks it up and fills the whole line
        // itself, and the edit is then refused so that the raw text cannot overwrite the result.
        // Clearing the cell changes nothing.
        if (field == u"SPBM") {
            const QString text = value.toString().trimmed();
            if (!text.isEmpty())
                enterDevice(row, text, false);
            return false;
        }
        if (field == u"SPTM" && m_db) {
            // The device master takes the barcode at once, outside the list's pending changes.
            const QString device = m_model->rowSet().text(m_model->sourceRow(row), u"SPBM");
            // A line without a device has no master record to update, so the barcode stays in the
            // line only.
            if (device.isEmpty())
                return true;
            // A non-empty answer is the reason for a refusal; it is shown, and the cell keeps its
            // old barcode.
            const QString refusal = SetDeviceBarcode(*m_db, CurrentLogin(), device, value.toString());
            if (!refusal.isEmpty()) {
                ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
                return false;
            }
        }
        return true;
    });
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setToolTip(QStringLiteral("双击－显示器械图例(片) "));
    DBGridEh1->installEventFilter(this);
    ApplyGridLayout(DBGridEh1, LabelKind(list));
    // The button in the code cell opens the picker for its own line; of several goods chosen, the
    // first fills this line.
    connect(DBGridEh1, &DataGrid::editButtonClicked, this, [this](int row, int) { pickDevices(row); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString device = m_model->rowSet().text(m_model->sourceRow(index.row()), u"SPBM");
        if (!device.isEmpty())
            ShowGoodsPicture(device, selectedDept());
    });

    m_bottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    ComboBox_BM = new QComboBox(m_bottom);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    ComboBox_LB = new QComboBox(m_bottom);
    ComboBox_LB->setObjectName(QStringLiteral("ComboBox_LB"));
    if (m_db) {
        // A failed read must not keep the window from opening; the boxes keep what was added up to
        // then.
        try {
            const RowSet depts = OpenDepartmentList(*m_db, CurrentLogin(), true, true, false);
            for (int r = 0; r < depts.rowCount(); ++r)
                ComboBox_BM->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
            RowSet categories = DeviceCategoriesInUse(*m_db);
            IndentByLevel(categories, true);
            for (int r = 0; r < categories.rowCount(); ++r)
                ComboBox_LB->addItem(categories.text(r, u"MC"), categories.text(r, u"BM"));
        } catch (const DbError &) {
        }
    }
    // The category box always offers at least the entry for all categories, also without a
    // connection.
    if (ComboBox_LB->count() == 0)
        ComboBox_LB->addItem(kAllName, kAllCode);
    // The user's own department is preselected; findData gives -1 when it is not in the list, and
    // the first entry is taken instead.
    const int own = ComboBox_BM->findData(CurrentLogin().UserDept);
    ComboBox_BM->setCurrentIndex(own >= 0 ? own : 0);
    CheckBox1 = new QCheckBox(labels ? QStringLiteral("仅提取没有条码(即值为空)或条码是以20开头的器械")
                                     : QStringLiteral("库存数量大于零"),
                              m_bottom);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The label window starts with the state stored at its last close, or checked if none is
    // stored; the price tag window always starts checked.
    CheckBox1->setChecked(labels ? DefaultIni().readBool(kSection, QStringLiteral("Limit"), true) : true);
    auto *generate = new QPushButton(labels ? QStringLiteral("根据条件从库存中提取器械[&T]")
                                            : QStringLiteral("根据条件从库存中提取商品[&K]"),
                                     m_bottom);
    generate->setObjectName(QStringLiteral("btGenerate"));
    connect(generate, &QPushButton::clicked, this, &LabelListForm::btGenerateClick);
    bottom->addWidget(new QLabel(QStringLiteral("部门："), m_bottom));
    bottom->addWidget(ComboBox_BM);
    bottom->addWidget(new QLabel(QStringLiteral("商品类别："), m_bottom));
    bottom->addWidget(ComboBox_LB);
    bottom->addWidget(CheckBox1);
    bottom->addStretch();
    bottom->addWidget(generate);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(nav);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(m_bottom);
    DBGridEh1->setCurrentIndex(m_model->index(0, 1));
    if (m_db) {
        // Without its hot keys the window is still usable, so an error here is passed over.
        try {
            m_hotKeys = OpenHotKeys(*m_db, LabelKind(list));
        } catch (const DbError &) {
        }
    }
}

// The items show the name and carry the code as data; with nothing selected this is an empty
// string.
QString LabelListForm::selectedDept() const { return ComboBox_BM->currentData().toString(); }
// An entry without a code counts as all categories, so the stock queries never get an empty
// category.
QString LabelListForm::selectedCategory() const
{
    const QString c = ComboBox_LB->currentData().toString();
    return c.isEmpty() ? kAllCode : c;
}

// Adds an empty line at the end and makes it current. Callers then take rowCount() - 1 as the new
// line.
void LabelListForm::appendLine()
{
    const int row = m_model->rowCount();
    if (!m_model->insertRows(row, 1))
        return;
    // XH is the line's position counted from 1: in a list of four lines the new one is row 4 and
    // gets 5. The value goes straight into the row set, so the grid has to be notified.
    m_model->rowSet().setValue(m_model->sourceRow(row), u"XH", row + 1);
    NotifyGridRow(m_model, row);
    DBGridEh1->setCurrentIndex(m_model->index(row, 1));
}

// Copies found goods to the end of the list. Lines already there are kept and not compared with
// the new ones, so a device found twice gets two lines.
void LabelListForm::appendLines(const RowSet &found)
{
    for (int r = 0; r < found.rowCount(); ++r) {
        appendLine();
        const int row = m_model->rowCount() - 1;
        const int src = m_model->sourceRow(row);
        // XH was just set by appendLine and must not take the number from the query; ID is left
        // out so that the new line does not carry the source row's.
        for (const RowSetColumn &c : found.columns())
            if (c.name != u"XH" && c.name != u"ID")
                m_model->rowSet().setValue(src, c.name, found.value(r, c.name));
        NotifyGridRow(m_model, row);
    }
}

// Removes the line from the grid only; the stored list follows at the next save, which passes on
// the lines still shown.
void LabelListForm::deleteCurrentLine()
{
    const int row = DBGridEh1->currentIndex().row();
    if (row >= 0)
        m_model->removeRows(row, 1);
}

// Looks a device up by typed text or by a picked code and fills the given line from it. Returns
// false and leaves the line's data alone when there is no connection, the row is out of range or
// no device is found.
bool LabelListForm::enterDevice(int row, const QString &text, bool fromPicker)
{
    if (!m_db || row < 0 || row >= m_model->rowCount())
        return false;
    RowSet goods;
    int chosen = 0;
    if (!FindRowDevice(*m_db, text, fromPicker, goods, chosen)) {
        // After a failed typed entry the cursor goes back to the code cell so the user can try
        // again.
        if (!fromPicker)
            DBGridEh1->setCurrentIndex(m_model->index(row, m_model->columnOf(QStringLiteral("SPBM"))));
        return false;
    }
    long long quantity = 1;
    if (m_list == LabelList::Barcodes) {
        // Labels default to one per piece in the selected department: a stock of 12 gives 12
        // labels, while 0 or -3 gives 1. Price tags start with 1 whatever the stock.
        const long long stock = DeviceStockInDept(*m_db, goods.text(chosen, u"BM"), selectedDept());
        quantity = stock > 0 ? stock : 1;
    }
    // Set before the first write and cleared after the last, so that setData below passes the edit
    // filter at once.
    m_filling = true;
    const int src = m_model->sourceRow(row);
    FillLabelLine(m_model->rowSet(), src, m_list, goods, chosen, quantity);
    // Through the model so the row counts as changed.
    m_model->setData(m_model->index(row, m_model->columnOf(QStringLiteral("SL"))), quantity);
    m_filling = false;
    NotifyGridRow(m_model, row);
    return true;
}

// Puts the first chosen device into the given line and each further one into a new line at the
// end. With five lines and row 2 given, three devices go to rows 2, 5 and 6. A cancelled or empty
// choice changes nothing.
void LabelListForm::pickDevices(int row)
{
    QStringList codes;
    if (!ChooseGoods(codes) || codes.isEmpty())
        return;
    // A row outside the list, such as -1 from the hot key on an empty list, asks for a new line.
    if (row < 0 || row >= m_model->rowCount()) {
        appendLine();
        row = m_model->rowCount() - 1;
    }
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0) {
            appendLine();
            row = m_model->rowCount() - 1;
        }
        enterDevice(row, codes.at(i), true);
    }
}

// Stores the whole list for the logged-in user. The quiet form, used before printing and after
// generating barcodes, leaves out only the success message; an error is still shown and returns
// false.
bool LabelListForm::tbSaveClick(bool quiet)
{
    if (!m_db)
        return false;
    // The cell being edited must be posted before the lines are copied, or its text would be
    // missing from the saved list.
    PostGridEdit(DBGridEh1);
    // The lines are copied in the order shown in the grid, which the row set itself need not have,
    // and without the rows that were removed.
    RowSet lines(m_model->rowSet().columns());
    for (int r = 0; r < m_model->rowCount(); ++r)
        lines.appendRow(m_model->rowSet().row(m_model->sourceRow(r)));
    try {
        SaveLabelList(*m_db, m_list, CurrentLogin().UserCode, lines);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    // The current row is noted before the row set is exchanged and selected again afterwards if it
    // still exists.
    const int current = DBGridEh1->currentIndex().row();
    // From here the model holds exactly what was saved, in the same order, and has no pending
    // changes.
    m_model->setRowSet(lines);
    m_model->clearPending();
    if (current >= 0 && current < m_model->rowCount())
        DBGridEh1->setCurrentIndex(m_model->index(current, 1));
    if (!quiet)
        ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void LabelListForm::tbDeleteClick()
{
    if (!m_db || ShowMessageBox(QStringLiteral("您确信要删除全部器械吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        DeleteLabelList(*m_db, m_list, CurrentLogin().UserCode);
    } catch (const DbError &e) {
        if (m_model->rowCount() > 0)
            m_model->removeRows(0, m_model->rowCount());
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
        return;
    }
    // The list is read back rather than just cleared, so the grid shows what the database now
    // holds.
    m_model->setRowSet(OpenLabelList(*m_db, m_list, CurrentLogin().UserCode));
    ShowMessageBox(QStringLiteral("删除成功！"), kPromptCaptionColon, mb::Information);
}

RowSet LabelListForm::printRows() const { return LabelPrintRows(m_model->rowSet()); }

// Prints the list as saved. A failed save stops the printing, so paper and stored list do not
// differ.
bool LabelListForm::tbPrintClick()
{
    if (!m_db || !tbSaveClick(true))
        return false;
    const LoginContext &login = CurrentLogin();
    const ResolvedPrintFormat format = DocPrintFormatFile(*m_db, LabelKind(m_list), PrintUserFromLogin(login));
    // This reads the row set directly, not through the grid's order; it matches the grid because
    // the save above has just rebuilt the row set in that order.
    const RowSet rows = printRows();
    if (!PrintDocument(this, *m_db, format, RowSet(), rows, windowTitle(), Decimal(), PrintContextFromLogin(login)))
        return false;
    // With a preview the user has only seen the pages, so printing is not reported as done.
    if (!format.preview)
        ShowMessageBox(kPrintDoneText, kPromptCaptionColon, mb::Information);
    return true;
}

void LabelListForm::btGenerateClick()
{
    if (!m_db)
        return;
    // Override cursors are stacked, so each way out of this method has to restore this one exactly
    // once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowSet found;
    try {
        // The check box means something different in each list: for labels it limits the query to
        // devices without a barcode or with one starting with 20, for price tags to stock above
        // zero.
        found = m_list == LabelList::Barcodes
                    ? LabelsFromStock(*m_db, selectedDept(), selectedCategory(), CheckBox1->isChecked())
                    : PriceTagsFromStock(*m_db, selectedDept(), selectedCategory(), CheckBox1->isChecked());
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    appendLines(found);
    QApplication::restoreOverrideCursor();
}

// Carries out one action number from the hot key table. A known number returns true even when
// there was no line to act on, which stops keyPressEvent from handing the key on.
bool LabelListForm::hotKeyAction(int action)
{
    switch (action) {
    case 402: {
        // Without a current line the first one is used; on an empty list -1 is passed below, and
        // pickDevices then adds a line.
        const int row = qMax(0, DBGridEh1->currentIndex().row());
        DBGridEh1->setFocus();
        if (m_model->rowCount() > 0)
            DBGridEh1->setCurrentIndex(m_model->index(row, m_model->columnOf(QStringLiteral("SPBM"))));
        pickDevices(m_model->rowCount() > 0 ? row : -1);
        return true;
    }
    case 404: {
        const int row = DBGridEh1->currentIndex().row();
        if (row >= 0)
            ShowGoodsPicture(m_model->rowSet().text(m_model->sourceRow(row), u"SPBM"), selectedDept());
        return true;
    }
    case 409:
        SearchGoods(DBGridEh1);
        return true;
    case 801:
        if (m_model->rowCount() > 0)
            deleteCurrentLine();
        return true;
    default:
        return false;
    }
}

// The user's hot keys come first, then the general window keys, and Qt's own handling last. An
// action number unknown to hotKeyAction falls through to the later steps.
void LabelListForm::keyPressEvent(QKeyEvent *event)
{
    const int action = FindHotKeyAction(QKeyCombination(event->modifiers(), Qt::Key(event->key())), m_hotKeys);
    if (action > 0 && hotKeyAction(action))
        return;
    if (!HandleWindowKeys(this, event))
        QWidget::keyPressEvent(event);
}

bool LabelListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Insert and Ctrl+Delete are the hot keys', not the grid's.
        if (key->key() == Qt::Key_Insert)
            return true;
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            // Called directly because a filtered event stops here and would not travel on from the
            // grid to this window.
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Closes without a question, whatever has changed; the list is stored by tbSaveClick, not on
// closing.
void LabelListForm::closeEvent(QCloseEvent *event)
{
    event->accept();
}

// ---- Barcode labels ---------------------------------------------------------------------------

TFormPrintTM::TFormPrintTM(Connection *db, QWidget *parent) : LabelListForm(LabelList::Barcodes, db, parent)
{
    setObjectName(QStringLiteral("FormPrintTM"));
    setWindowTitle(QStringLiteral("器械条码打印"));
    // The button joins the base class's bottom row, so it stands to the right of the stock query
    // button and exists only in this window.
    auto *reference = new QPushButton(QStringLiteral("从[采购入库单]中提取器械[&K]"), m_bottom);
    reference->setObjectName(QStringLiteral("btReference"));
    connect(reference, &QPushButton::clicked, this, &TFormPrintTM::btReferenceClick);
    m_bottom->layout()->addWidget(reference);
}

// Generates barcodes for all devices in the list, writes them into the lines and saves the list
// quietly. The rule in the question gives 2 + 10 + 1 = 13 digits. Returns false when the user
// declines, generating reports an error or the save fails.
bool TFormPrintTM::tbGenerateClick()
{
    if (!m_db)
        return false;
    const QString question = QStringLiteral(
        "条码生成规则：\r\r    1.条码由“20+器械编码+校验码”构成，共13位。\r\r    2.“器械编码”不足10位时，从右侧以“0”补齐；超过10位时，"
        "从左侧截取10位。\r\r    3.“器械编码”必须由数字构成，中间不能有除0-9以外的字符，否则自动以该[器械编码]作为条码。\r\r    "
        "4.“校验码”共1位，是由软件依据相关算法生成。\r\r您确信要依据该规则生成条码吗?");
    if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    // Posting comes first so that a device code still being typed is included.
    PostGridEdit(DBGridEh1);
    QStringList devices;
    for (int r = 0; r < m_model->rowCount(); ++r)
        devices << m_model->rowSet().text(m_model->sourceRow(r), u"SPBM");
    QString error;
    const QList<GeneratedBarcode> made = GenerateInternalBarcodes(*m_db, CurrentLogin(), devices, &error);
    // An error ends the method before any line has been touched.
    if (!error.isEmpty()) {
        ShowMessageBox(error, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // Results are matched by device code, not by position, so several lines of one device all get
    // the same barcode and a device without a result keeps what it had.
    QHash<QString, QString> byDevice;
    for (const GeneratedBarcode &g : made)
        byDevice.insert(g.deviceCode, g.barcode);
    // Without the flag each setData would reach the edit filter, which would call SetDeviceBarcode
    // once more for every line.
    m_filling = true;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString device = m_model->rowSet().text(m_model->sourceRow(r), u"SPBM");
        if (byDevice.contains(device))
            m_model->setData(m_model->index(r, m_model->columnOf(QStringLiteral("SPTM"))), byDevice.value(device));
    }
    m_filling = false;
    return tbSaveClick(true);
}

void TFormPrintTM::btReferenceClick()
{
    // The dialog returns just the document number; the ticks were already stored by tbChoiceClick
    // before it accepted.
    TFormCX_RKD dialog(this, m_db);
    if (dialog.exec() == QDialog::Accepted && !dialog.number().isEmpty())
        addFromStockIn(dialog.number());
}

void TFormPrintTM::addFromStockIn(const QString &number)
{
    if (!m_db)
        return;
    // Only the number goes into this query, so ticks changed in a dialog have to be saved before
    // this is called.
    const RowSet found = LabelsFromStockIn(*m_db, number);
    appendLines(found);
}

void TFormPrintTM::closeEvent(QCloseEvent *event)
{
    // The check box state is kept for the next opening, read by the base constructor under the
    // same section and key.
    DefaultIni().writeBool(kSection, QStringLiteral("Limit"), CheckBox1->isChecked());
    LabelListForm::closeEvent(event);
}

// ---- Price tags -------------------------------------------------------------------------------

TFormPrintJQ::TFormPrintJQ(Connection *db, QWidget *parent) : LabelListForm(LabelList::PriceTags, db, parent)
{
    // Apart from its name and title this window is the plain base form working on the price tag
    // list.
    setObjectName(QStringLiteral("FormPrintJQ"));
    setWindowTitle(QStringLiteral("器械价签打印"));
}

// ---- Stock-in lines for labels ----------------------------------------------------------------

TFormCX_RKD::TFormCX_RKD(QWidget *owner, Connection *db) : QDialog(owner), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormCX_RKD"));
    setWindowTitle(QStringLiteral("从[采购入库单]中选取器械"));
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbChoice"), QStringLiteral("确定[&O]")), &QToolButton::clicked, this,
            &TFormCX_RKD::tbChoiceClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    auto *pick = new QPushButton(QStringLiteral("…"), this);
    pick->setObjectName(QStringLiteral("btPick"));
    pick->setFixedWidth(28);
    auto *all = new QPushButton(QStringLiteral("全选"), this);
    all->setObjectName(QStringLiteral("btSelectAll"));
    auto *none = new QPushButton(QStringLiteral("全撤"), this);
    none->setObjectName(QStringLiteral("btSelectNone"));
    connect(all, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { selectAll(false); });
    // The signal also comes when the field merely loses the focus. Comparing with m_loaded avoids
    // a reload then, which would replace the rows and drop ticks not yet saved.
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] {
        if (!Edit_ID->text().trimmed().isEmpty() && Edit_ID->text().trimmed() != m_loaded)
            loadNumber(Edit_ID->text().trimmed());
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        if (!m_db)
            return;
        // The picker works on this local model by pointer; the model is declared first so that it
        // outlives the picker, and exec() returns before either is destroyed.
        GridModel candidates;
        candidates.setColumns({MakeColumn(QStringLiteral("ID"), QStringLiteral("单据编号"), 120),
                               MakeColumn(QStringLiteral("RQ"), QStringLiteral("日期"), 90),
                               MakeColumn(QStringLiteral("DWMC"), QStringLiteral("供货商"), 160)});
        TFormCX_CKDJ picker(this, *m_db, 1, &candidates, QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), QString(),
                            QString());
        if (picker.exec() == QDialog::Accepted && !picker.chosenId().isEmpty()) {
            // setText does not emit editingFinished, so the document has to be loaded explicitly.
            Edit_ID->setText(picker.chosenId());
            loadNumber(picker.chosenId());
        }
    });

    m_model = new GridModel(this);
    // The rows are the lines of an existing document; the user ticks them but adds none.
    m_model->setInsertAllowed(false);
    GridColumn flag = MakeColumn(QStringLiteral("FLAG"), QStringLiteral("选择"), 40);
    flag.checkBox = true;
    QList<GridColumn> columns{MakeColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, true), flag};
    const std::pair<const char *, const char *> shown[] = {
        {"SPBM", "器械编码"}, {"TM", "器械条码"}, {"SPMC", "器械名称"}, {"XHGG", "规格型号"}, {"SCCJ", "生产厂家"},
        {"ZCZH", "注册证号"}, {"SCPH", "生产批号"}, {"YXQZ", "有效期至"}, {"JLDW", "单位"}, {"SL", "数量"}};
    for (const auto &[field, caption] : shown)
        columns << MakeColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 80, true);
    m_model->setColumns(columns);
    auto *grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setGridModel(m_model);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("采购入库单编号："), this));
    top->addWidget(Edit_ID);
    top->addWidget(pick);
    top->addStretch();
    top->addWidget(all);
    top->addWidget(none);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(top);
    layout->addWidget(grid);
    resize(900, 460);
}

// Gives the document whose lines are in the grid, not the text in the edit field, which may have
// changed since.
QString TFormCX_RKD::number() const { return m_loaded; }

// Shows the lines of one document and remembers its number in m_loaded, which the later
// comparisons and the save depend on. Ticks in the previous rows that were not saved are lost.
void TFormCX_RKD::loadNumber(const QString &number)
{
    if (!m_db)
        return;
    m_loaded = number;
    m_model->setRowSet(OpenStockInForLabels(*m_db, number));
}

// Ticks are stored as T and F. They are set through the model, so the grid shows each change.
void TFormCX_RKD::selectAll(bool on)
{
    const int column = m_model->columnOf(QStringLiteral("FLAG"));
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->setData(m_model->index(r, column), on ? QStringLiteral("T") : QStringLiteral("F"));
}

// Stores the ticks and accepts the dialog. An empty number, no connection or a failed save returns
// false and leaves the dialog open.
bool TFormCX_RKD::tbChoiceClick()
{
    if (Edit_ID->text().trimmed().isEmpty() || !m_db)
        return false;
    // A click on a tool button does not take the focus from the edit field, so a number just typed
    // may not have been loaded yet. The ticks must belong to the same document as the number saved
    // with them.
    if (Edit_ID->text().trimmed() != m_loaded)
        loadNumber(Edit_ID->text().trimmed());
    try {
        SaveStockInLabelFlags(*m_db, m_loaded, m_model->rowSet());
    } catch (const DbError &) {
        return false;
    }
    accept();
    return true;
}

void RegisterLabelModules()
{
    // TFormCX_RKD is not registered because it is no module window; btReferenceClick opens it as a
    // modal dialog.
    RegisterModuleWindow<TFormPrintTM>(QStringLiteral("FZ_PrintTM"));
    RegisterModuleWindow<TFormPrintJQ>(QStringLiteral("FZ_PrintJQ"));
}

} // namespace meddesk
