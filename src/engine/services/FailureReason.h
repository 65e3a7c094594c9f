#pragma once

#include "services/ServiceError.h"
#include "sql/Connection.h"

#include <QString>

#include <exception>

namespace meddesk {

// What a write that other users' writes kept failing says in place of the database's text.
inline const QString kRecordsBusyText = QStringLiteral("其他用户正在修改相同的记录，请稍后重试！");
inline const QString kStockBusyText = QStringLiteral("其他用户正在修改相同的库存记录，请稍后重试！");

// The text a window shows after its failure wording: a routine's refusal, `busyText` for a
// conflict with another connection's write (never the driver's words), the database's own error
// text, or the exception's.
inline QString FailureReason(const std::exception &e, const QString &busyText = kRecordsBusyText)
{
    if (const auto *s = dynamic_cast<const ServiceError *>(&e))
        return s->message();
    if (const auto *d = dynamic_cast<const DbError *>(&e))
        return d->isConflict() ? busyText : d->message();
    return QString::fromStdString(e.what());
}

// A failure shown on its own: a database error after the system's own sentence ("数据库操作失败！
// 原因：" and FailureReason), anything else (a routine's refusal, the program's own texts) as it is.
inline QString FailureText(const std::exception &e)
{
    if (dynamic_cast<const DbError *>(&e))
        return QStringLiteral("数据库操作失败！原因：") + FailureReason(e);
    return FailureReason(e);
}

} // namespace meddesk
