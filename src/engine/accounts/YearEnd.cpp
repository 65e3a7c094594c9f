/*
 * Closes a bookkeeping year. CarryForward turns the old year's results into opening documents
 * dated the first of January of the next year: stock per department, account balances, and open
 * partner items, all within one transaction. Those documents are also the input of the following
 * year's carry and the mark by which YearAlreadyCarried recognises a finished one. CleanUpYear
 * deletes the rows dated before the new year and refuses to start until that mark exists.
 */
#include "accounts/YearEnd.h"

#include "base/DateText.h"
#include "documents/DocumentService.h"
#include "services/DocNumbers.h"
#include "services/ListRoutines.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace meddesk {

namespace {

// The FX text of a debit account; any other value is treated as credit.
const QString kDebit = QStringLiteral("借");

QDateTime dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// Decimals are rounded to four places only here, on their way to the database (1.23456 becomes
// 1.2346); the sums before that run on unrounded values.
QVariant dec(const Decimal &d) { return QVariant::fromValue(d.rounded(4)); }
// Gives null instead of zero for the side that does not apply to an account.
QVariant decOrNull(const Decimal &d, bool present) { return present ? dec(d) : QVariant(); }
// A date column that some document tables keep as text ("2027-02-01").
QVariant dateOrNull(const QVariant &v)
{
    const QDateTime dt = DateTimeFromVariant(v);
    return dt.isValid() ? QVariant(dt) : QVariant();
}
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// "insert into T (a, b) values (?, ?)" from column/value pairs (names are fixed texts).
void insertRow(Connection &db, const QString &table, const QList<std::pair<QString, QVariant>> &values)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (const auto &[name, value] : values) {
        names << db.dialect().quoteName(name);
        marks << QStringLiteral("?");
        params << value;
    }
    db.execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               params);
}

// The year's range [first of January, first of January of the next year).
QVariantList yearRange(int year) { return {dayStart(QDate(year, 1, 1)), dayStart(QDate(year + 1, 1, 1))}; }

// ---- opening account balances ------------------------------------------------------------------

// An account row of the carry: the chart of accounts with the year's opening balances applied.
struct AccountLine {
    // kmid is the unique key of a line, kmbm the code that vouchers refer to, and fx decides on
    // which side the balance is kept. For an auxiliary line kmid is the parent's kmid, a comma and
    // the item's code.
    QString kmid, kmbm, kmmc, fx, fl;
    bool fzDw = false, fzBm = false, fzYg = false;
    QString fzhs;                     // the auxiliary column the account keeps, if any
    QHash<QString, QString> aux;      // DWBM / BMBM / YGBM of an auxiliary line
    Decimal ye;                       // opening balance of the year on the account's side
    // They start with the opening balance on the account's own side and then take the year's
    // voucher debits and credits; their difference is the new opening balance.
    Decimal ncJf, ncDf;
    bool debit() const { return fx == kDebit; }
};

// The list of account lines with an index by kmid and one by code. The indexes store positions, so
// lines may only be added, through append, and never removed, reordered or given another kmid or
// kmbm afterwards. Amounts and auxiliary items can be changed in place.
class AccountLines {
public:
    QList<AccountLine> lines;

    int byKmid(const QString &kmid) const { return m_byKmid.value(kmid, -1); }
    int byKmbm(const QString &kmbm) const
    {
        if (kmbm.isEmpty())
            return -1;
        return m_byKmbm.value(kmbm, -1);
    }
    int append(AccountLine line)
    {
        const int i = static_cast<int>(lines.size());
        // The first line of a kmid or code keeps its index entry. An auxiliary item coded "1001"
        // therefore cannot take over the lookup of the chart account 1001, which was appended
        // earlier.
        if (!m_byKmid.contains(line.kmid))
            m_byKmid.insert(line.kmid, i);
        if (!line.kmbm.isEmpty() && !m_byKmbm.contains(line.kmbm))
            m_byKmbm.insert(line.kmbm, i);
        lines.append(std::move(line));
        return i;
    }

private:
    QHash<QString, int> m_byKmid;
    QHash<QString, int> m_byKmbm; // first line of a code: the chart's own account before auxiliary lines
};

