/*
 * Shows one set of document lines as two grids, one for each value of POS, and lets amounts be set
 * against each other between them. Choosing a type, a partner or a department lists both sides
 * afresh through listSide, which rebuilds the lines and renumbers them. Both grids work on the
 * same rows through filters made of row numbers, so showSides must follow whatever adds, removes
 * or moves lines. Typed amounts from either grid end up in the document, where beforeTotals
 * mirrors them before the totals are formed.
 */
#include "ui/settlement/JS_HXDForm.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "documents/settlement/WriteOff.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const DocumentKind &Kind()
{
    static const DocumentKind kind = WriteOffKind();
    return kind;
}

DocumentWindowDeclaration Declaration()
{
    DocumentWindowDeclaration d;
    d.kind = Kind();
    d.objectName = QStringLiteral("TFormJS_HXD");
    d.lineKind = LineKind::Stock;
    d.columns = SettledLineColumns(kWriteOffAmountCaption);
    d.headerFields = {{QStringLiteral("DWBM"), QStringLiteral("往来单位："), {}, DocumentAction::FocusPartner},
                      {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true}};
    d.headerFields += SettlementDepartmentPersonFields();
    d.headerFields += QList<DocumentHeaderField>{
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.voucherView = true;
    // Always enabled; it shows the voucher of an audited write-off only.
    d.voucherViewAlways = true;
    d.hotKeyActions = {101, 421, 701, 702, 102, 111, 121, 161, 352, 401, 501, 502};
    d.fixedLines = true;
    d.columnSettings = false;
    d.printAmountColumn = QStringLiteral("ZJE");
    d.lineFocusColumn = QStringLiteral("XJS");
    d.footerTextColumn = QStringLiteral("DJID");
    d.footerText = QStringLiteral("合 计");
    return d;
}

MoneyWindowTerms Terms()
{
    MoneyWindowTerms t;
    t.partnerKind = QStringLiteral("GHS");
    return t;
}

// Gives document row numbers in ascending order, ready for use as a grid filter: POS values 1, 1,
// 2 give {0, 1} for side 1 and {2} for side 2. A side without lines gives an empty list.
QList<int> rowsOfSide(const DocumentRows &lines, int side)
{
    QList<int> rows;
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.integer(r, u"POS") == side)
            rows << r;
    return rows;
}

} // namespace

TFormJS_HXD::TFormJS_HXD(QWidget *parent) : MoneyDocumentWindow(Declaration(), Terms(), parent)
{
    // No export on the write-off.
    if (auto *exportButton = findChild<QToolButton *>(QStringLiteral("tbDC")))
        exportButton->hide();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("WriteOffPanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("核销类型："), panel));
    m_type = new QComboBox(panel);
    m_type->setObjectName(QStringLiteral("ComboBox1"));
    m_type->addItems(WriteOffTypes());
    m_type->setProperty("Tag", 9);
    row->addWidget(m_type);
    m_byDepartment = new QCheckBox(QStringLiteral("分部门核销"), panel);
    m_byDepartment->setObjectName(QStringLiteral("CheckBox1"));
    row->addWidget(m_byDepartment);
    // The panel and the row are captured by reference because this runs inside the constructor
    // alone; the click handlers outlive it and so take the side by value.
    auto addButtons = [&](int side) {
        QToolButton *allocate = AddBarButton(panel, row, QStringLiteral("tbAuto%1").arg(side), QStringLiteral("自动分配"));
        QToolButton *refresh = AddBarButton(panel, row, QStringLiteral("tbRefresh%1").arg(side), QStringLiteral("刷新"));
        connect(allocate, &QToolButton::clicked, this, [this, side] { autoAllocate(side); });
        connect(refresh, &QToolButton::clicked, this, [this, side] {
            if (isEditable())
                listSide(side);
        });
        return std::pair{allocate, refresh};
    };
    const auto first = addButtons(1);
    const auto second = addButtons(2);
    m_side2Buttons[0] = second.first;
    m_side2Buttons[1] = second.second;
    Q_UNUSED(first);
    row->addStretch();

    // The second side: a view of the same lines, its typed amounts going through the document.
    m_second = new GridModel(this);
    m_second->setColumns(lineModel()->columns());
    m_second->setRowView(&document().lines.rows());
    m_second->setInsertAllowed(false);
    m_second->setEditFilter([this](int row, int column, const QVariant &value) {
        const int r = m_second->sourceRow(row);
        const QString field = m_second->column(column).field;
        if (r >= 0 && !field.isEmpty())
            setLineValue(r, field, value);
        return false;
    });
    m_secondGrid = new DataGrid(this);
    m_secondGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_secondGrid->setGridModel(m_second);
    // Inserting the panel pushes the main grid down by one, which is why the second grid goes in
    // at +2: a grid at 2 gives panel 2, grid 3, second grid 4.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout())) {
        const int at = main->indexOf(grid());
        main->insertWidget(at, panel);
        main->insertWidget(at + 2, m_secondGrid, 1);
    }
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { typeChanged(index); });
    // Toggling records the choice in the document state but lists nothing; the lines follow at the
    // next listSide, which reads the box itself.
    connect(m_byDepartment, &QCheckBox::toggled, this, [this](bool on) {
        if (document().isOpen())
            document().state.insert(kByDepartmentState, on);
    });
    // Virtual calls made during the base constructor do not reach this class, so the saved choice
    // is read here, once the box exists.
    readChoices();
    showSides();
}

