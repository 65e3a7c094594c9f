/*
 * Defines the four stock lists and fills them from the stock table KC_KCDTB and the device table
 * BM_SP. Each definition carries a run hook, which turns the request into bound conditions, reads
 * the rows into the result table and works out the cells that no column stores. Conditions and
 * their values are gathered in Where, and values must be passed in the order their placeholders
 * appear in the finished SQL. The totals, expiry shades and label texts are then computed from
 * values already read, without a query. DeleteEmptyStockRows stands apart: it removes rows from
 * the stock table and logs the count.
 */
#include "reports/StockReports.h"

#include "base/DateText.h"
#include "base/Rounding.h"
#include "base/TextSlots.h"
#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "reports/ReportColumns.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/RowBatches.h"
#include "sql/SideReads.h"
#include "sql/Transaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include <numeric>
#include <stdexcept>

namespace meddesk {

namespace {

// Conditions joined by " and ", each bound.
struct Where {
    // Placeholders are positional: the nth question mark takes the nth value. A statement that
    // uses two Where objects must join their params in the order their texts appear in it.
    QStringList parts;
    QVariantList params;
    void add(const SqlCondition &c)
    {
        // An empty condition means no restriction. Adding it would leave a bare " and " in the
        // joined text.
        if (c.isEmpty())
            return;
        parts << c.text;
        params << c.params;
    }
    void add(const QString &text, const QVariantList &values = {})
    {
        parts << text;
        params << values;
    }
    // The lead is " where " or " and ", and it is left out together with the text when there are
    // no parts, so the result can be put into a statement as it is.
    QString text(const QString &lead) const { return parts.isEmpty() ? QString() : lead + parts.join(QStringLiteral(" and ")); }
};

// A missing column means that the definition and the code reading it disagree, so it throws
// instead of handing out -1 as an index.
int columnOf(const RowSet &rows, const QString &name)
{
    const int c = rows.indexOf(name);
    if (c < 0)
        throw std::logic_error("stock report column missing");
    return c;
}

// Reads a statement whose select list gives `targets` in order into the table's rows; `each`
// then works on every row read.
void readRows(Connection &db, const QString &sql, const QVariantList &params, const QStringList &targets, RowSet &rows,
              const std::function<bool(RowSet &rows, int row)> &each = {})
{
    // Columns and types are looked up before the statement runs, so a wrong target name throws
    // before anything is read and costs no lookup per row.
    QList<int> column;
    QList<FieldType> type;
    for (const QString &t : targets) {
        column << columnOf(rows, t);
        type << rows.columns()[column.last()].type;
    }
    ResultCellReader cells(db.kind());
    QSqlQuery &q = db.query(sql, params);
    while (q.next()) {
        const int row = rows.appendRow();
        for (int i = 0; i < column.size(); ++i)
            rows.setValue(row, column[i], cells.cell(q.value(i), type[i]));
        // The row is filled before the callback sees it, so the callback can compute from its
        // cells. A row it rejects is the last one, and removing it shifts no other row.
        if (each && !each(rows, row))
            rows.removeRow(row);
    }
    q.finish();
}

// A text column's distinct values as read (blanks kept, null a value of its own): a slot each,
// numbered as first met.
struct ReadTexts {
    // A null takes a slot in values but none in seen, so the two numberings can drift apart and
    // valueOf maps one to the other. Reading A, null, B gives values slots 0, 1, 2, while seen
    // numbers A and B as 0 and 1, and valueOf holds 0 and 2.
    TextSlots seen;
    std::vector<int> valueOf; // by slot of `seen`
    int nullValue = -1;
    QVariantList values;      // by slot
    // The bytes of a column's text, or of the value as text where it is stored otherwise.
    static QByteArrayView bytesOf(const Cursor &c, int column, QByteArray &own)
    {
        QByteArrayView bytes = c.textBytes(column);
        // No bytes means either a null or a value not stored as text. The second is converted into
        // the caller's buffer, which must outlive the returned view because the view points into
        // it.
        if (!bytes.data() && !c.isNull(column)) {
            own = c.value(column).toString().toUtf8();
            bytes = QByteArrayView(own.constData(), own.size());
        }
        return bytes;
    }
    int slotOf(const Cursor &c, int column)
    {
        QByteArray own;
        const QByteArrayView bytes = bytesOf(c, column, own);
        if (!bytes.data()) {
            if (nullValue < 0) {
                nullValue = static_cast<int>(values.size());
                values << QVariant();
            }
            return nullValue;
        }
        const int slot = seen.add(bytes);
        // A slot equal to the size of valueOf is a text met for the first time; a smaller one was
        // met before and already has its value.
        if (static_cast<size_t>(slot) == valueOf.size()) {
            valueOf.push_back(static_cast<int>(values.size()));
            values << QString::fromUtf8(bytes);
        }
        return valueOf[static_cast<size_t>(slot)];
    }
    // The slot of a value met before, or -1.
    int find(const Cursor &c, int column) const
    {
        QByteArray own;
        const QByteArrayView bytes = bytesOf(c, column, own);
        // Gives -1 for a null when no null was met, since nullValue starts at -1. Unlike slotOf,
        // this never adds a value.
        if (!bytes.data())
            return nullValue;
        const int slot = seen.find(bytes);
        return slot < 0 ? -1 : valueOf[static_cast<size_t>(slot)];
    }
};

// The place of the stock rows: a chosen department with those below it (or alone), its
// warehouse; "全部" the user's scope.
void addPlace(Where &w, const ReportEnv &env, const ReportRequest &r, const QString &alias, bool deptAlone)
{
    // The alias comes with its dot: "K." gives K.BMBM, and an empty alias gives plain BMBM for a
    // statement on a single table.
    const QString dept = alias + QStringLiteral("BMBM");
    if (deptAlone && !r.dept.isEmpty() && r.dept != kAllCode)
        w.add(dept + QStringLiteral(" = ?"), {r.dept});
    else
        w.add(DeptCondition(dept, r.dept, env));
    // A warehouse counts only together with a chosen department; with all departments it is
    // ignored.
    if (!r.dept.isEmpty() && r.dept != kAllCode && !r.warehouse.isEmpty() && r.warehouse != kAllCode)
        w.add(alias + QStringLiteral("CKBM = ?"), {r.warehouse});
}

// The alarms' category: the chosen one and those below it; the root every device with a category.
void addAlarmCategory(Where &w, const ReportRequest &r)
{
    // The summary and detail lists add no condition for the root category and so keep devices
    // without one; the alarm lists drop those devices here.
    if (r.category.isEmpty() || r.category == kAllCode)
        w.add(QStringLiteral("S.LB is not null and S.LB <> ''"));
    else
        w.add(PrefixRangeCondition(QStringLiteral("S.LB"), r.category));
}

// ZJS and SZS from the quantity and the pack size.
void setPacks(RowSet &rows, int row, int qty, int pack, int whole, int loose)
{
    // A quantity of 25 in packs of 10 gives 2 whole packs and 5 loose; 25.5 also gives 2 and 5,
    // because the loose part is cut to a whole number. A pack size of zero would divide by zero,
    // so the full quantity, fraction included, then counts as loose.
    const Decimal q = Decimal::fromVariant(rows.value(row, qty));
    const Decimal m = Decimal::fromVariant(rows.value(row, pack));
    if (m.isZero()) {
        rows.setValue(row, whole, QVariant::fromValue(Decimal()));
        rows.setValue(row, loose, QVariant::fromValue(q));
        return;
    }
    const Decimal z = (q / m).truncated(0);
    rows.setValue(row, whole, QVariant::fromValue(z));
    rows.setValue(row, loose, QVariant::fromValue((q - m * z).truncated(0)));
}

QDate dateOf(const QVariant &v)
{
    return DateTimeFromVariant(v).date();
}

QDateTime dayStart(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// The database's current date: the near-expiry list and its colours count from it.
QDate databaseDate(Connection &db)
{
    // If the database's answer does not read as a date, the local machine's date is used so that
    // the list can still run.
    const QDate d = dateOf(db.scalar(QStringLiteral("select ") + db.dialect().now()));
    return d.isValid() ? d : QDate::currentDate();
}

// The near-expiry and stock-level statements select these six columns first and in this order. The
// cells are taken by position, so a change here needs the same change in both select lists.
const QStringList &deviceTexts()
{
    static const QStringList t = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XHGG"),
                                  QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH")};
    return t;
}

QList<ReportColumn> deviceColumns(bool withBarcode)
{
    QList<ReportColumn> c;
    c << TextColumn("BM", "器械编码", 30, 12);
    if (withBarcode)
        c << TextColumn("TM", "器械条码", 50, 14);
    c << TextColumn("MC", "器械名称", 100, 20) << TextColumn("XHGG", "规格型号", 200, 16)
      << TextColumn("CLMC", "材料名称", 100, 12) << TextColumn("SCCJ", "生产企业", 200, 20)
      << TextColumn("ZCZH", "注册证号", 200, 16);
    return c;
}

// A hidden column still has a cell in every row, so the run hooks can fill it: RunNearExpiry
// writes the days left to TS this way.
ReportColumn hidden(ReportColumn c)
{
    c.hidden = true;
    return c;
}

ReportColumn dateColumn(const char *field, const char *caption, bool hide = false)
{
    ReportColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.type = ReportColumnType::Date;
    c.width = 10;
    c.hidden = hide;
    return c;
}

// These lists show the stock as it stands now, so the frame offers neither dates nor a period. An
// empty print code is passed for the two alarm lists.
FrameConfig stockFrame(const char *form, const char *caption, const char *printCode)
{
    FrameConfig f;
    f.formName = QString::fromLatin1(form);
    f.caption = QString::fromUtf8(caption);
    f.printCode = QString::fromLatin1(printCode);
    f.dates = ReportDates::None;
    f.periodBox = false;
    f.titleSort = true;
    f.columnSettings = true;
    f.userLayout = true;
    return f;
}

// The hook is a plain function pointer and cannot carry state, so a run gets everything it needs
// from the environment, the request and the table it fills.
ReportDefinition stockDefinition(FrameConfig frame, QList<ReportColumn> columns,
                                 void (*run)(const ReportEnv &, const ReportRequest &, ResultTable &))
{
    ReportDefinition d;
    d.frame = std::move(frame);
    d.columns = std::move(columns);
    d.keyColumns.clear();       // the rows keep the order their statement reads them in
    d.totals.enabled = false;   // the footers carry the run's sums
    d.printVariables.clear();
    d.runHook = run;
    return d;
}

} // namespace

// The position of an item is the stock type that the run functions use as an index. An item added
// or moved here needs the same change in the having array of RunStockSummary, in the types array
// of RunStockDetail and in their upper bound of 7.
QStringList StockTypeItems()
{
    return {QStringLiteral("显示全部器械"),
            QStringLiteral("不显示库存数量为零器械"),
            QStringLiteral("仅显示库存数量为零器械"),
            QStringLiteral("仅显示库存数量为负器械"),
            QStringLiteral("仅显示库存数量为零,金额不为零器械"),
            QStringLiteral("仅显示金额为零,库存数量不为零器械"),
            QStringLiteral("仅显示禁售药品")};
}

QList<ReportDefinition> StockReports()
{
    // The run functions find columns by field name, so columns may be reordered freely here.
    // Renaming or removing one breaks the run function that fills it.
    QList<ReportDefinition> out;
    {
        QList<ReportColumn> c = deviceColumns(true);
        // ZJS, SZS, CBJJ, PFJE and LSJE are not in the summary's select list; RunStockSummary
        // computes them for each row.
        c << hidden(FigureColumn("MJSL", "每件数量")) << TextColumn("JLDW", "单位", 10, 4) << FigureColumn("KCSL", "库存数量")
          << hidden(FigureColumn("ZJS", "整件数")) << FigureColumn("SZS", "散装数") << FigureColumn("CBJJ", "成本均价", 10, true)
          << FigureColumn("PFJ", "批发价") << FigureColumn("LSJ", "零售价") << FigureColumn("KCJE", "库存金额", 12, true)
          << FigureColumn("PFJE", "批发金额", 12) << FigureColumn("LSJE", "零售金额", 12) << TextColumn("HWBH", "货位编号", 50, 10)
          << hidden(TextColumn("CB_FLAG", "成本核算方式", 1, 2)) << hidden(TextColumn("JP", "简拼", 50, 10));
        ReportDefinition d = stockDefinition(stockFrame("TFormKc001", "器械库存汇总表", "KC001"), c, RunStockSummary);
        d.opens = RowOpens::GoodsPicture;
        d.goodsColumn = QStringLiteral("BM");
        out << d;
    }
    {
        QList<ReportColumn> c = deviceColumns(false);
        c << TextColumn("SCPH", "生产批号", 50, 12) << dateColumn("SCRQ", "生产日期", true) << dateColumn("YXQZ", "有效期至")
          << TextColumn("JLDW", "单位", 10, 4) << FigureColumn("KCSL", "数量") << FigureColumn("CBJJ", "成本均价", 10, true)
          << FigureColumn("KCJE", "库存金额", 12, true) << TextColumn("PSID", "产品序列号", 100, 14)
          << TextColumn("BMMC", "部门", 100, 12) << TextColumn("CKMC", "仓库", 100, 12) << TextColumn("HWBH", "货位编号", 50, 10)
          << hidden(IntegerColumn("YXQX", "有效期(天)")) << hidden(TextColumn("BMBM", "部门编码", 30, 8))
          << hidden(TextColumn("CKBM", "仓库编码", 30, 8)) << hidden(IntegerColumn("TS", "天数"));
        FrameConfig f = stockFrame("TFormKc002", "器械近效期报警表", "");
        ReportDefinition d = stockDefinition(f, c, RunNearExpiry);
        d.opens = RowOpens::GoodsPicture;
        d.goodsColumn = QStringLiteral("BM");
        out << d;
    }
    {
        QList<ReportColumn> c = deviceColumns(false);
        // CY is not read from the database: RunStockLevels sets it to the distance from the limit
        // that was crossed.
        c << TextColumn("JLDW", "单位", 10, 4) << FigureColumn("MIN_KC", "最低库存") << FigureColumn("MAX_KC", "最高库存")
          << FigureColumn("SL", "当前库存") << FigureColumn("CY", "差异数量") << TextColumn("HWBH", "货位编号", 50, 10);
        FrameConfig f = stockFrame("TFormKc003", "器械库存报警表", "");
        f.enterMoves = false;
        ReportDefinition d = stockDefinition(f, c, RunStockLevels);
        d.opens = RowOpens::GoodsPicture;
        d.goodsColumn = QStringLiteral("BM");
        out << d;
    }
    {
        QList<ReportColumn> c = deviceColumns(true);
        c << hidden(FigureColumn("MJSL", "每件数量")) << TextColumn("JLDW", "单位", 10, 4) << TextColumn("SCPH", "生产批号", 50, 12)
          << dateColumn("SCRQ", "生产日期") << hidden(IntegerColumn("YXQX", "有效期(天)")) << dateColumn("YXQZ", "有效期至")
          << TextColumn("MJPH", "灭菌批号", 50, 12) << dateColumn("MJRQ", "灭菌日期") << dateColumn("MJXQ", "灭菌效期")
          << TextColumn("PSID", "产品序列号", 100, 14) << TextColumn("JGBM", "电子监管码", 100, 14) << FigureColumn("KCSL", "库存数量")
          << hidden(FigureColumn("ZJS", "整件数")) << FigureColumn("SZS", "散装数") << FigureColumn("CBJJ", "成本均价", 10, true)
          << FigureColumn("PFJ", "批发价") << FigureColumn("LSJ", "零售价") << FigureColumn("KCJE", "库存金额", 12, true)
          << FigureColumn("PFJE", "批发金额", 12) << FigureColumn("LSJE", "零售金额", 12) << TextColumn("HWBH", "货位编号", 50, 10)
          << hidden(TextColumn("BMBM", "部门编码", 30, 8)) << TextColumn("BMMC", "部门", 100, 12)
          << hidden(TextColumn("CKBM", "仓库编码", 30, 8)) << TextColumn("CKMC", "仓库", 100, 12)
          << TextColumn("DWMC", "供货商", 100, 16) << TextColumn("BZ", "备注", 250, 16) << hidden(TextColumn("JP", "简拼", 50, 10));
        ReportDefinition d = stockDefinition(stockFrame("TFormKc008", "器械库存明细表", "KC008"), c, RunStockDetail);
        d.opens = RowOpens::GoodsPicture;
        d.goodsColumn = QStringLiteral("BM");
        out << d;
    }
    return out;
}

void RunStockSummary(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    Where stock;
    addPlace(stock, env, request, QString(), false);
    // This tests single stock rows, so it belongs before the grouping. The matching entry of the
    // having array is therefore empty.
    if (request.stockType == kStoppedStockType)
        stock.add(QStringLiteral("ZT = 1"));
    // The type tests the device's sum, taken to the stored places so that float residues of the
    // file kind count as 0.
    static const char *having[] = {"", " having round(sum(KCSL),4)<>0", " having round(sum(KCSL),4)=0",
                                   " having round(sum(KCSL),4)<0",
                                   " having round(sum(KCSL),4)=0 and round(sum(KCJE),4)<>0",
                                   " having round(sum(KCSL),4)<>0 and round(sum(KCJE),4)=0", ""};
    // A type outside 0 to 6 falls back to the default, which also keeps the array index in range.
    const int type = request.stockType >= 0 && request.stockType < 7 ? request.stockType : kDefaultStockType;
    Where goods;
    if (!request.category.isEmpty() && request.category != kAllCode)
        goods.add(PrefixRangeCondition(QStringLiteral("S.LB"), request.category));
    goods.add(GoodsMarkCondition(QStringLiteral("S.BJ"), env));
    // Stock is summed per device before the join, so each device gives one row. The inner join
    // drops stock whose code is not in BM_SP. The stock conditions stand in the inner select and
    // the goods conditions outside it, which is why the values are passed as stock first, then
    // goods.
    const QString sql =
        QStringLiteral("select S.BM,S.TM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.MJSL,S.JLDW,C.KCSL,S.PFJ,S.LSJ,C.KCJE,S.HWBH,"
                       "S.CB_FLAG,S.JP from (select SPBM,sum(KCSL) as KCSL,sum(KCJE) as KCJE from KC_KCDTB%1 group by SPBM%2) C "
                       "inner join BM_SP S on C.SPBM=S.BM%3 order by S.LB,S.BM")
            .arg(stock.text(QStringLiteral(" where ")), QString::fromLatin1(having[type]), goods.text(QStringLiteral(" where ")));
    RowSet &rows = table.rows();
    const int qty = rows.indexOf(u"KCSL"), value = rows.indexOf(u"KCJE"), pack = rows.indexOf(u"MJSL");
    const int whole = rows.indexOf(u"ZJS"), loose = rows.indexOf(u"SZS"), cost = rows.indexOf(u"CBJJ");
    const int pfj = rows.indexOf(u"PFJ"), lsj = rows.indexOf(u"LSJ"), pfje = rows.indexOf(u"PFJE"), lsje = rows.indexOf(u"LSJE");
    const int priceDecimals = env.priceDecimals;
    // The targets repeat the select list position by position. A column added to one must be added
    // to the other at the same place.
    readRows(db, sql, stock.params + goods.params,
             {QStringLiteral("BM"), QStringLiteral("TM"), QStringLiteral("MC"), QStringLiteral("XHGG"), QStringLiteral("CLMC"),
              QStringLiteral("SCCJ"), QStringLiteral("ZCZH"), QStringLiteral("MJSL"), QStringLiteral("JLDW"),
              QStringLiteral("KCSL"), QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("KCJE"),
              QStringLiteral("HWBH"), QStringLiteral("CB_FLAG"), QStringLiteral("JP")},
             rows, [&](RowSet &rs, int r) {
                 const Decimal q = Decimal::fromVariant(rs.value(r, qty));
                 // The average cost is value divided by quantity: a value of 100 over 3 pieces
                 // gives 33.3333 with four price decimals. At zero or below no cost is set, which
                 // also avoids dividing by zero.
                 if (q > Decimal())
                     rs.setValue(r, cost, QVariant::fromValue(RoundAddingHalf(Decimal::fromVariant(rs.value(r, value)) / q, priceDecimals)));
                 // The amounts come from the device's summed quantity, so they are rounded once
                 // per device. The detail list leaves its products unrounded, so the totals of the
                 // two lists can differ slightly.
                 rs.setValue(r, pfje, QVariant::fromValue(RoundAddingHalf(Decimal::fromVariant(rs.value(r, pfj)) * q, 2)));
                 rs.setValue(r, lsje, QVariant::fromValue(RoundAddingHalf(Decimal::fromVariant(rs.value(r, lsj)) * q, 2)));
                 setPacks(rs, r, qty, pack, whole, loose);
                 return true;
             });
}

// Reads the stock rows in one of two ways and finishes them alike. Where the server can be read
// without a join, stock rows, devices and departments come from separate statements and are
// matched here; otherwise a joined statement gives the rows and the devices come from a second
// one. Both ways append a row together with its sort keys, after which the pack counts are set
// and, where the statement did not sort, the rows are put in order.
void RunStockDetail(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    // The stock rows' own conditions and those of their devices.
    Where stock, goods;
    // These conditions test single stock rows, while the summary tests the device's sum. A device
    // with one row of 5 and another of -5 shows both rows here under type 1, but is absent from
    // the summary because its sum is 0.
    static const char *types[] = {"", "K.KCSL<>0", "K.KCSL=0", "K.KCSL<0", "K.KCSL=0 and K.KCJE<>0", "K.KCSL<>0 and K.KCJE=0",
                                  "K.ZT=1"};
    const int type = request.stockType >= 0 && request.stockType < 7 ? request.stockType : kDefaultStockType;
    // Type 0 has an empty text, which would otherwise be joined as a blank condition.
    if (type > 0)
        stock.add(QString::fromLatin1(types[type]));
    addPlace(stock, env, request, QStringLiteral("K."), false);
    goods.add(GoodsMarkCondition(QStringLiteral("S.BJ"), env));
    if (!request.category.isEmpty() && request.category != kAllCode)
        goods.add(PrefixRangeCondition(QStringLiteral("S.LB"), request.category));
    // Combines both sets for the joined statement, parts and values in the same order. They are
    // also kept apart because the unjoined reading puts each set into a different statement.
    Where w;
    w.add(QStringLiteral("K.SPBM=S.BM and K.BMBM=B.BM"));
    w.parts << stock.parts << goods.parts;
    w.params << stock.params << goods.params;
    const Dialect &d = db.dialect();
    // A device's cells are read once and shared by its stock rows; the stock rows carry only
    // their own values (dates as read text, see ResultCellReader).
    const QStringList deviceTargets = {QStringLiteral("TM"),   QStringLiteral("MC"),   QStringLiteral("XHGG"), QStringLiteral("CLMC"),
                                       QStringLiteral("SCCJ"), QStringLiteral("ZCZH"), QStringLiteral("MJSL"), QStringLiteral("JLDW"),
                                       QStringLiteral("YXQX"), QStringLiteral("PFJ"),  QStringLiteral("LSJ"),  QStringLiteral("HWBH"),
                                       QStringLiteral("JP")};
    // The columns are the code, then deviceTargets in order, then the category. readDevices reads
    // by these positions, with the category last at deviceTargets.size() + 1. The text ends in
    // "where ", so each use must add a condition.
    const QString deviceSelect = QStringLiteral("select S.BM,S.TM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.MJSL,S.JLDW,S.YXQX,S.PFJ,"
                                                "S.LSJ,S.HWBH,S.JP,S.LB from BM_SP S where ");
    auto date = [&d](const char *column) {
        return d.dateTimeAsRead(QStringLiteral("K.") + QLatin1String(column)) + QStringLiteral(" as ") + QLatin1String(column);
    };
    // A database that sorts texts by byte leaves the order to the reading, which sorts the rows'
    // keys in memory, much faster than the server sorts the wide joined rows.
    const bool orderInMemory = SortsByCodePoint(db);
    // The server then reads the stock rows alone, without a join: the devices they name and the
    // departments come by statements of their own (a join costs the server more than the rows
    // themselves), and each row's wholesale and retail amounts are its quantity times its
    // device's prices, exact as the server's numerics. The file kind joins as it steps.
    const bool apart = db.kind() == DBKind::Server && orderInMemory;
    // Both forms select the device code at 0 and the batch at 1, which slotFor and addKeys rely
    // on. The further columns follow stockTargets in order, shifted by one for the code.
    const QString stockSql =
        apart ? QStringLiteral("select K.SPBM,K.SCPH,%1,%2,K.MJPH,%3,%4,K.PSID,K.JGBM,K.KCSL,K.CBJJ,K.KCJE,K.BMBM,K.CKBM,K.CKMC,"
                               "K.DWMC,K.BZ from KC_KCDTB K%5")
                    .arg(date("SCRQ"), date("YXQZ"), date("MJRQ"), date("MJXQ"), stock.text(QStringLiteral(" where ")))
              : QStringLiteral("select S.BM,K.SCPH,%1,%2,K.MJPH,%3,%4,K.PSID,K.JGBM,K.KCSL,K.CBJJ,K.KCJE,S.PFJ*K.KCSL as PFJE,"
                               "S.LSJ*K.KCSL as LSJE,K.BMBM,B.MC as BMMC,K.CKBM,K.CKMC,K.DWMC,K.BZ "
                               "from KC_KCDTB K,BM_SP S,BM_BM B%5%6")
                    .arg(date("SCRQ"), date("YXQZ"), date("MJRQ"), date("MJXQ"), w.text(QStringLiteral(" where ")),
                         orderInMemory ? QString() : QStringLiteral(" order by K.BMBM,S.LB,S.BM,K.SCPH"));
    QStringList stockTargets = {QStringLiteral("SCPH"), QStringLiteral("SCRQ"), QStringLiteral("YXQZ"), QStringLiteral("MJPH"),
                                QStringLiteral("MJRQ"), QStringLiteral("MJXQ"), QStringLiteral("PSID"), QStringLiteral("JGBM"),
                                QStringLiteral("KCSL"), QStringLiteral("CBJJ"), QStringLiteral("KCJE"), QStringLiteral("PFJE"),
                                QStringLiteral("LSJE"), QStringLiteral("BMBM"), QStringLiteral("BMMC"), QStringLiteral("CKBM"),
                                QStringLiteral("CKMC"), QStringLiteral("DWMC"), QStringLiteral("BZ")};
    // The unjoined statement does not select these three. They are removed so that the positions
    // still match, and are filled from the devices and departments after the other cells.
    if (apart)
        for (const char *made : {"PFJE", "LSJE", "BMMC"})
            stockTargets.removeOne(QLatin1String(made));
    RowSet &rows = table.rows();
    const int qty = rows.indexOf(u"KCSL"), pack = rows.indexOf(u"MJSL");
    const int whole = rows.indexOf(u"ZJS"), loose = rows.indexOf(u"SZS"), code = columnOf(rows, QStringLiteral("BM"));
    auto columnsOf = [&rows](const QStringList &targets, QList<int> &column, QList<FieldType> &type) {
        for (const QString &t : targets) {
            column << columnOf(rows, t);
            type << rows.columns()[column.last()].type;
        }
    };
    QList<int> deviceColumn, stockColumn;
    QList<FieldType> deviceType, stockType;
    columnsOf(deviceTargets, deviceColumn, deviceType);
    columnsOf(stockTargets, stockColumn, stockType);
    ResultCellReader deviceCells(db.kind()), cells(db.kind());
    // The devices by their code as read: a slot each, with its code cell, the cells of
    // deviceTargets and its category as read (a key of the order) once its row is read.
    struct Device {
        // The first cell is the code, and the cell at i + 1 belongs to deviceTargets[i]. A device
        // gets its slot when its code is first met, possibly before its own row is read, and until
        // then read stays false.
        QVariantList cells;
        bool read = false;
    };
    std::vector<Device> devices;
    ReadTexts codes;            // the devices' codes as read, by slot
    QVariantList deviceKeys;    // per slot its category and code as read
    auto slotFor = [&](const Cursor &c) {
        const int slot = codes.slotOf(c, 0);
        // Keeps codes, devices and deviceKeys in step: a new slot adds one device and two keys.
        // Slot 3 has its category at 6 and its code at 7, and the category stays null until the
        // device is read.
        if (static_cast<size_t>(slot) == devices.size()) {
            devices.emplace_back();
            deviceKeys << QVariant() << codes.values.at(slot);
        }
        return slot;
    };
    auto readDevices = [&](Cursor &q) {
        while (q.next()) {
            const int slot = slotFor(q);
            Device &device = devices[static_cast<size_t>(slot)];
            // Cleared first, so that reading a device again replaces its cells instead of adding
            // to them.
            device.cells.clear();
            device.cells.reserve(deviceColumn.size() + 1);
            device.cells << deviceCells.cell(q, 0, FieldType::Text);
            for (int i = 0; i < deviceColumn.size(); ++i)
                device.cells << deviceCells.cell(q, i + 1, deviceType[i]);
            deviceKeys[2 * slot] = deviceCells.readText(q, static_cast<int>(deviceColumn.size()) + 1);
            device.read = true;
        }
        q.finish();
    };
    auto setDevice = [&](int row, const Device &device) {
        for (int i = 0; i <= deviceColumn.size(); ++i)
            rows.setValue(row, i == 0 ? code : deviceColumn[i - 1], device.cells.at(i));
    };
    const int stockWidth = static_cast<int>(stockTargets.size());
    // Plus one for the device code in front. The position is computed because it differs between
    // the two statements: 12 without the join and 14 with it, where the two amounts come before
    // the department.
    const int deptAt = 1 + static_cast<int>(stockTargets.indexOf(QStringLiteral("BMBM")));
    // Rows already in the table are left alone; the steps below start from this one.
    const int first = rows.rowCount();
    // The keys of the order per row: the slots of its department, device and batch as read.
    ReadTexts departments, batches;
    std::vector<int> keys;
    auto addKeys = [&](const Cursor &q, int slot) {
        // Three keys are added per row, in the order department, device, batch. addKeys must be
        // called once for every appended row and in the same sequence, or the sort would pair keys
        // with the wrong rows.
        if (orderInMemory) {
            keys.push_back(departments.slotOf(q, deptAt));
            keys.push_back(slot);
            keys.push_back(batches.slotOf(q, 1));
        }
    };
    if (apart) {
        // The departments, the stock rows and their devices read at one moment.
        const SharedRead oneMoment(db);
        // The departments by their code as read, each with its name's cell.
        ReadTexts known;
        QVariantList names;
        {
            ResultCellReader nameCells(db.kind());
            Cursor &b = db.wholeCursor(QStringLiteral("select BM, MC from BM_BM"));
            while (b.next())
                if (known.slotOf(b, 0) == names.size())
                    names << nameCells.cell(b, 1, FieldType::Text);
            b.finish();
        }
        Cursor &q = db.wholeCursor(stockSql, stock.params);
        std::vector<int> slotOfRow;
        // The count is held at zero or above, since a negative one would become a huge size when
        // converted to size_t.
        slotOfRow.reserve(static_cast<size_t>(qMax(q.rowsInHand(), 0)));
        // First of two passes over the same rows: it collects the device codes, which the device
        // statement needs before any row can be built.
        while (q.next())
            slotOfRow.push_back(slotFor(q));
        // With no stock rows there is nothing to ask for. The goods conditions apply here and not
        // to the stock rows, so a device outside the category or mark stays unread and its rows
        // are skipped below. The array's placeholder comes first in the text, and so does its
        // value.
        if (!devices.empty())
            readDevices(db.wholeCursor(deviceSelect + QStringLiteral("S.BM = any(cast(? as text[]))") + goods.text(QStringLiteral(" and ")),
                                       QVariantList{ServerArrayText(codes.values)} + goods.params));
        // Starts the second pass, which builds the rows now that the devices are known.
        q.rewind();
        rows.reserveRows(first + static_cast<int>(slotOfRow.size()));
        const int deptColumn = columnOf(rows, QStringLiteral("BMMC")), pfje = columnOf(rows, QStringLiteral("PFJE")),
                  lsje = columnOf(rows, QStringLiteral("LSJE"));
        // Positions within a device's cells, where the code comes first, hence the added one.
        const int pfj = 1 + static_cast<int>(deviceTargets.indexOf(QStringLiteral("PFJ"))),
                  lsj = 1 + static_cast<int>(deviceTargets.indexOf(QStringLiteral("LSJ")));
        auto times = [](const QVariant &price, const QVariant &quantity) {
            // A null price or quantity gives a null amount, as the multiplication in the joined
            // statement does.
            return price.isNull() || quantity.isNull() ? QVariant()
                                                       : QVariant::fromValue(price.value<Decimal>() * quantity.value<Decimal>());
        };
        // The counter advances for skipped rows too, because continue still runs the loop's
        // increment. That keeps slotOfRow lined up with the cursor.
        for (size_t i = 0; q.next(); ++i) {
            // Only the rows the joined statement gives: of a device read and a department there is.
            const int slot = slotOfRow[i];
            const Device &device = devices[static_cast<size_t>(slot)];
            if (!device.read)
                continue;
            // Uses find and not slotOf: a department unknown to BM_BM must give -1 here, not a new
            // slot that has no name.
            const int dept = known.find(q, deptAt);
            if (dept < 0)
                continue;
            const int row = rows.appendRow();
            setDevice(row, device);
            for (int c = 0; c < stockWidth; ++c)
                rows.setValue(row, stockColumn[c], cells.cell(q, c + 1, stockType[c]));
            rows.setValue(row, deptColumn, names.at(dept));
            // Can be read only after the loop above has written the stock cells, since KCSL is
            // among them.
            const QVariant &quantity = rows.value(row, qty);
            rows.setValue(row, pfje, times(device.cells.at(pfj), quantity));
            rows.setValue(row, lsje, times(device.cells.at(lsj), quantity));
            addKeys(q, slot);
        }
        q.finish();
    } else {
        // The devices first; the stock statement then runs on the file kind, and on the server
        // while the devices' rows are read.
        Cursor &devicesRead = db.wholeCursor(deviceSelect + QStringLiteral("exists (select 1 from KC_KCDTB K,BM_BM B%1)")
                                                                .arg(w.text(QStringLiteral(" where "))),
                                             w.params);
        // The same conditions and values serve both statements: the device statement wraps them in
        // an exists, so it reads just the devices that some selected stock row names.
        Cursor &q = db.sentCursor(stockSql, w.params);
        readDevices(devicesRead);
        // The rows whose device was not read when they were, with its slot.
        QList<std::pair<int, int>> missing;
        // Rows of one device often come together: its code is looked up once for them.
        std::string lastCode;
        int slot = -1;
        while (q.next()) {
            const int row = rows.appendRow();
            const QByteArrayView codeBytes = q.textBytes(0);
            const std::string_view codeView(codeBytes.data(), static_cast<size_t>(codeBytes.size()));
            // Compares the raw bytes with the previous row's and keeps the slot when they match.
            // Without bytes the comparison says nothing about the code, so the lookup is made each
            // time.
            if (slot < 0 || !codeBytes.data() || codeView != lastCode) {
                slot = slotFor(q);
                lastCode.assign(codeView);
            }
            const Device &device = devices[static_cast<size_t>(slot)];
            // The row stays in its place with empty device cells until the loop after this one
            // fills them, so its sort keys remain aligned.
            if (device.read)
                setDevice(row, device);
            else
                missing.append({row, slot});
            for (int c = 0; c < stockWidth; ++c)
                rows.setValue(row, stockColumn[c], cells.cell(q, c + 1, stockType[c]));
            addKeys(q, slot);
        }
        q.finish();
        // The devices of stock rows that came in after the device list was read.
        for (const auto &[row, s] : std::as_const(missing)) {
            // Several rows may wait for the same device; once it has been read, the later ones
            // reuse it. If its row is gone, the stock row stays in the list without device cells.
            if (!devices[static_cast<size_t>(s)].read)
                readDevices(db.wholeCursor(deviceSelect + QStringLiteral("S.BM = ?"), {codes.values.at(s)}));
            if (devices[static_cast<size_t>(s)].read)
                setDevice(row, devices[static_cast<size_t>(s)]);
        }
    }
    // Done after both ways of reading, since it needs the quantity from the stock row and the pack
    // size from the device.
    for (int r = first; r < rows.rowCount(); ++r)
        setPacks(rows, r, qty, pack, whole, loose);
    if (orderInMemory) {
        // Rows that were in the table before keep their places at the front. With two of them and
        // a sorted result of 1, 0 the order becomes 0, 1, 3, 2.
        QList<int> order(first);
        std::iota(order.begin(), order.end(), 0);
        // The widths 1, 2, 1 say how many key values a slot has in each list: a department, a
        // device's category and code, and a batch. Together they give the same order as the order
        // by clause of the joined statement: BMBM, LB, BM, SCPH.
        for (int r : StatementOrderOfSlots({departments.values, deviceKeys, batches.values}, {1, 2, 1}, keys, db.kind()))
            order << first + r;
        rows.reorderRows(order);
    }
}

void RunNearExpiry(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    const QDate today = databaseDate(db);
    Where w;
    w.add(QStringLiteral("K.SPBM=S.BM and K.BMBM=B.BM and K.KCSL>0"));
    w.add(GoodsMarkCondition(QStringLiteral("S.BJ"), env));
    // Passing true matches the chosen department alone, without those below it, unlike the summary
    // and detail lists.
    addPlace(w, env, request, QStringLiteral("K."), true);
    const bool expired = request.alarmMode == 1;
    bool fixed = false;
    // fixed tells whether a number of days was typed. If the text is empty or not a number, each
    // device's own warning period decides in the reading loop.
    const int days = request.days.trimmed().toInt(&fixed);
    if (expired) {
        // Stock that expires today is not yet expired: it falls under the other mode, whose range
        // starts at today's midnight.
        w.add(QStringLiteral("K.YXQZ < ?"), {dayStart(today)});
    } else {
        w.add(QStringLiteral("K.YXQZ >= ?"), {dayStart(today)});
        // The bound is the midnight after the last day wanted: 30 days gives today plus 31, so
        // stock expiring 30 days from now counts at any time of that day. A negative number is
        // held at -1, which puts the bound at today and leaves the list empty.
        if (fixed)
            w.add(QStringLiteral("K.YXQZ < ?"), {dayStart(today.addDays(qMax(days, -1) + 1))});
    }
    w.add(QStringLiteral("S.YXQX>0"));
    addAlarmCategory(w, request);
    // Cells are read by position: the expiry date must stay at 9, and S.JXQX must stay last, right
    // after the columns named in targets.
    const QString sql = QStringLiteral("select S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,K.SCPH,K.SCRQ,S.YXQX,K.YXQZ,S.JLDW,K.KCSL,"
                                       "K.CBJJ,K.KCJE,K.PSID,K.BMBM,B.MC as BMMC,K.CKBM,K.CKMC,S.HWBH,S.JXQX "
                                       "from KC_KCDTB K,BM_SP S,BM_BM B%1 order by K.BMBM,K.CKBM,S.LB,S.BM")
                            .arg(w.text(QStringLiteral(" where ")));
    RowSet &rows = table.rows();
    const int left = rows.indexOf(u"TS");
    QStringList targets = deviceTexts();
    targets << QStringLiteral("SCPH") << QStringLiteral("SCRQ") << QStringLiteral("YXQX") << QStringLiteral("YXQZ")
            << QStringLiteral("JLDW") << QStringLiteral("KCSL") << QStringLiteral("CBJJ") << QStringLiteral("KCJE")
            << QStringLiteral("PSID") << QStringLiteral("BMBM") << QStringLiteral("BMMC") << QStringLiteral("CKBM")
            << QStringLiteral("CKMC") << QStringLiteral("HWBH");
    // The device's warning period is read past the shown columns.
    QList<int> column;
    for (const QString &t : targets)
        column << columnOf(rows, t);
    ResultCellReader cells(db.kind());
    QSqlQuery &q = db.query(sql, w.params);
    const int warn = static_cast<int>(targets.size());
    while (q.next()) {
        const std::optional<int> d = DaysToExpiry(q.value(9), today);
        // Applies each device's own period when no number was typed. With a period of 30, stock
        // with 30 days left is kept and stock with 31 is skipped, as is a row whose period is null
        // or whose date cannot be read. In the other cases the statement has already applied the
        // limits.
        if (!expired && !fixed && (q.value(warn).isNull() || !d || *d > q.value(warn).toInt()))
            continue;
        const int row = rows.appendRow();
        for (int i = 0; i < column.size(); ++i)
            rows.setValue(row, column[i], cells.cell(q.value(i), rows.columns()[column[i]].type));
        // Without a readable date the cell stays unset, so it is not mistaken for zero days left.
        if (d)
            rows.setValue(row, left, *d);
    }
    q.finish();
}

void RunStockLevels(const ReportEnv &env, const ReportRequest &request, ResultTable &table)
{
    Connection &db = *env.db;
    Where stock;
    // These conditions go inside the grouped subquery. Placed after the left join they would drop
    // devices that have no stock rows, which are the ones a minimum alarm must not miss.
    addPlace(stock, env, request, QStringLiteral("K."), true);
    Where w;
    addAlarmCategory(w, request);
    w.add(QStringLiteral("S.QY_FLAG = 'T'"));
    w.add(GoodsMarkCondition(QStringLiteral("S.BJ"), env));
    const bool upper = request.alarmMode == 1;
    // A limit of zero or null raises no alarm, and stock exactly at its limit is not listed. A
    // device without stock rows has a null sum, which a plain comparison would reject, so the
    // lower test names it separately.
    w.add(upper ? QStringLiteral("S.MAX_KC>0 and K.SL>S.MAX_KC") : QStringLiteral("S.MIN_KC>0 and (S.MIN_KC>K.SL or K.SL is null)"));
    const QString sql = QStringLiteral("select S.BM,S.MC,S.XHGG,S.CLMC,S.SCCJ,S.ZCZH,S.JLDW,S.MIN_KC,S.MAX_KC,K.SL,S.HWBH "
                                       "from BM_SP S left join (select K.SPBM,sum(K.KCSL) as SL from KC_KCDTB K%1 "
                                       "group by K.SPBM) K on S.BM=K.SPBM%2 order by S.LB,S.BM")
                            .arg(stock.text(QStringLiteral(" where ")), w.text(QStringLiteral(" where ")));
    RowSet &rows = table.rows();
    const int mn = rows.indexOf(u"MIN_KC"), mx = rows.indexOf(u"MAX_KC"), sl = rows.indexOf(u"SL"), cy = rows.indexOf(u"CY");
    QStringList targets = deviceTexts();
    targets << QStringLiteral("JLDW") << QStringLiteral("MIN_KC") << QStringLiteral("MAX_KC") << QStringLiteral("SL")
            << QStringLiteral("HWBH");
    // The subquery's placeholders come before those of the outer where, hence stock first.
    readRows(db, sql, stock.params + w.params, targets, rows, [&](RowSet &rs, int r) {
        const Decimal have = Decimal::fromVariant(rs.value(r, sl));
        // The difference is taken so that it is positive in both modes: a maximum of 50 with 65 in
        // stock gives 15, and a minimum of 10 with 4 in stock gives 6.
        const Decimal d = upper ? have - Decimal::fromVariant(rs.value(r, mx)) : Decimal::fromVariant(rs.value(r, mn)) - have;
        rs.setValue(r, cy, QVariant::fromValue(d));
        return true;
    });
}

StockTotals SumStockRows(const RowSet &rows)
{
    StockTotals t;
    t.count = rows.rowCount();
    // Not every list has all four columns; the near-expiry list has no wholesale or retail amount.
    // A missing column gives -1, and its total then keeps its starting value.
    const int qty = rows.indexOf(u"KCSL"), value = rows.indexOf(u"KCJE"), pfje = rows.indexOf(u"PFJE"), lsje = rows.indexOf(u"LSJE");
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (qty >= 0)
            t.quantity += Decimal::fromVariant(rows.value(r, qty));
        if (value >= 0)
            t.value += Decimal::fromVariant(rows.value(r, value));
        if (pfje >= 0)
            t.wholesale += Decimal::fromVariant(rows.value(r, pfje));
        if (lsje >= 0)
            t.retail += Decimal::fromVariant(rows.value(r, lsje));
    }
    return t;
}

// Shades by the distance from the expiry day on either side: 45 days past counts like 45 days left
// and gives Lime, unless redWhenExpired turns everything past into Red. The bounds belong to the
// next shade: 59 is Lime, 60 Green, 90 Blue, and from 180 there is none. The expiry day itself
// counts as 0 and gives Lime.
ExpiryShade ExpiryShadeOf(long long shelfLife, std::optional<int> daysLeft, bool redWhenExpired)
{
    if (shelfLife <= 0 || !daysLeft)
        return ExpiryShade::None;
    const int d = *daysLeft;
    if (d < 0 && redWhenExpired)
        return ExpiryShade::Red;
    const int n = d < 0 ? -d : d;
    if (n < 60)
        return ExpiryShade::Lime;
    if (n < 90)
        return ExpiryShade::Green;
    if (n < 180)
        return ExpiryShade::Blue;
    return ExpiryShade::None;
}

std::optional<int> DaysToExpiry(const QVariant &expiry, const QDate &listDate)
{
    const QDate d = dateOf(expiry);
    if (!d.isValid() || !listDate.isValid())
        return std::nullopt;
    // Negative once the expiry date has passed. Both sides are plain dates, so the time of day
    // cannot shift the count.
    return static_cast<int>(listDate.daysTo(d));
}

int DeleteEmptyStockRows(Connection &db, const LoginContext &login)
{
    const ReportEnv env = ReportEnvFromLogin(&db, login);
    Where w;
    // The null test is needed because ZT<>1 is not true for a null in SQL, and those rows would
    // stay behind. Rows with ZT = 1 are kept even when empty, as are rows with no quantity but a
    // remaining value.
    w.add(QStringLiteral("KCSL=0 and KCJE=0 and (ZT is null or ZT<>1)"));
    // Not limited to a department chosen on screen: the code for all departments leaves the limit
    // to the login's own scope.
    w.add(DeptCondition(QStringLiteral("BMBM"), kAllCode, env));
    Transaction tx(db);
    const int n = db.execute(QStringLiteral("delete from KC_KCDTB") + w.text(QStringLiteral(" where ")), w.params);
    tx.commit();
    // Logged after the commit, so a delete that throws leaves no entry claiming that it happened.
    // An entry is written even when no row was deleted.
    WriteSystemLog(db, login, QStringLiteral("删除库存数量为零的器械：%1条库存记录").arg(n));
    return n;
}

QString StockLabelElementString(const QString &barcode, const QString &batch, const QVariant &expiry)
{
    QString gtin = barcode.trimmed();
    // Codes of 8, 12 or 13 digits are padded with zeros on the left to the 14 that element (01)
    // holds: 12345678 becomes 00000012345678. Any other text goes in trimmed but otherwise
    // unchanged.
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$|^\\d{12,13}$"));
    if (digits.match(gtin).hasMatch())
        gtin = gtin.rightJustified(14, u'0');
    // Without a valid date the (17) stays in the text with nothing after it.
    const QDate d = dateOf(expiry);
    return QStringLiteral("(01)") + gtin + QStringLiteral("(10)") + batch.trimmed() + QStringLiteral("(17)") +
           (d.isValid() ? d.toString(QStringLiteral("yyMMdd")) : QString());
}

std::optional<QString> StockLabelVariable(const RowSet &rows, int row, const QString &name)
{
    // An empty optional means that the name is not answered here, which differs from an empty text
    // for a known column with no value.
    if (row < 0 || row >= rows.rowCount())
        return std::nullopt;
    if (name == u"qxtm")
        return StockLabelElementString(rows.text(row, u"TM"), rows.text(row, u"SCPH"), rows.value(row, u"YXQZ"));
    // Matches a prefix, a dot and a quoted column, as in SQL_MX."MC". Both parts are put in upper
    // case afterwards, so the case used in a label template does not matter, while the name qxtm
    // above must match exactly.
    static const QRegularExpression field(QStringLiteral("^([^.]+)\\.\"([^\"]+)\"$"));
    const QRegularExpressionMatch m = field.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const QString prefix = m.captured(1).toUpper();
    const QString column = m.captured(2).toUpper();
    if ((prefix != u"SQL_MX" && prefix != u"KC_KCDTB") || !rows.hasColumn(column))
        return std::nullopt;
    const QVariant v = rows.value(row, column);
    // Decimal is the program's own type, so it is unpacked and formatted by its own toString
    // before the general conversion at the end.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    // Dates print without their time of day, which the general conversion would include.
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

} // namespace meddesk
