/*
 * Fills batch, serial, price and quantity columns of the document's lines from stock, and opens
 * the stock view for a line's goods. The methods write straight into the window's line rows, then
 * go through the line editor in a fixed order: recalculate the changed lines, show them, refresh
 * the totals. The three dialog methods work on the editor's current line and return true once the
 * request was handled, even if the user cancelled; false means the action does not apply or the
 * line holds no goods.
 */
#include "ui/kit/DocumentLineBatches.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/StockBatches.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/InputPSID1Form.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/DeviceHistoryForms.h"

#include <QDateEdit>

#include <memory>

namespace meddesk {

DocumentLineBatches::DocumentLineBatches(DocumentWindow &window, LineBatchHooks &hooks)
    : QObject(&window), m_w(window), m_hooks(hooks)
{
}

QString DocumentLineBatches::defaultStockWarehouse(int row) const
{
    const Document &doc = m_w.m_doc;
    const StockLeg &leg = m_w.kind().lineLeg();
    return leg.warehouseFromLine ? doc.lines.text(row, u"CKBM") : doc.header.text(0, leg.warehouseColumn);
}

// A row out of range, such as the -1 the editor gives without a current cell, fails silently. A
// blank or all-space code fails through CheckRequired and puts the cursor on SPBM, so callers just
// return.
bool DocumentLineBatches::lineHasGoods(int row)
{
    const DocumentRows &lines = m_w.m_doc.lines;
    if (row < 0 || row >= lines.rowCount())
        return false;
    if (CheckRequired(lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码"))) {
        m_w.lineEditor().focusLine(row, QStringLiteral("SPBM"));
        return false;
    }
    return true;
}

bool DocumentLineBatches::takeBatches(int row, const QString &quantityText)
{
    Document &doc = m_w.m_doc;
    DocumentLineEditor &editor = m_w.lineEditor();
    if (!m_w.isEditable() || row < 0 || row >= doc.lines.rowCount())
        return false;
    BatchTakingSettings settings;
    settings.stockDept = m_w.headerPanel().stockDept();
    settings.warehouse = defaultStockWarehouse(row);
    settings.qtyDecimals = CurrentLogin().QtyDecimals;
    // The hook runs after the defaults are filled in, so it can override the department, warehouse
    // or decimals for this row.
    m_hooks.adjustBatchSettings(row, settings);
    QList<int> touched;
    CheckFailure failure;
    if (!TakeStockBatches(m_w.connection(), doc.lines, row, quantityText, settings, &touched, &failure)) {
        if (failure.column == u"SPBM")
            editor.focusLine(row, QStringLiteral("SPBM"));
        return false;
    }
    // Taking batches can change more than the typed row, so each touched line is recalculated
    // before the grid shows it: from the price where lines have DJ, else from the quantity.
    for (int r : touched)
        editor.recalcLine(r, doc.lines.hasColumn(u"DJ") ? QStringLiteral("DJ") : QStringLiteral("SL"));
    editor.reload(row);
    editor.refreshTotals(TotalsMode::Line, row);
    return true;
}

bool DocumentLineBatches::chooseBatch()
{
    if (m_w.kind().lineLeg().direction != StockDirection::Outgoing && !m_w.m_decl.batchPickerIncoming)
        return false;
    DocumentLineEditor &editor = m_w.lineEditor();
    DocumentRows &lines = m_w.m_doc.lines;
    const int row = editor.currentLine();
    if (!lineHasGoods(row))
        return false;
    TChoiceSCPH choice;
    choice.CKBM = m_hooks.lineStockWarehouse(row);
    if (!ChooseBatch(choice, m_w.headerPanel().stockDept(), lines.text(row, u"SPBM"),
                     DateText(m_w.headerPanel().dateBox()->date()), m_w.kind().kind))
        return true;
    {
        // Recalculation is paused while the batch's columns go in one by one. The scope must close
        // before recalcLine below, which works with the same guards.
        RecalcGuard::Pause recalc(editor.guards().recalc);
        const std::pair<const char *, QString> values[] = {
            {"SCPH", choice.SCPH}, {"SCRQ", choice.SCRQ}, {"YXQZ", choice.YXQZ}, {"MJPH", choice.MJPH},
            {"MJRQ", choice.MJRQ}, {"MJXQ", choice.MJXQ}, {"PSID", choice.PSID}, {"JGBM", choice.JGBM}};
        for (const auto &[column, text] : values) {
            const QString c = QString::fromLatin1(column);
            if (!lines.hasColumn(c))
                continue;
            const int index = lines.indexOf(c);
            // An empty date is stored as null instead of being parsed. Empty values are written
            // too, so nothing of a previously chosen batch stays in these columns.
            if (lines.columns()[index].type == FieldType::DateTime)
                lines.setValue(row, index, text.isEmpty() ? QVariant() : QVariant(ParseDateTime(text)));
            else
                lines.setValue(row, index, text);
        }
        if (m_w.kind().lineLeg().warehouseFromLine && !choice.CKBM.isEmpty()) {
            lines.setValue(row, u"CKBM", choice.CKBM);
            if (lines.hasColumn(u"CKMC"))
                lines.setValue(row, u"CKMC", choice.CKMC);
        }
    }
    // The batch's cost becomes the line's price, even when it is zero; lines without DJ need no
    // recalculation here.
    if (lines.hasColumn(u"DJ")) {
        lines.setValue(row, u"DJ", QVariant::fromValue(choice.CBJJ));
        editor.recalcLine(row, QStringLiteral("DJ"));
    }
    editor.showLine(row);
    editor.refreshTotals();
    return true;
}

bool DocumentLineBatches::chooseSerials()
{
    DocumentLineEditor &editor = m_w.lineEditor();
    DocumentRows &lines = m_w.m_doc.lines;
    const int row = editor.currentLine();
    if (!lineHasGoods(row) || !lines.hasColumn(u"PSID"))
        return false;
    const bool hasCode = lines.hasColumn(u"JGBM");
    RowSet chosen;
    if (m_w.kind().lineLeg().direction == StockDirection::Outgoing) {
        TFormInputPSID2 dialog(&m_w, m_w.connection(), false, m_w.headerPanel().stockDept(),
                               m_hooks.lineStockWarehouse(row), lines.snapshot(), row);
        if (dialog.exec() != QDialog::Accepted)
            return true;
        chosen = dialog.chosenRows();
    } else {
        TFormInputPSID1 dialog(&m_w, lines.text(row, u"PSID"), hasCode ? lines.text(row, u"JGBM") : QString());
        if (dialog.exec() != QDialog::Accepted)
            return true;
        chosen = dialog.rows();
    }
    if (chosen.isEmpty())
        return true;
    // The line takes the first serial; each further serial gets a copy of the line, each of 1.
    const QList<QVariant> original = lines.rows().row(row);
    // The original values are copied before the loop because its first pass already changes the
    // line. With three serials on a document of six lines, the current line takes the first, and
    // two appended copies take the others with XH 7 and 8.
    for (int s = 0; s < chosen.rowCount(); ++s) {
        int line = row;
        if (s > 0) {
            line = lines.appendRow();
            for (int c = 0; c < lines.columnCount(); ++c)
                lines.setValue(line, c, original[c]);
            // The copied values include the source line's XH, so it is replaced by the new row
            // count.
            lines.setValue(line, u"XH", static_cast<long long>(lines.rowCount()));
        }
        {
            RecalcGuard::Pause recalc(editor.guards().recalc);
            lines.setValue(line, u"PSID", chosen.text(s, u"PSID"));
            if (hasCode && chosen.hasColumn(u"JGBM"))
                lines.setValue(line, u"JGBM", chosen.text(s, u"JGBM"));
            // A missing or zero cost keeps the price the line already had.
            if (chosen.hasColumn(u"CBJJ") && lines.hasColumn(u"DJ") && !chosen.decimal(s, u"CBJJ").isZero())
                lines.setValue(line, u"DJ", QVariant::fromValue(chosen.decimal(s, u"CBJJ")));
            lines.setValue(line, u"SL", QVariant::fromValue(Decimal(1)));
        }
        editor.recalcLine(line, QStringLiteral("SL"));
    }
    // The number of rows may have grown, so the grid is reloaded instead of just one line being
    // redrawn.
    editor.reload(row);
    editor.refreshTotals();
    return true;
}

bool DocumentLineBatches::showStockDistribution()
{
    const int row = m_w.lineEditor().currentLine();
    if (!lineHasGoods(row))
        return false;
    // The form has the window as parent, but the unique_ptr deletes it when this call ends, so
    // closed forms do not pile up under the window.
    std::unique_ptr<TFormKc006> form(TFormKc006::CreateForSP(&m_w, m_w.m_doc.lines.text(row, u"SPBM"), QString()));
    form->exec();
    return true;
}

} // namespace meddesk