void TFormJS_HXD::readChoices()
{
    m_byDepartment->setChecked(DefaultIni().readBool(QStringLiteral("HXD"), QStringLiteral("FBM"), true));
}

void TFormJS_HXD::writeChoices()
{
    DefaultIni().writeBool(QStringLiteral("HXD"), QStringLiteral("FBM"), m_byDepartment->isChecked());
}

void TFormJS_HXD::afterLoad(LoadResult result)
{
    Document &doc = document();
    // A new document takes the type standing in the box, while a loaded one puts its own type
    // there. That change must not reach typeChanged, which would replace the stored lines of an
    // editable document with newly listed ones.
    m_loading = true;
    if (result == LoadResult::New) {
        doc.header.setValue(0, u"LX", QString::number(m_type->currentIndex()));
    } else {
        const QSignalBlocker blocker(m_type);
        // Empty or non-numeric text becomes 0, and a number outside the range moves to the nearest
        // end, so "7" selects index 4.
        m_type->setCurrentIndex(std::clamp(doc.header.text(0, u"LX").toInt(), 0, 4));
    }
    doc.state.insert(kByDepartmentState, m_byDepartment->isChecked());
    m_loading = false;
    showSides();
}

void TFormJS_HXD::typeChanged(int index)
{
    Document &doc = document();
    if (m_loading || !isEditable())
        return;
    // LX keeps the position in WriteOffTypes() as text, so reordering that list would change the
    // meaning of saved documents.
    doc.header.setValue(0, u"LX", QString::number(index));
    listSide(1);
    listSide(2);
}

void TFormJS_HXD::partnerApplied()
{
    listSide(1);
    listSide(2);
}

// The department is an argument of the listing, so both sides are replaced, along with amounts
// already entered on them.
void TFormJS_HXD::departmentChanged()
{
    listSide(1);
    listSide(2);
}

