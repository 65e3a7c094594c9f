/*
 * Defines how a purchase acceptance is checked and carries lines along the chain from order or
 * receiving to acceptance, and from there to stock-in. Both copy functions read the source header,
 * stop unless it is audited, mark the target as referenced, fill its header and lines and then sum
 * the totals. AcceptanceTakesGoods and StockInTakesGoods later read those marks when
 * GspCheckEnabled is on. The accepted quantity HGSL links the steps: it starts as the arrived SL,
 * follows it through FollowArrivedQuantity and becomes the SL of the stock-in line.
 */
#include "documents/purchase/AcceptanceKind.h"

#include "documents/DocumentService.h"
#include "documents/purchase/ReceivingKind.h"
#include "sql/Connection.h"

namespace meddesk {

namespace {

QList<CopiedColumn> Same(std::initializer_list<const char *> names)
{
    // Serves the columns that have the same name in the source and the target; renamed ones are
    // appended as explicit pairs.
    QList<CopiedColumn> list;
    for (const char *n : names)
        list.append({QString::fromLatin1(n), QString::fromLatin1(n)});
    return list;
}

const std::pair<const char *, const char *> kInspectionDefaults[] = {
    {"CY_WG", "合格"}, {"CY_BZ", "合格"}, {"CY_BQ", "合格"}, {"CY_SMS", "有"},
    {"CY_HGZ", "有"},  {"JYBGS", "有"},   {"YSJL", "合格"}};

} // namespace

DocumentKind AcceptanceKind()
{
    DocumentKind k;
    k.kind = QStringLiteral("YSD");
    k.title = QStringLiteral("采购验收单");
    k.gridLayout = QStringLiteral("YSD");
    k.printSection = QStringLiteral("YSD");
    k.hotKeyKind = QStringLiteral("YSD");
    k.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    k.headerChecks = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商"), {}},
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("验收人"), {}},
    };
    const LineCheck quantity = QuantityGivenCheck();
    const LineCheck batch = BatchGivenCheck();
    const LineCheck expiry = ExpiryGivenCheck();
    LineCheck accepted;
    accepted.caption = QStringLiteral("验收合格数量");
    accepted.ownMessage = QStringLiteral("当前行的验收合格数量大于到货数量！！");
    // Accepting less than arrived is allowed: 8 or 10 out of 10 pass, 11 out of 10 fails.
    accepted.fails = [](const DocumentRows &lines, int row, const DocumentRows &) {
        return lines.decimal(row, u"HGSL") > lines.decimal(row, u"SL");
    };
    LineCheck expired;
    expired.caption = QStringLiteral("有效期至");
    expired.ownMessage = QStringLiteral("当前行的器械已过期！！");
    // The test applies only to a line with a positive YXQX and two valid dates. Goods whose expiry
    // equals the document date still pass.
    expired.fails = [](const DocumentRows &lines, int row, const DocumentRows &header) {
        const QDateTime yxqz = lines.dateTime(row, u"YXQZ");
        const QDateTime rq = header.dateTime(0, u"RQ");
        return lines.integer(row, u"YXQX") > 0 && yxqz.isValid() && rq.isValid() && yxqz.date() < rq.date();
    };
    k.lineChecks = {quantity, batch, expiry, accepted, expired};
    return k;
}

void ApplyAcceptanceLineDefaults(DocumentRows &lines, int row)
{
    for (const auto &[column, value] : kInspectionDefaults) {
        const QString c = QString::fromLatin1(column);
        // The column names are plain ASCII, but the values are Chinese text in UTF-8 and would be
        // garbled by fromLatin1. A set of lines that lacks one of the columns is simply passed
        // over.
        if (lines.hasColumn(c) && lines.text(row, c).isEmpty())
            lines.setValue(row, c, QString::fromUtf8(value));
    }
}

QList<QVariant> ArrivedQuantities(const DocumentRows &lines)
{
    // The values stay variants so that an empty quantity can be told from 0 when
    // FollowArrivedQuantity compares them.
    QList<QVariant> sl;
    sl.reserve(lines.rowCount());
    for (int r = 0; r < lines.rowCount(); ++r)
        sl.append(lines.value(r, u"SL"));
    return sl;
}

