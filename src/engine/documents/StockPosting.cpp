#include "documents/StockPosting.h"

#include "base/Messages.h"
#include "base/Rounding.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QSqlError>
#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace meddesk {

namespace {

const QString kAverageCaption = QStringLiteral("成本均价");

// Key columns are never null: a missing value is the empty text, which matches only itself.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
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

namespace {

// The figures of one stock row during a posting, and what the last line that touched it wrote.
struct RowState {
    StockKey key;
    qlonglong rowid = 0; // the file kind's row id: its write goes by it
    QString warehouseName;
    Decimal kcsl, kcje, cbjj;
    bool found = false;
    int lastLine = -1;
};

QString keyId(const StockKey &k)
{
    // Unit separators cannot occur in codes typed or scanned into a line.
    const QChar sep(0x1f);
    return k.bmbm + sep + k.ckbm + sep + k.spbm + sep + k.scph + sep + k.mjph + sep + k.psid + sep + k.jgbm;
}

constexpr int kDevicesPerRead = 200;

} // namespace

int PostStockLines(Connection &db, const StockPostingSettings &settings, PostAction action, const RowSet &lines,
                   QStringList *notices)
{
    if (settings.direction == StockDirection::None)
        return 0;
    const bool server = db.kind() == DBKind::Server;
    // Incoming audit and outgoing cancel add; the other two subtract.
    const bool adds = (settings.direction == StockDirection::Incoming) == (action == PostAction::Audit);
    const QString valueColumn = settings.valueColumn.isEmpty() ? QStringLiteral("JE") : settings.valueColumn;

    // Column positions once; a column the lines lack reads as empty.
    auto col = [&lines](QStringView name) { return lines.indexOf(name); };
    const int cCB = col(u"CB"), cCKBM = col(u"CKBM"), cCKMC = col(u"CKMC"), cSPBM = col(u"SPBM"),
              cSCPH = col(u"SCPH"), cMJPH = col(u"MJPH"), cPSID = col(u"PSID"), cJGBM = col(u"JGBM"),
              cSL = col(u"SL"), cValue = col(valueColumn), cSCRQ = col(u"SCRQ"), cYXQZ = col(u"YXQZ"),
              cMJRQ = col(u"MJRQ"), cMJXQ = col(u"MJXQ"), cBZ = col(u"BZ");
    auto text = [&lines](int row, int c) { return c < 0 ? QStringLiteral("") : nonNull(lines.value(row, c).toString()); };
    auto value = [&lines](int row, int c) { return c < 0 ? QVariant() : lines.value(row, c); };

    // The rows the document touches, in the order of the walk (last line first).
    QList<RowState> rows;
    QHash<QString, int> rowOf;
    QList<int> rowOfLine(lines.rowCount(), -1);
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        if (text(r, cCB) == u"N")
            continue;
        StockKey key;
        key.bmbm = nonNull(settings.stockDept);
        key.ckbm = settings.warehouseFromLine ? text(r, cCKBM) : nonNull(settings.headerWarehouse);
        key.spbm = text(r, cSPBM);
        key.scph = text(r, cSCPH);
        key.mjph = text(r, cMJPH);
        key.psid = text(r, cPSID);
        key.jgbm = text(r, cJGBM);
        const QString id = keyId(key);
        auto it = rowOf.constFind(id);
        if (it == rowOf.constEnd()) {
            RowState st;
            st.key = key;
            st.warehouseName = settings.warehouseFromLine ? text(r, cCKMC) : settings.headerWarehouseName;
            it = rowOf.insert(id, rows.size());
            rows.append(st);
        }
        rowOfLine[r] = *it;
    }
    if (rows.isEmpty())
        return 0;

    Transaction tx(db);
    // Every row of the touched devices is read once, in key order (warehouse, device, batch...),
    // locked on the server kind so that two audits lock their rows in the same order; the file kind's write transaction is
    // immediate, so no other computer writes meanwhile.
    // By warehouse, then device: each read is a range of the key's leading columns.
    QMap<QString, QStringList> devicesOf;
    for (const RowState &st : rows)
        devicesOf[st.key.ckbm] << st.key.spbm;
    const QString dept = nonNull(settings.stockDept);
    for (auto w = devicesOf.begin(); w != devicesOf.end(); ++w) {
        QStringList devices = w.value();
        devices.sort();
        devices.removeDuplicates();
        // One statement per warehouse; the last chunk is padded with its last device.
        const int width = std::min<int>(kDevicesPerRead, devices.size());
        QStringList marks;
        for (int i = 0; i < width; ++i)
            marks << QStringLiteral("?");
        Statement read(db, QStringLiteral("select BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ%3 "
                                          "from KC_KCDTB where BMBM = ? and CKBM = ? and SPBM in (%1) "
                                          "order by BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM%2")
                               .arg(marks.join(QStringLiteral(", ")),
                                    server ? QStringLiteral(" for update") : QString(),
                                    server ? QString() : QStringLiteral(", rowid")));
        for (int first = 0; first < devices.size(); first += width) {
            QVariantList params{dept, w.key()};
            for (int i = 0; i < width; ++i)
                params << devices.at(std::min<int>(first + i, devices.size() - 1));
            QSqlQuery &q = read.exec(params);
            while (q.next()) {
                StockKey k{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                           q.value(6).toString()};
                auto it = rowOf.constFind(keyId(k));
                if (it == rowOf.constEnd())
                    continue;
                RowState &st = rows[*it];
                st.kcsl = Decimal::fromVariant(q.value(7));
                st.kcje = Decimal::fromVariant(q.value(8));
                st.cbjj = Decimal::fromVariant(q.value(9));
                if (!server)
                    st.rowid = q.value(10).toLongLong();
                st.found = true;
            }
            q.finish();
        }
    }

