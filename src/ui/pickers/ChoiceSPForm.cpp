/*
 * Picks one or several devices from a paged list and doubles as an inline editor for them. The
 * category node, the supplier, the user's rights and the search text all go into the query, so a
 * change of category reloads the list. Edits pass through acceptValue before they stand, and
 * valueChanged then fills dependent fields or opens a lookup. New rows take their defaults from
 * the row last visited. In add-new mode the list starts empty, paging is hidden and the stored
 * page size is neither read nor written.
 */
#include "ui/pickers/ChoiceSPForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/IniFile.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/CategoryTree.h"
#include "services/Codes.h"
#include "services/ListRoutines.h"
#include "services/Pinyin.h"
#include "sql/Connection.h"
#include "ui/kit/CategoryTreeKit.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/pickers/PickerMenus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("FormChoiceSP");

GridColumn col(const QString &field, const QString &caption, int width, bool visible = true)
{
    GridColumn c = MakeColumn(field, caption, width);
    c.visible = visible;
    return c;
}

GridColumn tick(const QString &field, const QString &caption)
{
    GridColumn c = MakeColumn(field, caption, 40);
    c.checkBox = true;
    return c;
}

} // namespace

// Reads the page size that done() writes under the same section and key. With nothing stored it
// starts from 0, and EffectivePageSize then applies the forced paging and the limit from the
// login.
int TFormChoiceSP::StartPageSize()
{
    const LoginContext &ctx = CurrentLogin();
    return EffectivePageSize(DefaultIni().readInteger(kSection, QStringLiteral("PageSize"), 0), ctx.ForcePaging,
                             ctx.PageSizeGoodsPicker);
}

