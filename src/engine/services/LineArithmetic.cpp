/*
 * Recalculates the dependent fields of one document line after an edit, and checks, splits or
 * formats the numbers around it. LineFieldEdited takes the edited field and passes it to the
 * package, shelf-life or price routine, which work on the line through the by-name wrapper. The
 * price routines share one calculator: prices are written first, then the amounts, because the
 * amounts read the prices just written and the flag that one of them failed. The guarded routines
 * do nothing while their guard is off and hold it off while they write, so the changes they make
 * do not start them again. The cell input, quick entry and number routines need no guard.
 */
#include "services/LineArithmetic.h"

#include "base/DateText.h"
#include "base/Messages.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace meddesk {

namespace {

// A line read and written by column name. A column the line table lacks reads as 0 and is not
// written, so one routine serves every kind of line.
class Line {
public:
    explicit Line(LineRef line) : m_line(line) {}

    Decimal get(QStringView column) const
    {
        const int i = m_line.indexOf(column);
        return i < 0 ? Decimal() : Decimal::fromVariant(m_line.value(i));
    }
    void set(QStringView column, const Decimal &value)
    {
        const int i = m_line.indexOf(column);
        if (i < 0)
            return;
        // An integer column is given a whole number, any other column the Decimal itself, so the
        // cell keeps the type its column declares.
        if (m_line.columns()[i].type == FieldType::Integer)
            m_line.setValue(i, value.toLongLong());
        else
            m_line.setValue(i, QVariant::fromValue(value));
    }
    bool flag(QStringView column) const
    {
        const int i = m_line.indexOf(column);
        if (i < 0)
            return false;
        const QVariant &v = m_line.value(i);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        // A flag may be held as a real boolean or as text; "T" and "true" in either case and "1"
        // count as set, anything else, an empty cell included, as not set.
        const QString t = v.toString().trimmed();
        return t.compare(u"T", Qt::CaseInsensitive) == 0 || t.compare(u"true", Qt::CaseInsensitive) == 0
               || t == u"1";
    }
    QVariant raw(QStringView column) const
    {
        const int i = m_line.indexOf(column);
        return i < 0 ? QVariant() : m_line.value(i);
    }
    void setRaw(QStringView column, const QVariant &value) { m_line.setValue(column, value); }

private:
    LineRef m_line;
};

// a / b, or 0 when b is 0 (a tax rate of −100 % gives a factor of 0).
Decimal quotient(const Decimal &a, const Decimal &b)
{
    return b.isZero() ? Decimal() : a / b;
}

const Decimal kHundred(100);

// The calculator of a single recalculation. It refers to the line and the settings, so both must
// outlive it, and priceFailed is never reset, so each recalculation needs a new one.
struct Arithmetic {
    Line &line;
    const LineSettings &settings;

    // Whether a price of this recalculation was out of range (and became 0).
    bool priceFailed = false;

    Decimal price(const QString &caption, const Decimal &v)
    {
        // The failure is recorded here because RoundChecked hands back only a number, and the
        // amount routines must tell a refused price from a price that really is 0.
        if (!IsWithinRange(v.rounded(settings.priceDecimals)))
            priceFailed = true;
        return RoundChecked(settings.priceDecimals, caption, v);
    }
    // RT is a percentage: 13 gives 1.13. It is read from the line at each call, so a rate written
    // just before already counts.
    Decimal factor() const { return Decimal(1) + line.get(u"RT") / kHundred; }