// Replaces one side with a fresh listing and carries the other over with its amounts, by emptying
// the lines and building them again in order.
void TFormJS_HXD::listSide(int side)
{
    Document &doc = document();
    if (!isEditable())
        return;
    const int type = m_type->currentIndex();
    const RowSet listed = ListWriteOffSide(connection(), type, side,
                                           {doc.header.text(0, u"DWBM"), doc.header.text(0, u"BMBM"),
                                            m_byDepartment->isChecked(), doc.header.dateTime(0, u"RQ").date()});
    // The other side stays; the lines hold the first side, then the second.
    QList<QList<QVariant>> kept;
    // The values are copied out before the lines are emptied, since row numbers mean nothing
    // afterwards.
    for (int r : rowsOfSide(doc.lines, side == 1 ? 2 : 1))
        kept << doc.lines.rows().row(r);
    while (doc.lines.rowCount() > 0)
        doc.lines.removeRow(doc.lines.rowCount() - 1);
    auto appendListed = [&] {
        for (int r = 0; r < listed.rowCount(); ++r) {
            const int o = doc.lines.appendRow();
            // Listed columns are matched by name and those the lines lack are skipped; kept rows
            // came from these same lines, so they go back by column position.
            for (const RowSetColumn &c : listed.columns())
                if (doc.lines.hasColumn(c.name))
                    doc.lines.setValue(o, c.name, listed.value(r, c.name));
        }
    };
    auto appendKept = [&] {
        for (const QList<QVariant> &values : std::as_const(kept)) {
            const int o = doc.lines.appendRow();
            for (int c = 0; c < values.size(); ++c)
                doc.lines.setValue(o, c, values[c]);
        }
    };
    if (side == 1) {
        appendListed();
        appendKept();
    } else {
        appendKept();
        appendListed();
    }
    // Numbering runs through both sides: if side 1 shrinks from three lines to one and side 2
    // keeps two, the kept lines change from 4 and 5 to 2 and 3.
    for (int r = 0; r < doc.lines.rowCount(); ++r) {
        doc.lines.setValue(r, u"ID", doc.number);
        doc.lines.setValue(r, u"XH", static_cast<long long>(r + 1));
    }
    reloadLines(0);
    refreshTotals();
    showSides();
}

// The result tells whether an allocation was run, not whether an amount changed; it is false for a
// read-only document or a side without lines.
bool TFormJS_HXD::autoAllocate(int side)
{
    Document &doc = document();
    if (!isEditable() || rowsOfSide(doc.lines, side).isEmpty())
        return false;
    AutoAllocateWriteOff(doc.lines, side);
    linesChanged();
    refreshTotals();
    showSides();
    return true;
}

// The mirrored amount is written before the totals are formed so that they include it. The range
// test covers calls that concern no particular line.
void TFormJS_HXD::beforeTotals(TotalsMode mode, int row)
{
    // A typed amount goes to the other side too when that side has one line.
    if (mode == TotalsMode::Line && row >= 0 && row < document().lines.rowCount())
        MirrorWriteOffAmount(document().lines, row);
}

void TFormJS_HXD::totalsRefreshed()
{
    showSides();
}

void TFormJS_HXD::docStateRefreshed()
{
    MoneyDocumentWindow::docStateRefreshed();
    const bool editable = isEditable();
    m_type->setEnabled(editable);
    for (QToolButton *b : findChildren<QToolButton *>())
        if (b->objectName().startsWith(u"tbAuto") || b->objectName().startsWith(u"tbRefresh"))
            b->setEnabled(editable);
    m_second->setReadOnly(!editable);
    // The second side's columns are locked as the first side's are.
    GridModel *first = lineModel();
    // Matching by index works because the second model took its columns from the first in the
    // constructor. Columns whose lock already agrees are left alone.
    for (int c = 0; c < first->columns().size() && c < m_second->columns().size(); ++c) {
        const bool locked = first->column(c).readOnly;
        if (m_second->column(c).readOnly != locked)
            m_second->updateColumn(c, [locked](GridColumn &column) { column.readOnly = locked; });
    }
    showSides();
}

void TFormJS_HXD::afterPosted(PostAction, bool)
{
    showSides();
}

void TFormJS_HXD::showSides()
{
    const Document &doc = document();
    if (!m_second)
        return;
    // An empty filter list hides all rows, so a closed document leaves both grids blank.
    if (!doc.isOpen()) {
        lineModel()->setRowFilter(QList<int>{});
        m_second->setRowFilter(QList<int>{});
        return;
    }
    // A line whose POS is neither 1 nor 2 would appear in neither grid, though it stays in the
    // document.
    lineModel()->setRowFilter(rowsOfSide(doc.lines, 1));
    m_second->setRowFilter(rowsOfSide(doc.lines, 2));
}

} // namespace meddesk
