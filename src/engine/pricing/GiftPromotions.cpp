/*
 * Works out the free goods or rebate that a device's sales lines earn, and keeps the matching gift
 * line in the same row set. A scheme is read from BM_ZPCX by its code or through the device's
 * ZPCX. ApplyGiftScheme then sums the paid lines, compares the sums with the thresholds and adds,
 * updates or removes gift lines in place. Because an existing gift line is looked up before one is
 * added, the call can be repeated after each edit of the lines. The database is only read here.
 */
#include "pricing/GiftPromotions.h"

#include "sql/Connection.h"

namespace meddesk {

namespace {

bool IsGift(const RowSet &lines, int row) { return lines.text(row, u"ZP") == u"T"; }

// Amount columns and SSSP may be absent from a line set and are then skipped. SPBM, SL and ZP are
// written directly, so they have to exist.
void SetIfPresent(RowSet &lines, int row, QStringView column, const QVariant &value)
{
    if (lines.hasColumn(column))
        lines.setValue(row, column, value);
}

// Returns the first gift line of `device`, or -1. An empty `source` accepts a gift line whatever
// it was given for; without an SSSP column the source cannot be told apart and is ignored.
int FindGiftLine(const RowSet &lines, const QString &device, const QString &source)
{
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (!IsGift(lines, r) || lines.text(r, u"SPBM") != device)
            continue;
        if (source.isEmpty() || !lines.hasColumn(u"SSSP") || lines.text(r, u"SSSP") == source)
            return r;
    }
    return -1;
}

} // namespace

// A scheme out of use is still returned, with inUse false; ApplyGiftScheme is the one that turns
// it down.
std::optional<GiftScheme> LoadGiftScheme(Connection &db, const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    const RowSet r = db.select(QStringLiteral("select * from BM_ZPCX where BM = ?"), {code});
    if (r.isEmpty())
        return std::nullopt;
    GiftScheme s;
    s.BM = r.text(0, u"BM");
    s.inUse = r.text(0, u"QY_FLAG") == u"T";
    s.MZSL = r.decimal(0, u"MZSL");
    s.MZJE = r.decimal(0, u"MZJE");
    s.ZSSL = r.decimal(0, u"ZSSL");
    s.ZSJE = r.decimal(0, u"ZSJE");
    s.ZPBM = r.text(0, u"ZPBM");
    s.ZPMC = r.text(0, u"ZPMC");
    s.XHGG = r.text(0, u"XHGG");
    s.SCCJ = r.text(0, u"SCCJ");
    s.ZCZH = r.text(0, u"ZCZH");
    s.JLDW = r.text(0, u"JLDW");
    s.ZPSL = r.decimal(0, u"ZPSL");
    return s;
}

// A null ZPCX becomes an empty code, which LoadGiftScheme answers with nullopt without querying
// BM_ZPCX.
std::optional<GiftScheme> GiftSchemeOfDevice(Connection &db, const QString &deviceCode)
{
    const QString code = db.scalar(QStringLiteral("select ZPCX from BM_SP where BM = ?"), {deviceCode}).toString();
    return LoadGiftScheme(db, code);
}