    // The price rows every line kind shares; false when the field leads no price change.
    bool pricesFrom(const QString &field, bool sales)
    {
        // Both are taken before the first write. A branch that rewrites ZK therefore still works
        // with the discount the line had at the start.
        const Decimal f = factor();
        const Decimal z = line.get(u"ZK");
        // Price without discount leads: with RT 13 and ZK 90, a YJ of 100 gives YJ_HS 113, DJ 90
        // and DJ_HS 101.7. DJ must be written before DJ_HS, which is computed from the rounded DJ
        // read back from the line.
        if (field == u"YJ") {
            line.set(u"YJ_HS", price(QStringLiteral("含税原价"), line.get(u"YJ") * f));
            line.set(u"DJ", price(QStringLiteral("单价"), z * line.get(u"YJ") / kHundred));
            line.set(u"DJ_HS", price(QStringLiteral("含税单价"), f * line.get(u"DJ")));
        } else if (field == u"DJ") {
            line.set(u"DJ_HS", price(QStringLiteral("含税单价"), f * line.get(u"DJ")));
            // An edited DJ changes the discount when there is an original price: YJ 100 and DJ 80
            // give ZK 80. Without one the discount stays and YJ is worked back: DJ 80 at ZK 80
            // gives YJ 100. With neither, YJ stays 0 and nothing is divided by 0.
            if (!line.get(u"YJ").isZero())
                line.set(u"ZK", CheckRange(QStringLiteral("折扣"), line.get(u"DJ") * kHundred / line.get(u"YJ")));
            else if (z > Decimal())
                line.set(u"YJ", price(QStringLiteral("原价"), line.get(u"DJ") * kHundred / z));
            line.set(u"YJ_HS", price(QStringLiteral("含税原价"), f * line.get(u"YJ")));
        } else if (field == u"YJ_HS") {
            // The price with tax leads here, so the net prices come from dividing by the factor:
            // RT 13, ZK 90 and YJ_HS 113 give YJ 100, DJ_HS 101.7 and DJ 90.
            line.set(u"YJ", price(QStringLiteral("原价"), quotient(line.get(u"YJ_HS"), f)));
            line.set(u"DJ_HS", price(QStringLiteral("含税单价"), z * line.get(u"YJ_HS") / kHundred));
            line.set(u"DJ", price(QStringLiteral("单价"), quotient(line.get(u"DJ_HS"), f)));
        } else if (field == u"DJ_HS") {
            line.set(u"DJ", price(QStringLiteral("单价"), quotient(line.get(u"DJ_HS"), f)));
            // The mirror of the DJ case on the prices with tax: the discount follows from DJ_HS
            // and YJ_HS, or YJ_HS from the discount when it is 0. YJ comes last because it needs
            // the final YJ_HS.
            if (!line.get(u"YJ_HS").isZero())
                line.set(u"ZK", CheckRange(QStringLiteral("折扣"), line.get(u"DJ_HS") * kHundred / line.get(u"YJ_HS")));
            else if (z > Decimal())
                line.set(u"YJ_HS", price(QStringLiteral("含税原价"), line.get(u"DJ_HS") * kHundred / z));
            line.set(u"YJ", price(QStringLiteral("原价"), quotient(line.get(u"YJ_HS"), f)));
        } else if (field == u"ZK") {
            // A new discount leaves both original prices alone and moves only DJ and DJ_HS.
            line.set(u"DJ", price(QStringLiteral("单价"), z * line.get(u"YJ") / kHundred));
            line.set(u"DJ_HS", price(QStringLiteral("含税单价"), f * line.get(u"DJ")));
        } else if (field == u"RT") {
            // The side that stays fixed differs. At RT 13 a sales line with DJ_HS 113 gets DJ 100,
            // while a purchase line with DJ 100 gets DJ_HS 113.
            if (sales) {
                line.set(u"YJ", price(QStringLiteral("原价"), quotient(line.get(u"YJ_HS"), f)));
                line.set(u"DJ", price(QStringLiteral("单价"), quotient(line.get(u"DJ_HS"), f)));
            } else {
                line.set(u"YJ_HS", price(QStringLiteral("含税原价"), f * line.get(u"YJ")));
                line.set(u"DJ_HS", price(QStringLiteral("含税单价"), f * line.get(u"DJ")));
            }
        } else if (field == u"HJ") {
            // A typed total is worked back to prices: HJ 1130 with SL 10, RT 13 and ZK 100 gives
            // DJ_HS 113, DJ 100, YJ_HS 113 and YJ 100. With SL 0 the old DJ_HS is kept, and with
            // ZK 0 the old YJ_HS.
            const Decimal sl = line.get(u"SL");
            if (!sl.isZero())
                line.set(u"DJ_HS", price(QStringLiteral("含税单价"), line.get(u"HJ") / sl));
            line.set(u"DJ", price(QStringLiteral("单价"), quotient(line.get(u"DJ_HS"), f)));
            if (!z.isZero())
                line.set(u"YJ_HS", price(QStringLiteral("含税原价"), line.get(u"DJ_HS") * kHundred / z));
            line.set(u"YJ", price(QStringLiteral("原价"), quotient(line.get(u"YJ_HS"), f)));
            // JE and SE are set here because the amount routines skip HJ, which keeps the total as
            // typed. The net part comes from HJ itself, not from DJ × SL, so rounding of the unit
            // price does not enter it: 1130 at 13 % gives JE 1000 and SE 130.
            const Decimal hjNet = quotient(line.get(u"HJ"), f);
            line.set(u"JE", sales ? RoundChecked(settings.salesAmountDecimals, QStringLiteral("金额"), hjNet)
                                  : CheckRange(QStringLiteral("金额"), hjNet));
            line.set(u"SE", CheckRange(QStringLiteral("税额"), line.get(u"HJ") - line.get(u"JE")));
        } else {
            // Quantities, JE, SE and fields such as ZP land here; no price changes, and the caller
            // goes on to the amounts.
            return false;
        }
        return true;
    }

