#include "documents/purchase/RejectionReport.h"

#include "base/MessageRoutines.h"
#include "base/Messages.h"
#include "services/LikeText.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <stdexcept>

namespace meddesk {

const RejectionStep &RejectionStepOf(int step)
{
    static const RejectionStep steps[] = {
        {1, QStringLiteral("验收人"), QStringLiteral("验收岗"), QStringLiteral("YJ1"), QStringLiteral("QZ1"),
         QStringLiteral("RQ1")},
        {2, QStringLiteral("业务部门负责人"), QStringLiteral("销售岗"), QStringLiteral("YJ2"), QStringLiteral("QZ2"),
         QStringLiteral("RQ2")},
        {3, QStringLiteral("质管部门负责人"), QStringLiteral("质管岗"), QStringLiteral("YJ3"), QStringLiteral("QZ3"),
         QStringLiteral("RQ3")},
    };
    if (step < 1 || step > 3)
        throw std::out_of_range("rejection report step");
    return steps[step - 1];
}

SignDecision DecideSignStep(const RowSet &report, int step, const QString &userName)
{
    const RejectionStep &s = RejectionStepOf(step);
    if (report.text(0, u"BMBM").trimmed().isEmpty())
        return {SignAction::NeedDepartment, QStringLiteral("请先选择[部门]！")};
    if (step > 1) {
        const RejectionStep &before = RejectionStepOf(step - 1);
        if (report.text(0, before.signerColumn).trimmed().isEmpty())
            return {SignAction::PreviousUnsigned, QStringLiteral("[") + before.title + QStringLiteral("]还没有签字！")};
    }
    if (report.text(0, s.opinionColumn).trimmed().isEmpty())
        return {SignAction::NeedOpinion, QStringLiteral("请先填写[") + s.title + QStringLiteral("处理意见]！")};
    const QString signer = report.text(0, s.signerColumn).trimmed();
    if (!signer.isEmpty())
        return {signer == userName ? SignAction::Withdraw : SignAction::SignedByOther, {}};
    return {SignAction::Sign, {}};
}

void PutSignature(RowSet &report, int step, const QString &signerName, const QDate &date)
{
    const RejectionStep &s = RejectionStepOf(step);
    report.setValue(0, s.signerColumn, signerName);
    report.setValue(0, s.dateColumn, QDateTime(date, QTime(0, 0)));
}

void WithdrawSignature(RowSet &report, int step)
{
    const RejectionStep &s = RejectionStepOf(step);
    report.setValue(0, s.signerColumn, QVariant());
    report.setValue(0, s.dateColumn, QVariant());
}

bool StepOpenFor(const RowSet &report, int step, const QString &userName)
{
    const QString signer = report.text(0, RejectionStepOf(step).signerColumn).trimmed();
    return signer.isEmpty() || signer == userName;
}

RowSet LoadRejectionReport(Connection &db, const LoginContext &login, long long id)
{
    RowSet report = db.select(QStringLiteral("select * from GSP_QXJSBGD where ID = ?"), {id});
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
    if (typed)
        return db.select(QStringLiteral("select * from BM_SP where BM = ? or TM = ? or JP like ?%1 or MC like ?%1 "
                                        "order by LB, BM")
                             .arg(kLikeEscapeClause),
                         {text, text, ContainsPattern(text), ContainsPattern(text)});
    return db.select(QStringLiteral("select * from BM_SP where BM = ? order by LB, BM"), {text});
}

void SetReportDevice(RowSet &report, const RowSet &devices, int row)
{
    report.setValue(0, u"SPBM", devices.value(row, u"BM"));
    report.setValue(0, u"SPMC", devices.value(row, u"MC"));
    for (const char *c : {"XHGG", "CLMC", "ZCZH", "SCCJ", "PZWH", "JLDW"}) {
        const QString column = QString::fromLatin1(c);
        if (devices.hasColumn(column))
            report.setValue(0, column, devices.value(row, column));
    }
    report.setValue(0, u"GJQY", devices.hasColumn(u"GHSMC") ? devices.value(row, u"GHSMC") : QVariant());
    report.setValue(0, u"SL", QVariant::fromValue(Decimal(1)));
}

bool CheckRejectionReport(const RowSet &report, QString *failedColumn)
{
    auto fail = [&](const char *column) {
        if (failedColumn)
            *failedColumn = QString::fromLatin1(column);
        return false;
    };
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
    static const QStringList columns{
        QStringLiteral("BMBM"), QStringLiteral("BMMC"), QStringLiteral("SPBM"), QStringLiteral("SPMC"),
        QStringLiteral("XHGG"), QStringLiteral("CLMC"), QStringLiteral("ZCZH"), QStringLiteral("SCCJ"),
        QStringLiteral("PZWH"), QStringLiteral("GJQY"), QStringLiteral("JLDW"), QStringLiteral("SCPH"),
        QStringLiteral("YXQZ"), QStringLiteral("SL"),   QStringLiteral("JSYY"), QStringLiteral("YJ1"),
        QStringLiteral("QZ1"),  QStringLiteral("RQ1"),  QStringLiteral("YJ2"),  QStringLiteral("QZ2"),
        QStringLiteral("RQ2"),  QStringLiteral("YJ3"),  QStringLiteral("QZ3"),  QStringLiteral("RQ3"),
        QStringLiteral("CZY")};
    QVariantList values;
    for (const QString &c : columns)
        values << (c == u"CZY" ? QVariant(login.UserDisplayName)
                               : (report.hasColumn(c) ? report.value(0, c) : QVariant()));
    static const StoredRow stored(QStringLiteral("GSP_QXJSBGD"), columns);
    values = stored.values(values);
    const long long id = report.hasColumn(u"ID") ? report.integer(0, u"ID") : 0;
    long long newId = id;
    {
        Transaction tx(db);
        if (id > 0) {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral(" = ?");
            QVariantList params = values;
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
