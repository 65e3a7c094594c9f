/*
 * Moves catalogued tables between an account set's database and a separate database file that
 * describes itself. Both exports settle the table names first, create the file afresh, copy table
 * by table while collecting counts, and write the manifest last, so its presence marks a finished
 * file. On the receiving side CheckBaseDataFile reads that manifest and refuses unsuitable
 * content, then ReceiveBaseData replaces the target's tables one at a time. ReceiveBaseData does
 * not look at the manifest itself, so a caller receiving from a file has to run the check first.
 */
#include "exchange/ExchangeFile.h"

#include "exchange/ExchangeRows.h"
#include "exchange/ExchangeSignature.h"

#include "base/DateText.h"
#include "services/FailureReason.h"
#include "services/StoredNumbers.h"
#include "sql/Schema.h"
#include "sql/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace meddesk {

namespace {

// A fresh UUID goes into each connection name, so several exchange files can be open at once
// without sharing a connection.
std::unique_ptr<Connection> connectFile(const QString &path)
{
    auto file = std::make_unique<Connection>(QStringLiteral("exchange-") + QUuid::createUuid().toString(QUuid::Id128));
    ConnectionParams p;
    p.kind = DBKind::File;
    p.file = path;
    file->open(p);
    return file;
}

// Table names are joined into SQL text, so callers go on with the name in the returned definition
// and not with the one they were given. Exports keep the address of the result, so the catalogue
// must stay alive and unchanged for the whole run.
const TableDef &catalogued(const Catalogue &catalogue, const QString &name, const QStringList &groups)
{
    const TableDef *t = catalogue.table(name);
    if (!t || !groups.contains(t->isType))
        throw ExchangeFileError(QStringLiteral("[%1]不是可交换的数据表！").arg(name));
    return *t;
}

// Copies the rows of `table` from one connection into the other, column by same-named column;
// `where` (fixed text with "?" marks) narrows the rows. Returns the rows copied.
int copyRows(Connection &from, Connection &to, const TableDef &table, const QString &where = QString(),
             const QVariantList &params = {})
{
    // A catalogue column that the source lacks is absent from the rows read, and so from the
    // insert as well; the target then fills it with its default or null. The selected rows are
    // held in one RowSet between reading and writing.
    return InsertRows(to, table, ReadSourceRows(from, table, where, params));
}

} // namespace

QString ExchangeContentName(const ExchangeManifest &m)
{
    // The branch code appears only for a writer other than the head office: ztKind 1, branch 03
    // and business data give 门店03业务数据, while ztKind 0 ignores the branch.
    const QString writer = m.ztKind == 0 ? QStringLiteral("总店") : QStringLiteral("门店") + m.branch;
    return writer + (m.content == ExchangeContent::BaseData ? QStringLiteral("基础数据") : QStringLiteral("业务数据"));
}

