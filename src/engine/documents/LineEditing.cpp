/*
 * Bridges the login and the document lines to the line arithmetic, which works on a LineSettings
 * and a RowSet.
 */
#include "documents/LineEditing.h"

#include "context/LoginContext.h"
#include "documents/DocumentRows.h"

namespace meddesk {

LineSettings LineSettingsOf(const LoginContext &login)
{
    LineSettings s;
    s.priceDecimals = login.PriceDecimals;
    s.qtyDecimals = login.QtyDecimals;
    s.salesAmountDecimals = login.SalesAmountDecimals;
    // Without a tracking field of its own the login tracks prices in DJ, so the price routines get
    // a column name either way.
    s.jjTrackField = login.JJTrackField.isEmpty() ? QStringLiteral("DJ") : login.JJTrackField;
    s.sjTrackField = login.SJTrackField.isEmpty() ? QStringLiteral("DJ") : login.SJTrackField;
    return s;
}

void ApplyOnLine(DocumentRows &lines, int row, const std::function<void(RowSet &line, int lineRow)> &routine)
{
    RowSet work(lines.columns());
    work.appendRow(lines.rows().row(row));
    routine(work, 0);
    // Setting just the cells that differ keeps columns the routine left alone out of the pending
    // changes.
    for (int c = 0; c < work.columnCount(); ++c)
        if (work.value(0, c) != lines.value(row, c))
            lines.setValue(row, c, work.value(0, c));
}

} // namespace meddesk