    // The amounts of the line together: when one of them is out of range the message names it and
    // JE, SE and HJ are all cleared, so the amount and the total never disagree; after a price out
    // of range they are cleared as well.
    void setAmounts(const std::optional<Decimal> &je, const std::optional<Decimal> &se, const std::optional<Decimal> &hj)
    {
        const bool ok = je && se && hj;
        line.set(u"JE", ok ? *je : Decimal());
        line.set(u"SE", ok ? *se : Decimal());
        line.set(u"HJ", ok ? *hj : Decimal());
    }

    // Used when JE or SE was typed: both are kept and only HJ becomes their sum. If the sum is out
    // of range all three are cleared, the typed one included.
    void totalFromParts()
    {
        const Decimal je = line.get(u"JE");
        const Decimal se = line.get(u"SE");
        setAmounts(je, se, checkedAmount(2, QStringLiteral("价税合计"), je, Decimal(1), se));
    }

    // Runs after pricesFrom, since it multiplies the prices now on the line. Every field other
    // than JE, SE and HJ, including ones that lead no price, recomputes all three amounts.
    void purchaseAmounts(const QString &field)
    {
        if (field == u"JE" || field == u"SE") {
            totalFromParts();
        } else if (field != u"HJ") {
            // A refused price has become 0 and has already been reported; multiplying on would
            // show amounts that look valid.
            if (priceFailed) {
                setAmounts(Decimal(), Decimal(), Decimal());
                return;
            }
            const Decimal sl = line.get(u"SL");
            const auto je = checkedAmount(2, QStringLiteral("金额"), line.get(u"DJ"), sl);
            // Each step runs only if the one before it succeeded, so the user sees one range
            // message at most, not one for each amount.
            const auto hj = je ? checkedAmount(2, QStringLiteral("价税合计"), line.get(u"DJ_HS"), sl) : std::nullopt;
            // Tax is the difference of the two rounded amounts, so JE + SE equals HJ to the cent:
            // DJ 3.33, DJ_HS 3.76 and SL 3 give JE 9.99, HJ 11.28 and SE 1.29.
            const auto se = hj ? checkedAmount(2, QStringLiteral("税额"), *hj, Decimal(1), -*je) : std::nullopt;
            setAmounts(je, se, hj);
        }
    }

    void salesAmounts(const QString &field)
    {
        if (field == u"JE" || field == u"SE") {
            totalFromParts();
        } else if (field != u"HJ") {
            // A gift line gets zero amounts but keeps its prices, so clearing ZP later brings the
            // amounts back from them.
            if (line.flag(u"ZP") || priceFailed) {
                setAmounts(Decimal(), Decimal(), Decimal());
                return;
            }
            const Decimal sl = line.get(u"SL");
            // JE and HJ are rounded to the configured sales decimals; SE is rounded to two
            // whatever that setting is.
            const int d = settings.salesAmountDecimals;
            const auto je = checkedAmount(d, QStringLiteral("金额"), sl, line.get(u"DJ"));
            const auto hj = je ? checkedAmount(d, QStringLiteral("价税合计"), sl, line.get(u"DJ_HS")) : std::nullopt;
            const auto se = hj ? checkedAmount(2, QStringLiteral("税额"), *hj, Decimal(1), -*je) : std::nullopt;
            setAmounts(je, se, hj);
        }
    }