// An account keeps one auxiliary column even when several flags are set: later tests overwrite
// earlier ones, so YGBM wins over BMBM and BMBM over DWBM.
QString auxColumnOf(const AccountLine &a)
{
    QString col;
    if (a.fzDw)
        col = QStringLiteral("DWBM");
    if (a.fzBm)
        col = QStringLiteral("BMBM");
    if (a.fzYg)
        col = QStringLiteral("YGBM");
    return col;
}

// Every account by ID with names indented by two blanks per level, and the opening balances of
// the year's audited opening account-balance documents (category lines skipped; a line whose
// account is not in the chart adds a row for it, keeping its auxiliary item).
AccountLines loadAccounts(Connection &db, int year)
{
    AccountLines out;
    const RowSet km = db.select(QStringLiteral("select ID, BM, MC, CC, FX, FL, FZ_DW, FZ_BM, FZ_YG, YE from BM_KM order by ") +
                                db.dialect().codeOrder(QStringLiteral("ID")));
    for (int r = 0; r < km.rowCount(); ++r) {
        AccountLine a;
        a.kmid = km.text(r, u"ID");
        a.kmbm = km.text(r, u"BM");
        // Level 2 gives four leading blanks. Negative levels are raised to zero, because the count
        // goes straight into the QString constructor.
        a.kmmc = QString(2 * static_cast<int>(std::max(0LL, km.integer(r, u"CC"))), u' ') + km.text(r, u"MC");
        a.fx = km.text(r, u"FX");
        a.fl = km.text(r, u"FL");
        a.fzDw = km.flag(r, u"FZ_DW");
        a.fzBm = km.flag(r, u"FZ_BM");
        a.fzYg = km.flag(r, u"FZ_YG");
        // The chart's own YE is the starting value, which a non-zero line of an opening document
        // replaces below.
        a.ye = km.decimal(r, u"YE");
        out.append(a);
    }
    const RowSet opening = db.select(
        QStringLiteral("select M.KMID, M.KMBM, M.KMMC, M.FX, M.FL, M.DWBM, M.BMBM, M.YGBM, M.NC_JF, M.NC_DF, M.YE_JF, M.YE_DF "
                       "from QCKMD_MX M join QCKMD_ZB Z on Z.ID = M.ID where Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? "
                       "order by Z.RQ, Z.ID, M.XH, M.KMID"),
        yearRange(year));
    for (int r = 0; r < opening.rowCount(); ++r) {
        if (opening.text(r, u"FL") == u"*")
            continue;
        const QString kmid = opening.text(r, u"KMID");
        int i = out.byKmid(kmid);
        if (i < 0) {
            AccountLine a;
            a.kmid = kmid;
            a.kmbm = opening.text(r, u"KMBM");
            a.kmmc = opening.text(r, u"KMMC");
            a.fx = opening.text(r, u"FX");
            a.fl = opening.text(r, u"FL");
            for (const QString &col : {QStringLiteral("DWBM"), QStringLiteral("BMBM"), QStringLiteral("YGBM")})
                if (!opening.text(r, col).isEmpty())
                    a.aux.insert(col, opening.text(r, col));
            // The flags are derived from the items found on the line, so that auxColumnOf can
            // treat this added row like one from the chart.
            a.fzDw = a.aux.contains(QStringLiteral("DWBM"));
            a.fzBm = a.aux.contains(QStringLiteral("BMBM"));
            a.fzYg = a.aux.contains(QStringLiteral("YGBM"));
            i = out.append(a);
        }
        // The net is debit minus credit, turned round for credit accounts so that ye is positive
        // on the account's normal side: YE_DF 500 gives a net of -500 and ye 500. The value is
        // assigned, not added, so with several documents in the year the last non-zero line in
        // date order counts.
        const bool debit = opening.text(r, u"FX") == kDebit;
        const Decimal ye = opening.decimal(r, u"YE_JF") - opening.decimal(r, u"YE_DF");
        if (!ye.isZero())
            out.lines[i].ye = debit ? ye : -ye;
    }
    // This has to wait until all opening lines are applied, as it copies the final ye. An
    // auxiliary column is set for each line here, and childLine depends on it.
    for (AccountLine &a : out.lines) {
        a.fzhs = auxColumnOf(a);
        if (a.debit())
            a.ncJf = a.ye;
        else
            a.ncDf = a.ye;
    }
    return out;
}

