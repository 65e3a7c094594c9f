/*
 * Carries a month's payroll sheet from its lines to the ledger: computing, saving, auditing, then
 * booking an accrual voucher and a payment voucher, each of which can be deleted again. GZ_ZB
 * holds one header per ND and YF with the flags SH, JT and ZF, which are set in that order and
 * undone in reverse. Each step changes its flag with an UPDATE that names the expected old state,
 * and a row count other than the expected one means someone else got there first. Voucher, flag
 * and voucher number are written in one transaction, after which the header is read again. Other
 * routines fill sheets from employees or an earlier month and clear out unaudited sheets.
 */
#include "payroll/PayrollSheet.h"

#include "ledger/AccountPeriod.h"
#include "ledger/Vouchers.h"
#include "services/LikeText.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {


const QString kT = QStringLiteral("T");
const QString kF = QStringLiteral("F");

// Anything outside these five names counts as numeric, so a new text column in
// PayrollLayout::selectColumns must be added here too, or loading and saving would convert it to a
// Decimal.
bool IsAmountColumn(const QString &c)
{
    return c != u"ND" && c != u"YF" && c != u"BM" && c != u"MC" && c != u"FYLX";
}

Decimal Sum(const RowSet &lines, int r, const QList<PayrollItem> &items)
{
    Decimal s;
    for (const PayrollItem &i : items)
        s += lines.decimal(r, i.column);
    return s;
}

PayrollHeader HeaderOf(const RowSet &rows, int r)
{
    PayrollHeader h;
    h.nd = rows.text(r, u"ND");
    h.yf = rows.text(r, u"YF");
    h.zbr = rows.text(r, u"ZBR");
    // Flags are reduced to "T" or "F": a null or any other value reads as "F", so later code can
    // compare with "T" alone.
    h.sh = rows.text(r, u"SH") == u"T" ? kT : kF;
    h.shr = rows.text(r, u"SHR");
    h.jt = rows.text(r, u"JT") == u"T" ? kT : kF;
    h.zf = rows.text(r, u"ZF") == u"T" ? kT : kF;
    h.pzhJt = rows.text(r, u"PZH_JT");
    h.pzhZf = rows.text(r, u"PZH_ZF");
    h.zje = rows.decimal(r, u"ZJE");
    h.glfy = rows.decimal(r, u"GLFY");
    h.yyfy = rows.decimal(r, u"YYFY");
    h.sds = rows.decimal(r, u"SDS");
    // Set only for a header built from a database row; the blank header of LoadPayrollHeader
    // leaves it alone.
    h.stored = true;
    return h;
}

// Re-reads the header inside a transaction after a conditional flag change.
void Reread(Connection &db, PayrollSheet &sheet)
{
    sheet.header = LoadPayrollHeader(db, sheet.header.nd, sheet.header.yf, sheet.header.zbr);
}

// Each line fills either `jf` or `df` and passes nullopt for the other. `km1` and `km2` are the
// account path, `kmbm` the account actually posted to; a third path level is set by the caller.
VoucherLine Line(const QString &zy, const QString &km1, const QString &km2, const QString &kmbm, const QString &kmqc,
                 std::optional<Decimal> jf, std::optional<Decimal> df)
{
    VoucherLine l;
    l.zy = zy;
    l.km1bm = km1;
    l.km2bm = km2;
    l.kmbm = kmbm;
    l.kmqc = kmqc;
    l.jfje = jf;
    l.dfje = df;
    return l;
}

MachineVoucher VoucherHead(const QString &number, const QDate &date, const QString &djlx, const QString &djmc,
                           const QString &zy, const LoginContext &login)
{
    MachineVoucher v;
    // One number serves as both ID and PZH, and the logged-in user as both ZDR and SHR; with SH
    // "T" the voucher enters the ledger already marked as audited.
    v.id = v.pzh = number;
    v.rq = date;
    v.zdr = v.shr = login.UserDisplayName;
    v.djlx = djlx;
    v.djmc = djmc;
    v.sh = kT;
    v.zy = zy;
    return v;
}