GiftResult ApplyGiftScheme(RowSet &lines, const QString &deviceCode, const GiftScheme &scheme, int quantityDecimals,
                           const std::function<void(RowSet &lines, int row)> &fillOtherGiftLine)
{
    GiftResult result;
    // A threshold of zero or less is switched off, and with both off the lines stay as they are,
    // existing gift lines included.
    if (!scheme.inUse || (scheme.MZSL.sign() <= 0 && scheme.MZJE.sign() <= 0))
        return result;

    Decimal quantity, amount;
    int sourceRow = -1;
    for (int r = 0; r < lines.rowCount(); ++r) {
        if (IsGift(lines, r) || lines.text(r, u"SPBM") != deviceCode)
            continue;
        // The device may be spread over several paid lines, so the thresholds are tested against
        // their sum, not line by line.
        quantity = quantity + lines.decimal(r, u"SL");
        amount = amount + lines.decimal(r, u"HJ");
        if (sourceRow < 0)
            sourceRow = r;
    }
    // The sign tests also keep a zero threshold from becoming the divisor below.
    const bool byQuantity = scheme.MZSL.sign() > 0 && quantity >= scheme.MZSL;
    const bool byAmount = scheme.MZJE.sign() > 0 && amount >= scheme.MZJE;
    if (!byQuantity && !byAmount) {
        // The device's own gift lines go, and so do the lines of another device given for it:
        // a customer no longer qualifying keeps no gift.
        for (int r = lines.rowCount() - 1; r >= 0; --r) {
            if (!IsGift(lines, r))
                continue;
            const bool own = lines.text(r, u"SPBM") == deviceCode;
            const bool given = lines.hasColumn(u"SSSP") && lines.text(r, u"SSSP") == deviceCode &&
                               lines.text(r, u"SPBM") != deviceCode;
            // Walking from the last row to the first keeps the indexes of the rows still to be
            // checked valid after a removal.
            if (own || given)
                lines.removeRow(r);
        }
        result.effect = GiftEffect::Removed;
        return result;
    }
    // Quantity takes precedence when both triggers hold. Only whole multiples count: with MZSL 10
    // and a quantity of 25 the ratio is 2.5 and the multiplier 2.
    const Decimal ratio = byQuantity ? quantity / scheme.MZSL : amount / scheme.MZJE;
    result.multiplier = ratio.truncated(0).toLongLong();
    const Decimal k(result.multiplier);

    // A gift of the same device goes before another device, and within it a free quantity (ZSSL)
    // before a rebate (ZSJE); just one of them is applied.
    if (scheme.ZSSL.sign() > 0 || scheme.ZSJE.sign() > 0) {
        int gift = FindGiftLine(lines, deviceCode, {});
        if (gift < 0) {
            // The gift line starts as a copy of the first paid line, so it carries that line's
            // device data. sourceRow is set by now, since a positive threshold cannot be reached
            // without a paid line.
            gift = lines.appendRow(lines.row(sourceRow));
            lines.setValue(gift, u"ZP", QStringLiteral("T"));
        }
        if (scheme.ZSSL.sign() > 0) {
            lines.setValue(gift, u"SL", QVariant::fromValue((scheme.ZSSL * k).rounded(quantityDecimals)));
            for (QStringView column : {u"JE", u"SE", u"HJ", u"ZKJE"})
                SetIfPresent(lines, gift, column, QVariant::fromValue(Decimal()));
        } else {
            // The rebate is a negative amount on a line of quantity zero: ZSJE 5 with multiplier 2
            // gives JE and HJ of -10.
            const Decimal rebate = -(scheme.ZSJE * k);
            lines.setValue(gift, u"SL", QVariant::fromValue(Decimal()));
            SetIfPresent(lines, gift, u"JE", QVariant::fromValue(rebate));
            SetIfPresent(lines, gift, u"HJ", QVariant::fromValue(rebate));
            SetIfPresent(lines, gift, u"SE", QVariant::fromValue(Decimal()));
        }
        result.effect = GiftEffect::SameDevice;
        result.giftRow = gift;
        return result;
    }
    if (!scheme.ZPBM.isEmpty()) {
        int gift = FindGiftLine(lines, scheme.ZPBM, deviceCode);
        if (gift < 0) {
            gift = lines.appendRow();
            lines.setValue(gift, u"SPBM", scheme.ZPBM);
            SetIfPresent(lines, gift, u"SSSP", deviceCode);
            lines.setValue(gift, u"ZP", QStringLiteral("T"));
            // Called for a new line only; a line found again keeps its other columns and just gets
            // a new quantity below.
            if (fillOtherGiftLine)
                fillOtherGiftLine(lines, gift);
        }
        lines.setValue(gift, u"SL", QVariant::fromValue((scheme.ZPSL * k).rounded(quantityDecimals)));
        result.effect = GiftEffect::OtherDevice;
        result.giftRow = gift;
    }
    // A scheme that names no gift arrives here with effect None but with the multiplier filled in.
    return result;
}

} // namespace meddesk
