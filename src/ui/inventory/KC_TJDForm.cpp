/*
 * Edits a price adjustment document whose grid and header are built from a declaration, and adds a
 * panel that works on many lines at once. One button fills lines with the devices of a category,
 * the other calculates one chosen price for the lines. Both change document().lines directly and
 * then reload the grid. A line filled singly and a line filled by category go through the same
 * FillPriceAdjustmentLine. The period of the document shown last is carried into the next new one.
 */
#include "ui/inventory/KC_TJDForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/inventory/InventoryKinds.h"
#include "documents/inventory/PriceAdjustment.h"
#include "master/CodeLookups.h"
#include "services/ListRoutines.h"
#include "ui/inventory/StockDocumentWindow.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

RowSet DepartmentsAndAll(DocumentWindow &w)
{
    return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, true);
}

// The list depends on the department in the header at the moment of the call, so BMBM has to be
// set before the person is chosen.
RowSet PricerChoices(DocumentWindow &w)
{
    return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, u"BMBM"), QStringLiteral("定价岗"),
                            false);
}

DocumentWindowDeclaration PriceAdjustmentDeclaration()
{
    DocumentWindowDeclaration d = InventoryDeclaration(PriceAdjustmentKind(), QStringLiteral("TFormKC_TJD"));
    d.columns = DeviceLineColumns(true);
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("JJ"), QStringLiteral("最近一次进货价"), 70},
    };
    // Two-level titles: the level above, old and new below; selling prices one to five hidden.
    for (const AdjustedPriceColumn &p : AdjustedPriceColumns()) {
        // The test goes by the column name: P1 would be hidden, while PFJ also starts with P and
        // is exempted by name. Hidden columns still belong to the grid's declaration.
        const bool hidden = p.column.startsWith(u'P') && p.column != u"PFJ";
        d.columns.append({p.oldColumn, p.name + QStringLiteral("|旧"), 60, false, false, GridFooterCell::None, hidden});
        d.columns.append({p.column, p.name + QStringLiteral("|新"), 60, true, false, GridFooterCell::None, hidden});
    }
    // JBRBM names JBRMC as the field for its display name, but BMBM names none. For the code that
    // stands for all departments, afterLoad and departmentChanged write BMMC themselves.
    d.headerFields = {
        {QStringLiteral("BMBM"), QStringLiteral("部    门："), {}, DocumentAction::FocusDepartment, false, DepartmentsAndAll},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("JBRBM"), QStringLiteral("调 价 人："), {}, DocumentAction::FocusPerson, false, PricerChoices,
         QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("SSSJ1"), QStringLiteral("生效日期："), QStringLiteral("DateTimePicker_SSSJ1"),
         DocumentAction::FocusPeriodDate, false, {}, {}, true},
        {QStringLiteral("SSSJ2"), QStringLiteral("至"), QStringLiteral("DateTimePicker_SSSJ2"), DocumentAction::None, false,
         {}, {}, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.barcodeBox = true;
    d.printTitle = QStringLiteral("调价单");
    d.pictureWithStock = true;
    return d;
}

} // namespace

// The base class is built first from the declaration, so the connection and the layout used here
// already exist.
TFormKC_TJD::TFormKC_TJD(QWidget *parent) : DocumentWindow(PriceAdjustmentDeclaration(), parent)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PricePanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_category = AddCategoryBox(connection(), panel, row);
    m_extract = new QPushButton(QStringLiteral("提取[&T]"), panel);
    m_extract->setObjectName(QStringLiteral("BitBtn1"));
    row->addWidget(m_extract);
    m_target = new QComboBox(panel);
    m_target->setObjectName(QStringLiteral("ComboBox_ZK"));
    // The entries must keep the order of AdjustedPriceColumns, because generatePrices finds the
    // price by the index of the entry and not by its data.
    for (const AdjustedPriceColumn &p : AdjustedPriceColumns())
        m_target->addItem(p.name + QStringLiteral("生成幅度"), p.column);
    m_target->setCurrentIndex(1);
    row->addWidget(m_target);
    m_percent = new QLineEdit(panel);
    m_percent->setObjectName(QStringLiteral("Edit_ZK"));
    row->addWidget(m_percent);
    row->addWidget(new QLabel(QStringLiteral("%"), panel));
    m_generate = new QPushButton(QStringLiteral("执行[&R]"), panel);
    m_generate->setObjectName(QStringLiteral("BitBtn2"));
    row->addWidget(m_generate);
    row->addStretch();
    // Puts the panel in third place of the window's vertical layout, counted from zero.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, panel);
    connect(m_extract, &QPushButton::clicked, this, [this] { extractCategory(); });
    connect(m_generate, &QPushButton::clicked, this, [this] { generatePrices(); });
    // The panel is not part of the declaration, so its controls follow the document's state
    // through this function: on loading, on closing, and once now for the state before the first
    // document.
    auto enable = [this] {
        for (QWidget *w : {static_cast<QWidget *>(m_category), static_cast<QWidget *>(m_extract),
                           static_cast<QWidget *>(m_target), static_cast<QWidget *>(m_percent),
                           static_cast<QWidget *>(m_generate)})
            w->setEnabled(isEditable());
    };
    connect(this, &DocumentWindow::documentLoaded, this, enable);
    connect(this, &DocumentWindow::documentClosed, this, enable);
    enable();
}

