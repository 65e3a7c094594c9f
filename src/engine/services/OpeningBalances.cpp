/*
 * Opens an account list and merges the audited opening-balance lines of one year into it in
 * memory. OpenOpeningBalances runs the caller's select, indents the names in mode "fc", then hands
 * the set to ApplyOpeningBalances, which reads the lines in date order and finds or appends the
 * row for each account ID. NC_JF, NC_DF, LJ_JF and LJ_DF are summed while NC and YE are replaced,
 * so the order of the lines matters, and a second pass over the same set would add the sums twice.
 */
#include "services/OpeningBalances.h"

#include "sql/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace meddesk {

namespace {

int ensureColumn(RowSet &rows, const QString &name, FieldType type)
{
    const int at = rows.indexOf(name);
    return at >= 0 ? at : rows.addColumn(name, type);
}

// Scans from the top and also finds rows appended for earlier lines, so that lines with the same
// KMID share one row.
int findAccount(const RowSet &accounts, const QString &id)
{
    for (int r = 0; r < accounts.rowCount(); ++r)
        if (accounts.text(r, u"ID") == id)
            return r;
    return -1;
}

QString flagOf(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("F") : QStringLiteral("T");
}

} // namespace

void IndentAccountNames(RowSet &accounts)
{
    if (!accounts.hasColumn(u"MC") || !accounts.hasColumn(u"CC"))
        return;
    for (int r = 0; r < accounts.rowCount(); ++r) {
        const int level = static_cast<int>(accounts.integer(r, u"CC"));
        accounts.setValue(r, u"MC", QString(2 * std::max(0, level), u' ') + accounts.text(r, u"MC"));
    }
}

void ApplyOpeningBalances(Connection &db, RowSet &accounts, int year)
{
    if (year <= 0)
        return;
    // The half-open range takes in every time of day on the year's last date. The order decides
    // which line sets NC and YE last.
    const RowSet lines = db.select(
        QStringLiteral("select M.KMID, M.KMBM, M.KMMC, M.FL, M.FX, M.DWBM, M.BMBM, M.YGBM, M.NC_JF, M.NC_DF, "
                       "M.LJ_JF, M.LJ_DF, M.YE_JF, M.YE_DF from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID "
                       "where Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? order by Z.RQ, M.ID, M.XH, M.NB"),
        {QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))});
    for (const char *c : {"ID", "BM", "MC", "FX", "FL", "FZ_DW", "FZ_BM", "FZ_YG"})
        ensureColumn(accounts, QString::fromLatin1(c), FieldType::Text);
    ensureColumn(accounts, QStringLiteral("CC"), FieldType::Integer);
    for (const char *c : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF", "NC", "YE"})
        ensureColumn(accounts, QString::fromLatin1(c), FieldType::Number);

    for (int l = 0; l < lines.rowCount(); ++l) {
        if (lines.text(l, u"FL") == u"*")
            continue;
        const QString id = lines.text(l, u"KMID");
        int row = findAccount(accounts, id);
        if (row < 0) {
            row = accounts.appendRow();
            accounts.setValue(row, u"ID", id);
            accounts.setValue(row, u"BM", lines.text(l, u"KMBM"));
            accounts.setValue(row, u"MC", lines.text(l, u"KMMC"));
            accounts.setValue(row, u"FX", lines.text(l, u"FX"));
            accounts.setValue(row, u"FL", lines.text(l, u"FL"));
            // Each flag becomes T when the line's matching code is not blank. CC is not set on an
            // appended row.
            accounts.setValue(row, u"FZ_DW", flagOf(lines.text(l, u"DWBM")));
            accounts.setValue(row, u"FZ_BM", flagOf(lines.text(l, u"BMBM")));
            accounts.setValue(row, u"FZ_YG", flagOf(lines.text(l, u"YGBM")));
        }
        for (const char *c : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF"}) {
            const QString col = QString::fromLatin1(c);
            accounts.setValue(row, col, QVariant::fromValue(accounts.decimal(row, col) + lines.decimal(l, col)));
        }
        // The line's own FX picks the side, not the account's. With 100 in NC_JF and 30 in NC_DF,
        // a "借" line gives 70 and any other gives -70.
        const bool debit = lines.text(l, u"FX") == u"借";
        const Decimal nc = debit ? lines.decimal(l, u"NC_JF") - lines.decimal(l, u"NC_DF")
                                 : lines.decimal(l, u"NC_DF") - lines.decimal(l, u"NC_JF");
        const Decimal ye = debit ? lines.decimal(l, u"YE_JF") - lines.decimal(l, u"YE_DF")
                                 : lines.decimal(l, u"YE_DF") - lines.decimal(l, u"YE_JF");
        // A zero leaves the value from the select or from an earlier line in place.
        if (!nc.isZero())
            accounts.setValue(row, u"NC", QVariant::fromValue(nc));
        if (!ye.isZero())
            accounts.setValue(row, u"YE", QVariant::fromValue(ye));
    }
}

RowSet OpenOpeningBalances(Connection &db, const QString &accountSql, const QVariantList &params, const QString &mode,
                           int year)
{
    RowSet accounts = db.select(accountSql, params);
    // Indenting comes first, so rows appended by the next step keep their names without blanks.
    if (mode == u"fc")
        IndentAccountNames(accounts);
    ApplyOpeningBalances(db, accounts, year);
    return accounts;
}

} // namespace meddesk