    // After a recalculation ran past what Decimal holds: the range message for the edited field
    // and no amounts.
    void overflowed(const QString &field)
    {
        // A field without a caption, such as SL_DH, is named by its key. Prices written before the
        // overflow stay on the line; only the amounts are cleared.
        const QString caption = kFieldCaptions.value(field, field);
        showInformation(formatMessage(kRangeMessage, {caption, line.get(field).toString()}));
        setAmounts(Decimal(), Decimal(), Decimal());
    }

    // a × b + c rounded and range-checked; a result past what Decimal holds is out of range too.
    static std::optional<Decimal> checkedAmount(int decimals, const QString &caption, const Decimal &a,
                                                const Decimal &b, const Decimal &c = Decimal())
    {
        QString text;
        const std::optional<Decimal> r = checkedAmountSilent(decimals, a, b, c, &text);
        if (!r)
            showInformation(formatMessage(kRangeMessage, {caption, text}));
        return r;
    }
    static std::optional<Decimal> checkedAmountSilent(int decimals, const Decimal &a, const Decimal &b,
                                                      const Decimal &c, QString *text = nullptr)
    {
        // The overflow is caught here, so it ends as an empty result that the caller can handle
        // like any other value out of range and does not reach the catch of the whole
        // recalculation.
        try {
            const Decimal r = (a * b + c).rounded(decimals);
            if (IsWithinRange(r))
                return r;
            if (text)
                *text = r.toString();
        } catch (const DecimalOverflow &) {
            // Only for the message: the value is refused whatever it is.
            if (text)
                *text = QString::number(a.toDouble() * b.toDouble() + c.toDouble(), 'g', 15);
        }
        return std::nullopt;
    }