void DeleteVoucherRows(Connection &db, const QString &number)
{
    // Opens no transaction itself; the caller's one keeps the lines and the head together.
    db.execute(QStringLiteral("delete from JZPZ_MX where ID = ?"), {number});
    db.execute(QStringLiteral("delete from JZPZ_ZB where ID = ?"), {number});
}

bool VoucherStored(Connection &db, const QString &number)
{
    // An empty number, as in a sheet without that voucher, answers false without a query.
    return !number.isEmpty() && db.exists(QStringLiteral("select 1 from JZPZ_ZB where ID = ?"), {number});
}

} // namespace

RowSet EmptyPayrollLines(const PayrollLayout &layout)
{
    QList<RowSetColumn> cols;
    for (const QString &c : layout.selectColumns())
        cols.append({c, IsAmountColumn(c) ? FieldType::Number : FieldType::Text});
    return RowSet(cols);
}

PayrollHeader LoadPayrollHeader(Connection &db, const QString &nd, const QString &yf, const QString &tabulator)
{
    const RowSet rows = db.select(QStringLiteral("select ND, YF, ZBR, SH, SHR, JT, ZF, PZH_JT, PZH_ZF, ZJE, GLFY, "
                                                 "YYFY, SDS from GZ_ZB where ND = ? and YF = ?"),
                                  {nd, yf});
    // A stored header keeps its own ZBR; `tabulator` is used only for a month that has no row yet.
    if (!rows.isEmpty())
        return HeaderOf(rows, 0);
    PayrollHeader h;
    h.nd = nd;
    h.yf = yf;
    h.zbr = tabulator;
    return h;
}

PayrollSheet LoadPayrollSheet(Connection &db, const PayrollLayout &layout, const QString &nd, const QString &yf,
                              const QString &tabulator)
{
    PayrollSheet sheet;
    sheet.header = LoadPayrollHeader(db, nd, yf, tabulator);
    sheet.lines = EmptyPayrollLines(layout);
    // This one list gives the order of the SELECT, of the cells below and of the columns made by
    // EmptyPayrollLines, which is why index c fits all three.
    const QStringList cols = layout.selectColumns(); // from the fixed item lists
    const RowSet stored =
        db.select(QStringLiteral("select %1 from GZ_MX where ND = ? and YF = ? order by BM").arg(cols.join(u", ")),
                  {nd, yf});
    for (int r = 0; r < stored.rowCount(); ++r) {
        QList<QVariant> row;
        row.reserve(cols.size());
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = stored.value(r, c);
            // Null amounts stay null, so an item that was never filled in shows as empty and not
            // as 0.
            if (IsAmountColumn(cols[c]))
                row << (v.isNull() ? QVariant() : QVariant::fromValue(Decimal::fromVariant(v)));
            else
                row << (v.isNull() ? QVariant() : QVariant(v.toString()));
        }
        sheet.lines.appendRow(row);
    }
    return sheet;
}

void ComputePayroll(RowSet &lines, const PayrollLayout &layout, const QList<TaxBracket> &table, bool taxOn)
{
    for (int r = lines.rowCount() - 1; r >= 0; --r) {
        const Decimal e = Sum(lines, r, layout.earnings);
        const Decimal d = Sum(lines, r, layout.deductions);
        // The taxable amount is earnings less deductions less the threshold; when that is not
        // above 0, IncomeTax gives 0.
        const Decimal t = IncomeTax(table, e - d - kTaxThreshold, taxOn);
        lines.setValue(r, u"YFXMHJ", QVariant::fromValue(e));
        // KCXMHJ includes the tax, so YFXMHJ − KCXMHJ = SFGZ holds in every row. Earnings 8000,
        // deductions 500 and tax 75 give KCXMHJ 575 and SFGZ 7425.
        lines.setValue(r, u"KCXMHJ", QVariant::fromValue(d + t));
        lines.setValue(r, u"SFGZ", QVariant::fromValue(e - d - t));
        lines.setValue(r, u"SDS", QVariant::fromValue(t));
    }
}

