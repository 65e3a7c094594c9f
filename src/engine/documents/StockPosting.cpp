#include "documents/StockPosting.h"

#include "base/Messages.h"
#include "base/Rounding.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace meddesk {

namespace {

const QString kAverageCaption = QStringLiteral("成本均价");

// Key columns are never null: a missing value is the empty text, which matches only itself.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString keyText(const RowSet &lines, int row, QStringView column)
{
    return nonNull(lines.hasColumn(column) ? lines.text(row, column) : QString());
}

QVariant lineValue(const RowSet &lines, int row, QStringView column)
{
    return lines.hasColumn(column) ? lines.value(row, column) : QVariant();
}

// One statement prepared for the whole posting.
class Statement {
public:
    Statement(Connection &db, const QString &sql) : m_db(db), m_q(db.database()), m_sql(sql)
    {
        m_q.setForwardOnly(true);
        m_q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!m_q.prepare(sql))
            throw DbError(m_q.lastError().text().trimmed(), sql);
    }
    QSqlQuery &exec(const QVariantList &params)
    {
        const Dialect &d = m_db.dialect();
        for (int i = 0; i < params.size(); ++i)
            m_q.bindValue(i, d.bindValue(params[i]));
        if (!m_q.exec())
            throw DbError(m_q.lastError().text().trimmed(), m_sql);
        return m_q;
    }

private:
    Connection &m_db;
    QSqlQuery m_q;
    QString m_sql;
};

const QString kKeyWhere =
    QStringLiteral("BMBM = ? and CKBM = ? and SPBM = ? and SCPH = ? and MJPH = ? and PSID = ? and JGBM = ?");

} // namespace

QString PostActionWord(PostAction action)
{
    return action == PostAction::Audit ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

QString NegativeStockMessage(PostAction action, const Decimal &quantityBefore)
{
    return PostActionWord(action) + QStringLiteral("后，当前行器械的库存数量(") + quantityBefore.toString()
           + QStringLiteral(")将为负数！");
}

int PostStockLines(Connection &db, const StockPostingSettings &settings, PostAction action, const RowSet &lines,
                   QStringList *notices)
{
    if (settings.direction == StockDirection::None)
        return 0;
    const bool server = db.kind() == DBKind::Server;
    // Incoming audit and outgoing cancel add; the other two subtract.
    const bool adds = (settings.direction == StockDirection::Incoming) == (action == PostAction::Audit);

    Transaction tx(db);
    Statement find(db, QStringLiteral("select KCSL, KCJE, CBJJ from KC_KCDTB where ") + kKeyWhere
                           + (server ? QStringLiteral(" for update") : QString()));
    Statement create(db, QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, "
                                        "KCSL, KCJE, CBJJ) values(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0) "
                                        "on conflict do nothing"));
    QString assignments = QStringLiteral("KCSL = ?, KCJE = ?, CBJJ = ?, SCRQ = ?, YXQZ = ?, MJRQ = ?, MJXQ = ?");
    if (settings.writeSupplier)
        assignments += QStringLiteral(", DWBM = ?, DWMC = ?, RKRQ = ?, BZ = ?");
    Statement update(db, QStringLiteral("update KC_KCDTB set ") + assignments + QStringLiteral(" where ") + kKeyWhere);

    const QString valueColumn = settings.valueColumn.isEmpty() ? QStringLiteral("JE") : settings.valueColumn;
    int posted = 0;
    for (int row = lines.rowCount() - 1; row >= 0; --row) {
        if (keyText(lines, row, u"CB") == u"N")
            continue;
        StockKey key;
        key.bmbm = nonNull(settings.stockDept);
        if (settings.warehouseFromLine)
            key.ckbm = keyText(lines, row, u"CKBM");
        else
            key.ckbm = nonNull(settings.headerWarehouse);
        key.spbm = keyText(lines, row, u"SPBM");
        key.scph = keyText(lines, row, u"SCPH");
        key.mjph = keyText(lines, row, u"MJPH");
        key.psid = keyText(lines, row, u"PSID");
        key.jgbm = keyText(lines, row, u"JGBM");
        const QVariantList keyParams{key.bmbm, key.ckbm, key.spbm, key.scph, key.mjph, key.psid, key.jgbm};
        const QString warehouseName =
            settings.warehouseFromLine ? keyText(lines, row, u"CKMC") : settings.headerWarehouseName;

        Decimal kcsl;
        Decimal kcje;
        Decimal cbjj;
        bool found = false;
        for (int attempt = 0; attempt < 2 && !found; ++attempt) {
            QSqlQuery &q = find.exec(keyParams);
            if (q.next()) {
                kcsl = Decimal::fromVariant(q.value(0));
                kcje = Decimal::fromVariant(q.value(1));
                cbjj = Decimal::fromVariant(q.value(2));
                found = true;
            }
            q.finish();
            if (!found) {
                // A new row starts from 0; a row another computer inserts meanwhile is read again.
                QVariantList params = keyParams;
                params << warehouseName;
                create.exec(params).finish();
            }
        }
        if (!found)
            throw DbError(QStringLiteral("stock row could not be created"));

        const Decimal quantity = Decimal::fromVariant(lineValue(lines, row, u"SL"));
        const Decimal value = Decimal::fromVariant(lineValue(lines, row, valueColumn));
        const Decimal before = kcsl;
        if (adds) {
            kcsl += quantity;
            kcje += value;
        } else {
            kcsl -= quantity;
            kcje -= value;
        }
        if (kcsl.sign() > 0) {
            const Decimal average = (kcje / kcsl).rounded(settings.priceDecimals);
            if (IsWithinRange(average)) {
                cbjj = average;
            } else {
                cbjj = Decimal();
                if (notices)
                    notices->append(formatMessage(kRangeMessage, {kAverageCaption, average.toString()}));
            }
        }
        if (kcsl.sign() < 0 && !settings.allowNegative)
            throw StockError(NegativeStockMessage(action, before));

        QVariantList params{QVariant::fromValue(kcsl), QVariant::fromValue(kcje), QVariant::fromValue(cbjj),
                            lineValue(lines, row, u"SCRQ"), lineValue(lines, row, u"YXQZ"),
                            lineValue(lines, row, u"MJRQ"), lineValue(lines, row, u"MJXQ")};
        if (settings.writeSupplier)
            params << settings.supplierCode << settings.supplierName << settings.stockInDate
                   << lineValue(lines, row, u"BZ");
        params << keyParams;
        update.exec(params).finish();
        ++posted;
    }
    tx.commit();
    return posted;
}

} // namespace meddesk
