#pragma once

#include "base/Decimal.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// A days box: its integer, 0 when it holds none.
int ReminderDays(const QString &text);

// Stock rows in stock, of devices with a shelf life, expiring from `today` to `today` + days
// (whole days, both included), over all departments. `today` is the server's date.
long long CountExpiringStock(Connection &db, int days, const QDate &today);

// A text date column counts when it is a date from `today` up to, not including, `today` + days
// ("长期", empty and null never count). `today` is this computer's date.
long long CountExpiringDeviceCertificates(Connection &db, int days, const QDate &today);
// Suppliers (GSP_FirstEnterprise) and customers (GSP_Customer) with any certificate in the
// window, each row once.
long long CountExpiringEnterprises(Connection &db, int days, const QDate &today);

struct UnpaidSales {
    QDate earliest;
    long long count = 0;
    Decimal total;
    bool any() const { return count > 0 || total.sign() > 0; }
};
// Audited sales outbounds with an open amount, of the department (its code as a prefix) or, for
// "%", of the user's department scope.
UnpaidSales FindUnpaidSales(Connection &db, const LoginContext &ctx, const QString &dept);

} // namespace meddesk
