/*
 * Keeps ledgers of cards and of the records held against a card, with the tables, columns and
 * labels taken from the CardLedgerDef and CardRecordDef passed in. One column list per definition
 * shapes the row a dialog edits and also orders the values written, so a column added there is
 * both loaded and saved. Loading fills a one-row RowSet, or leaves defaults with ID 0; the caller
 * runs the matching Failing check and then saves. Saves and deletes run in their own transaction,
 * and a save changes the caller's row after the commit.
 */
#include "gsp/CardLedgers.h"

#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "gsp/Registers.h"
#include "services/LikeText.h"
#include "services/PagedList.h"
#include "services/ServiceError.h"
#include "services/TextLookups.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

const QString kDept = QStringLiteral("BMBM");
const QString kDeptName = QStringLiteral("BMMC");
const QString kOperator = QStringLiteral("CZY");
const QString kKey = QStringLiteral("ID");

// A definition naming a table the catalogue lacks is a programming error, hence logic_error and
// not a ServiceError. The reference points into the built-in catalogue, so callers don't own it.
const TableDef &tableNamed(const QString &name)
{
    const TableDef *t = Catalogue::builtIn().table(name);
    if (!t)
        throw std::logic_error("card ledger without a catalogued table");
    return *t;
}

// `column` (after the alias prefix, "T." or none) containing the typed text; none when it is empty.
SqlCondition containsOn(const QString &column, const QString &text, const QString &alias = {})
{
    if (text.isEmpty())
        return {};
    // The alias stays outside the name check, because the check applies to the bare column. The
    // typed text is bound as a parameter and never becomes part of the SQL.
    return {alias + RequirePlainName(column) + QStringLiteral(" like ?") + kLikeEscapeClause, {ContainsPattern(text)}};
}

QString whereOf(const SqlCondition &c) { return JoinCondition(c.text); }

// The columns a card save writes, in order.
QStringList cardColumns(const CardLedgerDef &def)
{
    // The order here is the order of the values in saveRow. ID is absent because it is the key,
    // handled apart. The equipment ledger gives 4 + 9 + 1 + 1 = 15 columns; the instrument ledger
    // has no state column and gives 4 + 7 + 1 = 12.
    QStringList columns{kDept, kDeptName, def.numberColumn, def.nameColumn};
    columns << def.columns;
    if (!def.stateColumn.isEmpty())
        columns << def.stateColumn;
    columns << kOperator;
    return columns;
}

QStringList recordColumns(const CardRecordDef &record)
{
    QStringList columns{record.cardColumn, record.dateColumn};
    columns << record.columns;
    // The start column alone decides for both, so a definition that names a start must also name a
    // stop.
    if (!record.startColumn.isEmpty())
        columns << record.startColumn << record.stopColumn;
    columns << kOperator;
    return columns;
}

// Builds one blank row with ID first and then the given columns, typed from the catalogue. A
// column the catalogue doesn't know, or one that is neither a datetime nor an int, becomes Text.
RowSet shapeOf(const TableDef &table, const QStringList &columns)
{
    QList<RowSetColumn> shape{{kKey, FieldType::Integer}};
    for (const QString &c : columns) {
        const ColumnDef *cd = table.column(c);
        RowSetColumn col;
        col.name = c;
        col.type = cd && cd->type.startsWith(QStringLiteral("datetime")) ? FieldType::DateTime
                   : cd && cd->type == u"int"                             ? FieldType::Integer
                                                                          : FieldType::Text;
        shape << col;
    }
    RowSet row(shape);
    // The row must exist before any read, since readRow and the loaders set values in row 0.
    row.appendRow();
    return row;
}

// The row of `id` read into `row`; false when there is none.
bool readRow(Connection &db, const TableDef &table, RowSet &row, long long id)
{
    // An ID of 0 or less stands for a row not saved yet, so no query is made.
    if (id <= 0)
        return false;
    QStringList names;
    for (const RowSetColumn &c : row.columns())
        names << RequirePlainName(c.name);
    const RowSet found = db.select(QStringLiteral("select %1 from %2 where ID = ?")
                                       .arg(names.join(QStringLiteral(", ")), RequirePlainName(table.name)),
                                   {id});
    if (found.isEmpty())
        return false;
    // Other values pass through StoredColumnValue with their catalogue definition, as they do in
    // saveRow, so loaded and saved rows hold the same forms. The key is copied as a plain integer.
    for (const RowSetColumn &c : row.columns())
        row.setValue(0, c.name, c.name == kKey ? QVariant(found.integer(0, c.name))
                                                : StoredColumnValue(table.column(c.name), found.value(0, c.name)));
    return true;
}

