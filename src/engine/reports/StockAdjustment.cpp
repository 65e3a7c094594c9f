/*
 * Reads and corrects single stock rows of KC_KCDTB. AdjustmentRows finds the rows to choose from,
 * GoodsShelfLife and AdjustmentValue supply figures for the edit, and SaveStockAdjustment writes
 * the result back under the row's original seven-part key. The save checks the right, then reads,
 * tests and updates inside one transaction, and logs once that is committed. BatchDetailRows is a
 * separate, read-only listing of one device's batches.
 */
#include "reports/StockAdjustment.h"

#include "base/DateText.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "context/SystemLog.h"
#include "reports/ReportQuery.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// The column order here is the order of keyParams; the two must change together.
const QString kKeyWhere =
    QStringLiteral("BMBM = ? and CKBM = ? and SPBM = ? and SCPH = ? and MJPH = ? and PSID = ? and JGBM = ?");

QVariantList keyParams(const StockKey &k)
{
    // A null string becomes an empty one, because comparing a column with SQL NULL matches no row.
    // The update stores these same values, so it writes '' as well.
    auto t = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    return {t(k.bmbm), t(k.ckbm), t(k.spbm), t(k.scph), t(k.mjph), t(k.psid), t(k.jgbm)};
}

QString keyText(const StockKey &k)
{
    return QStringLiteral("部门[%1]仓库[%2]器械[%3]批号[%4]灭菌批号[%5]序列号[%6]监管码[%7]")
        .arg(k.bmbm, k.ckbm, k.spbm, k.scph, k.mjph, k.psid, k.jgbm);
}

} // namespace

// An empty batch field means "any" here, unlike in kKeyWhere, where it matches only rows holding
// an empty value.
RowSet AdjustmentRows(Connection &db, const StockKey &key)
{
    SqlCondition where{QStringLiteral("BMBM = ? and CKBM = ? and SPBM = ?"), {key.bmbm, key.ckbm, key.spbm}};
    auto optional = [&](const char *column, const QString &value) {
        if (!value.isEmpty())
            where = where && SqlCondition{QString::fromLatin1(column) + QStringLiteral(" = ?"), {value}};
    };
    optional("SCPH", key.scph);
    optional("MJPH", key.mjph);
    optional("PSID", key.psid);
    optional("JGBM", key.jgbm);
    return db.select(QStringLiteral("select BMBM,CKBM,SPBM,SCPH,KCSL,CBJJ,KCJE,YXQZ,MJPH,MJXQ,PSID,JGBM from KC_KCDTB where ") +
                         where.text + QStringLiteral(" order by SCPH,MJPH,PSID,JGBM"),
                     where.params);
}

int GoodsShelfLife(Connection &db, const QString &goods)
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 365 " gives 365, but "12.5" is not a whole number and
    // gives 0.
    const int days = db.scalar(QStringLiteral("select YXQX from BM_SP where BM = ?"), {goods}).toString().trimmed().toInt(&ok);
    return ok ? days : 0;
}

// For example, 12 pieces at a cost of 3.5 make 42. SaveStockAdjustment does not call this; it
// writes the `kcje` it is handed.
Decimal AdjustmentValue(const Decimal &quantity, const Decimal &cost)
{
    return CheckRange(QStringLiteral("库存金额"), cost * quantity);
}

