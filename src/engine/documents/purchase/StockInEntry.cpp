#include "documents/purchase/StockInEntry.h"

#include "documents/DocumentRows.h"
#include "services/PartnerLookup.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"

namespace meddesk {

RowSet FindPurchaseSuppliers(Connection &db, const QString &text, bool typed)
{
    return FindActivePartners(db, text, typed);
}

RowSet DefaultStockInSupplier(Connection &db, const QString &defaultCode)
{
    return DefaultPartner(db, defaultCode, {1, QStringLiteral("10001"), QStringLiteral("我的供货商"), QStringLiteral("WDGHS")});
}

void ApplyStockInPayment(DocumentRows &header)
{
    const Decimal yjs = header.decimal(0, u"ZHJ") - header.decimal(0, u"TJE");
    const Decimal xjs = header.decimal(0, u"XJS");
    header.setValue(0, u"YJS", QVariant::fromValue(yjs));
    header.setValue(0, u"WJS", QVariant::fromValue(yjs - xjs));
    header.setValue(0, u"EJS", QVariant::fromValue(xjs));
}

Decimal StockInLinePrice(Connection &db, const LoginContext &login, const RowSet &header, LineRef line,
                         bool lastPrice, bool *fromLastPrice)
{
    if (fromLastPrice)
        *fromLastPrice = false;
    const QString device = line.text(u"SPBM");
    if (lastPrice) {
        const Decimal p = LastPurchasePrice(db, header, 0, line, login, LastPriceFill::AboveZero);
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
    return gzj > Decimal() ? gzj : goods.decimal(0, u"JJ");
}

bool AboveAgreementPrice(Connection &db, const QString &supplier, const QString &device, const Decimal &price)
{
    const Decimal agreed = AgreementPrice(db, supplier, device);
    return agreed > Decimal() && price > agreed;
}

} // namespace meddesk
