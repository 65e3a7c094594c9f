#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "services/PrintLayout.h"

#include <QHash>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;
struct LoginContext;

// Who prints and where: what the print variables and receipts read of the login context.
struct PrintContext {
    QString userCode;
    QString userDisplayName;
    QString computerName;
    bool maySeeCost = false;    // the other right SEE_CB
    int qtyDecimals = 2;
    int priceDecimals = 2;
    QString separatorLeft = QStringLiteral("[");
    QString separatorRight = QStringLiteral("]");
};

PrintContext PrintContextFromLogin(const LoginContext &login);

// Columns no print ever shows, whatever the format asks (the administrator's password and
// other stored secrets).
bool IsSecretColumn(const QString &column);
// Cost columns, shown only to users who may see cost.
bool IsPrintCostColumn(const QString &column);
inline const QString kPrintExtraCostColumns = QStringLiteral("[ZCB][ZML][DBCB]");

// The document variables a format asks for by name. The header is the first row of `header`,
// the current line a row of `lines`. Related rows (partner, departments, device, options) are
// read once per print and kept.
class DocumentVariables {
public:
    DocumentVariables(Connection &db, const RowSet &header, const RowSet &lines, const Decimal &total,
                      const QString &title, const PrintContext &ctx);

    // The value text, or kNoAnswer ("empty") for a name it does not answer. A database error
    // propagates and stops the print.
    QString value(const QString &name, int line);

    // A source for PrintData::variable.
    std::function<QString(const QString &, int)> source();

private:
    QString field(const QString &prefix, const QString &column, int line);
    const RowSet &related(const QString &table, const QString &code);
    const RowSet &partner();
    QVariant headerValue(const QString &column) const;
    QVariant lineValue(int line, const QString &column) const;
    Decimal headerNumber(const QString &column) const;

    Connection &m_db;
    RowSet m_header;
    RowSet m_lines;
    Decimal m_total;
    QString m_title;
    PrintContext m_ctx;
    QHash<QString, RowSet> m_rows;
};

// ReportVariable (header, lines, name, total, title): the value of one document variable for
// the line `line`, or "empty".
QString ReportVariable(Connection &db, const RowSet &header, const RowSet &lines, int line, const QString &name,
                       const Decimal &total, const QString &title, const PrintContext &ctx);

// The page subtotal of a column for the page that holds `line` when `rowsPerPage` lines go on
// a page (0 or less: one page): the sum over the lines of that page.
Decimal PageSubtotal(const RowSet &lines, const QString &column, int rowsPerPage, int line);

} // namespace meddesk