    static inline const QHash<QString, QString> kFieldCaptions{
        {QStringLiteral("SL"), QStringLiteral("数量")},       {QStringLiteral("JS"), QStringLiteral("整件数")},
        {QStringLiteral("SS"), QStringLiteral("散装数")},     {QStringLiteral("YJ"), QStringLiteral("原价")},
        {QStringLiteral("YJ_HS"), QStringLiteral("含税原价")}, {QStringLiteral("DJ"), QStringLiteral("单价")},
        {QStringLiteral("DJ_HS"), QStringLiteral("含税单价")}, {QStringLiteral("ZK"), QStringLiteral("折扣")},
        {QStringLiteral("RT"), QStringLiteral("税率")},       {QStringLiteral("JE"), QStringLiteral("金额")},
        {QStringLiteral("SE"), QStringLiteral("税额")},       {QStringLiteral("HJ"), QStringLiteral("价税合计")}};
};

// Field names are compared in upper case without surrounding blanks, so each entry point passes
// its field through here before any comparison.
QString fieldKey(const QString &field)
{
    return field.trimmed().toUpper();
}

// Blank text counts as empty too, so a date cell holding only spaces may be filled.
bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

LineSettings LineSettingsOf(const LoginContext &login)
{
    // Only the decimals and the tracking fields come from the login; salesAmountDecimals and
    // stockPackages keep their defaults of 2 and false.
    LineSettings s;
    s.priceDecimals = login.PriceDecimals;
    s.qtyDecimals = login.QtyDecimals;
    s.jjTrackField = login.JJTrackField.isEmpty() ? QStringLiteral("DJ") : login.JJTrackField;
    s.sjTrackField = login.SJTrackField.isEmpty() ? QStringLiteral("DJ") : login.SJTrackField;
    return s;
}

void RecalcPurchaseLine(const QString &field, LineRef lines, RecalcGuard &guard, const LineSettings &settings)
{
    if (!guard.enabled())
        return;
    // The pause restores the guard's former state when the routine is left in any way, by an
    // exception as well.
    RecalcGuard::Pause pause(guard);
    Line line(lines);
    Arithmetic a{line, settings};
    const QString f = fieldKey(field);
    try {
        // SL_DH leads no price; it sets WDSL to what remains of SL after YDSL, e.g. 10 − 4 = 6,
        // and the amounts are then recomputed as for a quantity.
        if (!a.pricesFrom(f, false) && f == u"SL_DH")
            line.set(u"WDSL", line.get(u"SL") - line.get(u"YDSL"));
        a.purchaseAmounts(f);
    } catch (const DecimalOverflow &) {
        a.overflowed(f);
    }
}

void RecalcSalesLine(const QString &field, LineRef lines, RecalcGuard &guard, const LineSettings &settings)
{
    if (!guard.enabled())
        return;
    RecalcGuard::Pause pause(guard);
    Line line(lines);
    Arithmetic a{line, settings};
    const QString f = fieldKey(field);
    try {
        // The result is not needed: whether or not a price moved, the amounts follow, which is how
        // an edit of ZP or SL takes effect.
        a.pricesFrom(f, true);
        a.salesAmounts(f);
    } catch (const DecimalOverflow &) {
        a.overflowed(f);
    }
}

// Takes no guard, so it runs even while the line's guards are paused, and it pauses none itself.
void RecalcPrices(const QString &trackKind, LineRef lines, int mode, const Decimal &taxRate, const Decimal &discount,
                  const LineSettings &settings)
{
    Line line(lines);
    Arithmetic a{line, settings};
    const QString kind = fieldKey(trackKind);
    QString lead;
    if (kind == u"JJ")
        lead = fieldKey(settings.jjTrackField.isEmpty() ? QStringLiteral("DJ") : settings.jjTrackField);
    else if (kind == u"SJ")
        lead = fieldKey(settings.sjTrackField.isEmpty() ? QStringLiteral("DJ") : settings.sjTrackField);
    // The discount is written even when it is 0, the tax rate only above 0. When DJ or DJ_HS leads
    // and the line has an original price, ZK is then worked out again from the prices: YJ 100 and
    // DJ 80 end with ZK 80 whatever discount was passed.
    if (mode == 1) {
        line.set(u"ZK", discount);
        if (taxRate > Decimal())
            line.set(u"RT", taxRate);
    }
    try {
        if (lead == u"YJ" || lead == u"DJ" || lead == u"YJ_HS" || lead == u"DJ_HS") {
            // The sales flag matters only for RT and HJ, and neither can lead here, so false
            // serves both kinds.
            a.pricesFrom(lead, false);
        } else {
            // No tracking price leads: DJ follows from YJ and ZK, e.g. 200 at 90 gives 180, and
            // DJ_HS from DJ. A discount of 0 leaves the prices as they are instead of turning them
            // into 0.
            const Decimal z = line.get(u"ZK");
            if (!z.isZero()) {
                line.set(u"DJ", a.price(QStringLiteral("单价"), z * line.get(u"YJ") / kHundred));
                line.set(u"DJ_HS", a.price(QStringLiteral("含税单价"), a.factor() * line.get(u"DJ")));
            }
        }
        // The amounts as after an edit of a price field.
        if (kind == u"SJ" || kind == u"ZK_XS")
            a.salesAmounts(QStringLiteral("DJ"));
        else
            a.purchaseAmounts(QStringLiteral("DJ"));
    } catch (const DecimalOverflow &) {
        a.overflowed(lead.isEmpty() ? QStringLiteral("DJ") : lead);
    }
}

void UpdatePackages(const QString &field, LineRef lines, RecalcGuard &guard, const LineSettings &settings)
{
    if (!guard.enabled())
        return;
    RecalcGuard::Pause pause(guard);
    Line line(lines);
    const QString f = fieldKey(field);
    const Decimal mjsl = line.get(u"MJSL");
    if (f == u"SL") {
        const Decimal sl = line.get(u"SL");
        // 25 units at 10 to a package give JS 2 and SS 5. Without a package size the whole
        // quantity is loose, which also avoids dividing by 0.
        if (!mjsl.isZero()) {
            const Decimal js = (sl / mjsl).truncated(0);
            line.set(u"JS", js);
            line.set(u"SS", (sl - js * mjsl).truncated(0));
        } else {
            line.set(u"JS", Decimal());
            line.set(u"SS", sl);
        }
    } else if (f == u"JS" || f == u"SS") {
        // A package count means nothing without a positive package size, so SL and SS are left
        // alone.
        if (f == u"JS" && !(mjsl > Decimal()))
            return;
        // Typing a package count starts the quantity afresh: JS 3 at MJSL 10 gives SL 30, whatever
        // was loose before. Typing SS 4 afterwards keeps JS and gives 34.
        if (f == u"JS")
            line.set(u"SS", Decimal());
        // Silent, as every package quantity: out of range (or past what Decimal holds) is 0.
        const auto sl = Arithmetic::checkedAmountSilent(settings.qtyDecimals, line.get(u"JS"), mjsl, line.get(u"SS"));
        line.set(u"SL", sl.value_or(Decimal()));
    }
}

void UpdateShelfLife(LineRef lines, const QString &field, RecalcGuard &guard)
{
    if (!guard.enabled())
        return;
    Line line(lines);
    // Without a positive shelf life neither date can be derived from the other.
    const long long days = line.get(u"YXQX").toLongLong();
    if (days <= 0)
        return;
    RecalcGuard::Pause pause(guard);
    const QString f = fieldKey(field);
    const QVariant scrq = line.raw(u"SCRQ");
    const QVariant yxqz = line.raw(u"YXQZ");
    // The other date must still be empty, so a correction of one date never moves the other. With
    // YXQX 30, the expiry is 30 days after production, and the production date 30 days before
    // expiry.
    if (f == u"SCRQ" && !isEmptyValue(scrq) && isEmptyValue(yxqz)) {
        const QDateTime made = DateTimeFromVariant(scrq);
        if (made.isValid())
            line.setRaw(u"YXQZ", made.addDays(days));
    } else if (f == u"YXQZ" && !isEmptyValue(yxqz) && isEmptyValue(scrq)) {
        const QDateTime expires = DateTimeFromVariant(yxqz);
        if (expires.isValid())
            line.setRaw(u"SCRQ", expires.addDays(-days));
    }
}

void LineFieldEdited(LineKind kind, const QString &field, LineRef lines, LineGuards &guards,
                     const LineSettings &settings)
{
    QString f = fieldKey(field);
    if (kind == LineKind::Stock) {
        // Stock lines with packages treat JS and SS as edits of SL once the packages are settled;
        // without that setting JS and SS change nothing here.
        if (settings.stockPackages && (f == u"SL" || f == u"JS" || f == u"SS")) {
            UpdatePackages(f, lines, guards.packages, settings);
            f = QStringLiteral("SL");
        }
        if (f == u"SL" || f == u"DJ") {
            // Stock lines have no tax or discount: SL 3 at DJ 2.5 gives JE 7.50. JE is written
            // only when it differs, or when the cell is null, so that an empty cell is filled even
            // if the amount is 0.
            const Decimal amount = CheckRange(QStringLiteral("金额"), (lines.decimal(u"SL") * lines.decimal(u"DJ")).rounded(2));
            if (lines.decimal(u"JE") != amount || lines.value(u"JE").isNull())
                lines.setValue(u"JE", QVariant::fromValue(amount));
        } else if (f == u"SCRQ" || f == u"YXQZ") {
            UpdateShelfLife(lines, f, guards.shelfLife);
        }
        return;
    }
    // Purchase and sales lines differ only in the routine called; both share the one recalculation
    // guard.
    auto recalc = [&](const QString &edited) {
        if (kind == LineKind::Purchase)
            RecalcPurchaseLine(edited, lines, guards.recalc, settings);
        else
            RecalcSalesLine(edited, lines, guards.recalc, settings);
    };
    // The packages go first because the recalculation reads SL, which an edit of JS or SS has only
    // just changed. It is then told "SL", so the prices stay and the amounts follow.
    if (f == u"SL" || f == u"JS" || f == u"SS") {
        UpdatePackages(f, lines, guards.packages, settings);
        recalc(QStringLiteral("SL"));
    } else if (f == u"SCRQ" || f == u"YXQZ") {
        UpdateShelfLife(lines, f, guards.shelfLife);
    } else if (f == u"YJ" || f == u"YJ_HS" || f == u"DJ" || f == u"DJ_HS" || f == u"ZK" || f == u"RT" || f == u"JE"
               || f == u"SE" || f == u"HJ" || (f == u"SL_DH" && kind == LineKind::Purchase)
               || (f == u"ZP" && kind == LineKind::Sales)) {
        recalc(f);
    }
}

// ---- Numeric cell input ----------------------------------------------------------------------

namespace {

// 0: right; otherwise the message pattern that says what is wrong.
QString bcdProblem(int decimals, const QString &text, Decimal *value)
{
    // An empty result means the text is right; *value is written only then. The fraction is
    // checked first, so a text wrong in both parts gets the fraction message.
    bool ok = false;
    const Decimal number = Decimal::fromString(text, &ok);
    if (!ok)
        return kNotNumberMessage;
    const qsizetype point = text.indexOf(u'.');
    // Lengths are counted in characters, so a sign uses up a place: with 2 decimals "-1234567890"
    // has 11 before the point and is refused, as the limit is 10.
    const qsizetype integerLength = point < 0 ? text.size() : point;
    const qsizetype fractionLength = point < 0 ? 0 : text.size() - point - 1;
    if (fractionLength > decimals)
        return kFractionMessage;
    if (integerLength > 12 - decimals)
        return kIntegerPartMessage;
    if (value)
        *value = number;
    return {};
}

// Returns true when the text is wrong. The value is zeroed first, so an empty or refused text
// leaves 0 behind, never an old number.
bool reportBcd(int decimals, const QString &text, const QString &caption, Decimal *value)
{
    const QString t = text.trimmed();
    if (value)
        *value = Decimal();
    if (t.isEmpty())
        return false;
    const QString problem = bcdProblem(decimals, t, value);
    if (problem.isEmpty())
        return false;
    showInformation(formatMessage(problem, {caption, t}), kPromptCaption);
    return true;
}

} // namespace

bool CheckBcdText(int decimals, const QString &text, const QString &caption)
{
    return reportBcd(decimals, text, caption, nullptr);
}

bool ParseBcdText(int decimals, const QString &text, const QString &caption, Decimal &value)
{
    Decimal v;
    const bool wrong = reportBcd(decimals, text, caption, &v);
    value = wrong ? Decimal() : v;
    return wrong;
}

bool SetBcdText(RowSet &rows, int row, const QString &column, int decimals, const QString &text, const QString &caption)
{
    const int i = rows.indexOf(column);
    if (i < 0)
        return false;
    Decimal v;
    // The senses are opposite: reportBcd says true for a wrong text, this routine says true when
    // the cell was written.
    if (reportBcd(decimals, text, caption.isEmpty() ? column : caption, &v))
        return false;
    // An emptied cell becomes null rather than 0, so "nothing entered" stays distinct from a typed
    // zero.
    if (text.trimmed().isEmpty())
        rows.setValue(row, i, QVariant());
    else
        rows.setValue(row, i, QVariant::fromValue(v));
    return true;
}

bool SetIntegerText(RowSet &rows, int row, const QString &column, const QString &text, const QString &caption)
{
    const int i = rows.indexOf(column);
    if (i < 0)
        return false;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        rows.setValue(row, i, QVariant());
        return true;
    }
    const QString label = caption.isEmpty() ? column : caption;
    // The pattern is tested before the conversion so that "12a" is reported as no integer, while a
    // whole number that is too big gets the range message.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(t).hasMatch()) {
        showInformation(formatMessage(kNotIntegerMessage, {label, t}), kPromptCaption);
        return false;
    }
    bool fits = false;
    const int value = t.toInt(&fits);
    // The length includes a sign and leading zeros. "3000000000" has 10 characters but does not
    // fit an int, so both tests are needed.
    if (t.size() > 10 || !fits) {
        showInformation(formatMessage(kRangeMessage, {label, t}), kPromptCaption);
        return false;
    }
    rows.setValue(row, i, static_cast<long long>(value));
    return true;
}

