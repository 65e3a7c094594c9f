#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;

// The certificate expiry warnings: the enterprise certificates of the supplier and customer
// approvals, and every device's registration approval expiry BM_SP.PWXQ.
//   expiring: from `today` up to, not including, today + days (an empty range for days <= 0)
//   expired:  before today
// "长期", empty texts and texts that are not "yyyy-mm-dd" dates are never listed (saves and the
// upgrade store expiry dates in that form, so comparing the texts compares the dates).
enum class ExpiryMode { Expiring, Expired };

inline const QString kEnterpriseWarningCaption = QStringLiteral("企业证件过期提预警");
inline const QString kDeviceWarningCaption = QStringLiteral("器械证件过期提预警");
// Default.ini [Public] keys of the days box, default "30".
inline const QString kEnterpriseAlertDaysKey = QStringLiteral("Certificates_Alert_Days_QY");
inline const QString kDeviceAlertDaysKey = QStringLiteral("Certificates_Alert_Days_QX");

// The days box as a count: a text that is not an integer counts 0.
int AlertDays(const QString &text);

// BM, MC, DZ, DH, LXR, ZJLX (the certificate's name), ZJXQ: twelve selections, the six
// certificates of the supplier approvals, then of the customer approvals; a partner once per
// matching certificate, approved or not.
RowSet ListEnterpriseCertificateWarnings(Connection &db, ExpiryMode mode, const QDate &today, int days);
// SPBM, SPMC, XHGG, ZCZH, CLMC, SCCJ, JLDW, ZJLX ("注册证"), ZJXQ over every device.
RowSet ListDeviceCertificateWarnings(Connection &db, ExpiryMode mode, const QDate &today, int days);

} // namespace meddesk