TFormChoiceSP::TFormChoiceSP(QWidget *owner, Connection &db, const QStringList &request)
    : PickerDialog(owner, db, QStringLiteral("FormChoiceSP"), QStringLiteral("<<器械资料>>选择"),
                   Options{true, true, true, true, false, true, QStringLiteral("BM")})
{
    // QStringList::value gives an empty string for a missing item, so a short request is valid. An
    // empty list means no supplier and multiple choice; {"S01", "0"} means supplier S01 and single
    // choice.
    m_supplier = request.value(0);
    m_addNew = m_supplier == kAddNewCodeMarker;
    // The marker only selects the mode and must not remain as if it were a supplier code.
    if (m_addNew)
        m_supplier.clear();
    setSingleChoice(request.value(1) == u"0");

    GridColumn sccj = col(QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 120);
    // The edit button is answered by the editButtonClicked handler below, which knows just SCCJ
    // and JLDW; a button on another column needs a branch there.
    sccj.editButton = true;
    GridColumn jldw = col(QStringLiteral("JLDW"), QStringLiteral("单位"), 40);
    jldw.editButton = true;
    GridColumn qy = tick(QStringLiteral("QY_FLAG"), QStringLiteral("启用"));
    setColumns({col(QStringLiteral("BM"), QStringLiteral("器械编码"), 90),
                col(QStringLiteral("TM"), QStringLiteral("器械条码"), 100),
                col(QStringLiteral("MC"), QStringLiteral("器械名称"), 160),
                col(QStringLiteral("XHGG"), QStringLiteral("型号规格"), 100),
                col(QStringLiteral("CLMC"), QStringLiteral("材料名称"), 80),
                sccj,
                col(QStringLiteral("XKZH"), QStringLiteral("生产企业许可证号"), 100),
                col(QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100),
                col(QStringLiteral("PZWH"), QStringLiteral("批准文号"), 100),
                col(QStringLiteral("BZWH"), QStringLiteral("产品标准号"), 100),
                col(QStringLiteral("YXQX"), QStringLiteral("有效期(天)"), 60),
                col(QStringLiteral("JXQX"), QStringLiteral("近效期(天)"), 60),
                jldw,
                col(QStringLiteral("MJSL"), QStringLiteral("每件数量"), 60),
                col(QStringLiteral("MIN_KC"), QStringLiteral("最低库存"), 60, false),
                col(QStringLiteral("MAX_KC"), QStringLiteral("最高库存"), 60, false),
                col(QStringLiteral("RT"), QStringLiteral("税率(%)"), 50, false),
                col(QStringLiteral("JJ"), QStringLiteral("进价"), 60),
                col(QStringLiteral("PFJ"), QStringLiteral("批发价"), 60),
                col(QStringLiteral("LSJ"), QStringLiteral("零售价"), 60),
                col(QStringLiteral("P1"), QStringLiteral("售价一"), 60, false),
                col(QStringLiteral("P2"), QStringLiteral("售价二"), 60, false),
                col(QStringLiteral("P3"), QStringLiteral("售价三"), 60, false),
                col(QStringLiteral("P4"), QStringLiteral("售价四"), 60, false),
                col(QStringLiteral("P5"), QStringLiteral("售价五"), 60, false),
                col(QStringLiteral("GZJ"), QStringLiteral("跟踪价"), 60, false),
                col(QStringLiteral("CB_FLAG"), QStringLiteral("成本核算方式"), 50, false),
                tick(QStringLiteral("ZP_FLAG"), QStringLiteral("赠品")),
                tick(QStringLiteral("DZ_FLAG"), QStringLiteral("打折")),
                col(QStringLiteral("HWBH"), QStringLiteral("货位编号"), 60, false),
                col(QStringLiteral("JP"), QStringLiteral("简拼"), 60),
                col(QStringLiteral("LB"), QStringLiteral("类别"), 60),
                qy});
    // Any value other than T greys the row, an empty flag included.
    model()->setRowStyle([](const RowSet &rows, int r) {
        GridRowStyle s;
        if (rows.text(r, u"QY_FLAG") != u"T")
            s.foreground = Qt::gray;
        return s;
    });
    // The signal gives a grid row, while the lookups write to a RowSet row, hence the mapping.
    // Passing true opens the chooser directly, with no search for typed text.
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int row, int column) {
        const QString field = model()->column(column).field;
        if (field == u"SCCJ")
            lookUpManufacturer(model()->sourceRow(row), {}, true);
        else if (field == u"JLDW")
            lookUpUnit(model()->sourceRow(row), {}, true);
    });
    // The connection belongs to the grid's present selection model. Setting another model on the
    // grid would replace that object, and new rows would no longer pick up defaults from the
    // visited row.
    if (grid()->selectionModel())
        connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current) {
                    if (current.isValid())
                        rememberDefaults(model()->sourceRow(current.row()));
                });
    connect(jpButton(), &QPushButton::clicked, this, [this] {
        RegenerateAbbreviations(this, this->db(), model(), QStringLiteral("BM_SP"), QStringLiteral("BM"),
                                QStringLiteral("MC"), QStringLiteral("JP"));
    });

    auto *copy = new QPushButton(QStringLiteral("整行复制(&F)"), this);
    copy->setObjectName(QStringLiteral("btCopyRow"));
    copy->setAutoDefault(false);
    m_paste = new QPushButton(QStringLiteral("整行粘贴(&N)"), this);
    m_paste->setObjectName(QStringLiteral("btPasteRow"));
    m_paste->setAutoDefault(false);
    // There is nothing to paste yet; copyRow enables the button after the first copy.
    m_paste->setEnabled(false);
    buttonLayout()->insertWidget(2, copy);
    buttonLayout()->insertWidget(3, m_paste);
    connect(copy, &QPushButton::clicked, this, &TFormChoiceSP::copyRow);
    connect(m_paste, &QPushButton::clicked, this, &TFormChoiceSP::pasteRow);

    InstallGoodsContextMenu(this);
    // The search items, the mode and the supplier must be in place before reload(), because
    // loadRows reads them to build the query.
    FillGoodsFilterItems(searchField());
    if (m_addNew)
        pagingFooter()->hide();
    // Add-new mode uses 0 and leaves the stored size unread.
    setPageSizeSilently(m_addNew ? 0 : StartPageSize());
    LoadCodeTree(this->db(), tree(), kTreeRootAll, QStringLiteral("器械类别"), {}, QStringLiteral("BM_SPLB"), false,
                 true, kTreeRootTop);
    reload();
    ApplyGridLayout(grid(), objectName());
    if (!isSingleChoice())
        return;
    // This comes after ApplyGridLayout so that the saved layout has no later chance to show the
    // tick column in single choice. A negative index means that the model has no such column.
    if (const int c = model()->columnOf(kTickColumn); c >= 0)
        grid()->setColumnVisible(c, false);
}

RowSet TFormChoiceSP::loadRows(int page, int pageSize, int &recordCount, int &pageCount)
{
    // The empty list is returned before the filter is built, and the record and page counts stay
    // as they were passed in.
    if (m_addNew)
        return OpenEmptyGoodsList(db());
    const LoginContext &ctx = CurrentLogin();
    GoodsPickerFilter f;
    f.category = m_category;
    f.supplier = m_supplier;
    f.limitToSupplier = ctx.LimitGoodsToSupplier;
    // The right is checked on each load and without a message: a denial just reaches the query as
    // a flag.
    f.maySeeAllGoods = !IsRightDenied(ctx, QStringLiteral("SEE_ALL_SP"), RightNotice::Silent, &db());
    f.searchItem = searchField()->currentText();
    // The search text is part of the query rather than a filter on loaded rows, so it is not
    // limited to the page on screen.
    f.searchText = searchBox()->text();
    return OpenGoodsPickerPage(db(), f, pageSize, page, recordCount, pageCount);
}

