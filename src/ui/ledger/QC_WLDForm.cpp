/*
 * Enters opening balances by partner, each line with its amounts, department and person. A typed
 * cell goes through lineValueTyped to the handling of its column, while the grid's edit buttons
 * and hot key 401 go to the pickers. Both ways write to the document's lines, and the ledger
 * routines then work out what depends on the partner, kind or amount. The pickers refresh the grid
 * themselves, whereas typed entries report by their result whether the value was taken. The
 * department has to be entered before the person, because the employee search runs within it.
 */
#include "ui/ledger/QC_WLDForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/DocumentRows.h"
#include "ledger/OpeningDocuments.h"
#include "services/LineArithmetic.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/VoucherEditor.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>

namespace meddesk {

namespace {

QList<GridColumn> PartnerLineColumns()
{
    GridColumn xh = OpeningGridColumn("XH", QStringLiteral("序号"), 28, false);
    GridColumn djlx = OpeningGridColumn("DJLX", QStringLiteral("单据类型"), 90, false);
    GridColumn djid = OpeningGridColumn("DJID", QStringLiteral("单据编号"), 110, false);
    GridColumn djrq = OpeningGridColumn("DJRQ", QStringLiteral("开单日期"), 80, false);
    // Works through pointers on the local columns and must come before the return, which copies
    // them into the list.
    for (GridColumn *g : {&djlx, &djid, &djrq})
        g->visible = false;
    djrq.displayFormat = QStringLiteral("YYYY/MM/DD");
    GridColumn dwbm = OpeningGridColumn("DWBM", QStringLiteral("往来单位|编码"), 80, true);
    dwbm.editButton = true;
    dwbm.footer = GridFooterCell{GridFooterCell::Text, QStringLiteral("合 计")};
    GridColumn kxlx = OpeningGridColumn("KXLX", QStringLiteral("款项类型"), 80, true);
    GridColumn wjs = OpeningGridColumn("WJS", QStringLiteral("未结算金额"), 90, true, true);
    // Left empty here; refreshFooters writes the total into it.
    wjs.footer = GridFooterCell{GridFooterCell::Text, QString()};
    GridColumn jsqz = OpeningGridColumn("JSQZ", QStringLiteral("结算期至"), 80, true);
    jsqz.displayFormat = QStringLiteral("YYYY/MM/DD");
    GridColumn bmbm = OpeningGridColumn("BMBM", QStringLiteral("部门编码"), 70, true);
    bmbm.editButton = true;
    GridColumn jbr = OpeningGridColumn("JBRMC", QStringLiteral("经办人"), 70, true);
    jbr.editButton = true;
    GridColumn zdr = OpeningGridColumn("ZDR", QStringLiteral("制单人"), 60, false);
    GridColumn shr = OpeningGridColumn("SHR", QStringLiteral("审核人"), 60, false);
    zdr.visible = shr.visible = false;
    return {xh,
            djlx,
            djid,
            djrq,
            dwbm,
            OpeningGridColumn("DWMC", QStringLiteral("往来单位|名称"), 160, false),
            kxlx,
            OpeningGridColumn("YJS", QStringLiteral("应结算金额"), 90, true, true),
            OpeningGridColumn("EJS", QStringLiteral("已结算金额"), 90, false, true),
            wjs,
            jsqz,
            bmbm,
            OpeningGridColumn("BMMC", QStringLiteral("部门名称"), 90, false),
            jbr,
            zdr,
            shr,
            OpeningGridColumn("BZ", QStringLiteral("备注"), 300, true)};
}

} // namespace

TFormQC_WLD::TFormQC_WLD(QWidget *parent, Connection *db)
    : OpeningDocumentWindow(OpeningPartnerKind(), QStringLiteral("TFormQC_WLD"), PartnerLineColumns(), parent, db)
{
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int row, int column) {
        // The grid's row may differ from the row in the document. The pickers write to the
        // document, so the row is translated first.
        const int r = lineModel()->sourceRow(row);
        const QString field = lineModel()->column(column).field;
        if (field == u"DWBM")
            pickPartner(r);
        else if (field == u"BMBM")
            pickDepartment(r);
        else if (field == u"JBRMC")
            pickPerson(r);
    });
    // The last entry of the list is opened; with an empty list no number is opened.
    if (numberList()->count() > 0)
        openNumber(numberList()->itemText(numberList()->count() - 1));
}