void SaveStockAdjustment(Connection &db, const LoginContext &login, const StockKey &original, const StockRowValues &values)
{
    // A hidden cost refuses everyone but administrators, since the adjustment shows and changes
    // cost figures. The test comes before the transaction opens.
    if (IsRightDenied(login, QStringLiteral("KCTZ"), RightNotice::Silent) || (!IsAdministrator(login) && login.HideCost))
        throw ServiceError(QStringLiteral("对不起，您没有[库存调整]的权限！"));
    const bool server = db.kind() == DBKind::Server;
    Transaction tx(db);
    // On the server the rows read stay locked until the transaction ends, so the checks still hold
    // when the update runs. The file kind gets no such clause.
    const QString lock = server ? QStringLiteral(" for update") : QString();
    const RowSet old = db.select(QStringLiteral("select KCSL,CBJJ,KCJE,YXQZ from KC_KCDTB where ") + kKeyWhere + lock,
                                 keyParams(original));
    // No row and several rows are both refused; the old figures read here also go into the log
    // text.
    if (old.rowCount() != 1)
        throw ServiceError(QStringLiteral("库存记录已不存在！"));
    // Department, warehouse and device come from the original whatever the caller passed, so an
    // adjustment cannot move stock between them. Only the batch, sterilisation batch, serial
    // number and supervision code can change.
    StockKey changed = values.key;
    changed.bmbm = original.bmbm;
    changed.ckbm = original.ckbm;
    changed.spbm = original.spbm;
    // Tested only for a changed key; with an unchanged one the row would find itself and every
    // save would be refused.
    if (keyParams(changed) != keyParams(original) &&
        db.exists(QStringLiteral("select 1 from KC_KCDTB where ") + kKeyWhere + lock, keyParams(changed)))
        throw ServiceError(kStockRowExists);
    static const StoredRow figures(QStringLiteral("KC_KCDTB"),
                                   {QStringLiteral("KCSL"), QStringLiteral("CBJJ"), QStringLiteral("KCJE")});
    // The values go in the column order given to `figures`, which is also the order of the first
    // three assignments in the update.
    QVariantList params = figures.values({QVariant::fromValue(values.kcsl), QVariant::fromValue(values.cbjj),
                                          QVariant::fromValue(values.kcje)});
    QString sql = QStringLiteral("update KC_KCDTB set KCSL = ?, CBJJ = ?, KCJE = ?, SCPH = ?, MJPH = ?, PSID = ?, JGBM = ?");
    const QVariantList changedKey = keyParams(changed);
    // Skips department, warehouse and device, leaving the four values for SCPH, MJPH, PSID and
    // JGBM in the order of the update.
    params << changedKey.mid(3);
    // Without a valid date the stored YXQZ stays as it is. Text and parameter are added together,
    // ahead of the where clause's values, to keep the placeholders aligned.
    if (values.yxqz.isValid()) {
        sql += QStringLiteral(", YXQZ = ?");
        params << QDateTime(values.yxqz, QTime(0, 0));
    }
    // The row still carries its old key at this point, so the original one has to find it.
    params << keyParams(original);
    if (db.execute(sql + QStringLiteral(" where ") + kKeyWhere, params) != 1)
        throw ServiceError(QStringLiteral("库存记录已不存在！"));
    tx.commit();
    // Written after the commit, so a refused save leaves no entry. When no valid date was given,
    // the new side repeats the old date, as the update left it alone.
    WriteSystemLog(db, login,
                   QStringLiteral("库存调整：%1 数量%2 均价%3 金额%4 有效期%5 → %6 数量%7 均价%8 金额%9 有效期%10")
                       .arg(keyText(original), old.decimal(0, u"KCSL").toString(), old.decimal(0, u"CBJJ").toString(),
                            old.decimal(0, u"KCJE").toString(), DateText(old.dateTime(0, u"YXQZ").date()), keyText(changed),
                            values.kcsl.toString(), values.cbjj.toString(), values.kcje.toString())
                       .arg(values.yxqz.isValid() ? DateText(values.yxqz) : DateText(old.dateTime(0, u"YXQZ").date())));
}

RowSet BatchDetailRows(Connection &db, const ReportEnv &env, const QString &dept, const QString &warehouse,
                       const QString &goods)
{
    SqlCondition where{QStringLiteral("K.SPBM = ?"), {goods}};
    // A named department is matched by equality: "01" does not take in "0101".
    if (!dept.isEmpty() && dept != u"%")
        where = where && SqlCondition{QStringLiteral("K.BMBM = ?"), {dept}};
    else
        where = where && DeptCondition(QStringLiteral("K.BMBM"), QStringLiteral("%"), env);
    if (!warehouse.isEmpty() && warehouse != u"%")
        where = where && SqlCondition{QStringLiteral("K.CKBM = ?"), {warehouse}};
    // The inner join with BM_BM leaves out stock rows whose department code has no entry there.
    return db.select(QStringLiteral("select K.BMBM,B.MC as BMMC,K.CKBM,K.CKMC,K.SCPH,K.SCRQ,K.YXQZ,K.MJPH,K.PSID,K.JGBM,"
                                    "K.KCSL,K.CBJJ,K.KCJE from KC_KCDTB K,BM_BM B where K.BMBM=B.BM and ") +
                         where.text + QStringLiteral(" order by K.BMBM,K.CKBM,K.SCPH"),
                     where.params);
}

} // namespace meddesk
