#include "base/DateText.h"

#include <QFileInfo>

#include <ctime>
#include <optional>

namespace meddesk {

QString DateText(const QDate &date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString TimeText(const QTime &time)
{
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

QString DateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(kDateTimeFormat) : QString();
}

QString DayStartText(const QDate &date)
{
    return DateText(date) + QStringLiteral(" 00:00:00");
}

QString DayEndText(const QDate &date)
{
    return DateText(date) + QStringLiteral(" 23:59:59");
}

namespace {

// The three numbers of a date or a time: the digits at each start, of each width; false when
// one is not all digits.
bool numbersAt(QStringView text, const int (&starts)[3], const int (&widths)[3], int (&out)[3])
{
    for (int k = 0; k < 3; ++k) {
        int n = 0;
        for (int i = starts[k]; i < starts[k] + widths[k]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + (c - u'0');
        }
        out[k] = n;
    }
    return true;
}

// "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss", the forms the system writes and the file kind keeps,
// read without the general parser; anything else (or an impossible date) is left to it.
std::optional<QDateTime> storedForm(QStringView text)
{
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    int ymd[3];
    if (text[4] != u'-' || text[7] != u'-' || !numbersAt(text, {0, 5, 8}, {4, 2, 2}, ymd) || ymd[0] < 1)
        return std::nullopt;
    const QDate date(ymd[0], ymd[1], ymd[2]);
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return date.startOfDay();
    int hms[3];
    if (text[10] != u' ' || text[13] != u':' || text[16] != u':' || !numbersAt(text, {11, 14, 17}, {2, 2, 2}, hms))
        return std::nullopt;
    const QTime time(hms[0], hms[1], hms[2]);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

QDateTime ParseDateTime(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    if (const std::optional<QDateTime> stored = storedForm(text))
        return *stored;
    QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(text, kDateFormat);
    if (d.isValid())
        return d.startOfDay();
    dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid())
        return QDateTime(dt.date(), dt.time());
    dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
    if (dt.isValid())
        return dt;
    const QDate slash = QDate::fromString(text, QStringLiteral("yyyy/M/d"));
    if (slash.isValid())
        return slash.startOfDay();
    return {};
}

QDate ParseDate(const QString &text)
{
    return ParseDateTime(text).date();
}

QDateTime DateTimeFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // Already local time: no need to build it again (that asks the time zone each time).
        if (dt.timeSpec() == Qt::LocalTime)
            return dt;
        return QDateTime(dt.date(), dt.time());
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return ParseDateTime(value.toString());
}

void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace meddesk