// Writes `row` (its operator the user's display name) in one transaction.
void saveRow(Connection &db, const TableDef &table, const QStringList &columns, const LoginContext &ctx, RowSet &row)
{
    // Work goes on in a copy: if a width check or the write throws, the caller's row keeps its ID
    // and texts and can be edited and saved again.
    RowSet attempt = row;
    attempt.setValue(0, kOperator, ctx.UserDisplayName);
    QVariantList values;
    for (const QString &c : columns) {
        const ColumnDef *cd = table.column(c);
        const QVariant v = StoredColumnValue(cd, attempt.value(0, c));
        // Widths are checked before the transaction opens, so a refused text never reaches the
        // database. The message uses the column's caption, or its name when the catalogue has no
        // such column.
        const QString tooLong = TextWidthProblem(cd, v, cd ? cd->caption : c);
        if (!tooLong.isEmpty())
            throw RegisterSaveError(tooLong);
        values << v;
    }
    long long id = 0;
    {
        // The inner block ends the transaction before the copy is updated and handed back.
        Transaction tx(db);
        id = WriteTableRow(db, table.name, kKey, columns, values, attempt.integer(0, kKey));
        tx.commit();
    }
    // The converted values are copied back, so the caller sees what was written and not what was
    // typed.
    for (int i = 0; i < columns.size(); ++i)
        attempt.setValue(0, columns[i], values[i]);
    attempt.setValue(0, kKey, id);
    row = attempt;
}

bool deleteRow(Connection &db, const QString &table, long long id)
{
    Transaction tx(db);
    const int gone = db.execute(QStringLiteral("delete from %1 where ID = ?").arg(RequirePlainName(table)), {id});
    tx.commit();
    return gone > 0;
}

} // namespace

const CardLedgerDef &EquipmentLedger()
{
    // Built on the first call and kept until the program ends, so references to the ledger or its
    // records stay valid. The use record names start and stop columns; the repair record leaves
    // both empty, so recordColumns and LoadCardRecord skip them.
    static const CardLedgerDef def{
        QStringLiteral("GSP_SBXX"),
        QStringLiteral("SBBH"),
        QStringLiteral("SBMC"),
        QStringLiteral("设备编号"),
        QStringLiteral("设备名称"),
        QStringLiteral("SYZT"),
        QStringLiteral("使用中"),
        {QStringLiteral("XHGG"), QStringLiteral("SCCJ"), QStringLiteral("GZJG"), QStringLiteral("GZRQ"),
         QStringLiteral("QYRQ"), QStringLiteral("PZDD"), QStringLiteral("SBYT"), QStringLiteral("FZR"), QStringLiteral("BZ")},
        {{QStringLiteral("GSP_SBSYJL"), QStringLiteral("设备使用记录"), QStringLiteral("SBID"), QStringLiteral("JLRQ"),
          {QStringLiteral("SYYY"), QStringLiteral("YZQK"), QStringLiteral("CZR"), QStringLiteral("BZ")},
          {QStringLiteral("CZR")},
          QStringLiteral("KSSJ"),
          QStringLiteral("TZSJ")},
         {QStringLiteral("GSP_SBJXWHJL"), QStringLiteral("设备检修维护记录"), QStringLiteral("SBID"), QStringLiteral("WXRQ"),
          {QStringLiteral("WXYY"), QStringLiteral("WXNR"), QStringLiteral("WXJG"), QStringLiteral("WXR"), QStringLiteral("FCR"),
           QStringLiteral("BZ")},
          {QStringLiteral("WXR"), QStringLiteral("FCR")},
          {},
          {}}},
        QStringLiteral("该设备已有使用或检修记录，不能删除！")};
    return def;
}

const CardLedgerDef &InstrumentLedger()
{
    // The two empty entries after the labels are the state column and the new state: these cards
    // are listed without a state filter and saved without a state.
    static const CardLedgerDef def{
        QStringLiteral("GSP_JLQJ"),
        QStringLiteral("QJBH"),
        QStringLiteral("QJMC"),
        QStringLiteral("器具编号"),
        QStringLiteral("器具名称"),
        {},
        {},
        {QStringLiteral("XHGG"), QStringLiteral("SCCJ"), QStringLiteral("CLFW"), QStringLiteral("FDZ"), QStringLiteral("ZQDDJ"),
         QStringLiteral("JDZQ"), QStringLiteral("JDDW")},
        {{QStringLiteral("GSP_JLQJJDJL"), QStringLiteral("计量器具检定记录"), QStringLiteral("QJID"), QStringLiteral("JDRQ"),
          {QStringLiteral("YSJLH"), QStringLiteral("JXJJ"), QStringLiteral("JXJL"), QStringLiteral("JYY")},
          {QStringLiteral("JYY")},
          {},
          {}}},
        QStringLiteral("该计量器具已有检定记录，不能删除！")};
    return def;
}

