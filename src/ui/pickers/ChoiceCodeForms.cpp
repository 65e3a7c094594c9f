/*
 * Lets the user choose one coded entry and keeps its code and name for the caller to read. Four
 * dialogs build on PickerDialog: each constructor sets options and columns and then calls
 * reload(), and the overrides supply the rows and take over the current one. Only the code-table
 * picker is editable, so it alone also fills new rows, checks values and saves. The last dialog is
 * a plain QDialog with a code box, resolved by a lookup or by opening another picker that suits
 * the kind.
 */
#include "ui/pickers/ChoiceCodeForms.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/Codes.h"
#include "services/ListRoutines.h"
#include "services/Pinyin.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace meddesk {

namespace {

PickerDialog::Options listOptions(bool editable, bool memoryFilter, bool search)
{
    PickerDialog::Options o;
    o.editable = editable;
    o.memoryFilter = memoryFilter;
    o.search = search;
    // Follows editable and is no separate parameter, so the two settings cannot disagree.
    o.doubleClickSwitch = editable;
    return o;
}

} // namespace

// ---- Code tables ---------------------------------------------------------------------------

TFormChoiceCode::TFormChoiceCode(QWidget *owner, Connection &db, const QString &filter, const QString &table,
                                 const QString &word)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceCode"), QStringLiteral("<<%1>>选择").arg(word),
                   listOptions(true, true, true)),
      m_table(table)
{
    // The table name goes on to the width, load, next-code and save calls, so a name outside the
    // fixed list ends construction with an exception before the first of them.
    if (!IsPickerCodeTable(table))
        throw std::invalid_argument("not a code table of the code picker: " + table.toStdString());
    m_widths = CodeTableWidths(db, table);
    GridColumn qy = MakeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40);
    qy.checkBox = true;
    setColumns({MakeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80),
                MakeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 200),
                MakeColumn(QStringLiteral("JP"), QStringLiteral("简拼"), 80), qy});
    // Inside the lambda db has to be written this->db(), since the bare name means the
    // constructor's parameter, which is not captured.
    connect(jpButton(), &QPushButton::clicked, this, [this] {
        RegenerateAbbreviations(this, this->db(), model(), m_table, QStringLiteral("BM"), QStringLiteral("MC"),
                                QStringLiteral("JP"));
    });
    searchField()->addItems(CodeFilterItems());
    // Loading starts here and not in the base constructor, because loadRows is virtual and this
    // class's override is out of reach until the base is built. It also needs m_table. The search
    // text is set last, when the filter items and the rows are in place.
    reload();
    ApplyGridLayout(grid(), objectName());
    searchBox()->setText(filter);
}

// The paging parameters are unnamed because the whole table is loaded at once; the record and page
// counts are left untouched.
RowSet TFormChoiceCode::loadRows(int, int, int &, int &)
{
    return OpenCodeTableRows(db(), m_table);
}

QList<int> TFormChoiceCode::filterRows(const RowSet &rows, const QString &item, const QString &text)
{
    return FilterCodeRows(rows, item, text);
}

bool TFormChoiceCode::takeCurrent()
{
    return takeCodeAndName(m_code, m_name);
}

