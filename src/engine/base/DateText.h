#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace meddesk {

// The system's text forms of dates and times ("yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss"),
// in Qt's notation.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("hh:mm:ss");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString DateText(const QDate &date);           // "2026-12-21", empty for an invalid date
QString TimeText(const QTime &time);           // "08:05:09"
QString DateTimeText(const QDateTime &dt);     // "2026-12-21 08:05:09"
// The first and last moment of a day as used by every date range: " 00:00:00" and " 23:59:59".
QString DayStartText(const QDate &date);
QString DayEndText(const QDate &date);

// Reads "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss[.zzz]" and "yyyy/M/d" forms;
// an invalid QDateTime for anything else.
QDateTime ParseDateTime(const QString &text);
QDate ParseDate(const QString &text);
// From a value read from either database kind (text, QDate or QDateTime).
QDateTime DateTimeFromVariant(const QVariant &value);

// Called first thing at start, before any thread: with TZ unset the C library looks at the zone
// file again on every local-time conversion; naming the system's own zone file (which Qt takes
// as the system zone) keeps the zone the program started with and spares those looks.
void PinLocalTimeZone();

} // namespace meddesk