RowSet ListCards(Connection &db, const CardLedgerDef &def, const LoginContext &ctx, const CardQuery &query)
{
    SqlCondition where = DeptPrefixOrScope(ctx, kDept, query.dept) && containsOn(def.numberColumn, query.number) &&
                         containsOn(def.nameColumn, query.name);
    // A ledger without a state column must not get this condition, as there is no column to
    // compare. The word 全部 means no filter; an empty state needs no test here because containsOn
    // returns an empty condition for it.
    if (!def.stateColumn.isEmpty() && query.state != u"全部")
        where = where && containsOn(def.stateColumn, query.state);
    return db.select(QStringLiteral("select * from %1%2 order by ID").arg(RequirePlainName(def.table), whereOf(where)),
                     where.params);
}

RowSet CardRecords(Connection &db, const CardRecordDef &record, long long cardId)
{
    return db.select(QStringLiteral("select * from %1 where %2 = ? order by ID")
                         .arg(RequirePlainName(record.table), RequirePlainName(record.cardColumn)),
                     {cardId});
}

CardRecordQuery CardRecordOpening(const QDate &working)
{
    CardRecordQuery q;
    // A working date of 15 March gives 1 March to 15 March; on the first of a month both ends are
    // the same day.
    q.from = QDate(working.year(), working.month(), 1);
    q.to = working;
    return q;
}

RowSet ListCardRecords(Connection &db, const CardLedgerDef &def, const CardRecordDef &record, const LoginContext &ctx,
                       const CardRecordQuery &query)
{
    const QString date = QStringLiteral("S.") + RequirePlainName(record.dateColumn);
    // Both ends are midnight and both are included. That covers the last day because record dates
    // are plain dates, which LoadCardRecord also sets at midnight; a later time on the last day
    // would fall outside.
    SqlCondition where{date + QStringLiteral(" >= ? and ") + date + QStringLiteral(" <= ?"),
                       {QDateTime(query.from, QTime(0, 0)), QDateTime(query.to, QTime(0, 0))}};
    where = where && DeptPrefixOrScope(ctx, QStringLiteral("T.BMBM"), query.dept);
    const QString card = QStringLiteral("T.");
    where = where && containsOn(def.numberColumn, query.number, card) && containsOn(def.nameColumn, query.name, card);
    // XHGG and SCCJ are named literally, so a ledger listed here must have both columns in its
    // card table, as the two ledgers above do.
    QStringList cardPart{QStringLiteral("T.BMMC"), QStringLiteral("T.") + RequirePlainName(def.numberColumn),
                         QStringLiteral("T.") + RequirePlainName(def.nameColumn), QStringLiteral("T.XHGG"),
                         QStringLiteral("T.SCCJ")};
    // The catalogue is asked first because selecting a column the card table lacks would make the
    // whole query fail.
    if (tableNamed(def.table).column(QStringLiteral("PZDD")))
        cardPart << QStringLiteral("T.PZDD");
    return db.select(QStringLiteral("select %1, S.* from %2 S join %3 T on T.ID = S.%4%5 order by S.ID")
                         .arg(cardPart.join(QStringLiteral(", ")), RequirePlainName(record.table), RequirePlainName(def.table),
                              RequirePlainName(record.cardColumn), whereOf(where)),
                     where.params);
}

RowSet DepartmentCards(Connection &db, const CardLedgerDef &def, const QString &dept)
{
    // The department must match exactly here, while ListCards goes through DeptPrefixOrScope.
    return db.select(QStringLiteral("select * from %1 where BMBM = ? order by %2, ID")
                         .arg(RequirePlainName(def.table), RequirePlainName(def.numberColumn)),
                     {dept});
}

