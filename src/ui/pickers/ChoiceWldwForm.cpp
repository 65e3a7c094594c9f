/*
 * Lets the user pick one partner, a supplier or a customer, and edit the list in place. Kind and
 * category together select the rows: the radio buttons go through setKind(), which rebuilds the
 * tree and resets the category, while a tree selection changes the category alone; both end in
 * reload(). New rows are prefilled from the current kind and category, and a changed code is
 * checked against the table. takeCurrent() saves pending edits first and then sets the code and
 * name that the caller reads.
 */
#include "ui/pickers/ChoiceWldwForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/CategoryTree.h"
#include "services/Codes.h"
#include "services/ListRoutines.h"
#include "services/Pinyin.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PagedListKit.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("FormChoiceWldw");

GridColumn col(const QString &field, const QString &caption, int width, bool visible = true)
{
    GridColumn c = MakeColumn(field, caption, width);
    c.visible = visible;
    return c;
}

// A folder name taken from a code keeps no path characters.
QString plainFolderName(const QString &code)
{
    // The characters are dropped, not replaced: "../K:01" becomes "K01". A code made up only of
    // them gives an empty string, which openAccessoryFolder() tests for.
    QString out;
    for (QChar c : code)
        if (c != u'/' && c != u'\\' && c != u':' && c != u'.')
            out += c;
    return out;
}

} // namespace

TFormChoiceWldw::TFormChoiceWldw(QWidget *owner, Connection &db, const QString &kindText)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceWldw"), QStringLiteral("<<往来单位>>选择"),
                   Options{true, true, false, true, false, true, QStringLiteral("BM")})
{
    // Built apart from the list because col() has no parameter for a check box column.
    GridColumn qy = col(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40);
    qy.checkBox = true;
    setColumns({col(QStringLiteral("BM"), QStringLiteral("编码"), 80), col(QStringLiteral("MC"), QStringLiteral("名称"), 180),
                col(QStringLiteral("DZ"), QStringLiteral("地址"), 160), col(QStringLiteral("DH"), QStringLiteral("电话"), 90),
                col(QStringLiteral("SJ"), QStringLiteral("手机"), 90), col(QStringLiteral("CZ"), QStringLiteral("传真"), 90),
                col(QStringLiteral("EMAIL"), QStringLiteral("邮箱"), 90),
                col(QStringLiteral("XYTS"), QStringLiteral("信用天数"), 60),
                col(QStringLiteral("XYJE"), QStringLiteral("信用金额"), 70),
                col(QStringLiteral("DJRQ"), QStringLiteral("登记日期"), 80, false),
                col(QStringLiteral("DWLX"), QStringLiteral("单位类型"), 50, false),
                col(QStringLiteral("JP"), QStringLiteral("简拼"), 60), col(QStringLiteral("LB"), QStringLiteral("类别"), 60),
                qy});

    m_suppliers = new QRadioButton(QStringLiteral("供货商"), this);
    m_suppliers->setObjectName(QStringLiteral("rbGHS"));
    m_customers = new QRadioButton(QStringLiteral("客户"), this);
    m_customers->setObjectName(QStringLiteral("rbKH"));
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(m_suppliers);
    kinds->addWidget(m_customers);
    kinds->addStretch();
    rightLayout()->insertLayout(0, kinds);
    auto *accessory = new QPushButton(QStringLiteral("附件[&A]"), this);
    accessory->setObjectName(QStringLiteral("btAccessory"));
    accessory->setAutoDefault(false);
    // The position is counted from the end, which puts the button ahead of the last three items of
    // the layout: with five items it goes in at index 2. A change to the base dialog's button row
    // shifts it.
    buttonLayout()->insertWidget(buttonLayout()->count() - 3, accessory);
    connect(accessory, &QPushButton::clicked, this, &TFormChoiceWldw::openAccessoryFolder);
    connect(jpButton(), &QPushButton::clicked, this, [this] {
        RegenerateAbbreviations(this, this->db(), model(), QStringLiteral("BM_WLDW"), QStringLiteral("BM"),
                                QStringLiteral("MC"), QStringLiteral("JP"));
    });

    const LoginContext &ctx = CurrentLogin();
    setPageSizeSilently(EffectivePageSize(DefaultIni().readInteger(kSection, QStringLiteral("PageSize"), 0),
                                          ctx.ForcePaging, ctx.PageSizePartnerPicker));
    FillPartnerFilterItems(searchField(), PartnerListKind::Plain);
    // Kind 1 checks the supplier button and any other number the customer button, while setKind()
    // receives the number unchanged.
    const int kind = PartnerKindOf(kindText);
    (kind == 1 ? m_suppliers : m_customers)->setChecked(true);
    // Called directly, before the toggled signals are connected. Were they connected earlier,
    // setChecked() above would already run setKind() and the list would load twice.
    setKind(kind);
    // Switching between the two buttons emits toggled from both, one with false and one with true.
    // Reacting to true alone gives one reload per switch.
    connect(m_suppliers, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setKind(1);
    });
    connect(m_customers, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setKind(2);
    });
    ApplyGridLayout(grid(), objectName());
}

void TFormChoiceWldw::setKind(int kind)
{
    m_kind = kind;
    // A category picked in the other kind's tree is dropped, so the new kind starts with its whole
    // list.
    m_category = kTreeRootAll;
    const QString caption = (kind == 1 ? QStringLiteral("供货商") : QStringLiteral("客户")) + QStringLiteral("类别");
    {
        // Filling the tree can change its current item. With signals blocked, that does not reach
        // treeNodeChanged() and start a load halfway through; the block ends with this scope,
        // before reload().
        const QSignalBlocker block(tree());
        LoadPartnerCategoryTree(db(), tree(), caption, kind, 2);
    }
    reload();
}