void SumPayroll(const RowSet &lines, PayrollHeader &header)
{
    Decimal glfy, yyfy, sds;
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Every FYLX other than kAdminExpense, an empty one included, falls to YYFY, so the two
        // parts always add up to ZJE. The sums use the SFGZ and SDS cells as they stand, so
        // ComputePayroll has to run first after an edit.
        if (lines.text(r, u"FYLX") == kAdminExpense)
            glfy += lines.decimal(r, u"SFGZ");
        else
            yyfy += lines.decimal(r, u"SFGZ");
        sds += lines.decimal(r, u"SDS");
    }
    header.glfy = glfy;
    header.yyfy = yyfy;
    header.zje = glfy + yyfy;
    header.sds = sds;
}

MissingLineField CheckPayrollLines(const RowSet &lines)
{
    for (int r = 0; r < lines.rowCount(); ++r) {
        // The name is tested before the code, so a wholly empty line is reported as missing its
        // name.
        if (lines.text(r, u"MC").trimmed().isEmpty())
            return {r, QStringLiteral("姓名")};
        if (lines.text(r, u"BM").trimmed().isEmpty())
            return {r, QStringLiteral("编码")};
    }
    return {};
}

void SavePayrollSheet(Connection &db, PayrollSheet &sheet)
{
    PayrollHeader &h = sheet.header;
    // The header totals are always taken from the lines, so GZ_ZB cannot be given totals that
    // differ from the rows saved with it.
    SumPayroll(sheet.lines, h);
    // The order ZJE, GLFY, YYFY, SDS must match both statements below, which append or prepend
    // their other parameters to this list.
    const QVariantList amounts{h.zje.rounded(4).toSqlValue(), h.glfy.rounded(4).toSqlValue(),
                               h.yyfy.rounded(4).toSqlValue(), h.sds.rounded(4).toSqlValue()};
    Transaction tx(db);
    // The SH = 'F' condition is the lock against changing an audited sheet. It runs before the
    // lines are deleted, so a refused save leaves them as they were.
    const int changed = db.execute(
        QStringLiteral("update GZ_ZB set ZJE = ?, GLFY = ?, YYFY = ?, SDS = ? where ND = ? and YF = ? and SH = 'F'"),
        amounts + QVariantList{h.nd, h.yf});
    // No row changed has two causes. If the month exists, it is audited: the text depends on
    // whether this sheet already knew that or someone else audited it meanwhile. If it does not
    // exist, this is its first save and the header is inserted.
    if (changed == 0) {
        if (db.exists(QStringLiteral("select 1 from GZ_ZB where ND = ? and YF = ?"), {h.nd, h.yf}))
            throw ServiceError(h.audited() ? kSheetAuditedSaveText : kSheetChangedText);
        db.execute(QStringLiteral("insert into GZ_ZB(ND, YF, ZBR, SH, SHR, JT, ZF, PZH_JT, PZH_ZF, ZJE, GLFY, YYFY, "
                                  "SDS) values (?, ?, ?, 'F', ?, 'F', 'F', '', '', ?, ?, ?, ?)"),
                   QVariantList{h.nd, h.yf, h.zbr, h.shr} + amounts);
    }
    // Lines are replaced as a whole, so rows removed in the grid need no tracking.
    db.execute(QStringLiteral("delete from GZ_MX where ND = ? and YF = ?"), {h.nd, h.yf});
    // A sheet without lines yields no columns, and the save then only clears the month's stored
    // lines.
    const QStringList cols = sheet.lines.isEmpty() ? QStringList() : [&] {
        QStringList c;
        for (const RowSetColumn &col : sheet.lines.columns())
            c << col.name;
        return c;
    }();
    if (!cols.isEmpty()) {
        // The column names are the layout's, from the fixed item lists.
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        auto insert = db.prepare(
            QStringLiteral("insert into GZ_MX(%1) values (%2)").arg(cols.join(u", "), marks.join(u", ")));
        for (int r = 0; r < sheet.lines.rowCount(); ++r) {
            QVariantList values;
            values.reserve(cols.size());
            for (int c = 0; c < cols.size(); ++c) {
                // ND and YF come from the header and not from the cells, so a line copied from
                // another month cannot be stored under that month.
                if (cols[c] == u"ND")
                    values << h.nd;
                else if (cols[c] == u"YF")
                    values << h.yf;
                else if (IsAmountColumn(cols[c]))
                    values << PayrollSqlAmount(sheet.lines.value(r, c));
                else
                    values << sheet.lines.text(r, cols[c]).trimmed();
            }
            insert.exec(values);
        }
    }
    tx.commit();
    h.stored = true;
    // Brings the lines in memory into step with what was stored; it waits for the commit, as does
    // the `stored` flag.
    for (int r = 0; r < sheet.lines.rowCount(); ++r) {
        sheet.lines.setValue(r, u"ND", h.nd);
        sheet.lines.setValue(r, u"YF", h.yf);
    }
}

