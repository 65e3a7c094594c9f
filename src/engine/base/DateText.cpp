#include "base/DateText.h"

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

QDateTime ParseDateTime(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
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

} // namespace meddesk
