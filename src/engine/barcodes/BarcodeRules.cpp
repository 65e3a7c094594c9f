/*
 * Splits composite barcodes by the position rules in SP_TMGZ, decides what a text typed into a
 * barcode box means, and turns scans into stock lookups. ReadBarcodeInput sorts the text, and for
 * long codes it loads a rule through FindBarcodeRule and hands it to ParseBarcode.
 * FindStockRowByScan instead matches the whole text against KC_KCDTB, and StockScanWhere turns
 * batch, serial and supervision code into SQL conditions. The second half loads, checks and saves
 * the rules themselves, with BarcodeRuleColumns fixing the column order for reading and writing.
 */
#include "barcodes/BarcodeRules.h"

#include "services/LineArithmetic.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// Reads row 0 without a check, so the caller must first make sure that the result has a row.
int IntAt(const RowSet &rows, const char *column)
{
    return static_cast<int>(rows.integer(0, QString::fromLatin1(column)));
}

// The part between two 1-based positions, both included; absent when either is not above 0 or
// the text does not reach the end, empty when the end lies before the start.
bool TakePart(const QString &text, int from, int to, QString &out)
{
    // Cleared first, so a caller that reuses one string for several parts cannot see the previous
    // part after a failure.
    out.clear();
    if (from <= 0 || to <= 0 || text.size() < to)
        return false;
    // Positions 3 to 12 become mid(2, 10): the start moves to base 0, and the length counts both
    // ends.
    if (to >= from)
        out = text.mid(from - 1, to - from + 1);
    return true;
}

} // namespace

// Each condition starts with " and", so the result can only follow an existing where condition.
// With alias "K.", batch "A1", no serial and supervision code "99" it gives " and K.SCPH = ? and
// K.JGBM = ?" and appends "A1", "99". The alias must bring its own dot, and the values of earlier
// placeholders must already be in `params`.
QString StockScanWhere(const StockScanConditions &scan, QVariantList &params, const QString &alias)
{
    QString where;
    const std::pair<const char *, const QString *> parts[] = {
        {"SCPH", &scan.batch}, {"PSID", &scan.serial}, {"JGBM", &scan.supervisionCode}};
    for (const auto &[column, value] : parts)
        if (!value->isEmpty()) {
            where += QStringLiteral(" and %1%2 = ?").arg(alias, QLatin1String(column));
            params << *value;
        }
    return where;
}

// CD must equal the length exactly: a rule for 20 characters is not used for a text of 21.
std::optional<BarcodeRule> FindBarcodeRule(Connection &db, int length)
{
    const RowSet rows = db.select(
        QStringLiteral("select BM, CD, CPDM1, CPDM2, SCRQ1, SCRQ2, YXQZ1, YXQZ2, SCPH1, SCPH2, PSID1, PSID2 "
                       "from SP_TMGZ where CD = ? and QY_FLAG = 'T' order by BM"),
        {length});
    if (rows.isEmpty())
        return std::nullopt;
    BarcodeRule r;
    r.BM = rows.text(0, u"BM");
    r.CD = IntAt(rows, "CD");
    r.CPDM1 = IntAt(rows, "CPDM1");
    r.CPDM2 = IntAt(rows, "CPDM2");
    r.SCRQ1 = IntAt(rows, "SCRQ1");
    r.SCRQ2 = IntAt(rows, "SCRQ2");
    r.YXQZ1 = IntAt(rows, "YXQZ1");
    r.YXQZ2 = IntAt(rows, "YXQZ2");
    r.SCPH1 = IntAt(rows, "SCPH1");
    r.SCPH2 = IntAt(rows, "SCPH2");
    r.PSID1 = IntAt(rows, "PSID1");
    r.PSID2 = IntAt(rows, "PSID2");
    return r;
}

// Here coalesce makes a NULL QY_FLAG count as in use, while FindBarcodeRule accepts only a stored
// "T".
RowSet BarcodeRuleRow(Connection &db, int length)
{
    return db.select(QStringLiteral("select * from SP_TMGZ where coalesce(QY_FLAG, 'T') = 'T' and CD = ? order by BM"),
                     {length});
}