std::unique_ptr<Connection> CreateExchangeFile(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw DbError(QStringLiteral("无法删除已有的文件[%1]").arg(path));
    // SQLite keeps its write-ahead log and shared memory in these companion files. Left behind,
    // they would sit beside the new database as if they were its own. They are usually absent, so
    // the result of the removal is not checked.
    for (const char *side : {"-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(side));
    // Opening writes the journal header only; the file holds a company's data once filled, so its
    // owner alone reads and writes it from the start.
    auto file = connectFile(path);
    // A failure here throws before any table exists, so no rows have been written under the wrong
    // permissions.
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw DbError(QStringLiteral("无法设置文件[%1]的权限").arg(path));
    return file;
}

std::unique_ptr<Connection> OpenExchangeFile(const QString &path)
{
    // SQLite by default creates a database when the path does not exist, so a mistyped name must
    // be refused before connecting. A folder is refused here too.
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("文件[%1]不存在").arg(path));
    return connectFile(path);
}

void CreateExchangeTable(Connection &file, const TableDef &table)
{
    // The statement is built for the File kind even when the rows come from a server, because the
    // target is always an exchange file.
    file.execute(GetSQL(table, DBKind::File, true));
}

void WriteManifest(Connection &file, const ExchangeManifest &m)
{
    // The tables, their rows and the signature are committed together. If any step throws, the
    // file is left without a manifest and ReadManifest reports none.
    Transaction tx(file);
    file.execute(QStringLiteral("create table %1(NAME varchar(30) not null primary key, VALUE varchar(200))")
                     .arg(kManifestTable));
    file.execute(QStringLiteral("create table %1(XH int not null primary key, TABLENAME varchar(50), ROWCOUNT int)")
                     .arg(kCountsTable));
    const std::pair<const char *, QString> values[] = {
        {"Content", QString::number(static_cast<int>(m.content))},
        {"AccountSet", m.accountSet},
        {"AccountSetKind", QString::number(static_cast<int>(m.accountSetKind))},
        {"ZTKind", QString::number(m.ztKind)},
        {"Branch", m.branch},
        {"From", DateText(m.from)},
        {"To", DateText(m.to)},
    };
    for (const auto &[name, value] : values)
        file.execute(QStringLiteral("insert into %1(NAME, VALUE) values(?, ?)").arg(kManifestTable),
                     {QString::fromLatin1(name), value});
    // XH starts at 1 and records the writing order, which ReadManifest restores by sorting on it.
    for (int i = 0; i < m.counts.size(); ++i)
        file.execute(QStringLiteral("insert into %1(XH, TABLENAME, ROWCOUNT) values(?, ?, ?)").arg(kCountsTable),
                     {i + 1, m.counts[i].first, m.counts[i].second});
    // Signing comes after the manifest rows are in place and before the commit, so a failed
    // signing does not leave an unsigned manifest behind.
    if (!m.signingKey.isEmpty())
        SignExchangeFile(file, m.signingKey);
    tx.commit();
}

std::optional<ExchangeManifest> ReadManifest(Connection &file)
{
    // Both tables are tested first because selecting from a missing one would raise a database
    // error, where the caller expects a plain "no manifest".
    if (!file.tableExists(kManifestTable) || !file.tableExists(kCountsTable))
        return std::nullopt;
    const RowSet rows = file.select(QStringLiteral("select NAME, VALUE from %1").arg(kManifestTable));
    QHash<QString, QString> v;
    for (int r = 0; r < rows.rowCount(); ++r)
        v.insert(rows.text(r, u"NAME"), rows.text(r, u"VALUE"));
    // These two keys decide whether a file may be received, and their fallbacks would read as head
    // office base data: a missing ZTKind converts to 0 and a missing Content to BaseData. The
    // other keys may be absent and then give empty text, invalid dates or the File kind.
    if (!v.contains(QStringLiteral("Content")) || !v.contains(QStringLiteral("ZTKind")))
        return std::nullopt;
    ExchangeManifest m;
    m.content = v.value(QStringLiteral("Content")) == u"1" ? ExchangeContent::BusinessData : ExchangeContent::BaseData;
    m.accountSet = v.value(QStringLiteral("AccountSet"));
    m.accountSetKind = v.value(QStringLiteral("AccountSetKind")) == u"1" ? DBKind::Server : DBKind::File;
    m.ztKind = v.value(QStringLiteral("ZTKind")).toInt();
    m.branch = v.value(QStringLiteral("Branch"));
    m.from = QDate::fromString(v.value(QStringLiteral("From")), Qt::ISODate);
    m.to = QDate::fromString(v.value(QStringLiteral("To")), Qt::ISODate);
    const RowSet counts = file.select(QStringLiteral("select TABLENAME, ROWCOUNT from %1 order by XH").arg(kCountsTable));
    for (int r = 0; r < counts.rowCount(); ++r)
        m.counts.append({counts.text(r, u"TABLENAME"), static_cast<int>(counts.integer(r, u"ROWCOUNT"))});
    return m;
}

ExchangeManifest CheckBaseDataFile(Connection &file, const QByteArray &publicKey)
{
    const std::optional<ExchangeManifest> m = ReadManifest(file);
    if (!m)
        throw ExchangeFileError(QStringLiteral("该文件不是完整的数据交换文件(没有文件说明)，不能接收！"));
    // The kind is tested before the signature, so a file of the wrong sort is refused by what it
    // holds and not by a signature message.
    if (m->content != ExchangeContent::BaseData || m->ztKind != 0)
        throw ExchangeFileError(QStringLiteral("该文件是[%1]，不是总店基础数据，不能接收！").arg(ExchangeContentName(*m)));
    if (!publicKey.isEmpty())
        CheckExchangeSignature(file, publicKey);
    return *m;
}

void LogCount(ExchangeLog &log, const QString &caption, int count)
{
    // An empty table adds nothing to the log, though the exports still enter its 0 in the manifest
    // counts.
    if (count <= 0)
        return;
    log << caption + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" 条") << QString();
}

void ExportBaseData(Connection &db, const Catalogue &catalogue, const QString &path, const QStringList &tables,
                    ExchangeManifest writer, ExchangeLog &log)
{
    const QStringList groups{QStringLiteral("1"), QStringLiteral("3")};
    // All names are resolved before CreateExchangeFile, which deletes an existing file. An unknown
    // name therefore ends the run with the earlier export untouched.
    QList<const TableDef *> chosen;
    for (const QString &name : tables)
        chosen << &catalogued(catalogue, name, groups);
    std::unique_ptr<Connection> file = CreateExchangeFile(path);
    writer.content = ExchangeContent::BaseData;
    writer.counts.clear();
    for (const TableDef *t : std::as_const(chosen)) {
        CreateExchangeTable(*file, *t);
        // A failure while copying undoes this table's rows and ends the run before WriteManifest,
        // so the partial file cannot pass for a complete one.
        Transaction tx(*file);
        const int n = copyRows(db, *file, *t);
        tx.commit();
        writer.counts.append({t->name, n});
        LogCount(log, ExchangeCaption(*t), n);
    }
    WriteManifest(*file, writer);
}

