/*
 * Carries one rejection report from loading to saving as a single row in memory: it is loaded or
 * started anew, takes a device, is checked and is then written with the current user as CZY. The
 * ID decides the kind of write: 0 means not stored yet and leads to an insert, which puts the new
 * ID into the row. Saving does not run the checks itself, so CheckRejectionReport has to be called
 * first. The three sign-offs are described once in a table that the shared sign-off routines work
 * from.
 */
#include "documents/purchase/RejectionReport.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "services/LikeText.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <stdexcept>

namespace meddesk {

const SignOffDef &RejectionSignOff()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const SignOffDef def = [] {
        SignOffDef d;
        const char *titles[] = {"验收人", "业务部门负责人", "质管部门负责人"};
        const char *posts[] = {"验收岗", "销售岗", "质管岗"};
        // Steps count from 1 and the arrays from 0. The number also forms the column names: step 2
        // uses YJ2, QZ2 and RQ2.
        for (int s = 1; s <= 3; ++s) {
            const QString title = QString::fromUtf8(titles[s - 1]);
            d.steps.append({s, title, QString::fromUtf8(posts[s - 1]), QStringLiteral("YJ%1").arg(s),
                            QStringLiteral("QZ%1").arg(s), QStringLiteral("RQ%1").arg(s),
                            QStringLiteral("请先填写[") + title + QStringLiteral("处理意见]！")});
        }
        d.departmentColumn = QStringLiteral("BMBM");
        return d;
    }();
    return def;
}

const RejectionStep &RejectionStepOf(int step)
{
    return RejectionSignOff().slot(step);
}

RowSet LoadRejectionReport(Connection &db, const LoginContext &login, long long id)
{
    RowSet report = db.select(QStringLiteral("select * from GSP_QXJSBGD where ID = ?"), {id});
    // An id that is not stored ends here as well, so the caller gets a fresh row with ID 0 rather
    // than an error, and saving it would insert.
    if (report.isEmpty()) {
        report.appendRow();
        report.setValue(0, u"ID", 0LL);
        report.setValue(0, u"BMBM", login.UserDept);
        report.setValue(0, u"RQ1", QDateTime(login.WorkingDate, QTime(0, 0)));
    }
    return report;
}

RowSet FindReportDevices(Connection &db, const QString &text, bool typed)
{
    // The four parameters follow the order of the question marks: BM and TM compare the plain
    // text, JP and MC the contains pattern. Without `typed` only an exact BM counts.
    if (typed)
        return db.select(QStringLiteral("select * from BM_SP where BM = ? or TM = ? or %2%1 or MC like ?%1 "
                                        "order by LB, BM")
                             .arg(kLikeEscapeClause, db.dialect().likeInsensitive(QStringLiteral("JP"))),
                         {text, text, ContainsPattern(text), ContainsPattern(text)});
    return db.select(QStringLiteral("select * from BM_SP where BM = ? order by LB, BM"), {text});
}

void SetReportDevice(RowSet &report, const RowSet &devices, int row)
{
    report.setValue(0, u"SPBM", devices.value(row, u"BM"));
    report.setValue(0, u"SPMC", devices.value(row, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "ZCZH", "SCCJ", "PZWH", "JLDW"}) {
        const QString column = QString::fromLatin1(c);
        // A column missing from `devices` leaves the report's former value, whereas GJQY below is
        // emptied when there is no GHSMC, so no supplier of an earlier device remains.
        if (devices.hasColumn(column))
            report.setValue(0, column, devices.value(row, column));
    }
    report.setValue(0, u"GJQY", devices.hasColumn(u"GHSMC") ? devices.value(row, u"GHSMC") : QVariant());
    // Choosing a device resets the quantity to 1, which also satisfies the later check for a
    // non-zero quantity. SCPH and YXQZ are not touched.
    report.setValue(0, u"SL", QVariant::fromValue(Decimal(1)));
}

bool CheckRejectionReport(const RowSet &report, QString *failedColumn)
{
    // Always returns false, so a failing check can name its column and leave in one statement.
    auto fail = [&](const char *column) {
        if (failedColumn)
            *failedColumn = QString::fromLatin1(column);
        return false;
    };
    // These check routines return true when the value is bad. The first failure ends the method,
    // so the user sees one warning at a time.
    if (CheckChosen(report.text(0, u"BMBM").trimmed(), QStringLiteral("部门")))
        return fail("BMBM");
    if (CheckRequired(report.text(0, u"SPBM").trimmed(), QStringLiteral("器械编码")))
        return fail("SPBM");
    if (CheckRequired(report.text(0, u"SPMC").trimmed(), QStringLiteral("器械名称")))
        return fail("SPMC");
    if (CheckNonZero(report.decimal(0, u"SL"), QStringLiteral("数量")))
        return fail("SL");
    return true;
}

void SaveRejectionReport(Connection &db, const LoginContext &login, RowSet &report)
{
    // This one list drives the values, the update and the insert, so their order cannot drift
    // apart. ID is left out because the database assigns it.
    static const QStringList columns{
        QStringLiteral("BMBM"), QStringLiteral("BMMC"), QStringLiteral("SPBM"), QStringLiteral("SPMC"),
        QStringLiteral("XHGG"), QStringLiteral("CLMC"), QStringLiteral("ZCZH"), QStringLiteral("SCCJ"),
        QStringLiteral("PZWH"), QStringLiteral("GJQY"), QStringLiteral("JLDW"), QStringLiteral("SCPH"),
        QStringLiteral("YXQZ"), QStringLiteral("SL"),   QStringLiteral("JSYY"), QStringLiteral("YJ1"),
        QStringLiteral("QZ1"),  QStringLiteral("RQ1"),  QStringLiteral("YJ2"),  QStringLiteral("QZ2"),
        QStringLiteral("RQ2"),  QStringLiteral("YJ3"),  QStringLiteral("QZ3"),  QStringLiteral("RQ3"),
        QStringLiteral("CZY")};
    QVariantList values;
    // CZY comes from the login and not from the report; a column the report lacks is written as
    // null.
    for (const QString &c : columns)
        values << (c == u"CZY" ? QVariant(login.UserDisplayName)
                               : (report.hasColumn(c) ? report.value(0, c) : QVariant()));
    static const StoredRow stored(QStringLiteral("GSP_QXJSBGD"), columns);
    values = stored.values(values);
    const long long id = report.hasColumn(u"ID") ? report.integer(0, u"ID") : 0;
    long long newId = id;
    {
        // The block closes the transaction before the row in memory is changed, so a failed write
        // leaves CZY and ID in `report` as they were.
        Transaction tx(db);
        if (id > 0) {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral(" = ?");
            QVariantList params = values;
            // The id goes last because the question mark of the where clause follows those of the
            // set list.
            params << id;
            db.execute(QStringLiteral("update GSP_QXJSBGD set ") + sets.join(QStringLiteral(", "))
                           + QStringLiteral(" where ID = ?"),
                       params);
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("insert into GSP_QXJSBGD(%1) values(%2)")
                                       .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            // The server returns the new ID from the insert itself. The other database is asked
            // right after the insert on the same connection, since another insert in between would
            // change the answer.
            if (db.kind() == DBKind::Server) {
                newId = db.select(insert + QStringLiteral(" returning ID"), values).integer(0, u"ID");
            } else {
                db.execute(insert, values);
                newId = db.scalar(QStringLiteral("select last_insert_rowid()")).toLongLong();
            }
        }
        tx.commit();
    }
    report.setValue(0, u"CZY", login.UserDisplayName);
    report.setValue(0, u"ID", newId);
}

} // namespace meddesk