// The date parts go through the shared `date` string and are converted only when TakePart finds
// them. The has… flags tell whether the part was found, not whether the date was valid, so a
// caller needs both the flag and the text.
BarcodeParts ParseBarcode(const BarcodeRule &rule, const QString &text)
{
    BarcodeParts p;
    QString date;
    p.hasProductCode = TakePart(text, rule.CPDM1, rule.CPDM2, p.productCode);
    if ((p.hasProductionDate = TakePart(text, rule.SCRQ1, rule.SCRQ2, date)))
        p.productionDate = YYMMDDToDateText(date);
    if ((p.hasExpiryDate = TakePart(text, rule.YXQZ1, rule.YXQZ2, date)))
        p.expiryDate = YYMMDDToDateText(date);
    p.hasBatch = TakePart(text, rule.SCPH1, rule.SCPH2, p.batch);
    p.hasSerial = TakePart(text, rule.PSID1, rule.PSID2, p.serial);
    return p;
}

BarcodeReading ReadBarcodeInput(Connection &db, const QString &input,
                                const std::function<bool(const QString &)> &isSettlementMethod, bool pricesEditable)
{
    BarcodeReading r;
    r.text = input.trimmed();
    if (r.text.isEmpty())
        return r;
    // The plus sign is what marks a quantity; it is dropped from `number`, so "+3" gives "3".
    if (r.text.startsWith(u'+') && IsSignedText(r.text)) {
        r.kind = BarcodeInput::Quantity;
        r.number = r.text.mid(1);
        return r;
    }
    // The decimal point is required: "12.50" is a price, but "12" goes on to be tried as a
    // settlement method and then as a code.
    if (pricesEditable && r.text.contains(u'.') && IsDecimalText(r.text)) {
        r.kind = BarcodeInput::Price;
        r.number = r.text;
        return r;
    }
    // The function is tested first because calling an empty std::function throws.
    if (isSettlementMethod && r.text.size() <= 2 && isSettlementMethod(r.text)) {
        r.kind = BarcodeInput::SettlementMethod;
        return r;
    }
    // Plain code is the fallback. It stays for texts under 14 characters, which never reach the
    // rule query (a 13-digit EAN-13 code is one), and for longer texts whose length has no rule.
    r.kind = BarcodeInput::PlainCode;
    if (r.text.size() < kRuleBarcodeLength)
        return r;
    if (const auto rule = FindBarcodeRule(db, static_cast<int>(r.text.size()))) {
        r.kind = BarcodeInput::RuleCode;
        r.rule = *rule;
        r.parts = ParseBarcode(*rule, r.text);
    }
    return r;
}

std::optional<ScannedStockRow> FindStockRowByScan(Connection &db, const QString &text,
                                                  const std::optional<QString> &stockDept)
{
    if (text.isEmpty())
        return std::nullopt;
    // The department filter is put into both halves of the union, so its value must be bound
    // twice, in the order text, department, text, department.
    const QString dept = stockDept ? QStringLiteral(" and BMBM = ?") : QString();
    QVariantList params{text};
    // A null department is bound as an empty text, since in SQL a comparison with NULL is never
    // true.
    if (stockDept)
        params << (stockDept->isNull() ? QStringLiteral("") : *stockDept);
    params << text;
    if (stockDept)
        params << (stockDept->isNull() ? QStringLiteral("") : *stockDept);
    // Sorting by column 5 puts rows with KCSL above 0 (K = 0) first, then goes by SPBM and SCPH. A
    // row whose serial and supervision code both match comes twice from union all, which does no
    // harm because only the first row is used.
    const RowSet rows = db.select(
        QStringLiteral("select SPBM, SCPH, PSID, JGBM, case when KCSL > 0 then 0 else 1 end as K from KC_KCDTB "
                       "where PSID = ?%1 union all "
                       "select SPBM, SCPH, PSID, JGBM, case when KCSL > 0 then 0 else 1 end as K from KC_KCDTB "
                       "where JGBM = ?%1 order by 5, 1, 2")
            .arg(dept),
        params);
    if (rows.isEmpty())
        return std::nullopt;
    return ScannedStockRow{rows.text(0, u"SPBM"), rows.text(0, u"SCPH"), rows.text(0, u"PSID"), rows.text(0, u"JGBM")};
}

} // namespace meddesk