void TFormChoiceSP::treeNodeChanged(QTreeWidgetItem *item)
{
    if (!item || tree()->property("Tag").toInt() == 1)
        return;
    // The category has two uses: it restricts the query and becomes the LB value of new rows.
    m_category = TreeNodeData(item);
    if (m_category != kTreeRootAll)
        ExpandCodeTreeNode(db(), false, tree(), m_category, {}, QStringLiteral("BM_SPLB"), true);
    reload();
}

void TFormChoiceSP::rememberDefaults(int sourceRow)
{
    const RowSet &rows = model()->rowSet();
    // The row may lie outside the present RowSet; the defaults remembered earlier then stay in
    // force.
    if (sourceRow < 0 || sourceRow >= rows.rowCount())
        return;
    m_lastJLDW = rows.text(sourceRow, u"JLDW");
    m_lastCB = rows.text(sourceRow, u"CB_FLAG");
    m_lastYXQX = rows.value(sourceRow, u"YXQX");
    m_lastJXQX = rows.value(sourceRow, u"JXQX");
}

bool TFormChoiceSP::initNewRow(int sourceRow)
{
    // The category is checked before anything is written, so a refused row is left without values.
    if (!newRowCategoryAllowed(m_category, QStringLiteral("BM_SPLB")))
        return false;
    // The last listed code (before the new row) leads the proposal.
    const QString last = greatestListedCode(sourceRow);
    // With no method remembered the row falls back to A, the first-in-first-out or batch method
    // named in the help text.
    const QString cb = m_lastCB.isEmpty() ? QStringLiteral("A") : m_lastCB;
    setRowValue(sourceRow, QStringLiteral("BM"),
                NextCode(db(), last, m_category, QStringLiteral("0001"), QStringLiteral("lb"), QStringLiteral("BM_SP")));
    setRowValue(sourceRow, QStringLiteral("LB"), m_category);
    setRowValue(sourceRow, QStringLiteral("JLDW"), m_lastJLDW);
    setRowValue(sourceRow, QStringLiteral("CB_FLAG"), cb);
    setRowValue(sourceRow, QStringLiteral("ZP_FLAG"), QStringLiteral("F"));
    setRowValue(sourceRow, QStringLiteral("DZ_FLAG"), QStringLiteral("T"));
    setRowValue(sourceRow, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    // Shelf life and warning period are filled only for method A. With nothing remembered they
    // become 360 and 30; after a visit to a row with A, 720 and no warning period they become 720
    // and 30. After a row with M neither field is written.
    if (cb == u"A") {
        setRowValue(sourceRow, QStringLiteral("YXQX"), m_lastYXQX.isNull() ? QVariant(360) : m_lastYXQX);
        setRowValue(sourceRow, QStringLiteral("JXQX"), m_lastJXQX.isNull() ? QVariant(30) : m_lastJXQX);
    }
    return true;
}

bool TFormChoiceSP::mayDelete(int sourceRow)
{
    // The stored code is checked, not the one now in the cell, since other records can only refer
    // to what was saved. An empty key has nothing to look up, so the row may go without a query.
    const QString code = originalKey(sourceRow);
    return code.isEmpty() || !CheckCodeInUse(db(), QStringLiteral("SPBM"), code, QStringLiteral("器械"));
}

bool TFormChoiceSP::saveRows()
{
    // The right is checked before any write, and a denial is shown to the user.
    if (IsRightDenied(CurrentLogin(), QStringLiteral("SPTZ"), RightNotice::Warn, &db()))
        return false;
    return saveEditedList(QStringLiteral("BM_SP"), GoodsPickerColumns(),
                          {{QStringLiteral("BM"), QStringLiteral("编码")}, {QStringLiteral("LB"), QStringLiteral("类别")}});
}

void TFormChoiceSP::copyRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Each copy replaces the one before. The values are held in the hash itself, so later edits to
    // the source row do not alter what is pasted.
    m_copied.clear();
    for (const QString &field : GoodsPickerColumns())
        if (field != u"BM")
            m_copied.insert(field, model()->rowSet().value(model()->sourceRow(row), field));
    m_paste->setEnabled(true);
}

void TFormChoiceSP::pasteRow()
{
    const int row = currentRow();
    if (row < 0 || m_copied.isEmpty())
        return;
    // The flag keeps valueChanged from deriving fields during the paste. QHash has no fixed order:
    // with a copied JJ of 12 and GZJ of 11, writing JJ last would otherwise turn GZJ into 12. It
    // also keeps the lookups from opening choosers.
    m_pasting = true;
    // Copied fields without a column in the model are skipped.
    for (auto it = m_copied.cbegin(); it != m_copied.cend(); ++it)
        if (const int c = model()->columnOf(it.key()); c >= 0)
            model()->setData(model()->index(row, c), it.value(), Qt::EditRole);
    m_pasting = false;
}