// One distinct combination of account path, full name and auxiliary items, with its debit and
// credit totals. km1 to km3 are the codes from the top level down; the lower ones may be empty.
struct VoucherGroup {
    QString km1, km2, km3, kmqc;
    QHash<QString, QString> aux; // DWBM, BMBM, YGBM
    Decimal jf, df;
};

// The year's audited voucher lines summed by account path, full name and auxiliary items.
QList<VoucherGroup> voucherGroups(Connection &db, int year)
{
    const RowSet rows = db.select(
        QStringLiteral("select M.KM1BM, M.KM2BM, M.KM3BM, M.KMQC, M.DWBM, M.BMBM, M.YGBM, M.JFJE, M.DFJE "
                       "from JZPZ_MX M join JZPZ_ZB Z on Z.ID = M.ID where Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ?"),
        yearRange(year));
    // The query has no ordering, so the sorted map supplies one. It fixes the order in which
    // auxiliary lines are appended later and with it their line numbers in the document.
    std::map<QString, VoucherGroup> groups;
    const QStringList keyColumns = {QStringLiteral("KM1BM"), QStringLiteral("KM2BM"), QStringLiteral("KM3BM"), QStringLiteral("KMQC"),
                                    QStringLiteral("DWBM"),  QStringLiteral("BMBM"),  QStringLiteral("YGBM")};
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList key;
        for (const QString &c : keyColumns)
            key << rows.text(r, c);
        // The separator keeps neighbouring codes apart: without it "1" + "12" and "11" + "2" would
        // both give "112" and fall into one group.
        auto [it, fresh] = groups.try_emplace(key.join(QChar(0x1f)));
        VoucherGroup &g = it->second;
        if (fresh) {
            g.km1 = key[0];
            g.km2 = key[1];
            g.km3 = key[2];
            g.kmqc = key[3];
            g.aux.insert(QStringLiteral("DWBM"), key[4]);
            g.aux.insert(QStringLiteral("BMBM"), key[5]);
            g.aux.insert(QStringLiteral("YGBM"), key[6]);
        }
        g.jf += rows.decimal(r, u"JFJE");
        g.df += rows.decimal(r, u"DFJE");
    }
    QList<VoucherGroup> out;
    for (auto &[key, g] : groups)
        out.append(g);
    return out;
}

// The line below `parent` for a code: an auxiliary item (parent KMID + "," + code) under an
// account that keeps items, else the account of that code. Appends an auxiliary line when the
// item has none yet. -1 when there is no such line.
int childLine(AccountLines &acc, int parent, const QString &code, const VoucherGroup &g, int indent)
{
    // An empty code means that the voucher line ends at a higher level.
    if (code.isEmpty())
        return -1;
    if (parent < 0 || acc.lines[parent].fzhs.isEmpty())
        return acc.byKmbm(code);
    // This must be a copy: append below may move the list's storage, and a reference to the parent
    // would then dangle.
    const AccountLine p = acc.lines[parent];
    // Code D01 under the account with kmid 1122 becomes "1122,D01", so the same item under two
    // accounts gets two separate lines.
    const QString kmid = p.kmid + QStringLiteral(",") + code;
    int i = acc.byKmid(kmid);
    if (i < 0) {
        // The new line starts at zero and has no fzhs of its own, so a further level below it is
        // looked up as an ordinary account code.
        AccountLine a;
        a.kmid = kmid;
        a.kmbm = code;
        a.kmmc = QString(indent, u' ') + g.kmqc;
        a.fx = p.fx;
        a.fl = p.fl;
        i = acc.append(a);
    }
    acc.lines[i].aux.insert(p.fzhs, g.aux.value(p.fzhs));
    return i;
}