RowSet LoadCard(Connection &db, const CardLedgerDef &def, const LoginContext &ctx, long long id)
{
    const TableDef &table = tableNamed(def.table);
    RowSet card = shapeOf(table, cardColumns(def));
    // When the ID is 0 or the row has been deleted, the blank shape falls through to the defaults
    // of a new card.
    if (readRow(db, table, card, id))
        return card;
    card.setValue(0, kKey, 0LL);
    // A user without a department gets a card with both department columns blank, and
    // FailingCardCheck then reports 部门 until one is chosen.
    if (!ctx.UserDept.isEmpty()) {
        card.setValue(0, kDept, ctx.UserDept);
        card.setValue(0, kDeptName, db.scalar(QStringLiteral("select MC from BM_BM where BM = ?"), {ctx.UserDept}).toString().trimmed());
    }
    if (!def.stateColumn.isEmpty())
        card.setValue(0, def.stateColumn, def.newState);
    return card;
}

QString FailingCardCheck(const CardLedgerDef &def, const RowSet &card)
{
    // Texts of spaces count as missing. SaveCard doesn't run this check, so the caller has to do
    // so before saving.
    if (card.text(0, kDept).trimmed().isEmpty())
        return QStringLiteral("部门");
    if (card.text(0, def.numberColumn).trimmed().isEmpty())
        return def.numberLabel;
    if (card.text(0, def.nameColumn).trimmed().isEmpty())
        return def.nameLabel;
    return {};
}

void SaveCard(Connection &db, const CardLedgerDef &def, const LoginContext &ctx, RowSet &card)
{
    saveRow(db, tableNamed(def.table), cardColumns(def), ctx, card);
}

bool DeleteCard(Connection &db, const CardLedgerDef &def, long long id)
{
    Transaction tx(db);
    // All record kinds are counted before the delete, in the same transaction. One record of any
    // kind is enough to refuse, and the throw leaves the transaction uncommitted.
    for (const CardRecordDef &r : def.records) {
        const QVariant held = db.scalar(QStringLiteral("select count(*) from %1 where %2 = ?")
                                            .arg(RequirePlainName(r.table), RequirePlainName(r.cardColumn)),
                                        {id});
        if (held.toLongLong() > 0)
            throw ServiceError(def.deleteRefusal);
    }
    const int gone = db.execute(QStringLiteral("delete from %1 where ID = ?").arg(RequirePlainName(def.table)), {id});
    tx.commit();
    return gone > 0;
}

QString CombinedMomentText(const QDate &date, const QTime &time)
{
    // Seconds are dropped, so 14:35:50 is stored as 14:35:00. The format has to stay the same as
    // in StoredMoment, which reads the text back.
    return QDateTime(date, QTime(time.hour(), time.minute())).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QDateTime StoredMoment(const QVariant &text)
{
    return QDateTime::fromString(text.toString().trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

RowSet LoadCardRecord(Connection &db, const CardRecordDef &record, LoginContext &ctx, long long id, long long cardId)
{
    const TableDef &table = tableNamed(record.table);
    RowSet entry = shapeOf(table, recordColumns(record));
    if (readRow(db, table, entry, id))
        return entry;
    entry.setValue(0, kKey, 0LL);
    if (cardId > 0)
        entry.setValue(0, record.cardColumn, cardId);
    // The date comes from the login's working date, not from the server clock that fills start and
    // stop below.
    entry.setValue(0, record.dateColumn, QDateTime(ctx.WorkingDate, QTime(0, 0)));
    if (!record.startColumn.isEmpty()) {
        // The server is read once, so a new record starts with equal start and stop.
        const QDateTime now = ReadServerDate(db, ctx);
        entry.setValue(0, record.startColumn, CombinedMomentText(now.date(), now.time()));
        entry.setValue(0, record.stopColumn, CombinedMomentText(now.date(), now.time()));
    }
    return entry;
}

QString FailingCardRecordCheck(const QString &dept, const RowSet &entry, const CardRecordDef &record, const QString &cardLabel)
{
    // The department is passed in separately because a record row has no department column; it
    // belongs to the card.
    if (dept.trimmed().isEmpty())
        return QStringLiteral("部门");
    if (entry.integer(0, record.cardColumn) <= 0)
        return cardLabel;
    return {};
}

void SaveCardRecord(Connection &db, const CardRecordDef &record, const LoginContext &ctx, RowSet &entry)
{
    saveRow(db, tableNamed(record.table), recordColumns(record), ctx, entry);
}

bool DeleteCardRecord(Connection &db, const CardRecordDef &record, long long id)
{
    // False means that no row had this ID, for example because it was deleted earlier.
    return deleteRow(db, record.table, id);
}

} // namespace meddesk
