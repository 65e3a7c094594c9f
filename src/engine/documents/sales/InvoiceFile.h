#pragma once

#include "base/RowSet.h"

#include <QByteArray>
#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// The sales-document file of the tax-invoice program: GBK text, records ended by CR LF, fields
// joined by "~~": the banner, the document (number, line count, the customer's name, tax number,
// address and phone, bank and account, memo, auditor, maker, an empty field, the date, the
// company's bank and account), then one record per line. Numbers are their plain text; CR, LF
// and "~" are removed from the values so that no value breaks a record.
QByteArray InvoiceFileBytes(const RowSet &header, const RowSet &lines, const RowSet &customer, const RowSet &company);

// The file name of a customer's invoice file for a working day: the customer name with path
// separators, control and reserved characters replaced, the day key and ".txt"; empty when the
// name leaves nothing usable.
QString InvoiceFileName(const QString &customerName, const QString &todayKey);

// Writes the invoice file of a stored sales outbound into `folder` (created when missing),
// replacing a file of the same name only once the new one is complete. Returns the file's path;
// empty when it could not be written (the reason goes to the program's log, nothing is shown).
QString WriteInvoiceFile(Connection &db, const LoginContext &login, const RowSet &header, const RowSet &lines,
                         const QString &folder);

} // namespace meddesk