// Adds the year's vouchers to the opening balances and writes the net of each line as an audited
// QCKMD document. Returns an empty number when there are neither vouchers nor balances; the
// document number is requested after that decision, so an empty year does not ask for one.
QString writeAccountDocument(Connection &db, const LoginContext &ctx, const DocNoContext &numbers, int year)
{
    AccountLines acc = loadAccounts(db, year);
    const QList<VoucherGroup> groups = voucherGroups(db, year);
    for (const VoucherGroup &g : groups) {
        // The category line is the one whose code is the first character of the top account, such
        // as "1" for 1002. An empty km1 finds nothing.
        const int category = acc.byKmbm(g.km1.left(1));
        const int l1 = acc.byKmbm(g.km1);
        const int l2 = childLine(acc, l1, g.km2, g, 2);
        // Without a second-level line the third code is looked up directly in the chart.
        const int l3 = l2 >= 0 ? childLine(acc, l2, g.km3, g, 4) : acc.byKmbm(g.km3);
        for (int i : {category, l1, l2, l3}) {
            if (i < 0)
                continue;
            acc.lines[i].ncJf += g.jf;
            acc.lines[i].ncDf += g.df;
        }
    }
    bool anyBalance = false;
    for (const AccountLine &a : acc.lines)
        anyBalance = anyBalance || !(a.ncJf - a.ncDf).isZero();
    // An old year without vouchers still opens the new one with its balances.
    if (groups.isEmpty() && !anyBalance)
        return {};

    const QString number = NextDocNo(db, numbers, QStringLiteral("QCKMD"), QStringLiteral("QCKMD_ZB"));
    // SH is set to 'T' at once because loadAccounts reads only audited documents, and next year's
    // carry starts from this one.
    insertRow(db, QStringLiteral("QCKMD_ZB"),
              {{QStringLiteral("ID"), number}, {QStringLiteral("RQ"), dayStart(NewYearDate(year))},
               {QStringLiteral("ZDR"), ctx.UserCode}, {QStringLiteral("SHR"), ctx.UserDisplayName},
               {QStringLiteral("ZY"), kCarrySummary}, {QStringLiteral("SH"), QStringLiteral("T")}});
    int xh = 0;
    for (const AccountLine &a : acc.lines) {
        // A debit account opened with 1000 and moved by 300 debit and 200 credit gives 1100. A
        // credit account with 500, 100 debit and 250 credit gives -650 and is written as 650 on
        // the credit side, with null on the debit side. A balance on the unusual side stays
        // negative in its own column.
        const Decimal net = a.ncJf - a.ncDf;
        const bool debit = a.debit();
        insertRow(db, QStringLiteral("QCKMD_MX"),
                  {{QStringLiteral("ID"), number}, {QStringLiteral("XH"), ++xh}, {QStringLiteral("KMID"), a.kmid},
                   {QStringLiteral("KMBM"), textOrNull(a.kmbm)}, {QStringLiteral("KMMC"), textOrNull(a.kmmc)},
                   {QStringLiteral("FX"), textOrNull(a.fx)}, {QStringLiteral("FL"), textOrNull(a.fl)},
                   {QStringLiteral("FZHS"), textOrNull(a.fzhs)},
                   {QStringLiteral("DWBM"), textOrNull(a.aux.value(QStringLiteral("DWBM")))},
                   {QStringLiteral("BMBM"), textOrNull(a.aux.value(QStringLiteral("BMBM")))},
                   {QStringLiteral("YGBM"), textOrNull(a.aux.value(QStringLiteral("YGBM")))},
                   {QStringLiteral("NC_JF"), decOrNull(net, debit)}, {QStringLiteral("YE_JF"), decOrNull(net, debit)},
                   {QStringLiteral("NC_DF"), decOrNull(-net, !debit)}, {QStringLiteral("YE_DF"), decOrNull(-net, !debit)}});
    }
    SaveDocNo(db, numbers, QStringLiteral("QCKMD"), number);
    return number;
}

// ---- opening stock -----------------------------------------------------------------------------