void TFormQC_WLD::afterLoad(LoadResult result)
{
    if (result == LoadResult::New && document().lines.rowCount() > 0) {
        // Row 0 of a new document gets the same preparation as an appended line. This changes the
        // document and not the grid, hence the reload before the focus is set.
        PrepareOpeningPartnerLine(document().lines, 0, document().number, CurrentLogin().WorkingDate);
        reloadGrid(0);
        focusLine(0, QStringLiteral("DWBM"));
    }
    refreshFooters();
}

bool TFormQC_WLD::lineAppended(int row)
{
    PrepareOpeningPartnerLine(document().lines, row, document().number, CurrentLogin().WorkingDate);
    return true;
}

void TFormQC_WLD::refreshFooters()
{
    // Adds up WJS over the document's lines, so two lines of 100.00 and 50.50 give 150.50. Without
    // an open document nothing is added.
    Decimal total;
    const Document &doc = document();
    if (doc.isOpen())
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            total += doc.lines.decimal(r, u"WJS");
    setFooterText(QStringLiteral("WJS"), FormatNumber(12, 2, false, total));
}

bool TFormQC_WLD::lineValueTyped(int row, const QString &field, const QVariant &value)
{
    DocumentRows &lines = document().lines;
    // The comparisons below use capitals, so the field name is brought to capitals first and also
    // stored under that spelling.
    const QString f = field.toUpper();
    const QString text = value.toString().trimmed();
    if (f == u"DWBM")
        return partnerTyped(row, text);
    if (f == u"BMBM")
        return departmentTyped(row, text);
    if (f == u"JBRMC")
        return personTyped(row, text);
    if (f == u"KXLX") {
        // An empty text is stored as null. The value goes in first, because
        // OpeningPartnerKindChanged is handed the line and not the typed text.
        lines.setValue(row, u"KXLX", text.isEmpty() ? QVariant() : QVariant(text));
        OpeningPartnerKindChanged(lines, row, CurrentLogin().WorkingDate);
        return true;
    }
    if (f == u"YJS" || f == u"EJS" || f == u"WJS") {
        Decimal amount;
        // A true result ends the entry before the line is touched, so the old amount stays.
        if (ParseBcdText(2, TypedCellText(value), f, amount))
            return false;
        lines.setValue(row, f, QVariant::fromValue(amount));
        // After a change of YJS or EJS the ledger routine brings the line into step; a typed WJS
        // is kept as entered.
        if (f != u"WJS")
            OpeningPartnerAmountChanged(lines, row);
        return true;
    }
    lines.setValue(row, f, value);
    return true;
}

bool TFormQC_WLD::applyPartner(int row, RowSet partners, bool pick)
{
    // Row 0 is taken unless several partners were found and the caller wants a choice. Typing
    // passes true for pick; pickPartner passes false, as the user has already chosen there.
    int chosen = 0;
    if (partners.rowCount() > 1 && pick)
        PickPartnerFromList(connection(), partners, chosen);
    ApplyOpeningPartner(connection(), document().lines, row, partners, chosen, CurrentLogin().WorkingDate);
    return true;
}

bool TFormQC_WLD::partnerTyped(int row, const QString &text)
{
    if (text.isEmpty())
        return false;
    const RowSet found = FindOpeningPartners(connection(), text, false);
    if (found.isEmpty()) {
        ShowMessageBox(kNoMatchingPartnerText, kPromptCaptionColon, mb::Warning);
        DocumentRows &lines = document().lines;
        // Without a match the partner and person of the line are cleared, so that no details of
        // the earlier partner remain, and KXLX is set to 应收账款. The result is false although the
        // line has changed.
        for (const char *c : {"DWBM", "DWMC", "JBRMC"})
            lines.setValue(row, QString::fromLatin1(c), QVariant());
        lines.setValue(row, u"KXLX", QStringLiteral("应收账款"));
        return false;
    }
    return applyPartner(row, found, true);
}