// A whole number too large for an int also gives 0, so callers cannot tell it from a real zero.
int ToIntOrZero(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// ---- Quick entry -----------------------------------------------------------------------------

bool LocateShortCode(const QString &text, const RowSet &list, int *foundRow)
{
    // The text is compared as it stands, without trimming; the first matching row wins and
    // *foundRow is untouched when nothing matches.
    if (text.isEmpty() || text.size() > 2)
        return false;
    const int column = list.indexOf(u"BM");
    if (column < 0)
        return false;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.value(r, column).toString().compare(text, Qt::CaseInsensitive) == 0) {
            if (foundRow)
                *foundRow = r;
            return true;
        }
    }
    return false;
}

bool IsSignedText(const QString &text, Decimal *quantity)
{
    if (!text.startsWith(u'+'))
        return false;
    const QString rest = text.mid(1);
    // The limit of 12 applies to what follows the plus sign: "+12.5" gives 12.5, and "+" alone is
    // refused because an empty text is no number.
    if (rest.size() > 12 || !IsNumber(rest))
        return false;
    if (quantity)
        *quantity = Decimal::fromString(rest);
    return true;
}

bool IsDecimalText(const QString &text, Decimal *price)
{
    // The point is what marks a price: "12.5" is one, "12" is not. The point counts towards the 12
    // characters.
    if (!text.contains(u'.') || text.size() > 12 || !IsNumber(text))
        return false;
    if (price)
        *price = Decimal::fromString(text);
    return true;
}