void writeStockDocuments(Connection &db, LoginContext &ctx, const DocNoContext &numbers, int year, YearEndResult &result)
{
    // Each department with stock gets a document of its own; one without any gets neither a
    // document nor a number. The figures are those KC_KCDTB holds at the moment of the run, and
    // the year only sets the document's date.
    const RowSet depts = OpenDepartmentList(db, ctx, true, true, false);
    for (int d = 0; d < depts.rowCount(); ++d) {
        const QString dept = depts.text(d, u"BM");
        // Stock of a device missing from the device list is carried too, without its details.
        const RowSet stock = db.select(
            QStringLiteral("select K.SPBM, S.MC as SPMC, S.XHGG, S.SCCJ, S.ZCZH, S.JLDW, S.CB_FLAG, K.SCPH, K.SCRQ, K.YXQZ, "
                           "K.MJPH, K.MJRQ, K.MJXQ, K.PSID, K.JGBM, K.CKBM, K.CKMC, K.KCSL, K.CBJJ, K.KCJE "
                           "from KC_KCDTB K left join BM_SP S on S.BM = K.SPBM "
                           "where K.BMBM = ? and (K.KCJE <> 0 or K.KCSL <> 0) "
                           "order by K.CKBM, K.SPBM, K.SCPH, K.MJPH, K.PSID, K.JGBM"),
            {dept});
        if (stock.isEmpty())
            continue;
        const QString number = NextDocNo(db, numbers, QStringLiteral("QCKCD"), QStringLiteral("QCKCD_ZB"));
        // The header row is inserted before the lines but carries their totals, so the rows are
        // summed in a first pass.
        Decimal qty, amount;
        for (int r = 0; r < stock.rowCount(); ++r) {
            qty += stock.decimal(r, u"KCSL");
            amount += stock.decimal(r, u"KCJE");
        }
        insertRow(db, QStringLiteral("QCKCD_ZB"),
                  {{QStringLiteral("ID"), number}, {QStringLiteral("RQ"), dayStart(NewYearDate(year))},
                   {QStringLiteral("BMBM"), dept}, {QStringLiteral("BMMC"), depts.text(d, u"MC")},
                   {QStringLiteral("ZDR"), ctx.UserCode}, {QStringLiteral("SHR"), ctx.UserDisplayName},
                   {QStringLiteral("ZY"), kCarrySummary}, {QStringLiteral("SH"), QStringLiteral("T")},
                   {QStringLiteral("ZSL"), dec(qty)}, {QStringLiteral("ZJE"), dec(amount)}});
        for (int r = 0; r < stock.rowCount(); ++r) {
            QList<std::pair<QString, QVariant>> line = {{QStringLiteral("ID"), number}, {QStringLiteral("XH"), r + 1}};
            // These columns have the same name in the query and in QCKCD_MX. The four that differ,
            // such as KCSL for SL, are added separately below.
            for (const char *c : {"SPBM", "SPMC", "XHGG", "SCCJ", "ZCZH", "JLDW", "SCPH", "SCRQ", "YXQZ", "MJPH", "MJRQ", "MJXQ", "PSID",
                                  "JGBM", "CKBM", "CKMC"})
                line.append({QString::fromLatin1(c), stock.value(r, QString::fromLatin1(c))});
            line.append({QStringLiteral("CB"), stock.value(r, u"CB_FLAG")});
            line.append({QStringLiteral("SL"), dec(stock.decimal(r, u"KCSL"))});
            line.append({QStringLiteral("DJ"), dec(stock.decimal(r, u"CBJJ"))});
            line.append({QStringLiteral("JE"), dec(stock.decimal(r, u"KCJE"))});
            insertRow(db, QStringLiteral("QCKCD_MX"), line);
        }
        SaveDocNo(db, numbers, QStringLiteral("QCKCD"), number);
        result.stockDocuments << number;
        result.stockQuantity += qty;
        result.stockAmount += amount;
    }
}

// ---- opening partner balances ------------------------------------------------------------------

struct OpenKind {
    // Prefix of the header table to read: "RKD" stands for RKD_ZB.
    const char *kind;
    const char *name;    // DJLX
    const char *balance; // KXLX
    // The column holding the due date, or nullptr for kinds that have none.
    const char *deadline;
    bool flagged;        // only BJ = 'T'
};

// Each kind is tied to the balance its open amount belongs to: a purchase receipt is a payable,
// while a purchase return is a receivable, and sales mirror this. The order of the entries is the
// order of the lines in the opening document.
const OpenKind kOpenKinds[] = {
    {"RKD", "采购入库单", "应付账款", "FKQZ", false}, {"THD", "采购退货单", "应收账款", "SKQZ", false},
    {"XSD", "销售出库单", "应收账款", "SKQZ", false}, {"XTD", "销售退货单", "应付账款", "FKQZ", false},
    {"SKD", "收款单", "预收账款", nullptr, true},     {"FKD", "付款单", "预付账款", nullptr, true},
    {"SRD", "收入单", "应收账款", nullptr, false},    {"ZCD", "支出单", "应付账款", nullptr, false},
};