namespace meddesk {

// This order is used for the select list, the update and the insert, and SaveBarcodeRules collects
// its values in the same order.
const QStringList &BarcodeRuleColumns()
{
    static const QStringList columns{QStringLiteral("BM"),    QStringLiteral("SM"),    QStringLiteral("CD"),
                                     QStringLiteral("CPDM1"), QStringLiteral("CPDM2"), QStringLiteral("SCRQ1"),
                                     QStringLiteral("SCRQ2"), QStringLiteral("YXQZ1"), QStringLiteral("YXQZ2"),
                                     QStringLiteral("SCPH1"), QStringLiteral("SCPH2"), QStringLiteral("PSID1"),
                                     QStringLiteral("PSID2"), QStringLiteral("QY_FLAG")};
    return columns;
}

RowSet OpenBarcodeRules(Connection &db)
{
    // BM is read twice: once as the editable column and once under the stored key name, which
    // keeps the old value when the user types over BM.
    RowSet rows = db.select(QStringLiteral("select %1, BM as %2 from SP_TMGZ where QY_FLAG = 'T' order by BM")
                                .arg(BarcodeRuleColumns().join(QStringLiteral(", ")), kRuleStoredKey));
    return rows;
}

QString CheckBarcodeRuleRows(const RowSet &rows, const QList<int> &order, int *failedRow)
{
    // The check stops at the first incomplete row in the given order, and `failedRow` is left
    // untouched when all rows pass.
    for (int r : order) {
        QString caption;
        if (rows.value(r, u"CD").isNull() || rows.text(r, u"CD").trimmed().isEmpty())
            caption = QStringLiteral("条码长度");
        if (rows.text(r, u"BM").trimmed().isEmpty())
            caption = QStringLiteral("序号");
        if (!caption.isEmpty()) {
            if (failedRow)
                *failedRow = r;
            return QStringLiteral("当前行的[%1]还没有填呢！").arg(caption);
        }
    }
    return {};
}

void SaveBarcodeRules(Connection &db, RowSet &rows, const QList<int> &changedRows, const QStringList &deletedKeys)
{
    const QStringList &columns = BarcodeRuleColumns();
    QStringList sets, marks;
    for (const QString &c : columns) {
        sets << c + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    // The update has one placeholder more than there are columns: 14 for the new values and a last
    // one for the old key.
    const QString update = QStringLiteral("update SP_TMGZ set %1 where BM = ?").arg(sets.join(QStringLiteral(", ")));
    const QString insert = QStringLiteral("insert into SP_TMGZ(%1) values(%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Transaction tx(db);
    // Deletions run first, so a changed or new row can take over the BM of a deleted one. An empty
    // key stands for no stored row and is skipped.
    for (const QString &key : deletedKeys)
        if (!key.isEmpty())
            db.execute(QStringLiteral("delete from SP_TMGZ where BM = ?"), {key});
    for (int r : changedRows) {
        QVariantList values;
        for (const QString &c : columns)
            values << rows.value(r, c);
        // An empty stored key marks a row that was not read from the table, so it is inserted.
        const QString stored = rows.hasColumn(kRuleStoredKey) ? rows.text(r, kRuleStoredKey) : QString();
        if (stored.isEmpty()) {
            db.execute(insert, values);
        } else {
            values << stored;
            // When the update finds no row under the old key, the row is inserted instead, without
            // the last value, which belongs only to the where clause.
            if (db.execute(update, values) == 0)
                db.execute(insert, QVariantList(values.begin(), values.end() - 1));
        }
    }
    tx.commit();
    // The stored keys move to the new BM only after the commit. If a statement throws, they still
    // name the rows as the database holds them, and the save can be repeated.
    if (rows.hasColumn(kRuleStoredKey))
        for (int r : changedRows)
            rows.setValue(r, kRuleStoredKey, rows.text(r, u"BM"));
}

} // namespace meddesk