// Proposes a code that follows the greatest one listed and marks the row as enabled. The
// abbreviation is left out, since valueChanged fills it once a name is entered.
bool TFormChoiceCode::initNewRow(int sourceRow)
{
    const QString last = greatestListedCode(sourceRow);
    setRowValue(sourceRow, QStringLiteral("BM"), NextCode(db(), last, {}, QStringLiteral("01"), {}, m_table));
    setRowValue(sourceRow, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    return true;
}

bool TFormChoiceCode::saveRows()
{
    return saveEditedList(m_table, {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("QY_FLAG")},
                          {{QStringLiteral("BM"), QStringLiteral("编码")}, {QStringLiteral("MC"), QStringLiteral("名称")}});
}

void TFormChoiceCode::valueChanged(int sourceRow, const QString &field)
{
    // A new name replaces the abbreviation, including one typed by hand. Writing JP does not match
    // this test, so it cannot start another round.
    if (field == u"MC")
        setRowValue(sourceRow, QStringLiteral("JP"), PinyinInitials(db(), model()->rowSet().text(sourceRow, u"MC")));
}

// ---- Employees -----------------------------------------------------------------------------

TFormChoiceYG::TFormChoiceYG(QWidget *owner, Connection &db, const QString &filter, const QString &dept,
                             const QString &word)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceYG"), QStringLiteral("<<%1>>选择").arg(word),
                   listOptions(false, true, true)),
      m_dept(dept)
{
    setColumns({MakeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80, true),
                MakeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 120, true),
                MakeColumn(QStringLiteral("DLMC"), QStringLiteral("登录名称"), 100, true)});
    searchField()->addItems(EmployeeFilterItems());
    auto *status = new QLabel(QStringLiteral("双击.回车或+ => 选中"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    rightLayout()->addWidget(status);
    // loadRows reads m_dept, which the initialiser list has already set.
    reload();
    searchBox()->setText(filter);
    resize(420, 420);
}

RowSet TFormChoiceYG::loadRows(int, int, int &, int &)
{
    // The department limit is read from the login at every load and not stored in the dialog.
    return OpenEmployeePickerRows(db(), m_dept, CurrentLogin().LimitEmployeeByDept);
}

QList<int> TFormChoiceYG::filterRows(const RowSet &rows, const QString &item, const QString &text)
{
    return FilterEmployeeRows(rows, item, text);
}

bool TFormChoiceYG::takeCurrent()
{
    return takeCodeAndName(m_code, m_name);
}

// ---- Warehouses ----------------------------------------------------------------------------

TFormChoiceCK::TFormChoiceCK(QWidget *owner, Connection &db, const QString &dept)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceCK"), QStringLiteral("<<仓库>>选择窗口"),
                   listOptions(false, true, false)),
      m_dept(dept)
{
    setColumns({MakeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80, true),
                MakeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 220, true)});
    // This picker asks for no search, so it has no filter items to add and does not override
    // filterRows.
    reload();
    resize(380, 360);
}

RowSet TFormChoiceCK::loadRows(int, int, int &, int &)
{
    return OpenWarehouseList(db(), m_dept, false);
}

bool TFormChoiceCK::takeCurrent()
{
    return takeCodeAndName(m_code, m_name);
}

// ---- Departments ---------------------------------------------------------------------------

TFormChoiceBM::TFormChoiceBM(QWidget *owner, Connection &db)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceBM"), QStringLiteral("<<部门>>选择窗口"),
                   listOptions(false, true, false))
{
    setColumns({MakeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80, true),
                MakeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 220, true)});
    reload();
    resize(380, 360);
}

RowSet TFormChoiceBM::loadRows(int, int, int &, int &)
{
    return OpenDepartmentList(db(), CurrentLogin(), false, true, false);
}

bool TFormChoiceBM::takeCurrent()
{
    // Does not use takeCodeAndName like the other pickers, because the name shown in MC is
    // indented by level. The plain name comes from MZ, which is not among the grid's columns. With
    // no current row or an empty code nothing is taken and the earlier result stays.
    const int row = currentRow();
    if (row < 0 || codeAt(row).isEmpty())
        return false;
    m_code = codeAt(row);
    m_name = valueAt(row, QStringLiteral("MZ"));
    setChosen({m_code});
    return true;
}

// ---- Auxiliary items -----------------------------------------------------------------------

