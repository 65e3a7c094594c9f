/*
 * Lets the user collect conditions for a query and combines them into one on OK. The item chosen
 * on the left decides which input page is shown; addCondition reads that page and appends the
 * resulting rows to the list on the right. m_items and m_rows hold the real state and the grids
 * are rebuilt from them, so a grid's row number serves as an index into its list. Changes stay in
 * memory until confirm() stores them.
 */
#include "ui/kit/CX_TJForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "master/CodeLookups.h"
#include "master/Devices.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// The values are used as indexes into m_pages, so their order must match the addWidget calls in
// the constructor: NumberPage is 2 and the number page is added third. A new page has to be put at
// the same place in both.
enum Page { ListPage, CodePage, NumberPage, TextPage, DatePage };

// Maps an item's kind to its input page. The comparison is case-sensitive, and a kind not listed
// here gets the free text page.
Page pageOf(const QString &lx)
{
    if (lx.startsWith(u"Lookup"))
        return ListPage;
    if (lx == u"choice1" || lx == u"choice2")
        return CodePage;
    if (lx == u"numeric")
        return NumberPage;
    if (lx == u"date")
        return DatePage;
    return TextPage;
}
} // namespace

// An empty report code stands for the public report, and the rest of the class tests m_report only
// against that.
TFormCX_TJ::TFormCX_TJ(QWidget *owner, Connection &db, const QString &reportCode, const QList<ResultColumn> &resultColumns)
    : QDialog(owner), m_db(db), m_report(reportCode.isEmpty() ? kPublicReport : reportCode)
{
    setObjectName(QStringLiteral("FormCX_TJ"));
    setWindowTitle(QStringLiteral("设置查询.检索.汇总条件"));
    const LoginContext &ctx = CurrentLogin();
    const QDate working = ctx.WorkingDate.isValid() ? ctx.WorkingDate : QDate::currentDate();

    m_itemModel = new GridModel(this);
    m_itemGrid = new DataGrid(this);
    m_itemGrid->setObjectName(QStringLiteral("DBGridXM"));
    m_condModel = new GridModel(this);
    m_condGrid = new DataGrid(this);
    m_condGrid->setObjectName(QStringLiteral("DBGridTJ"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbXM"));
    m_pages = new QStackedWidget(this);
    m_list = new QComboBox;
    m_list->setObjectName(QStringLiteral("cbList"));
    auto *codePage = new QWidget;
    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("edCode"));
    auto *pick = new QPushButton(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("btPick"));
    m_codeName = new QLabel;
    m_codeName->setObjectName(QStringLiteral("lbCodeName"));
    auto *codeRow = new QHBoxLayout(codePage);
    codeRow->addWidget(m_code);
    codeRow->addWidget(pick);
    codeRow->addWidget(m_codeName);
    auto *numberPage = new QWidget;
    m_sign = new QComboBox;
    m_sign->setObjectName(QStringLiteral("cbSign"));
    m_sign->addItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")});
    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("edNumber"));
    // The pattern takes digits and points only, so no minus sign can be typed; the comparison
    // comes from the sign combo beside it.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_number));
    auto *numberRow = new QHBoxLayout(numberPage);
    numberRow->addWidget(m_sign);
    numberRow->addWidget(m_number);
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("edText"));
    auto *datePage = new QWidget;
    m_period = new QComboBox;
    m_period->setObjectName(QStringLiteral("cbPeriod"));
    FillPeriodCombo(m_period);
    m_from = new QDateEdit(working);
    m_from->setObjectName(QStringLiteral("deFrom"));
    m_to = new QDateEdit(working);
    m_to->setObjectName(QStringLiteral("deTo"));
    auto *dateRow = new QHBoxLayout(datePage);
    dateRow->addWidget(m_period);
    dateRow->addWidget(m_from);
    dateRow->addWidget(m_to);
    m_pages->addWidget(m_list);
    m_pages->addWidget(codePage);
    m_pages->addWidget(numberPage);
    m_pages->addWidget(m_text);
    m_pages->addWidget(datePage);

    auto *add = new QPushButton(QStringLiteral("添加条件 >>"), this);
    add->setObjectName(QStringLiteral("btAdd"));
    auto *del = new QPushButton(QStringLiteral("<< 删除条件"), this);
    del->setObjectName(QStringLiteral("btDelete"));
    auto *clear = new QPushButton(QStringLiteral("清除(&E)"), this);
    clear->setObjectName(QStringLiteral("btClear"));
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    m_autoSave = new QCheckBox(QStringLiteral("自动保存查询条件"), this);
    m_autoSave->setObjectName(QStringLiteral("cbAutoSave"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_itemGrid, 0, 0, 4, 1);
    grid->addWidget(m_label, 0, 1);
    grid->addWidget(m_pages, 1, 1);
    auto *middle = new QVBoxLayout;
    middle->addWidget(add);
    middle->addWidget(del);
    middle->addWidget(clear);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(m_condGrid, 0, 2, 4, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_autoSave);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, 4, 0, 1, 3);

    // Opening.
    if (m_report == kPublicReport)
        m_autoSave->setEnabled(false);
    else
        m_autoSave->setChecked(DefaultIni().readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), false));
    // A report with its own code uses its own items, and the result columns are then ignored. Only
    // the public report with result columns given has its items matched to those columns.
    m_items = resultColumns.isEmpty() || m_report != kPublicReport
        ? LoadConditionItems(db, m_report)
        : ItemsForResultColumns(LoadConditionItems(db, kPublicReport), resultColumns);
    RowSet itemRows({{QStringLiteral("XM"), FieldType::Text}});
    for (const ConditionItem &i : m_items)
        itemRows.appendRow({i.xm});
    m_itemModel->setRowSet(itemRows);
    m_itemModel->setColumns({MakeColumn(QStringLiteral("XM"), QStringLiteral("条件项目"), 160)});
    m_itemModel->setReadOnly(true);
    m_itemGrid->setGridModel(m_itemModel);
    m_rows = LoadSavedConditions(db, ctx.UserCode, m_report);
    showConditions();

    // This must follow setGridModel, because a view without a model has no selection model to
    // connect to. leaveOutItems later changes the rows of the same model and does not replace it,
    // so the connection holds.
    connect(m_itemGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { selectItem(current.row()); });
    connect(m_period, &QComboBox::currentTextChanged, this, [this](const QString &p) { ApplyPeriod(p, m_from, m_to); });
    connect(m_code, &QLineEdit::editingFinished, this, &TFormCX_TJ::lookupCode);
    connect(pick, &QPushButton::clicked, this, [this] {
        if (m_current < 0)
            return;
        // The partner picker returns code and name together. The goods picker returns codes only,
        // of which the first is used, so lookupCode fetches the name.
        if (m_items[m_current].lx == u"choice1") {
            QString code, name;
            if (ChoosePartner(QStringLiteral("GHS"), code, name)) {
                m_code->setText(code);
                m_codeShown = name;
                m_codeName->setText(name);
            }
        } else {
            QStringList codes;
            if (ChooseGoods(codes) && !codes.isEmpty()) {
                m_code->setText(codes.first());
                lookupCode();
            }
        }
    });
    connect(add, &QPushButton::clicked, this, &TFormCX_TJ::addCondition);
    // Without a current row the index is invalid and its row is -1, which deleteCondition ignores.
    connect(del, &QPushButton::clicked, this, [this] { deleteCondition(m_condGrid->currentIndex().row()); });
    connect(clear, &QPushButton::clicked, this, &TFormCX_TJ::clearConditions);
    connect(ok, &QPushButton::clicked, this, &TFormCX_TJ::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
    if (!m_items.isEmpty())
        m_itemGrid->setCurrentIndex(m_itemModel->index(0, 0));
    // The direct call sets up the page even if the grid already stood on row 0 and sent no change.
    // With no items, -1 makes it return at once.
    selectItem(m_items.isEmpty() ? -1 : 0);
}