// For a new document the department comes first, then the remembered period. Having shown a
// document for 1 to 7 May, the next new one starts with those dates; the first new document of the
// window keeps its own.
void TFormKC_TJD::afterLoad(LoadResult result)
{
    Document &doc = document();
    if (result == LoadResult::New)
        ApplyNewDocumentDepartment(*this);
    // A new document starts with the period the window showed last.
    if (result == LoadResult::New && m_from.isValid() && m_to.isValid()) {
        setHeaderValue(QStringLiteral("SSSJ1"), m_from);
        setHeaderValue(QStringLiteral("SSSJ2"), m_to);
    }
    // Read back only after the carried period is written; done earlier, a new document's own dates
    // would replace the remembered ones. Existing documents update the period too.
    m_from = doc.header.dateTime(0, u"SSSJ1");
    m_to = doc.header.dateTime(0, u"SSSJ2");
    if (doc.header.text(0, u"BMBM") == kAllCode)
        setHeaderValue(QStringLiteral("BMMC"), kAllName);
}

void TFormKC_TJD::afterGoodsFilled(int row, const RowSet &goods)
{
    FillPriceAdjustmentLine(document().lines, row, goods);
}

// Repeats the naming rule of afterLoad for a department changed by hand.
void TFormKC_TJD::departmentChanged()
{
    if (document().header.text(0, u"BMBM") == kAllCode)
        setHeaderValue(QStringLiteral("BMMC"), kAllName);
}

// Asks only when the document can be edited. The result is false when the user declines or the
// category yields no device, although in the latter case the lines are still reloaded.
bool TFormKC_TJD::extractCategory()
{
    if (!isEditable()
        || ShowMessageBox(QStringLiteral("您确信要提取选中类别中的全部器械吗?"), kPromptCaption, mb::Question) != IdYes)
        return false;
    const RowSet devices = DiscountableDevices(connection(), m_category->currentData().toString());
    DocumentRows &lines = document().lines;
    int row = currentLine();
    for (int d = 0; d < devices.rowCount(); ++d) {
        // Checked anew for each device: a line without SPBM is used up first, otherwise one is
        // appended. With five lines present, the appended one gets XH 6, as the count is taken
        // after appending.
        if (row < 0 || row >= lines.rowCount() || !lines.text(row, u"SPBM").isEmpty()) {
            row = lines.appendRow();
            lines.setValue(row, u"ID", document().number);
            lines.setValue(row, u"XH", static_cast<long long>(lines.rowCount()));
        }
        // FillPriceAdjustmentLine expects the device as a row set of its own, so each row is
        // copied into a set with the same columns.
        RowSet one(devices.columns());
        one.appendRow(devices.row(d));
        FillPriceAdjustmentLine(lines, row, one);
    }
    reloadLines(0);
    return devices.rowCount() > 0;
}

// Hands the percentage on as typed, together with the caption of the target for use with it. When
// the generation is refused, the focus goes to the target box and the grid is not reloaded.
bool TFormKC_TJD::generatePrices()
{
    if (!isEditable())
        return false;
    // A box without a selection reports -1, which would be an invalid list index; the first price
    // is taken then.
    const int index = std::max(m_target->currentIndex(), 0);
    if (!GenerateAdjustedPrices(document().lines, AdjustedPriceColumns().at(index), m_percent->text(),
                                m_target->currentText(), CurrentLogin().PriceDecimals)) {
        m_target->setFocus();
        return false;
    }
    reloadLines();
    return true;
}

} // namespace meddesk