// ---- Number routines -------------------------------------------------------------------------

bool IsNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    Decimal::fromString(text, &ok);
    return ok;
}

QString FormatNumber(int /*width*/, int decimals, bool force, const Decimal &value)
{
    // The width only pads on the left, and the padding is removed again.
    if (value.isZero() && !force)
        return {};
    // The zero test above looks at the unrounded value, so 0.001 with two places still yields a
    // text.
    return value.toFixed(decimals);
}

PackageSplit SplitPackages(const Decimal &quantity, const Decimal &unitsPerPackage)
{
    PackageSplit s;
    // 25.5 units at 10 to a package give 2 packages and 5.5 loose; the fraction stays in the loose
    // part. A package size of 0 or less leaves everything loose.
    if (unitsPerPackage > Decimal()) {
        s.packages = (quantity / unitsPerPackage).truncated(0);
        s.loose = quantity - unitsPerPackage * s.packages;
    } else {
        s.loose = quantity;
    }
    return s;
}

PackageSplit SplitPackages(Connection &db, const RowSet &lines, int row)
{
    const Decimal quantity = lines.decimal(row, u"SL");
    // The package size is looked up by the line's SPBM with one query for each call, not read from
    // the line's own MJSL.
    const QVariant mjsl = db.scalar(QStringLiteral("select MJSL from BM_SP where BM = ?"), {lines.text(row, u"SPBM")});
    return SplitPackages(quantity, Decimal::fromVariant(mjsl));
}