void AuditPayroll(Connection &db, PayrollSheet &sheet, const PayrollLayout &layout, const QList<TaxBracket> &table,
                  bool taxOn, const LoginContext &login)
{
    // All work is done on a copy that replaces `sheet` only after the commit, so a refused audit
    // leaves the caller's sheet as it was.
    PayrollSheet next = sheet;
    ComputePayroll(next.lines, layout, table, taxOn);
    Transaction tx(db);
    // Runs inside the transaction opened above, so the saved lines and the SH flag are committed
    // together. The zero check has to follow it, because the save is what refreshes `zje`.
    SavePayrollSheet(db, next);
    if (next.header.zje.isZero())
        throw ServiceError(kZeroPayText);
    // SHR takes the auditing user. A count other than 1 means that the sheet stopped being
    // unaudited or vanished after the save.
    if (db.execute(QStringLiteral("update GZ_ZB set SH = 'T', SHR = ? where ND = ? and YF = ? and SH = 'F'"),
                   {login.UserDisplayName, next.header.nd, next.header.yf})
        != 1)
        throw ServiceError(kSheetChangedText);
    Reread(db, next);
    tx.commit();
    sheet = std::move(next);
}

void CancelPayrollAudit(Connection &db, PayrollSheet &sheet, const LoginContext &login)
{
    Transaction tx(db);
    // Looks at the stored header, since an accrual voucher may have been made elsewhere after this
    // sheet was loaded.
    const PayrollHeader now = LoadPayrollHeader(db, sheet.header.nd, sheet.header.yf);
    if (!now.pzhJt.isEmpty() || now.jt == u"T")
        throw ServiceError(kCancelBookedText);
    // Repeats the conditions just checked, so a voucher made between the read and this update
    // still blocks the cancellation. SHR now names the user who cancelled.
    if (db.execute(QStringLiteral("update GZ_ZB set SH = 'F', SHR = ? where ND = ? and YF = ? and SH = 'T' and "
                                  "JT = 'F' and (PZH_JT is null or PZH_JT = '')"),
                   {login.UserDisplayName, sheet.header.nd, sheet.header.yf})
        != 1)
        throw ServiceError(kSheetChangedText);
    Reread(db, sheet);
    tx.commit();
}

PayrollState PayrollStateOf(const PayrollHeader &h)
{
    PayrollState s;
    // The actions follow the chain of flags. Unaudited allows editing and auditing; audited
    // without accrual allows cancelling or accruing; accrued but unpaid allows deleting the
    // accrual or paying; paid allows deleting the payment. An accrual must therefore lose its
    // payment before it can go, and an audit its accrual.
    if (!h.audited()) {
        s.audit = true;
        s.editable = true;
    } else if (h.jt != u"T") {
        s.cancelAudit = true;
        s.makeAccrual = true;
    }
    if (h.jt == u"T") {
        s.viewAccrual = true;
        if (h.zf != u"T") {
            s.deleteAccrual = true;
            s.makePayment = true;
        }
    }
    if (h.zf == u"T") {
        s.deletePayment = true;
        s.viewPayment = true;
        // The paying account is fixed once the payment voucher exists.
        s.accountBox = false;
    }
    return s;
}