QList<int> FollowArrivedQuantity(DocumentRows &lines, QList<QVariant> &lastArrived)
{
    QList<int> changed;
    // Lines are matched by position. After a deletion each later line would be compared with its
    // former neighbour, and a hand-entered HGSL could be overwritten, so a shrunken set is
    // skipped.
    if (lines.rowCount() >= lastArrived.size() && lines.hasColumn(u"HGSL")) {
        for (int r = 0; r < lines.rowCount(); ++r) {
            const QVariant sl = lines.value(r, u"SL");
            const bool added = r >= lastArrived.size();
            // An unchanged SL leaves HGSL alone: with SL still 10, a typed HGSL of 9 stays, but
            // when SL becomes 12, HGSL becomes 12. The null test makes a change between empty and
            // 0 count, which equal decimals would hide.
            if (!added && Decimal::fromVariant(sl) == Decimal::fromVariant(lastArrived[r])
                && sl.isNull() == lastArrived[r].isNull())
                continue;
            if (added && sl.isNull())
                continue;
            // Writing only real differences keeps the returned list to lines that were in fact
            // altered.
            if (lines.value(r, u"HGSL") != sl || lines.value(r, u"HGSL").isNull() != sl.isNull()) {
                lines.setValue(r, u"HGSL", sl);
                changed.append(r);
            }
        }
    }
    // Taken even when the comparison was skipped, so the next call starts from the present number
    // and order of lines.
    lastArrived = ArrivedQuantities(lines);
    return changed;
}

bool CopySourceIntoAcceptance(Connection &db, const LoginContext &login, const QString &sourceKind,
                              const QString &number, Document &doc)
{
    const bool fromOrder = sourceKind == u"DHD";
    // A document that is not open, or a source kind other than these two, is turned away before
    // the database is read.
    if (!doc.isOpen() || (!fromOrder && sourceKind != u"SHD"))
        return false;
    // The alias gives both sources an ID_DHD column: an order supplies its own number, a receiving
    // the order it came from. The code below can then treat them alike.
    const RowSet head = db.select(fromOrder ? QStringLiteral("select DWBM, DWMC, RQ, SH, ID as ID_DHD from DHD_ZB where ID = ?")
                                            : QStringLiteral("select DWBM, DWMC, RQ, SH, ID_DHD from SHD_ZB where ID = ?"),
                                  {number});
    if (head.isEmpty() || head.text(0, u"SH") != u"T")
        return false;
    // The document is untouched up to this point, so a missing or unaudited source leaves it as it
    // was.
    doc.state.insert(kSourceReferencedState, true);
    doc.header.setValue(0, u"DWBM", head.value(0, u"DWBM"));
    doc.header.setValue(0, u"DWMC", head.value(0, u"DWMC"));
    if (!head.text(0, u"ID_DHD").isEmpty())
        doc.header.setValue(0, u"ID_DHD", head.value(0, u"ID_DHD"));
    QList<CopiedColumn> columns =
        Same({"SPBM", "SPMC", "XHGG", "CLMC", "ZCZH", "SCCJ", "YXQX", "CCTJ", "YSTJ", "JLDW", "MJSL", "SL", "RT", "JS",
              "SS", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "CB", "PFJ", "LSJ"});
    // Batch, dates and serial columns are taken from a receiving only; a line copied from an order
    // leaves them to be filled in.
    if (!fromOrder)
        columns += Same({"SCPH", "SCRQ", "YXQZ", "MJPH", "MJRQ", "MJXQ", "PSID", "JGBM"});
    const QString table = fromOrder ? QStringLiteral("DHD_MX") : QStringLiteral("SHD_MX");
    const QVariant arrived = head.value(0, u"RQ");
    // The left join keeps lines whose device is not in BM_SP. The SP_ aliases keep the device's
    // columns apart from those that m.* brings.
    CopySourceLines(db, login,
                    QStringLiteral("select m.*, s.CCTJ as SP_CCTJ, s.YSTJ as SP_YSTJ from %1 m left join BM_SP s "
                                   "on s.BM = m.SPBM where m.ID = ? order by m.XH")
                        .arg(table),
                    {number}, columns, doc, [&](DocumentRows &lines, int row, const RowSet &source, int s) {
                        lines.setValue(row, u"CCTJ", source.value(s, u"SP_CCTJ"));
                        lines.setValue(row, u"YSTJ", source.value(s, u"SP_YSTJ"));
                        lines.setValue(row, u"DHRQ", arrived);
                        lines.setValue(row, u"HGSL", source.value(s, u"SL"));
                        ApplyAcceptanceLineDefaults(lines, row);
                    });
    // The totals are summed last because they depend on the copied lines.
    SumChainTotals(doc.header, doc.lines);
    return true;
}