void ReceiveBaseData(Connection &db, Connection &source, const Catalogue &catalogue, const QStringList &tables,
                     ExchangeLog &log)
{
    const QStringList groups{QStringLiteral("1"), QStringLiteral("3")};
    for (const QString &name : tables) {
        const TableDef &t = catalogued(catalogue, name, groups);
        // A table the source lacks is skipped.
        if (!source.tableExists(t.name))
            continue;
        int n = 0;
        try {
            // The delete and the copy share one transaction, so a failed copy brings the old rows
            // back. Tables committed in earlier rounds keep their new rows. A table that the
            // source has but holds no rows for ends up empty here.
            Transaction tx(db);
            db.execute(QStringLiteral("delete from ") + t.name);
            n = copyRows(source, db, t);
            tx.commit();
        } catch (const std::exception &e) {
            // The transaction's scope has already ended at this point, so the message is built
            // after the rollback.
            throw ExchangeFileError(QStringLiteral("接收") + ExchangeCaption(t) + QStringLiteral("失败！原因：") + FailureReason(e));
        }
        LogCount(log, ExchangeCaption(t), n);
    }
}

QStringList TravellingTables(const Catalogue &catalogue, const TableDef &header)
{
    // The prefix keeps its underscore: a header named AB_ZB gives AB_, and from it AB_MX and
    // AB_JS.
    const QString prefix = header.name.left(header.name.indexOf(u'_') + 1);
    QStringList out;
    const QString flag = header.upDownFlag;
    // Each position of the flag is read by itself, after its length is tested: "10" adds only the
    // MX table, "01" only the JS table, and "1" is the same as "10".
    if (flag.size() > 0 && flag.at(0) == u'1' && catalogue.table(prefix + QStringLiteral("MX")))
        out << prefix + QStringLiteral("MX");
    if (flag.size() > 1 && flag.at(1) == u'1' && catalogue.table(prefix + QStringLiteral("JS")))
        out << prefix + QStringLiteral("JS");
    return out;
}

void ExportBusinessData(Connection &db, const Catalogue &catalogue, const QString &path, const BusinessExport &what,
                        ExchangeManifest writer, ExchangeLog &log)
{
    QList<const TableDef *> headers;
    for (const QString &name : what.tables) {
        const TableDef &t = catalogued(catalogue, name, {QStringLiteral("2")});
        if (t.upDownFlag.isEmpty())
            throw ExchangeFileError(QStringLiteral("[%1]不是可交换的数据表！").arg(name));
        headers << &t;
    }
    std::unique_ptr<Connection> file = CreateExchangeFile(path);
    writer.content = ExchangeContent::BusinessData;
    writer.from = what.from;
    writer.to = what.to;
    writer.counts.clear();
    // Both ends are compared inclusively, so the upper bound has to be the end of the last day for
    // documents dated during it to count. The same pair limits the partners below.
    const QVariantList range{DayStartText(what.from), DayEndText(what.to)};
    for (const TableDef *t : std::as_const(headers)) {
        CreateExchangeTable(*file, *t);
        const QStringList travelling = TravellingTables(catalogue, *t);
        for (const QString &name : travelling)
            CreateExchangeTable(*file, *catalogue.table(name));
        // The audited documents of the range; a share below 1 takes the first of them by date
        // and number, so a repeated export sends the same ones.
        const RowSet ids = db.select(QStringLiteral("select ID from %1 where SH = 'T' and RQ >= ? and RQ <= ? "
                                                    "order by RQ, ID")
                                         .arg(t->name),
                                     range);
        int n = ids.rowCount();
        if (what.share < Decimal(1)) {
            // The product is cut, not rounded: a share of 0.25 of 10 documents is 2.5, which gives
            // 2.
            const int part = static_cast<int>((what.share * Decimal(ids.rowCount())).truncated(0).toLongLong());
            if (part > 0) {
                n = part;
                log << QStringLiteral("%1: 按比例导出 %2/%3 张单据").arg(ExchangeCaption(*t)).arg(n).arg(ids.rowCount());
            }
        }
        // The chosen documents of one header table and their travelling lines are committed
        // together, so no document stands in the file without its lines.
        Transaction tx(*file);
        for (int r = 0; r < n; ++r) {
            const QVariantList id{ids.value(r, 0)};
            copyRows(db, *file, *t, QStringLiteral("ID = ?"), id);
            for (const QString &name : travelling)
                copyRows(db, *file, *catalogue.table(name), QStringLiteral("ID = ?"), id);
        }
        tx.commit();
        // The count is the number of documents sent; the travelling tables get no entry of their
        // own.
        writer.counts.append({t->name, n});
        LogCount(log, ExchangeCaption(*t), n);
    }
    if (what.withPartners) {
        const TableDef &partners = *catalogue.table(QStringLiteral("BM_WLDW"));
        CreateExchangeTable(*file, partners);
        Transaction tx(*file);
        // Partners are chosen by registration date alone, whether or not an exported document
        // refers to them.
        const int n = copyRows(db, *file, partners, QStringLiteral("DJRQ >= ? and DJRQ <= ?"), range);
        tx.commit();
        writer.counts.append({partners.name, n});
        LogCount(log, QStringLiteral("往来单位"), n);
    }
    WriteManifest(*file, writer);
}

} // namespace meddesk