// Removes the items whose zd is among the expressions, ignoring case, together with the conditions
// already collected for them. Conditions refer to their item by its caption, so the captions are
// gathered first and matched against m_rows. Without a match nothing is rebuilt.
void TFormCX_TJ::leaveOutItems(const QStringList &expressions)
{
    QStringList captions;
    // Walking backwards keeps the positions still to be visited valid: removing item 1 of 3 shifts
    // item 2, which has been looked at already. An empty list starts at -1 and is skipped.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        if (expressions.contains(m_items[i].zd, Qt::CaseInsensitive)) {
            captions << m_items[i].xm;
            m_items.removeAt(i);
        }
    if (captions.isEmpty())
        return;
    m_rows.removeIf([&captions](const SavedCondition &c) { return captions.contains(c.xm); });
    RowSet itemRows({{QStringLiteral("XM"), FieldType::Text}});
    for (const ConditionItem &i : m_items)
        itemRows.appendRow({i.xm});
    m_itemModel->setRowSet(itemRows);
    showConditions();
    // The removal may have shifted the items under m_current, so the selection starts again at the
    // first one.
    selectItem(m_items.isEmpty() ? -1 : 0);
}

// Makes an item current and prepares its page. An index outside the list, such as the -1 of an
// invalid grid index, is ignored. The code and its name are cleared so that the code of one item
// cannot be added under another.
void TFormCX_TJ::selectItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_current = index;
    const ConditionItem &item = m_items[index];
    m_label->setText(item.xm + QStringLiteral("："));
    m_pages->setCurrentIndex(pageOf(item.lx));
    m_code->clear();
    m_codeName->clear();
    m_codeShown.clear();
    if (pageOf(item.lx) == ListPage) {
        // m_entries is kept in the order of the combo's entries, because addCondition finds the
        // code by the combo's index.
        m_entries = ConditionListEntries(m_db, CurrentLogin(), item);
        m_list->clear();
        for (const ListEntry &e : m_entries)
            m_list->addItem(e.name);
        // A combo selects its first entry by itself when filled; resetting it to -1 makes the user
        // choose before a condition can be added.
        m_list->setCurrentIndex(-1);
    }
}