// Lists the year's documents with an open amount, followed by the still-open lines of the year's
// own opening document. Unlike the account document it is written even when it has no lines, so
// each completed carry leaves at least this header for YearAlreadyCarried to find.
QString writePartnerDocument(Connection &db, const LoginContext &ctx, const DocNoContext &numbers, int year, int &lines)
{
    const QString number = NextDocNo(db, numbers, QStringLiteral("QCWLD"), QStringLiteral("QCWLD_ZB"));
    insertRow(db, QStringLiteral("QCWLD_ZB"),
              {{QStringLiteral("ID"), number}, {QStringLiteral("RQ"), dayStart(NewYearDate(year))},
               {QStringLiteral("ZDR"), ctx.UserCode}, {QStringLiteral("SHR"), ctx.UserDisplayName},
               {QStringLiteral("ZY"), kCarrySummary}, {QStringLiteral("SH"), QStringLiteral("T")}});
    int xh = 0;
    for (const OpenKind &k : kOpenKinds) {
        const QString table = QString::fromLatin1(k.kind) + QStringLiteral("_ZB");
        // A literal null under the alias JSQZ gives all kinds the same result columns.
        const QString deadline = k.deadline ? QString::fromLatin1(k.deadline) : QStringLiteral("null");
        // Only documents dated in the year are read here; older open items come in through the
        // previous opening lines further down.
        const RowSet docs = db.select(
            QStringLiteral("select ID, RQ, DWBM, DWMC, %1 as JSQZ, WJS, BMBM, BMMC, JBRMC, ZDR, SHR, ZY, BZ from %2 "
                           "where SH = 'T' and RQ >= ? and RQ < ? and WJS <> 0%3 order by ID")
                .arg(deadline, table, k.flagged ? QStringLiteral(" and BJ = 'T'") : QString()),
            yearRange(year));
        for (int r = 0; r < docs.rowCount(); ++r) {
            // Only what is still open is carried: a document with 400 left opens the new year with
            // 400 in both YJS and WJS.
            const Decimal open = docs.decimal(r, u"WJS");
            QList<std::pair<QString, QVariant>> line = {
                {QStringLiteral("ID"), number},
                {QStringLiteral("XH"), ++xh},
                {QStringLiteral("DJLX"), QString::fromUtf8(k.name)},
                {QStringLiteral("DJID"), docs.value(r, u"ID")},
                {QStringLiteral("DJRQ"), docs.value(r, u"RQ")},
                {QStringLiteral("KXLX"), QString::fromUtf8(k.balance)},
                {QStringLiteral("JSQZ"), k.deadline ? dateOrNull(docs.value(r, u"JSQZ")) : QVariant()},
                {QStringLiteral("YJS"), dec(open)},
                {QStringLiteral("WJS"), dec(open)},
            };
            for (const char *c : {"DWBM", "DWMC", "BMBM", "BMMC", "JBRMC", "ZDR", "SHR", "ZY", "BZ"})
                line.append({QString::fromLatin1(c), docs.value(r, QString::fromLatin1(c))});
            insertRow(db, QStringLiteral("QCWLD_MX"), line);
        }
    }
    // The still-open lines of the year's own opening partner balances.
    const TableDef *mx = Catalogue::builtIn().table(u"QCWLD_MX");
    // Takes the catalogue's columns that the table really has, so one that is absent does not
    // break the select. ID and XH are given anew, YJS is refilled from the open amount, and EJS is
    // left out so that it starts afresh.
    QStringList copied;
    const QStringList present = db.columnNames(QStringLiteral("QCWLD_MX"));
    for (const ColumnDef &c : mx->columns)
        if (c.name != u"ID" && c.name != u"XH" && c.name != u"YJS" && c.name != u"EJS" &&
            present.contains(c.name, Qt::CaseInsensitive))
            copied << c.name;
    // The prefix is needed because the header table in the join shares column names with the
    // lines.
    QStringList selected;
    for (const QString &c : copied)
        selected << QStringLiteral("M.") + db.dialect().quoteName(c);
    const RowSet old = db.select(QStringLiteral("select %1 from QCWLD_MX M join QCWLD_ZB Z on Z.ID = M.ID "
                                                "where Z.SH = 'T' and Z.RQ >= ? and Z.RQ < ? and M.WJS <> 0 order by Z.ID, M.XH")
                                     .arg(selected.join(QStringLiteral(", "))),
                                 yearRange(year));
    // XH goes on counting from the lines written above, so numbers stay unique within the
    // document. The other copied columns pass unchanged, which leaves WJS at the open amount.
    for (int r = 0; r < old.rowCount(); ++r) {
        QList<std::pair<QString, QVariant>> line = {{QStringLiteral("ID"), number}, {QStringLiteral("XH"), ++xh}};
        for (const QString &c : copied)
            line.append({c, old.value(r, c)});
        line.append({QStringLiteral("YJS"), dec(old.decimal(r, u"WJS"))});
        insertRow(db, QStringLiteral("QCWLD_MX"), line);
    }
    SaveDocNo(db, numbers, QStringLiteral("QCWLD"), number);
    lines = xh;
    return number;
}