void TFormChoiceSP::valueChanged(int sourceRow, const QString &field)
{
    if (m_pasting)
        return;
    const RowSet &rows = model()->rowSet();
    if (field == u"MC") {
        setRowValue(sourceRow, QStringLiteral("JP"), PinyinInitials(db(), rows.text(sourceRow, u"MC")));
    } else if (field == u"JJ") {
        // The tracking price follows each change of the purchase price, replacing a value typed
        // earlier. Changing GZJ alone leaves JJ as it is.
        setRowValue(sourceRow, QStringLiteral("GZJ"), rows.value(sourceRow, u"JJ"));
    } else if (field == u"SCCJ") {
        const QString text = rows.text(sourceRow, u"SCCJ");
        // Clearing the cell must not open a chooser.
        if (text.isEmpty())
            return;
        lookUpManufacturer(sourceRow, text, false);
    } else if (field == u"JLDW") {
        const QString text = rows.text(sourceRow, u"JLDW");
        if (!text.isEmpty())
            lookUpUnit(sourceRow, text, false);
    }
}

// Typed text is searched first unless always is set. No match keeps the text as typed, one match
// puts the listed name in its place, and several matches open the chooser.
void TFormChoiceSP::lookUpManufacturer(int sourceRow, const QString &text, bool always)
{
    if (!always) {
        const RowSet found = FindTypedCode(db(), QStringLiteral("BM_SCCJ"), text);
        if (found.isEmpty())
            return;
        if (found.rowCount() == 1) {
            setRowValue(sourceRow, QStringLiteral("SCCJ"), found.text(0, u"MC"));
            return;
        }
    }
    QString code, name, licence;
    // The outputs are used only after a confirmed choice; a cancelled chooser leaves the row as it
    // was.
    if (ChooseManufacturer(text, code, name, licence)) {
        setRowValue(sourceRow, QStringLiteral("SCCJ"), name);
        setRowValue(sourceRow, QStringLiteral("XKZH"), licence);
    }
}

// Differs from the manufacturer lookup when nothing matches: an unknown unit opens the chooser,
// just as several matches do, and only a single match is settled without it.
void TFormChoiceSP::lookUpUnit(int sourceRow, const QString &text, bool always)
{
    if (!always) {
        const RowSet found = FindTypedCode(db(), QStringLiteral("BM_JLDW"), text);
        if (found.rowCount() == 1) {
            setRowValue(sourceRow, QStringLiteral("JLDW"), found.text(0, u"MC"));
            return;
        }
    }
    QString code, name;
    if (ChooseCode(QStringLiteral("BM_JLDW"), QStringLiteral("计量单位"), text, code, name))
        setRowValue(sourceRow, QStringLiteral("JLDW"), name);
}

QString TFormChoiceSP::helpText() const
{
    return QStringLiteral("热键：[F1过滤][F2明细][F3器械类别]\n\n成本核算方式：M-移动加权；A-先进先出或批次法；N-不核算");
}

void TFormChoiceSP::done(int result)
{
    // QDialog calls done() for accept and reject alike, so the page size is kept either way.
    // Add-new mode is left out because its 0 would overwrite the user's own setting, and a
    // negative size is not stored.
    if (!m_addNew && pageSize() >= 0)
        DefaultIni().writeInteger(kSection, QStringLiteral("PageSize"), pageSize());
    PickerDialog::done(result);
}

bool TFormChoiceSP::acceptValue(int row, const QString &field, const QVariant &value)
{
    if (field == u"TM") {
        const QString barcode = value.toString().trimmed();
        if (barcode.isEmpty())
            return true;
        // The reference is not const because CheckBarcode works on the row itself and may fill it,
        // which is why the row is read again afterwards.
        RowSet &rows = model()->rowSet();
        const int source = model()->sourceRow(row);
        // The callback lets the check ask the user and counts only Yes as consent. When the check
        // reports the barcode as not handled, the typed value is accepted as it stands.
        const bool handled = CheckBarcode(
            db(), rows, source, QStringLiteral("BM_SP"), barcode,
            [](const QString &question) { return ShowMessageBox(question, kPromptCaption, mb::Question) == IdYes; },
            BarcodeLibraryPath(DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("CodeBarStorage"))));
        // Filled from the barcode library: the row takes the barcode and counts as changed;
        // a barcode the user rejected is not kept.
        return !handled || rows.text(source, u"TM") == barcode;
    }
    // Fields other than the barcode and the code are accepted without a check.
    if (field != u"BM")
        return true;
    const QString code = value.toString().trimmed();
    // Only a code that differs from the row's stored one is looked up, otherwise the record would
    // collide with itself. An empty code passes at this stage.
    return code.isEmpty() || code == originalKey(model()->sourceRow(row)) ||
           !CodeExists(this->db(), QStringLiteral("BM_SP"), code);
}

} // namespace meddesk
