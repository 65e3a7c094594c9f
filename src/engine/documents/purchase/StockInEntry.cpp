/*
 * Answers the questions that arise while a stock-in is entered: which supplier, which price, and
 * what remains to be paid. The price functions share the agreement price lookup, where a result of
 * 0 or less counts as no agreement. Apart from the payment columns of the header and a supplier
 * created on an account set without one, these routines mainly read.
 */
#include "documents/purchase/StockInEntry.h"

#include "documents/DocumentRows.h"
#include "services/LikeText.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

#include <exception>

namespace meddesk {

RowSet FindStockInSuppliers(Connection &db, const QString &text, bool typed)
{
    if (text.isEmpty())
        return {};
    // A code that was not typed must match exactly, so it cannot bring up partners that merely
    // resemble it.
    if (!typed)
        return db.select(QStringLiteral("select * from BM_WLDW where QY_FLAG = 'T' and BM = ? order by BM"), {text});
    // One escaped pattern serves all three columns, so wildcard characters in the typed text are
    // matched literally.
    const QString like = ContainsPattern(text);
    return db.select(QStringLiteral("select * from BM_WLDW where QY_FLAG = 'T' and "
                                    "(BM = ? or JP like ?%1 or DH like ?%1 or SJ like ?%1) order by BM")
                         .arg(kLikeEscapeClause),
                     {text, like, like, like});
}

RowSet DefaultStockInSupplier(Connection &db, const QString &defaultCode)
{
    if (defaultCode.isEmpty())
        return {};
    RowSet found = FindStockInSuppliers(db, defaultCode, false);
    if (!found.isEmpty())
        return found;
    found = db.select(QStringLiteral("select * from BM_WLDW where DWLX = 1 order by BM"));
    if (!found.isEmpty()) {
        // The query returns all suppliers; only the first is passed on, with the columns kept.
        RowSet first(found.columns());
        first.appendRow(found.row(0));
        return first;
    }
    try {
        db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, WLYE) "
                                  "values('10001', '我的供货商', 'WDGHS', 1, 'T', 0, 0, 0, 0)"));
    } catch (const std::exception &) {
        return {};
    }
    // Read back rather than built here, so the row also has the columns the insert does not name.
    return db.select(QStringLiteral("select * from BM_WLDW where BM = '10001'"));
}

// With ZHJ 1000, TJE 50 and XJS 300 this sets YJS 950, WJS 650 and EJS 300. Call it again after
// any of the three inputs changes.
void ApplyStockInPayment(DocumentRows &header)
{
    const Decimal yjs = header.decimal(0, u"ZHJ") - header.decimal(0, u"TJE");
    const Decimal xjs = header.decimal(0, u"XJS");
    header.setValue(0, u"YJS", QVariant::fromValue(yjs));
    header.setValue(0, u"WJS", QVariant::fromValue(yjs - xjs));
    header.setValue(0, u"EJS", QVariant::fromValue(xjs));
}

Decimal StockInLinePrice(Connection &db, const LoginContext &login, const RowSet &header, RowSet &lines, int row,
                         bool lastPrice, bool *fromLastPrice)
{
    if (fromLastPrice)
        *fromLastPrice = false;
    const QString device = lines.text(row, u"SPBM");
    if (lastPrice) {
        const Decimal p = LastPurchasePrice(db, header, 0, lines, row, login);
        // A last price of 0 falls through to the agreement price, and the flag stays false.
        if (p > Decimal()) {
            if (fromLastPrice)
                *fromLastPrice = true;
            return p;
        }
    }
    const Decimal agreed = AgreementPrice(db, header.text(0, u"DWBM"), device);
    if (agreed > Decimal())
        return agreed;
    const RowSet goods = db.select(QStringLiteral("select GZJ, JJ from BM_SP where BM = ?"), {device});
    if (goods.isEmpty())
        return Decimal();
    const Decimal gzj = goods.decimal(0, u"GZJ");
    // May still be 0 when neither price is kept.
    return gzj > Decimal() ? gzj : goods.decimal(0, u"JJ");
}

bool AboveAgreementPrice(Connection &db, const QString &supplier, const QString &device, const Decimal &price)
{
    const Decimal agreed = AgreementPrice(db, supplier, device);
    // A price equal to the agreement passes; with 12.50 agreed, 12.51 is above.
    return agreed > Decimal() && price > agreed;
}

} // namespace meddesk