QDate AccrualVoucherDate(const QString &nd, const QString &yf, const QDate &workingDate)
{
    const QDate first(nd.toInt(), yf.toInt(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // The last day of the payroll month, or the working date when that is earlier, so the voucher
    // is never dated ahead of the working date. For February in a leap year, working on the 20th
    // gives the 20th, and working in March gives the 29th.
    return workingDate.isValid() && last > workingDate ? workingDate : last;
}

QString PayrollVoucherNumber(Connection &db, const QDate &date, const LoginContext &login)
{
    // Both payroll vouchers draw their number here, so they share the same series argument.
    return MachineVoucherNumber(db, date, login.UserCode, u'3');
}

RowSet PaymentAccounts(Connection &db)
{
    RowSet out({{QStringLiteral("ID"), FieldType::Text},
                {QStringLiteral("BM"), FieldType::Text},
                {QStringLiteral("QC"), FieldType::Text},
                {QStringLiteral("MC"), FieldType::Text}});
    // Offers the cash and bank accounts with everything below them: the pattern matches each ID
    // that begins with the account's code. A name without an account is skipped, so the list may
    // come back empty.
    for (const QString &name : {QStringLiteral("现金"), QStringLiteral("银行存款")}) {
        const QString code = AccountCodeByName(db, name);
        if (code.isEmpty())
            continue;
        const RowSet rows = db.select(QStringLiteral("select ID, BM, QC, MC, CC from BM_KM where ID like ?")
                                          + kLikeEscapeClause + QStringLiteral(" and QY_FLAG = 'T' order by ID"),
                                      {PrefixPattern(code)});
        for (int r = 0; r < rows.rowCount(); ++r)
            out.appendRow({rows.text(r, u"ID"), rows.text(r, u"BM"), rows.text(r, u"QC"),
                           QString(2 * static_cast<int>(rows.integer(r, u"CC")), u' ') + rows.text(r, u"MC")});
    }
    return out;
}

QString PaymentVoucherAccount(Connection &db, const QString &pzh)
{
    // Relies on writePaymentVoucher adding the payable line first and the paying account second.
    return db.scalar(QStringLiteral("select KMBM from JZPZ_MX where ID = ? and XH = 2"), {pzh}).toString();
}

namespace {

// Books the month's wages as owed. GLFY and YYFY on the `jf` side equal ZJE on the `df` side, and
// the tax appears once on each side, so the voucher balances: 5000 + 3000 against 8000, and 75
// against 75.
QString writeAccrualVoucher(Connection &db, PayrollSheet &sheet, const LoginContext &login)
{
    const QString nd = sheet.header.nd;
    const QString yf = sheet.header.yf;
    const QDate date = AccrualVoucherDate(nd, yf, login.WorkingDate);
    Transaction tx(db);
    RequireAccountPeriod(db, date, kVoucherDateName, true);
    // The flag first: a second PC pressing at once waits here and then changes nothing.
    if (db.execute(QStringLiteral("update GZ_ZB set JT = 'T' where ND = ? and YF = ? and SH = 'T' and JT = 'F'"),
                   {nd, yf})
        != 1)
        throw ServiceError(kSheetChangedText);
    // Read after the flag change, so the amounts are those of the audited sheet in the database
    // and not those on the caller's screen.
    const PayrollHeader h = LoadPayrollHeader(db, nd, yf);
    const QString number = PayrollVoucherNumber(db, date, login);
    const QString zy = QStringLiteral("计提") + nd + QStringLiteral("年") + yf + QStringLiteral("月工资");
    MachineVoucher v = VoucherHead(number, date, QStringLiteral("JTGZ"), QStringLiteral("计提工资"), zy, login);
    auto code = [&](const char *name) { return AccountCodeByName(db, QString::fromUtf8(name)); };
    // A part that is zero gets no line, so an office without sales staff has no empty expense
    // entry.
    if (!h.glfy.isZero()) {
        const QString sub = code("管理人员工资");
        v.lines << Line(zy, code("管理费用"), sub, sub, QStringLiteral("管理费用 - 管理人员工资"), h.glfy, std::nullopt);
    }
    if (!h.yyfy.isZero()) {
        const QString sub = code("销售人员工资");
        v.lines << Line(zy, code("营业费用"), sub, sub, QStringLiteral("营业费用 - 销售人员工资"), h.yyfy, std::nullopt);
    }
    const QString payable = code("应付工资");
    v.lines << Line(zy, payable, QString(), payable, QStringLiteral("应付工资"), std::nullopt, h.zje);
    if (!h.sds.isZero()) {
        const QString tax = code("主营业务税金及附加");
        v.lines << Line(zy, tax, QString(), tax, QStringLiteral("主营业务税金及附加"), h.sds, std::nullopt);
        v.lines << Line(zy, code("应交税金"), QString(), code("个人所得税"), QStringLiteral("应交税金 - 个人所得税"),
                        std::nullopt, h.sds);
    }
    // The number kept in the header is the only link from the sheet to its voucher; deletion and
    // the cancel check both go by it.
    db.execute(QStringLiteral("update GZ_ZB set PZH_JT = ? where ND = ? and YF = ?"), {number, nd, yf});
    WriteVoucher(db, v);
    Reread(db, sheet);
    tx.commit();
    return number;
}

QString writePaymentVoucher(Connection &db, PayrollSheet &sheet, const PaymentAccount &account,
                            const LoginContext &login)
{
    const QString nd = sheet.header.nd;
    const QString yf = sheet.header.yf;
    // Dated on the working day itself, unlike the accrual, which is tied to the payroll month.
    const QDate date = login.WorkingDate;
    Transaction tx(db);
    RequireAccountPeriod(db, date, kVoucherDateName, true);
    // Requires JT = 'T', so wages can only be paid after they were accrued, and ZF = 'F', so they
    // are paid once.
    if (db.execute(QStringLiteral("update GZ_ZB set ZF = 'T' where ND = ? and YF = ? and JT = 'T' and ZF = 'F'"),
                   {nd, yf})
        != 1)
        throw ServiceError(kSheetChangedText);
    const PayrollHeader h = LoadPayrollHeader(db, nd, yf);
    const QString number = PayrollVoucherNumber(db, date, login);
    const QString zy = QStringLiteral("支付") + nd + QStringLiteral("年") + yf + QStringLiteral("月工资");
    MachineVoucher v = VoucherHead(number, date, QStringLiteral("ZFGZ"), QStringLiteral("支付工资"), zy, login);
    const QString payable = AccountCodeByName(db, QStringLiteral("应付工资"));
    v.lines << Line(zy, payable, QString(), payable, QStringLiteral("应付工资"), h.zje, std::nullopt);
    // The account's ID is its path, separated by commas. An ID "a,b" gives km1 "a" and km2 "b",
    // while value(2) yields an empty text where indexing would run past the end.
    const QStringList path = account.id.split(u',');
    VoucherLine pay = Line(zy, path.value(0), path.value(1), account.bm, account.qc.trimmed(), std::nullopt, h.zje);
    pay.km3bm = path.value(2);
    v.lines << pay;
    db.execute(QStringLiteral("update GZ_ZB set PZH_ZF = ? where ND = ? and YF = ?"), {number, nd, yf});
    WriteVoucher(db, v);
    Reread(db, sheet);
    tx.commit();
    return number;
}

} // namespace

QString MakeAccrualVoucher(Connection &db, PayrollSheet &sheet, LoginContext &login)
{
    // The lambda holds the entire write including its transaction, and captures `login` by
    // reference, so the voucher date follows the working date in force when the lambda runs.
    return WriteFollowingPeriod(db, login, [&] { return writeAccrualVoucher(db, sheet, login); });
}

QString MakePaymentVoucher(Connection &db, PayrollSheet &sheet, const PaymentAccount &account,
                           LoginContext &login)
{
    // Tested before anything is opened, as the voucher's second line needs an account.
    if (account.bm.isEmpty())
        throw ServiceError(kNoPaymentAccountText);
    return WriteFollowingPeriod(db, login, [&] { return writePaymentVoucher(db, sheet, account, login); });
}

QString AccrualDeletionRefusal(Connection &db, const PayrollHeader &header)
{
    // Only ND and YF of the given header are used; the voucher numbers are read afresh. An empty
    // result means the deletion may go ahead. The payment is tested first, so a paid sheet is
    // refused for that reason even if its accrual voucher is gone.
    const PayrollHeader now = LoadPayrollHeader(db, header.nd, header.yf);
    if (!now.pzhZf.isEmpty())
        return kDeleteAccrualPaidText;
    if (!VoucherStored(db, now.pzhJt))
        return kVoucherMissingText;
    return {};
}

QString PaymentDeletionRefusal(Connection &db, const PayrollHeader &header)
{
    const PayrollHeader now = LoadPayrollHeader(db, header.nd, header.yf);
    return VoucherStored(db, now.pzhZf) ? QString() : kVoucherMissingText;
}

namespace {

// Deletes the accrual or the payment voucher and clears its flag and number; the flag changes
// only from the state read, so two deletions at once remove it once.
void DeletePayrollVoucher(Connection &db, PayrollSheet &sheet, bool accrual)
{
    // The refusal is worked out inside the transaction, although the window may have asked for it
    // before, since the state can change while the user answers.
    Transaction tx(db);
    const QString refusal =
        accrual ? AccrualDeletionRefusal(db, sheet.header) : PaymentDeletionRefusal(db, sheet.header);
    if (!refusal.isEmpty())
        throw ServiceError(refusal);
    const PayrollHeader now = LoadPayrollHeader(db, sheet.header.nd, sheet.header.yf);
    const QString number = accrual ? now.pzhJt : now.pzhZf;
    const QString sql = accrual ? QStringLiteral("update GZ_ZB set JT = 'F', PZH_JT = '' where ND = ? and YF = ? and "
                                                 "JT = 'T' and ZF = 'F' and PZH_JT = ?")
                                : QStringLiteral("update GZ_ZB set ZF = 'F', PZH_ZF = '' where ND = ? and YF = ? and "
                                                 "ZF = 'T' and PZH_ZF = ?");
    // The voucher number is part of the condition: if the voucher was deleted and made anew under
    // another number, nothing matches and the new one survives.
    if (db.execute(sql, {now.nd, now.yf, number}) != 1)
        throw ServiceError(kSheetChangedText);
    // A voucher of a closed month stays in its books.
    const QVariant rq = db.scalar(QStringLiteral("select RQ from JZPZ_ZB where ID = ?"), {number});
    // The flag is already cleared at this point, but an exception leaves before the commit. The
    // date tested is the voucher's own, not the working date.
    RequireAccountPeriod(db, rq.toDateTime().date(), kVoucherDateName, true);
    DeleteVoucherRows(db, number);
    Reread(db, sheet);
    tx.commit();
}

} // namespace

void DeleteAccrualVoucher(Connection &db, PayrollSheet &sheet, LoginContext &login)
{
    // The whole deletion is passed on as one unit, so each run starts with its own transaction and
    // a fresh look at the sheet.
    WriteFollowingPeriod(db, login, [&] { DeletePayrollVoucher(db, sheet, true); });
}

void DeletePaymentVoucher(Connection &db, PayrollSheet &sheet, LoginContext &login)
{
    WriteFollowingPeriod(db, login, [&] { DeletePayrollVoucher(db, sheet, false); });
}

RowSet PayrollEmployees(Connection &db)
{
    // The account whose DLMC is 'sa' is left out, as are employees whose QY_FLAG is not 'T'.
    return db.select(
        QStringLiteral("select BM, MC from BM_YG where DLMC <> 'sa' and QY_FLAG = 'T' order by BM"));
}

void AppendPayrollEmployees(RowSet &lines, const RowSet &employees, const QString &nd, const QString &yf)
{
    for (int r = 0; r < employees.rowCount(); ++r) {
        const int row = lines.appendRow();
        lines.setValue(row, u"ND", nd);
        lines.setValue(row, u"YF", yf);
        lines.setValue(row, u"BM", employees.text(r, u"BM"));
        lines.setValue(row, u"MC", employees.text(r, u"MC"));
        // New lines start as administrative expense, so SumPayroll counts them under GLFY until
        // the user picks another kind. The amounts are left unset.
        lines.setValue(row, u"FYLX", kAdminExpense);
    }
}

void AppendPayrollLinesOf(Connection &db, const PayrollLayout &layout, const QString &fromNd, const QString &fromYf,
                          RowSet &lines, const QString &nd, const QString &yf)
{
    const PayrollSheet from = LoadPayrollSheet(db, layout, fromNd, fromYf, QString());
    for (int r = 0; r < from.lines.rowCount(); ++r) {
        const int row = lines.appendRow();
        // Copies by name and skips columns that the target lacks, so the two sets need not have
        // the same shape.
        for (const RowSetColumn &c : from.lines.columns())
            if (lines.hasColumn(c.name))
                lines.setValue(row, c.name, from.lines.value(r, c.name));
        // Must follow the copy, which has just put the source month into these two cells.
        lines.setValue(row, u"ND", nd);
        lines.setValue(row, u"YF", yf);
    }
}

void ClearPayrollAmounts(RowSet &lines, const PayrollLayout &layout)
{
    const QStringList cols = layout.amountColumns();
    for (int r = 0; r < lines.rowCount(); ++r)
        for (const QString &c : cols)
            lines.setValue(r, c, QVariant());
}

QList<UnauditedYear> UnauditedSheets(Connection &db)
{
    const RowSet rows =
        db.select(QStringLiteral("select ND, count(*) as N from GZ_ZB where SH = 'F' group by ND order by ND"));
    QList<UnauditedYear> out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << UnauditedYear{rows.text(r, u"ND"), static_cast<int>(rows.integer(r, u"N"))};
    return out;
}

QString UnauditedDeletionQuestion(const QList<UnauditedYear> &years)
{
    // Two years with 3 and 1 sheets become "…年3个月、…年1个月" in the order given. With no years the
    // text says there is nothing unaudited, but the closing question is still asked.
    QStringList parts;
    for (const UnauditedYear &y : years)
        parts << y.nd + QStringLiteral("年") + QString::number(y.sheets) + QStringLiteral("个月");
    const QString what = parts.isEmpty() ? QStringLiteral("没有未审核的工资数据。")
                                         : QStringLiteral("将删除未审核的工资数据：") + parts.join(QStringLiteral("、"))
                                               + QStringLiteral("。");
    return what + u'\n' + QStringLiteral("清除所有未审核数据后将不能再恢复，您确信要继续吗?");
}

int DeleteUnauditedSheets(Connection &db)
{
    Transaction tx(db);
    // Lines go first, because the subquery finds them through headers that are still unaudited;
    // once those headers are gone, nothing would mark the lines for deletion.
    db.execute(QStringLiteral("delete from GZ_MX where exists (select 1 from GZ_ZB Z where Z.ND = GZ_MX.ND and "
                              "Z.YF = GZ_MX.YF and Z.SH = 'F')"));
    // The result counts headers, that is months, and not the employee lines removed with them.
    const int n = db.execute(QStringLiteral("delete from GZ_ZB where SH = 'F'"));
    tx.commit();
    return n;
}

} // namespace meddesk