QString AmountInCapitals(const Decimal &value)
{
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    // The amount is turned into a whole number of fen without sign, so each digit pairs with one
    // entry of units counted from the right.
    const QString digits = (value.abs() * Decimal(100)).rounded(0).toString();
    // This must come before the loop: units has one character for each of 15 digits, and a longer
    // number would index past its end.
    if (digits.size() > units.size())
        throw ServiceError(formatMessage(kRangeMessage, {QStringLiteral("大写金额"), value.toString()}));

    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += numerals[digits[i].unicode() - u'0'];
        out += units[n - 1 - i];
    }
    // A zero digit loses its unit but leaves one 零 as a mark: 1005 yuan goes from 壹仟零佰零拾伍元 to
    // 壹仟零零伍元, and the later steps make it 壹仟零伍元.
    for (const char16_t *zero : {u"零仟", u"零佰", u"零拾", u"零角"})
        out.replace(QString::fromUtf16(zero), QStringLiteral("零"));
    out.replace(QStringLiteral("零分"), QStringLiteral("整"));
    // One pass only halves a run of zeros, and a group of four digits can leave four in a row, so
    // the second pass is needed to get down to one.
    out.replace(QStringLiteral("零零"), QStringLiteral("零"));
    out.replace(QStringLiteral("零零"), QStringLiteral("零"));
    out.replace(QStringLiteral("零亿"), QStringLiteral("亿"));
    out.replace(QStringLiteral("零万"), QStringLiteral("万"));
    out.replace(QStringLiteral("零元"), QStringLiteral("元"));
    // Only 整 is left when the amount rounds to no fen at all; returning here also keeps a tiny
    // negative amount from getting a sign.
    if (out == u"整")
        return QStringLiteral("零元整");
    out.replace(QStringLiteral("亿万"), QStringLiteral("亿零"));
    // An empty ten-thousands group right after the hundred millions leaves "亿零元" when nothing
    // but the yuan follows: the yuan takes no zero before it.
    out.replace(QStringLiteral("零元"), QStringLiteral("元"));
    out.replace(QStringLiteral("零整"), QStringLiteral("整"));
    if (value.sign() < 0 && digits != u"0")
        out.prepend(u'负');
    return out;
}

} // namespace meddesk
