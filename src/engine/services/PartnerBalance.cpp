/*
 * Moves the stored money balances of a partner's BM_WLDW row and keeps the net balance WLYE in
 * step with them. Both change functions build one update that adds a bound change to the stored
 * value and writes WLYE from the same old row, by putting the changed column's new value into the
 * text of WLYESql. UpdatePartnerBalance wraps ChangePartnerBalance and a read back in a
 * transaction, while ChangePartnerColumns handles several columns at once and reports a missing
 * partner by its result instead of throwing.
 */
#include "services/PartnerBalance.h"

#include "base/Messages.h"
#include "services/ServiceError.h"
#include "services/StoredNumbers.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

namespace meddesk {

namespace {

// Amounts carry four decimals in the database.
constexpr int kAmountDecimals = 4;

const QString kPartners = QStringLiteral("BM_WLDW");

// The change functions search the text of WLYESql for exactly this expression to swap in a new
// value, so the formula and the search must both be built here.
QString columnValue(const QString &column) { return QStringLiteral("coalesce(%1,0)").arg(column); }

} // namespace

QString BalanceColumnName(BalanceColumn column)
{
    // Without a default branch, only a value outside the enumeration reaches the empty name below.
    switch (column) {
    case BalanceColumn::YINSYE:
        return QStringLiteral("YINSYE");
    case BalanceColumn::YUSYE:
        return QStringLiteral("YUSYE");
    case BalanceColumn::YINFYE:
        return QStringLiteral("YINFYE");
    case BalanceColumn::YUFYE:
        return QStringLiteral("YUFYE");
    }
    return {};
}

std::optional<BalanceColumn> BalanceColumnFromName(QStringView name)
{
    for (BalanceColumn c : {BalanceColumn::YINSYE, BalanceColumn::YUSYE, BalanceColumn::YINFYE, BalanceColumn::YUFYE})
        if (name.compare(BalanceColumnName(c), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

Decimal WLYE(const Decimal &yinsye, const Decimal &yusye, const Decimal &yinfye, const Decimal &yufye)
{
    // For example 100 receivable, 30 received in advance, 50 payable and 20 paid in advance give
    // 100 - 30 - 50 + 20 = 40.
    return yinsye - yusye - yinfye + yufye;
}

Decimal WLYE(const PartnerBalances &b)
{
    // Computes from the four balances alone; the wlye already held in the struct is not looked at.
    return WLYE(b.yinsye, b.yusye, b.yinfye, b.yufye);
}

QString WLYESql()
{
    return QStringLiteral("%1 - %2 - %3 + %4")
        .arg(columnValue(QStringLiteral("YINSYE")), columnValue(QStringLiteral("YUSYE")),
             columnValue(QStringLiteral("YINFYE")), columnValue(QStringLiteral("YUFYE")));
}

std::optional<PartnerBalances> ReadPartnerBalances(Connection &db, const QString &partnerCode)
{
    const RowSet rs = db.select(QStringLiteral("select YINSYE, YUSYE, YINFYE, YUFYE, WLYE from BM_WLDW where BM = ?"),
                                {partnerCode});
    if (rs.isEmpty())
        return std::nullopt;
    PartnerBalances b;
    b.yinsye = rs.decimal(0, u"YINSYE");
    b.yusye = rs.decimal(0, u"YUSYE");
    b.yinfye = rs.decimal(0, u"YINFYE");
    b.yufye = rs.decimal(0, u"YUFYE");
    // This is the stored net balance, not one recomputed from the four values above.
    b.wlye = rs.decimal(0, u"WLYE");
    return b;
}

std::optional<PartnerBalances> UpdatePartnerBalance(Connection &db, const QString &partnerCode, BalanceColumn column,
                                                    bool add, const Decimal &amount)
{
    // Same rounding and test as in ChangePartnerBalance, so a change such as 0.00004 opens no
    // transaction. An empty result therefore stands for "nothing to change"; a missing partner
    // throws further down.
    if ((add ? amount : -amount).rounded(kAmountDecimals).isZero())
        return std::nullopt;
    Transaction tx(db);
    ChangePartnerBalance(db, partnerCode, column, add, amount);
    // Read before the commit, so the balances returned belong to the same transaction as the
    // change.
    std::optional<PartnerBalances> after = ReadPartnerBalances(db, partnerCode);
    tx.commit();
    return after;
}

bool ChangePartnerBalance(Connection &db, const QString &partnerCode, BalanceColumn column, bool add,
                          const Decimal &amount)
{
    // Lowering is adding the negated amount, so one statement text serves both directions.
    const Decimal change = (add ? amount : -amount).rounded(kAmountDecimals);
    if (change.isZero())
        return false;

    // Every expression on the right reads the row as it was before the statement, so the net
    // balance is written out with the changed column's new value in place. One text per kind and
    // column.
    static const QList<QString> statements = [] {
        QList<QString> texts;
        for (DBKind kind : {DBKind::File, DBKind::Server})
            for (BalanceColumn c : {BalanceColumn::YINSYE, BalanceColumn::YUSYE, BalanceColumn::YINFYE, BalanceColumn::YUFYE}) {
                const QString name = BalanceColumnName(c);
                // The brackets matter in the net formula: YUSYE is subtracted there, and without
                // them the minus would reach the old value but not the change.
                const QString newValue = QStringLiteral("(%1 + cast(? as numeric))").arg(columnValue(name));
                QString net = WLYESql();
                net.replace(columnValue(name), newValue);
                const Dialect &d = Dialect::forKind(kind);
                texts << QStringLiteral("update BM_WLDW set %1 = %2, WLYE = %3 where BM = ?")
                             .arg(name, StoredExpression(d, kPartners, name, newValue),
                                  StoredExpression(d, kPartners, QStringLiteral("WLYE"), net));
            }
        return texts;
    }();
    // The list holds the four File texts and then the four Server texts, each in enumerator order:
    // YINFYE on a server is 4 + 2 = 6. The loops above, the enumeration and this index must change
    // together.
    const QString &sql = statements[(db.kind() == DBKind::Server ? 4 : 0) + static_cast<int>(column)];

    const QVariant value = change.toSqlValue();
    // The change is bound twice, first for the column itself and then for its place inside WLYE.
    // No updated row means no such partner.
    if (db.execute(sql, {value, value, partnerCode}) == 0)
        throw ServiceError(formatMessage(kPartnerMissingMessage, {partnerCode}));
    return true;
}

bool ChangePartnerColumns(Connection &db, const QString &partnerCode, const QList<PartnerColumnChange> &changes)
{
    // The four balances first: the net balance reads them in this order.
    static const QStringList kColumns = {QStringLiteral("YINSYE"), QStringLiteral("YUSYE"),  QStringLiteral("YINFYE"),
                                         QStringLiteral("YUFYE"),  QStringLiteral("LJXF"),   QStringLiteral("CARD_CZ"),
                                         QStringLiteral("CARD_XF"), QStringLiteral("CARD_YE"), QStringLiteral("LJJF"),
                                         QStringLiteral("DXJF"),   QStringLiteral("SYJF")};
    // One total per entry of kColumns, so several changes to one column are added up and the
    // statement sets it only once.
    QList<Decimal> byColumn(kColumns.size());
    for (const PartnerColumnChange &c : changes) {
        // An unknown name throws before any SQL runs, so no part of the list is applied.
        const int index = kColumns.indexOf(c.column.toUpper());
        if (index < 0)
            throw ServiceError(QStringLiteral("[%1]不是往来单位的余额栏目！").arg(c.column));
        byColumn[index] += c.change;
    }
    QStringList sets;
    QVariantList params;
    QString net = WLYESql();
    QVariantList netParams;
    for (int i = 0; i < kColumns.size(); ++i) {
        // Rounded after adding up: two changes of 0.00003 make 0.00006 and move the column by
        // 0.0001, where each alone would round to nothing.
        const Decimal change = byColumn[i].rounded(kAmountDecimals);
        if (change.isZero())
            continue;
        const QString &name = kColumns[i];
        const QString newValue = QStringLiteral("(%1 + cast(? as numeric))").arg(columnValue(name));
        sets << QStringLiteral("%1 = %2").arg(name, StoredExpression(db.dialect(), kPartners, name, newValue));
        params << change.toSqlValue();
        // Only the first four columns occur in the net formula; spending, card and points columns
        // leave its text as it is.
        if (i < 4) {
            net.replace(columnValue(name), newValue);
            netParams << change.toSqlValue();
        }
    }
    if (sets.isEmpty())
        return false;
    // Every expression reads the row as it was before the statement: the net balance takes the
    // changed balances' new values in place.
    sets << QStringLiteral("WLYE = %1").arg(StoredExpression(db.dialect(), kPartners, QStringLiteral("WLYE"), net));
    // Values must follow the order of the placeholders: column changes, then those inside WLYE,
    // then the code. With YUSYE +5 and LJXF +10 that is 5, 10, 5, code.
    params << netParams << partnerCode;
    return db.execute(QStringLiteral("update BM_WLDW set %1 where BM = ?").arg(sets.join(QStringLiteral(", "))), params) > 0;
}

} // namespace meddesk