// Table names from the catalogue are placed unquoted into the delete statements of CleanUpYear, so
// only letters, digits and underscores after a leading letter are accepted.
bool plainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

QString YearCarriedText(int newYear)
{
    return QStringLiteral("[%1]年已经有期初单据，不能重复结转！").arg(newYear);
}

QString YearNotCarriedText(int newYear)
{
    return QStringLiteral("[%1]年还没有期初单据，请先执行帐套结转！").arg(newYear);
}

// Takes the year being closed: 2026 gives 2027-01-01.
QDate NewYearDate(int year) { return QDate(year + 1, 1, 1); }

// The argument is the old year and the search runs in the next one. One document of any of the
// three kinds is enough, audited or not, so one entered by hand also counts.
bool YearAlreadyCarried(Connection &db, int year)
{
    for (const char *t : {"QCKCD_ZB", "QCKMD_ZB", "QCWLD_ZB"})
        if (db.exists(QStringLiteral("select 1 from %1 where RQ >= ? and RQ < ?").arg(QString::fromLatin1(t)), yearRange(year + 1)))
            return true;
    return false;
}

// Carries the balances of `year` into the next one. Everything inside the transaction takes effect
// together, and any exception leaves before the commit. The upper limit of 9998 keeps the new year
// within four digits.
YearEndResult CarryForward(Connection &db, LoginContext &ctx, int year)
{
    if (year < 1900 || year > 9998)
        throw YearEndError(kYearMissingText);
    // writeAccountDocument fills FZHS, so an older table gets the column first.
    if (!db.columnNames(QStringLiteral("QCKMD_MX")).contains(QStringLiteral("FZHS"), Qt::CaseInsensitive))
        db.execute(QStringLiteral("alter table QCKMD_MX add FZHS varchar(10)"));

    YearEndResult result;
    const DocNoContext numbers = DocNoContextOf(ctx);
    Transaction tx(db);
    // The options row first: a second computer carrying at the same moment waits here and then
    // finds this carry's documents.
    db.execute(QStringLiteral("update GG_XTBL set QYND = ?, QYYF = 1, DQYF = 1"), {year + 1});
    if (YearAlreadyCarried(db, year))
        throw YearEndError(YearCarriedText(year + 1));
    // The three writers do not depend on each other's output: they read account and partner data
    // of the old year only, while the new documents are dated in the next.
    writeStockDocuments(db, ctx, numbers, year, result);
    result.accountDocument = writeAccountDocument(db, ctx, numbers, year);
    result.partnerDocument = writePartnerDocument(db, ctx, numbers, year, result.partnerLines);
    tx.commit();
    // The context follows only after the commit, so a failed carry leaves the program in the old
    // period.
    ctx.PeriodYear = year + 1;
    ctx.StartMonth = 1;
    ctx.PeriodMonth = 1;
    return result;
}