// Turns the typed text into a code and a name. An exact code wins: typing 01 with 01 and 0102
// found takes 01. Otherwise a single row is accepted as it is, several rows open the picker, and
// none brings a warning and empties the entry.
void TFormCX_TJ::lookupCode()
{
    if (m_current < 0 || m_code->text().isEmpty())
        return;
    const bool partner = m_items[m_current].lx == u"choice1";
    const QString table = partner ? QStringLiteral("BM_WLDW") : QStringLiteral("BM_SP");
    const QString typed = m_code->text();
    const RowSet rows = partner ? FindSuppliers(m_db, typed) : FindGoodsByText(m_db, typed, {false, false, false});
    int found = -1;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, u"BM") == typed)
            found = r;
    if (found < 0 && rows.rowCount() == 1)
        found = 0;
    if (rows.isEmpty()) {
        ShowMessageBox(partner ? QStringLiteral("无符合条件的往来单位！") : QStringLiteral("无符合条件的器械！"),
                       kPromptCaptionColon, mb::Warning);
        m_code->clear();
        m_codeName->clear();
        m_codeShown.clear();
        return;
    }
    if (found < 0) {
        // Several rows: the picker chooses.
        QString code, name;
        QStringList codes;
        if (partner && ChoosePartner(QStringLiteral("GHS"), code, name)) {
            m_code->setText(code);
            m_codeShown = name;
        } else if (!partner && ChooseGoods(codes) && !codes.isEmpty()) {
            // The goods picker gives no name, so it is looked up by the code here.
            m_code->setText(codes.first());
            m_codeShown = DeviceName(m_db, codes.first());
        }
        m_codeName->setText(m_codeShown);
        return;
    }
    m_code->setText(rows.text(found, u"BM"));
    m_codeShown = rows.text(found, u"MC");
    m_codeName->setText(m_codeShown);
}

// Reads only the page that belongs to the current item, through the same pageOf that showed it, so
// values left on other pages do not get in.
void TFormCX_TJ::addCondition()
{
    if (m_current < 0)
        return;
    const ConditionItem &item = m_items[m_current];
    ConditionInput in;
    switch (pageOf(item.lx)) {
    case ListPage:
        // Nothing is added while no list entry is chosen; the upper bound keeps the index within
        // m_entries.
        if (m_list->currentIndex() < 0 || m_list->currentIndex() >= m_entries.size())
            return;
        in.code = m_entries[m_list->currentIndex()].code;
        in.shown = m_entries[m_list->currentIndex()].name;
        break;
    case CodePage:
        in.code = m_code->text();
        in.shown = m_codeShown;
        break;
    case NumberPage:
        in.sign = m_sign->currentText();
        in.text = m_number->text();
        break;
    case TextPage: in.text = m_text->text(); break;
    case DatePage:
        in.from = m_from->date();
        in.to = m_to->date();
        break;
    }
    // One input may give several rows, which are all appended, or none, in which case the list
    // stays as it is.
    const QList<SavedCondition> rows = MakeConditions(item, in);
    if (rows.isEmpty())
        return;
    m_rows << rows;
    showConditions();
}

// The row counts in m_rows, which showConditions writes to the grid in the same order.
void TFormCX_TJ::deleteCondition(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    showConditions();
}

// Only the list in memory is emptied; the stored conditions are not touched until confirm(), so
// cancelling keeps them.
void TFormCX_TJ::clearConditions()
{
    m_rows.clear();
    showConditions();
}

// Rebuilds the right-hand grid from m_rows and has to be called after every change of that list,
// or grid rows and list positions no longer agree.
void TFormCX_TJ::showConditions()
{
    RowSet rows({{QStringLiteral("XM"), FieldType::Text}, {QStringLiteral("FH"), FieldType::Text},
                 {QStringLiteral("Z1"), FieldType::Text}});
    for (const SavedCondition &c : m_rows)
        rows.appendRow({c.xm, c.fh, c.z1});
    m_condModel->setRowSet(rows);
    m_condModel->setColumns({MakeColumn(QStringLiteral("XM"), QStringLiteral("条件项目"), 140),
                             MakeColumn(QStringLiteral("FH"), QStringLiteral("符号"), 40),
                             MakeColumn(QStringLiteral("Z1"), QStringLiteral("值"), 140)});
    m_condModel->setReadOnly(true);
    // The model is attached on the first call only, when it already has its rows and columns;
    // later calls just change its contents.
    if (!m_condGrid->gridModel())
        m_condGrid->setGridModel(m_condModel);
}

void TFormCX_TJ::confirm()
{
    // The result is built before accept(), so it is there once the dialog has closed. The
    // conditions are combined from m_rows with the help of m_items, which supply the details a
    // saved row does not carry itself.
    m_condition = CombineConditions(m_items, m_rows);
    // The box is disabled for the public report and then counts as unticked, so StoreConditions is
    // called with false there.
    const bool autoSave = m_autoSave->isEnabled() && m_autoSave->isChecked();
    StoreConditions(m_db, CurrentLogin().UserCode, m_report, m_rows, autoSave);
    DefaultIni().writeBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave"), autoSave);
    accept();
}

} // namespace meddesk
