/*
 * Fills CKBM and CKMC on document lines and remembers the last pair picked by hand. choose sets
 * that pair, assign falls back on it, and departmentChanged drops it before it reassigns the
 * lines.
 */
#include "ui/kit/LineWarehouses.h"

#include "master/CodeLookups.h"
#include "services/Defaults.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <exception>

namespace meddesk {

void LineWarehouses::assign(int row)
{
    Document &doc = m_window.document();
    Warehouse w = m_window.defaultWarehouse();
    if (w.code.isEmpty() && !m_window.stockDept().isEmpty()) {
        // A failing lookup counts as no warehouse, so the last chosen one still gets its turn
        // below.
        try {
            w = DefaultWarehouse(m_window.connection(), m_window.stockDept(), doc.lines.text(row, u"CCTJ"));
        } catch (const std::exception &) {
            w = {};
        }
    }
    if (w.code.isEmpty())
        w = {m_code, m_name};
    // Nothing found: the line keeps the values it had.
    if (w.code.isEmpty())
        return;
    doc.lines.setValue(row, u"CKBM", w.code);
    doc.lines.setValue(row, u"CKMC", w.name);
}

void LineWarehouses::departmentChanged()
{
    forget();
    Document &doc = m_window.document();
    for (int r = 0; r < doc.lines.rowCount(); ++r)
        if (!doc.lines.text(r, u"SPBM").isEmpty()) {
            // Blanked first because assign writes nothing when it finds no warehouse, and the old
            // department's one would remain.
            doc.lines.setValue(r, u"CKBM", QVariant());
            doc.lines.setValue(r, u"CKMC", QVariant());
            assign(r);
        }
    showColumns();
}

void LineWarehouses::showColumns()
{
    ShowWarehouseColumns(m_window.grid(), m_window.defaultWarehouse().code.isEmpty() || m_window.document().isAudited());
}

bool LineWarehouses::choose(int row, const QString &typed, QVariant &value)
{
    QString code;
    QString name;
    if (!typed.isEmpty()) {
        const RowSet found = DepartmentWarehouse(m_window.connection(), m_window.stockDept(), typed);
        if (!found.isEmpty()) {
            code = found.text(0, u"BM");
            name = found.text(0, u"MC");
        }
    }
    // The picker opens only when the typed code gave nothing. Cancelling it returns before the
    // value, the line or the remembered pair has changed.
    if (code.isEmpty() && (!ChooseWarehouse(m_window.stockDept(), code, name) || code.isEmpty()))
        return false;
    value = code;
    m_window.document().lines.setValue(row, u"CKMC", name);
    m_code = code;
    m_name = name;
    return true;
}

} // namespace meddesk