// Deletes from the tables the catalogue marks with isEnd the rows belonging to `year` and earlier,
// then the older opening documents. How a table is cut depends on its columns: its own date, its
// login time, or the date of its header table.
void CleanUpYear(Connection &db, int year)
{
    if (year < 1900 || year > 9998)
        throw YearEndError(kYearMissingText);
    // Without the new year's opening documents the year's figures would be lost.
    if (!YearAlreadyCarried(db, year))
        throw YearEndError(YearNotCarriedText(year + 1));
    const QVariant cut = dayStart(NewYearDate(year));
    Catalogue cat;
    try {
        // The database's own copy of the catalogue comes first, since it may list tables the
        // built-in one does not have; the built-in one serves when the copy cannot be read.
        cat = Catalogue::load(db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    } catch (const DbError &) {
        cat = Catalogue::builtIn();
    }
    // The pointers refer to entries inside cat, which must stay unchanged until the loop below has
    // finished.
    QList<const TableDef *> order;
    for (const TableDef &t : cat.tables())
        if (t.isEnd && plainName(t.name))
            order << &t;
    std::stable_sort(order.begin(), order.end(), [](const TableDef *a, const TableDef *b) { return a->id < b->id; });

    // One line with WTX above zero keeps its whole document: header and line tables of the FSD_
    // group both exclude that ID, so neither is left without the other.
    const QString keepDeferred = QStringLiteral(" and ID not in (select ID from FSD_MX where WTX > 0)");
    Transaction tx(db);
    for (const TableDef *t : order) {
        if (!db.tableExists(t->name))
            continue;
        const QStringList cols = db.columnNames(t->name);
        const auto has = [&cols](const char *c) { return cols.contains(QString::fromLatin1(c), Qt::CaseInsensitive); };
        const bool deferred = t->name.startsWith(QStringLiteral("FSD_"), Qt::CaseInsensitive) && has("ID");
        const QString extra = deferred ? keepDeferred : QString();
        // With 2026 closed, a row of 2026-12-31 goes and one of 2027-01-01 stays; rows without a
        // date go too. The brackets around the two date tests make the appended exception apply to
        // both of them.
        if (has("RQ")) {
            db.execute(QStringLiteral("delete from %1 where (RQ is null or RQ < ?)%2").arg(t->name, extra), {cut});
        } else if (has("LOGIN_TIME")) {
            db.execute(QStringLiteral("delete from %1 where LOGIN_TIME is null or LOGIN_TIME < ?").arg(t->name), {cut});
        } else {
            // A line table follows its header: it keeps the lines of the documents the header keeps.
            const int sep = static_cast<int>(t->name.lastIndexOf(u'_'));
            // RKD_MX leads to RKD_ZB. A name without an underscore, or with its only one in front,
            // has no header.
            const QString header = sep > 0 ? t->name.left(sep) + QStringLiteral("_ZB") : QString();
            // The header's date is tested again in the subquery, so the result is the same whether
            // the header table was cut before or after its lines. A table that fails these
            // conditions is emptied completely, which makes the isEnd mark decisive for tables
            // without dates.
            if (has("ID") && !header.isEmpty() && header.compare(t->name, Qt::CaseInsensitive) != 0 && db.tableExists(header) &&
                db.columnNames(header).contains(QStringLiteral("RQ"), Qt::CaseInsensitive))
                db.execute(QStringLiteral("delete from %1 where ID not in (select ID from %2 where RQ >= ?)%3").arg(t->name, header, extra),
                           {cut});
            else
                db.execute(QStringLiteral("delete from %1").arg(t->name)); // nothing tells its rows' year
        }
    }
    // Lines go before headers because they are found through the header's date; in the other order
    // they would remain without a document. The new year's opening documents are dated exactly on
    // the cut and therefore stay.
    for (const char *kind : {"QCKCD", "QCKMD", "QCWLD"}) {
        const QString k = QString::fromLatin1(kind);
        db.execute(QStringLiteral("delete from %1_MX where ID in (select ID from %1_ZB where RQ < ?)").arg(k), {cut});
        db.execute(QStringLiteral("delete from %1_ZB where RQ < ?").arg(k), {cut});
    }
    tx.commit();
}

} // namespace meddesk
