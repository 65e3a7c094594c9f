#include "barcodes/BarcodeRules.h"

#include "services/LineArithmetic.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

int IntAt(const RowSet &rows, const char *column)
{
    return static_cast<int>(rows.integer(0, QString::fromLatin1(column)));
}

// The part between two 1-based positions, both included; absent when either is not above 0 or
// the text does not reach the end, empty when the end lies before the start.
bool TakePart(const QString &text, int from, int to, QString &out)
{
    out.clear();
    if (from <= 0 || to <= 0 || text.size() < to)
        return false;
    if (to >= from)
        out = text.mid(from - 1, to - from + 1);
    return true;
}

} // namespace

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
    if (r.text.startsWith(u'+') && IsSignedText(r.text)) {
        r.kind = BarcodeInput::Quantity;
        r.number = r.text.mid(1);
        return r;
    }
    if (pricesEditable && r.text.contains(u'.') && IsDecimalText(r.text)) {
        r.kind = BarcodeInput::Price;
        r.number = r.text;
        return r;
    }
    if (isSettlementMethod && r.text.size() <= 2 && isSettlementMethod(r.text)) {
        r.kind = BarcodeInput::SettlementMethod;
        return r;
    }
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

std::optional<ScannedStockRow> FindStockRowByScan(Connection &db, const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const RowSet rows = db.select(
        QStringLiteral("select SPBM, SCPH, PSID, JGBM from KC_KCDTB where PSID = ? or JGBM = ? "
                       "order by case when KCSL > 0 then 0 else 1 end, SPBM, SCPH"),
        {text, text});
    if (rows.isEmpty())
        return std::nullopt;
    return ScannedStockRow{rows.text(0, u"SPBM"), rows.text(0, u"SCPH"), rows.text(0, u"PSID"), rows.text(0, u"JGBM")};
}

} // namespace meddesk
