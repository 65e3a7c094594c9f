/*
 * Does the row work for serial-numbered units, both entered and picked from stock. Incoming
 * serials live in an in-memory table that is checked for repeats, cleared of blank rows and
 * renumbered. Outgoing ones are read from KC_KCDTB and narrowed by a text filter. Only
 * SerialChoiceTable touches the database, and it only reads.
 */
#include "services/SerialNumbers.h"

#include "sql/Connection.h"

namespace meddesk {

RowSet SerialEntryTable(const QString &serial, const QString &supervisionCode)
{
    RowSet rows({{QStringLiteral("XH"), FieldType::Integer},
                 {QStringLiteral("PSID"), FieldType::Text},
                 {QStringLiteral("JGBM"), FieldType::Text}});
    rows.appendRow({1, serial, supervisionCode});
    return rows;
}

// `except` counts from 0 while the result counts from 1: with the value in row index 2 and
// `except` 0 the answer is 3, the number SerialDuplicateMessage shows. Blank values never clash.
int SerialHeldAt(const RowSet &rows, const QString &column, const QString &value, int except)
{
    if (value.isEmpty())
        return 0;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (r != except && rows.text(r, column) == value)
            return r + 1;
    return 0;
}

QString SerialDuplicateMessage(const QString &column, const QString &value, int rowNumber)
{
    const QString what = column.compare(u"JGBM", Qt::CaseInsensitive) == 0 ? QStringLiteral("电子监管码")
                                                                            : QStringLiteral("产品序列号");
    return QStringLiteral("您输入的") + what + u'[' + value + QStringLiteral("]已在第[") + QString::number(rowNumber)
        + QStringLiteral("]行存在，请重输！");
}

void RenumberSerialRows(RowSet &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, u"XH", r + 1);
}

void DropEmptySerialRows(RowSet &rows)
{
    // Walking from the end keeps the indexes still to be visited valid after a removal.
    for (int r = rows.rowCount() - 1; r >= 0; --r)
        if (rows.text(r, u"PSID").isEmpty() && rows.text(r, u"JGBM").isEmpty())
            rows.removeRow(r);
    RenumberSerialRows(rows);
}

RowSet SerialChoiceTable(Connection &db, const QString &dept, const QString &warehouse, const QString &device,
                         const QString &batch, bool retail)
{
    QString sql = QStringLiteral("select CKMC, PSID, SCPH, JGBM, KCSL, 'F' as XZ, CKBM, CBJJ, KCJE, SCRQ, YXQZ, MJRQ, MJXQ, "
                                 "MJPH from KC_KCDTB where BMBM = ? and SPBM = ? and KCSL > 0");
    QVariantList params{dept, device};
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and CKBM = ?");
        params << warehouse;
    }
    if (!batch.isEmpty()) {
        sql += QStringLiteral(" and SCPH = ?");
        params << batch;
    }
    sql += QStringLiteral(" order by CKBM, PSID");
    RowSet rows = db.select(sql, params);
    // A single match leaves nothing to choose, so it starts ticked; in retail mode it stays "F".
    if (!retail && rows.rowCount() == 1)
        rows.setValue(0, u"XZ", QStringLiteral("T"));
    return rows;
}

QList<int> FilterSerialRows(const RowSet &rows, const QString &text)
{
    // Holds 0-based indexes into `rows`, in their order; the rows themselves stay untouched, and
    // matching is case-sensitive.
    QList<int> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (text.isEmpty() || rows.text(r, u"PSID").contains(text) || rows.text(r, u"JGBM").contains(text)
            || rows.text(r, u"SCPH").contains(text))
            out << r;
    return out;
}

} // namespace meddesk