    // A missing row starts from 0; a row another computer inserted meanwhile is read locked.
    std::optional<Statement> create;
    std::optional<Statement> find;
    for (RowState &st : rows) {
        if (st.found)
            continue;
        if (!create)
            create.emplace(db, QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, CKMC, "
                                              "KCSL, KCJE, CBJJ) values(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0) "
                                              "on conflict do nothing"));
        const QVariantList keyParams{st.key.bmbm, st.key.ckbm, st.key.spbm, st.key.scph,
                                     st.key.mjph, st.key.psid, st.key.jgbm};
        QVariantList params = keyParams;
        params << st.warehouseName;
        QSqlQuery &ins = create->exec(params);
        const int inserted = ins.numRowsAffected();
        if (inserted == 1) {
            if (!server)
                st.rowid = ins.lastInsertId().toLongLong();
            ins.finish();
            continue;
        }
        ins.finish();
        if (!find)
            find.emplace(db, QStringLiteral("select KCSL, KCJE, CBJJ from KC_KCDTB where ") + kKeyWhere
                                 + (server ? QStringLiteral(" for update") : QString()));
        QSqlQuery &q = find->exec(keyParams);
        if (!q.next())
            throw DbError(QStringLiteral("stock row could not be created"));
        st.kcsl = Decimal::fromVariant(q.value(0));
        st.kcje = Decimal::fromVariant(q.value(1));
        st.cbjj = Decimal::fromVariant(q.value(2));
        q.finish();
    }

    // The walk, last line first, on the figures read; nothing is written before every line passed.
    int posted = 0;
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        if (rowOfLine[r] < 0)
            continue;
        RowState &st = rows[rowOfLine[r]];
        const Decimal quantity = Decimal::fromVariant(value(r, cSL));
        const Decimal amount = Decimal::fromVariant(value(r, cValue));
        const Decimal before = st.kcsl;
        if (adds) {
            st.kcsl += quantity;
            st.kcje += amount;
        } else {
            st.kcsl -= quantity;
            st.kcje -= amount;
        }
        if (st.kcsl.sign() > 0) {
            const Decimal average = (st.kcje / st.kcsl).rounded(settings.priceDecimals);
            if (IsWithinRange(average)) {
                st.cbjj = average;
            } else {
                st.cbjj = Decimal();
                if (notices)
                    notices->append(formatMessage(kRangeMessage, {kAverageCaption, average.toString()}));
            }
        }
        if (st.kcsl.sign() < 0 && !settings.allowNegative)
            throw StockError(NegativeStockMessage(action, before));
        st.lastLine = r;
        ++posted;
    }

    // One write per row: its figures and the dates (and supplier) of the last line posted to it.
    QString assignments = QStringLiteral("KCSL = ?, KCJE = ?, CBJJ = ?, SCRQ = ?, YXQZ = ?, MJRQ = ?, MJXQ = ?");
    if (settings.writeSupplier)
        assignments += QStringLiteral(", DWBM = ?, DWMC = ?, RKRQ = ?, BZ = ?");
    Statement update(db, QStringLiteral("update KC_KCDTB set ") + assignments + QStringLiteral(" where ")
                             + (server ? kKeyWhere : QStringLiteral("rowid = ?")));
    for (const RowState &st : rows) {
        const int r = st.lastLine;
        QVariantList params{QVariant::fromValue(st.kcsl), QVariant::fromValue(st.kcje), QVariant::fromValue(st.cbjj),
                            value(r, cSCRQ), value(r, cYXQZ), value(r, cMJRQ), value(r, cMJXQ)};
        if (settings.writeSupplier)
            params << settings.supplierCode << settings.supplierName << settings.stockInDate << value(r, cBZ);
        if (server)
            params << st.key.bmbm << st.key.ckbm << st.key.spbm << st.key.scph << st.key.mjph << st.key.psid
                   << st.key.jgbm;
        else
            params << st.rowid;
        QSqlQuery &q = update.exec(params);
        if (q.numRowsAffected() != 1)
            throw DbError(QStringLiteral("stock row vanished during the posting"));
        q.finish();
    }
    tx.commit();
    return posted;
}

} // namespace meddesk