RowSet TFormChoiceWldw::loadRows(int page, int pageSize, int &recordCount, int &pageCount)
{
    PartnerPickerFilter f;
    f.kind = m_kind;
    f.category = m_category;
    f.searchItem = searchField()->currentText();
    f.searchText = searchBox()->text();
    return OpenPartnerPickerPage(db(), f, pageSize, page, recordCount, pageCount);
}

void TFormChoiceWldw::treeNodeChanged(QTreeWidgetItem *item)
{
    if (!item || tree()->property("Tag").toInt() == 1)
        return;
    m_category = TreeNodeData(item);
    // The root stands for all categories and is not expanded here; any other node is expanded for
    // the current kind before the rows load.
    if (m_category != kTreeRootAll)
        ExpandPartnerCategoryNode(db(), false, tree(), m_kind, true, m_category);
    reload();
}

bool TFormChoiceWldw::takeCurrent()
{
    const int row = currentRow();
    if (row < 0 || model()->rowCount() == 0)
        return false;
    // Read before the save below, so the result is the row that was current at the call even if
    // saving rearranges the list.
    const QString code = codeAt(row);
    const QString name = valueAt(row, QStringLiteral("MC"));
    // A row still being typed is saved silently before it is returned.
    if (hasPendingEdits() && !saveEditedList(QStringLiteral("BM_WLDW"), PartnerPickerColumns(),
                                             {{QStringLiteral("BM"), QStringLiteral("编码")},
                                              {QStringLiteral("LB"), QStringLiteral("类别")}},
                                             true))
        return false;
    // m_code and m_name are assigned only past this test, so a failed save or an empty code leaves
    // an earlier choice as it was.
    if (code.isEmpty())
        return false;
    m_code = code;
    m_name = name;
    setChosen({code});
    return true;
}

bool TFormChoiceWldw::initNewRow(int sourceRow)
{
    // Returning false here leaves the row without any prefilled value.
    if (!newRowCategoryAllowed(m_category, QStringLiteral("BM_DWLB")))
        return false;
    // The new code is worked out from the greatest code in the list and the chosen category, so
    // m_category must be settled before a row is added.
    const QString last = greatestListedCode(sourceRow);
    setRowValue(sourceRow, QStringLiteral("BM"),
                NextCode(db(), last, m_category, QStringLiteral("0001"), QStringLiteral("lb"), QStringLiteral("BM_WLDW")));
    // Category and kind are taken from the current filter, so that the new row belongs to the list
    // it was added in.
    setRowValue(sourceRow, QStringLiteral("LB"), m_category);
    setRowValue(sourceRow, QStringLiteral("DWLX"), m_kind);
    setRowValue(sourceRow, QStringLiteral("XYTS"), 360);
    // The login's working date is preferred, and the system date stands in when it is not valid.
    // The time is set to midnight, so the value carries a date only.
    setRowValue(sourceRow, QStringLiteral("DJRQ"), QDateTime(CurrentLogin().WorkingDate.isValid()
                                                                 ? CurrentLogin().WorkingDate
                                                                 : QDate::currentDate(),
                                                             QTime(0, 0)));
    setRowValue(sourceRow, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    return true;
}

bool TFormChoiceWldw::mayDelete(int sourceRow)
{
    // The original key is checked and not the cell, which may have been retyped since. A row
    // without an original key skips the usage query and may be deleted.
    const QString code = originalKey(sourceRow);
    return code.isEmpty() || !CheckCodeInUse(db(), QStringLiteral("DWBM"), code, QStringLiteral("往来单位"));
}

bool TFormChoiceWldw::saveRows()
{
    // takeCurrent() makes the same call with an extra true for a silent save; keep the table,
    // columns and field list of both in step.
    return saveEditedList(QStringLiteral("BM_WLDW"), PartnerPickerColumns(),
                          {{QStringLiteral("BM"), QStringLiteral("编码")}, {QStringLiteral("LB"), QStringLiteral("类别")}});
}

void TFormChoiceWldw::valueChanged(int sourceRow, const QString &field)
{
    // Only a changed name rewrites the abbreviation, so one typed by hand lasts until the name is
    // next edited. Should the write to JP lead back here, this test ends it.
    if (field == u"MC")
        setRowValue(sourceRow, QStringLiteral("JP"), PinyinInitials(db(), model()->rowSet().text(sourceRow, u"MC")));
}

void TFormChoiceWldw::openAccessoryFolder()
{
    const QString code = plainFolderName(codeAt(currentRow()));
    if (code.isEmpty())
        return;
    QDir folder(ProgramFolder());
    // Code "K01" gives the folder Accessory/WK01 under the program folder. mkpath() creates
    // missing parent folders and also succeeds when the folder is already there.
    const QString path = folder.filePath(QStringLiteral("Accessory/W") + code);
    QDir().mkpath(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString TFormChoiceWldw::helpText() const
{
    return QStringLiteral("[F1过滤][F2明细][F3单位类别]");
}

void TFormChoiceWldw::done(int result)
{
    // Stored under this form's own section, apart from the page size of the device picker.
    DefaultIni().writeInteger(kSection, QStringLiteral("PageSize"), pageSize());
    PickerDialog::done(result);
}

bool TFormChoiceWldw::acceptValue(int row, const QString &field, const QVariant &value)
{
    if (field != u"BM")
        return true;
    const QString code = value.toString().trimmed();
    // The tests run from cheap to costly: an empty code passes here, a row may keep or return to
    // its own original code, and only then is the table queried for a duplicate. The view row is
    // mapped to its source row because originalKey() works on source rows.
    return code.isEmpty() || code == originalKey(model()->sourceRow(row)) ||
           !CodeExists(this->db(), QStringLiteral("BM_WLDW"), code);
}

} // namespace meddesk