bool AcceptanceTakesGoods(const LoginContext &login, const Document &doc)
{
    // Without GspCheckEnabled goods may be entered freely. With it, a state that holds no mark
    // reads as false and blocks entry.
    return !login.GspCheckEnabled || doc.state.value(kSourceReferencedState).toBool();
}

bool CopyAcceptanceIntoStockIn(Connection &db, const LoginContext &login, const QString &acceptanceNumber,
                               Document &stockIn, const QString &warehouseCode, const QString &warehouseName)
{
    if (!stockIn.isOpen())
        return false;
    const RowSet head =
        db.select(QStringLiteral("select DWBM, DWMC, ID_DHD, SH from YSD_ZB where ID = ?"), {acceptanceNumber});
    // Checked before the mark is set, so a refused acceptance cannot open the stock-in for goods
    // under GspCheckEnabled.
    if (head.isEmpty() || head.text(0, u"SH") != u"T")
        return false;
    stockIn.state.insert(kAcceptanceReferencedState, true);
    stockIn.header.setValue(0, u"DWBM", head.value(0, u"DWBM"));
    stockIn.header.setValue(0, u"DWMC", head.value(0, u"DWMC"));
    // The order the acceptance came from: the stock-in's audit advances its received quantity.
    if (!head.text(0, u"ID_DHD").isEmpty())
        stockIn.header.setValue(0, u"ID_DHD", head.value(0, u"ID_DHD"));
    QList<CopiedColumn> columns =
        Same({"SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "YXQX", "CCTJ", "YSTJ", "SCPH", "SCRQ", "YXQZ", "MJPH",
              "MJRQ", "MJXQ", "PSID", "JGBM", "JLDW", "RT", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "CB"});
    // Each pair names the source column first and the target second. If 8 of 10 were accepted, the
    // stock-in line gets 8 as its SL.
    columns.append({QStringLiteral("HGSL"), QStringLiteral("SL")});
    // Package size and the two prices come from the device record, not from the acceptance line.
    columns.append({QStringLiteral("SP_MJSL"), QStringLiteral("MJSL")});
    columns.append({QStringLiteral("SP_PFJ"), QStringLiteral("PFJ")});
    columns.append({QStringLiteral("SP_LSJ"), QStringLiteral("LSJ")});
    CopySourceLines(db, login,
                    QStringLiteral("select m.*, s.MJSL as SP_MJSL, s.PFJ as SP_PFJ, s.LSJ as SP_LSJ from YSD_MX m "
                                   "left join BM_SP s on s.BM = m.SPBM where m.ID = ? order by m.XH"),
                    {acceptanceNumber}, columns, stockIn,
                    [&](DocumentRows &lines, int row, const RowSet &, int) {
                        // JS and SS are left blank because the new line's SL is the accepted
                        // quantity, which may be lower than the one that arrived.
                        lines.setValue(row, u"JS", QVariant());
                        lines.setValue(row, u"SS", QVariant());
                        // Without a warehouse code both warehouse columns are left alone; the name
                        // is never written by itself.
                        if (!warehouseCode.isEmpty()) {
                            lines.setValue(row, u"CKBM", warehouseCode);
                            lines.setValue(row, u"CKMC", warehouseName);
                        }
                    });
    SumChainTotals(stockIn.header, stockIn.lines);
    return true;
}

QString AcceptanceSourceOrder(Connection &db, const QString &acceptanceNumber)
{
    return db.scalar(QStringLiteral("select ID_DHD from YSD_ZB where ID = ? and SH = 'T'"), {acceptanceNumber}).toString();
}

bool IsAcceptanceAudited(Connection &db, const QString &acceptanceNumber)
{
    return db.scalar(QStringLiteral("select SH from YSD_ZB where ID = ?"), {acceptanceNumber}).toString() == u"T";
}

bool StockInTakesGoods(const LoginContext &login, const Document &stockIn)
{
    return !login.GspCheckEnabled || stockIn.state.value(kAcceptanceReferencedState).toBool();
}

} // namespace meddesk