bool TFormQC_WLD::pickPartner(int row)
{
    if (!isEditable() || row < 0)
        return false;
    QString code;
    QString name;
    if (!ChoosePartner(QStringLiteral("GHS"), code, name) || code.isEmpty())
        return false;
    // The picker gives just a code and a name, while ApplyOpeningPartner needs the partner's row,
    // so the code is looked up again. The last argument is true here and false for typed text.
    const RowSet found = FindOpeningPartners(connection(), code, true);
    if (found.isEmpty())
        return false;
    applyPartner(row, found, false);
    reloadGrid(row);
    refreshFooters();
    return true;
}

bool TFormQC_WLD::departmentTyped(int row, const QString &text)
{
    if (text.isEmpty())
        return false;
    DocumentRows &lines = document().lines;
    const RowSet found = OpeningLineDepartment(connection(), text);
    // The first match is taken without asking. No match opens the picker, and its result becomes
    // the result of the entry.
    if (!found.isEmpty()) {
        lines.setValue(row, u"BMBM", found.text(0, u"BM"));
        lines.setValue(row, u"BMMC", found.text(0, u"MC"));
        return true;
    }
    return pickDepartment(row);
}

bool TFormQC_WLD::pickDepartment(int row)
{
    if (!isEditable() || row < 0)
        return false;
    QString code;
    QString name;
    if (!ChooseDepartment(code, name) || code.isEmpty())
        return false;
    document().lines.setValue(row, u"BMBM", code);
    document().lines.setValue(row, u"BMMC", name);
    // The two values went straight to the document, so the grid row has to be shown anew.
    showLine(row);
    return true;
}

bool TFormQC_WLD::personTyped(int row, const QString &text)
{
    if (text.isEmpty())
        return false;
    DocumentRows &lines = document().lines;
    const QString dept = lines.text(row, u"BMBM");
    // A true result means the department is missing: the focus moves to its cell and no person is
    // looked up.
    if (CheckRequired(dept, QStringLiteral("部门"))) {
        focusLine(row, QStringLiteral("BMBM"));
        return false;
    }
    const RowSet found = OpeningLineEmployee(connection(), dept, text);
    if (!found.isEmpty()) {
        // The line keeps the person's name and not the code, which is why the name is what must
        // not be empty after the picker below.
        lines.setValue(row, u"JBRMC", found.text(0, u"MC"));
        return true;
    }
    QString code;
    QString name;
    if (!ChooseEmployee(QStringLiteral("员工"), text, dept, code, name) || name.isEmpty())
        return false;
    lines.setValue(row, u"JBRMC", name);
    return true;
}

bool TFormQC_WLD::pickPerson(int row)
{
    if (!isEditable() || row < 0)
        return false;
    DocumentRows &lines = document().lines;
    const QString dept = lines.text(row, u"BMBM");
    // Same department rule as in personTyped, repeated because the edit button comes straight to
    // this method.
    if (CheckRequired(dept, QStringLiteral("部门"))) {
        focusLine(row, QStringLiteral("BMBM"));
        return false;
    }
    QString code;
    QString name;
    if (!ChooseEmployee(QStringLiteral("员工"), QString(), dept, code, name) || name.isEmpty())
        return false;
    lines.setValue(row, u"JBRMC", name);
    showLine(row);
    return true;
}

bool TFormQC_WLD::runHotKeyAction(int action)
{
    // 401: the grid at the partner column and its picker.
    if (action == 401 && isEditable()) {
        // With no current cell the row can be negative; it is raised to 0 then, as pickPartner
        // refuses negative rows.
        const int row = std::max(currentLine(), 0);
        focusLine(row, QStringLiteral("DWBM"));
        return pickPartner(row);
    }
    return OpeningDocumentWindow::runHotKeyAction(action);
}

} // namespace meddesk
