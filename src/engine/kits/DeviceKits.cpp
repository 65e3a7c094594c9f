#include "kits/DeviceKits.h"

#include "base/Rounding.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QRegularExpression>

namespace meddesk {

namespace {

const QString kDeviceColumns = QStringLiteral("BM, MC, XHGG, CLMC, SCCJ, ZCZH, JLDW");
const QStringList kCopiedColumns{QStringLiteral("SPMC"), QStringLiteral("XHGG"), QStringLiteral("CLMC"),
                                 QStringLiteral("SCCJ"), QStringLiteral("ZCZH"), QStringLiteral("JLDW")};

QString Missing(const QString &caption) { return QStringLiteral("当前行的[%1]还没有填写呢！").arg(caption); }

QVariant Value(const RowSet &rows, int row, const QString &column)
{
    return rows.hasColumn(column) ? rows.value(row, column) : QVariant();
}

void InsertRows(Connection &db, const QString &table, const QStringList &columns, const RowSet &lines,
                const QString &deviceCode)
{
    QStringList marks(columns.size() + 1, QStringLiteral("?"));
    const QString sql = QStringLiteral("insert into %1(SPBM, %2) values(%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const StoredRow stored(table, columns);
    for (int r = 0; r < lines.rowCount(); ++r) {
        QVariantList values{deviceCode};
        for (int i = 0; i < columns.size(); ++i)
            values << stored.value(i, Value(lines, r, columns[i]));
        db.execute(sql, values);
    }
}

} // namespace

RowSet ComponentDeviceByCode(Connection &db, const QString &code)
{
    return db.select(QStringLiteral("select %1 from BM_SP where BM = ?").arg(kDeviceColumns), {code});
}

QString ComponentTable(ComponentKind kind) { return kind == ComponentKind::Kit ? QStringLiteral("SP_ASS") : QStringLiteral("SP_SPLIT"); }
QString ComponentCodeColumn(ComponentKind kind)
{
    return kind == ComponentKind::Kit ? QStringLiteral("ASS_SPBM") : QStringLiteral("SPLIT_SPBM");
}
QString ComponentQuantityColumn(ComponentKind kind)
{
    return kind == ComponentKind::Kit ? QStringLiteral("ASS_NUM") : QStringLiteral("SPLIT_NUM");
}

RowSet OpenComponents(Connection &db, ComponentKind kind, const QString &deviceCode)
{
    QString columns = QStringLiteral("SPBM, %1, SPMC, XHGG, CLMC, SCCJ, ZCZH, JLDW, %2")
                          .arg(ComponentCodeColumn(kind), ComponentQuantityColumn(kind));
    if (kind == ComponentKind::Split)
        columns += QStringLiteral(", CBBL");
    return db.select(QStringLiteral("select %1 from %2 where SPBM = ? order by %3")
                         .arg(columns, ComponentTable(kind), ComponentCodeColumn(kind)),
                     {deviceCode});
}

QString CheckComponentLines(const RowSet &lines, ComponentKind kind, int *failedRow)
{
    for (int r = 0; r < lines.rowCount(); ++r) {
        const bool noCode = lines.text(r, ComponentCodeColumn(kind)).trimmed().isEmpty();
        const bool noQuantity = lines.decimal(r, ComponentQuantityColumn(kind)).sign() <= 0;
        if (noCode || noQuantity) {
            if (failedRow)
                *failedRow = r;
            return Missing(noCode ? QStringLiteral("器械编码") : QStringLiteral("数量"));
        }
    }
    return {};
}

QString FillSplitShares(RowSet &lines)
{
    const int n = lines.rowCount();
    if (n == 0)
        return {};
    const Decimal even = RoundChecked(2, QString(), Decimal(100) / Decimal(n));
    Decimal total;
    for (int r = 0; r < n; ++r) {
        Decimal share = lines.decimal(r, u"CBBL");
        if (share.isZero() && total < Decimal(100)) {
            share = r == n - 1 ? Decimal(100) - total : even;
            lines.setValue(r, u"CBBL", QVariant::fromValue(share));
        }
        total = total + share;
    }
    if (total != Decimal(100))
        return QStringLiteral("[分摊成本比例]的合计不等于100！");
    return {};
}

QString SaveComponents(Connection &db, ComponentKind kind, const QString &deviceCode, RowSet &lines,
                       const Decimal &assemblyCost, int *failedRow)
{
    if (QString message = CheckComponentLines(lines, kind, failedRow); !message.isEmpty())
        return message;
    if (kind == ComponentKind::Split)
        if (QString message = FillSplitShares(lines); !message.isEmpty())
            return message;
    QStringList columns{ComponentCodeColumn(kind)};
    columns << kCopiedColumns << ComponentQuantityColumn(kind);
    if (kind == ComponentKind::Split)
        columns << QStringLiteral("CBBL");
    try {
        Transaction tx(db);
        db.execute(QStringLiteral("delete from %1 where SPBM = ?").arg(ComponentTable(kind)), {deviceCode});
        InsertRows(db, ComponentTable(kind), columns, lines, deviceCode);
        if (kind == ComponentKind::Kit)
            db.execute(QStringLiteral("update BM_SP set FY = ? where BM = ?"), {assemblyCost.toSqlValue(), deviceCode});
        tx.commit();
    } catch (const DbError &e) {
        return QStringLiteral("保存失败！原因：") + e.message();
    } catch (const NumberRangeError &e) {
        return QStringLiteral("保存失败！原因：") + e.message();
    }
    for (int r = 0; r < lines.rowCount(); ++r)
        if (lines.hasColumn(u"SPBM"))
            lines.setValue(r, u"SPBM", deviceCode);
    return {};
}

RowSet OpenBundle(Connection &db, const QString &deviceCode)
{
    return db.select(QStringLiteral("select SPBM, XH, KBBM, KBMC, XHGG, SCCJ, ZCZH, JLDW, KBSL from SP_KB "
                                    "where SPBM = ? order by XH"),
                     {deviceCode});
}

QString SaveBundle(Connection &db, const QString &deviceCode, RowSet &lines)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        if (lines.text(r, u"KBBM").trimmed().isEmpty())
            lines.removeRow(r);
    for (int r = 0; r < lines.rowCount(); ++r)
        lines.setValue(r, u"XH", r + 1);
    try {
        Transaction tx(db);
        db.execute(QStringLiteral("delete from SP_KB where SPBM = ?"), {deviceCode});
        InsertRows(db, QStringLiteral("SP_KB"),
                   {QStringLiteral("XH"), QStringLiteral("KBBM"), QStringLiteral("KBMC"), QStringLiteral("XHGG"),
                    QStringLiteral("SCCJ"), QStringLiteral("ZCZH"), QStringLiteral("JLDW"), QStringLiteral("KBSL")},
                   lines, deviceCode);
        db.execute(QStringLiteral("update BM_SP set KB_FLAG = ? where BM = ?"),
                   {lines.isEmpty() ? QString() : QStringLiteral("T"), deviceCode});
        tx.commit();
    } catch (const DbError &e) {
        return QStringLiteral("保存失败！原因：") + e.message();
    } catch (const NumberRangeError &e) {
        return QStringLiteral("保存失败！原因：") + e.message();
    }
    return {};
}

QString CheckDeviceData(Connection &db, const std::function<void(int, int)> &progress)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const RowSet tables = db.select(
        QStringLiteral("select distinct M.TableName, Z.DisplayName from GG_TB_MX M left join GG_TB_ZB Z "
                       "on upper(Z.TableName) = upper(M.TableName) where upper(M.MC) = 'SPBM' order by M.TableName"));
    QStringList out;
    for (int t = 0; t < tables.rowCount(); ++t) {
        if (progress)
            progress(t + 1, tables.rowCount());
        const QString table = tables.text(t, u"TableName");
        if (!identifier.match(table).hasMatch())
            continue;
        const bool hasName = db.scalar(QStringLiteral("select count(*) from GG_TB_MX where upper(TableName) = upper(?) "
                                                      "and upper(MC) = 'SPMC'"),
                                       {table})
                                 .toInt() > 0;
        RowSet missing;
        try {
            missing = db.select(QStringLiteral("select distinct T.SPBM%1 from %2 T where T.SPBM is not null and T.SPBM <> '' "
                                               "and not exists (select 1 from BM_SP S where S.BM = T.SPBM) order by T.SPBM")
                                    .arg(hasName ? QStringLiteral(", T.SPMC") : QString(), table));
        } catch (const DbError &) {
            continue; // a table listed but not built
        }
        if (missing.isEmpty())
            continue;
        QString name = tables.text(t, u"DisplayName");
        if (name.isEmpty())
            name = table;
        out << QString() << QStringLiteral("=>在[%1]中有，在[器械编码表]中不存在的器械：").arg(name);
        for (int r = 0; r < missing.rowCount(); ++r) {
            QString line = QStringLiteral("器械编码：") + missing.text(r, u"SPBM");
            if (hasName)
                line += QStringLiteral("  器械名称：") + missing.text(r, u"SPMC");
            out << line;
        }
    }
    const RowSet shared = db.select(QStringLiteral(
        "select BM, MC, TM from BM_SP where TM is not null and TM <> '' and TM in "
        "(select TM from BM_SP where TM is not null and TM <> '' group by TM having count(*) > 1) order by TM, BM"));
    if (!shared.isEmpty()) {
        out << QString() << QStringLiteral("=>在[器械编码表]中[条码]重复的器械：");
        for (int r = 0; r < shared.rowCount(); ++r)
            out << QStringLiteral("器械编码：%1  器械名称：%2  器械条码：%3")
                       .arg(shared.text(r, u"BM"), shared.text(r, u"MC"), shared.text(r, u"TM"));
    }
    return out.join(u'\n');
}

RowSet SuppliersOfDevice(Connection &db, const QString &deviceCode)
{
    return db.select(QStringLiteral("select distinct Z.DWBM, Z.DWMC from RKD_ZB Z join RKD_MX M on M.ID = Z.ID "
                                    "where M.SPBM = ? order by Z.DWBM"),
                     {deviceCode});
}

} // namespace meddesk