TFormChoiceFzhs::TFormChoiceFzhs(QWidget *owner, Connection &db, const QString &code, const QString &kind)
    : QDialog(owner), m_db(db), m_kind(AuxItemKindOf(kind))
{
    setObjectName(QStringLiteral("FormChoiceFzhs"));
    setWindowTitle(QStringLiteral("辅助核算"));
    // An unknown kind leaves m_kind null. The dialog still opens, with a general caption, no
    // browsing and no lookup.
    auto *caption = new QLabel(m_kind ? m_kind->name + QStringLiteral("：") : QStringLiteral("项目："), this);
    caption->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit_BM"));
    auto *more = new QPushButton(QStringLiteral("..."), this);
    more->setObjectName(QStringLiteral("btBrowse"));
    // Push buttons in a QDialog are auto-default, so Enter could click one. That is turned off on
    // all three, because Enter is to move on like Tab here.
    more->setAutoDefault(false);
    // Off for CK, for which browse() has no branch. The null test must come first, as the second
    // operand reads through m_kind.
    more->setEnabled(m_kind && m_kind->kind != u"CK");
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbName"));
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setAutoDefault(false);
    auto *exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    exit->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(m_edit, 1);
    row->addWidget(more);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_label);
    layout->addLayout(buttons);
    InstallEnterAsTab(this);

    // editingFinished also arrives when the box is left unchanged, so only text the user has
    // edited is looked up. The flag is cleared by hand because lookUp returns early on empty text
    // or a missing kind, without the setText that would reset it.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        if (m_edit->isModified())
            lookUp(true);
        m_edit->setModified(false);
    });
    connect(more, &QPushButton::clicked, this, &TFormChoiceFzhs::browse);
    connect(ok, &QPushButton::clicked, this, &TFormChoiceFzhs::confirm);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    if (!code.isEmpty()) {
        m_edit->setText(code);
        // A code passed in by the caller is resolved without a warning if it is unknown.
        lookUp(false);
    }
}

void TFormChoiceFzhs::lookUp(bool typed)
{
    const QString text = m_edit->text().trimmed();
    if (!m_kind || text.isEmpty())
        return;
    QString code, name;
    // The lookup must stay the first operand: with typed first, a preset code would never be
    // looked up and its name would stay empty. The flag decides only whether the user is told.
    if (!LookupAuxItem(m_db, *m_kind, text, code, name) && typed)
        ShowMessageBox(QStringLiteral("无符合条件的%1！").arg(m_kind->name), kPromptCaptionColon, mb::Warning);
    // Runs after a failed lookup too. The box then takes whatever the lookup left in code, which
    // is empty if it wrote nothing, so unknown text does not stay.
    m_edit->setText(code);
    m_label->setText(name);
}

void TFormChoiceFzhs::browse()
{
    if (!m_kind)
        return;
    QString code, name;
    bool ok = false;
    if (m_kind->kind == u"BM")
        ok = ChooseDepartment(code, name);
    else if (m_kind->kind == u"YG")
        ok = ChooseEmployee(QStringLiteral("员工"), {}, CurrentLogin().UserDept, code, name);
    else if (m_kind->kind == u"DW")
        ok = ChoosePartner(QStringLiteral("GHS"), code, name);
    // Covers a picker left without a choice and a kind with no branch above; the box and the name
    // keep their contents.
    if (!ok)
        return;
    // setText clears the modified flag, so leaving the box does not look the chosen code up again.
    m_edit->setText(code);
    m_label->setText(name);
}

void TFormChoiceFzhs::confirm()
{
    // An empty box, which a failed lookup can also leave, keeps the dialog open without a message.
    if (m_edit->text().trimmed().isEmpty())
        return;
    m_code = m_edit->text().trimmed();
    m_name = m_label->text();
    accept();
}

bool TFormChoiceCode::acceptValue(int row, const QString &field, const QVariant &value)
{
    // Uses the width read for the column, or else 50 for the name and 10 for other fields. If BM
    // has no recorded width, a code of 11 characters is refused. QY_FLAG is exempt from the length
    // test.
    const int size = m_widths.value(field.toUpper(), field == u"MC" ? 50 : 10);
    if (field != u"QY_FLAG" && value.toString().size() > size)
        return false;
    if (field != u"BM")
        return true;
    const QString code = value.toString().trimmed();
    // The row's own original code is allowed although the table still holds it: a row loaded as 05
    // and changed to 07 can go back to 05. The database is asked last, only when the two cheaper
    // tests fail.
    return code.isEmpty() || code == originalKey(model()->sourceRow(row)) || !CodeExists(this->db(), m_table, code);
}

} // namespace meddesk
