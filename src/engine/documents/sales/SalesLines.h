#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "context/LoginContext.h"
#include "documents/StockBatches.h"
#include "services/Defaults.h"
#include "services/TextLookups.h"

#include <QList>
#include <QString>

#include <utility>

namespace meddesk {

class Connection;
class DocumentRows;
class SalesTerms;

inline const QString kOutOfScopeText = QStringLiteral("该器械不属于当前客户的经营范围！");
inline const QString kStoppedBatchText = QStringLiteral("当前行的器械已禁售！");
inline const QString kExpiredBatchText = QStringLiteral("当前行的器械已过期！");
inline const QString kBelowAgreementText = QStringLiteral("该价格低于协议价，你无权修改！");
inline const QString kNoDiscountText = QStringLiteral("该器械不允许打折！");

// What a typed batch number did to its line.
enum class TypedBatch {
    Dropped, // no device, or a line not costed by batch: the text is not taken
    Refused, // a stopped or expired batch (after the message): the line is as it was
    Taken,   // the batch, its dates, cost, warehouse and supplier are in the line
};

// The line rules of a sales outbound over the document's own lines: goods from the master and
// the stock of the stock department, the batch a line takes out, prices through the customer's
// terms, gift promotions and bundles.
class SalesLines {
public:
    SalesLines(Connection &db, const LoginContext &login, SalesTerms &terms);

    // The stock department the lines draw on, its default warehouse and the warehouse last
    // typed on a line (the fallbacks of a line without stock row).
    void setStockDept(const QString &stockDept, const Warehouse &deptWarehouse);
    const QString &stockDept() const { return m_stockDept; }
    void setLastWarehouse(const Warehouse &warehouse) { m_lastWarehouse = warehouse; }
    const Warehouse &lastWarehouse() const { return m_lastWarehouse; }
    // The last-price box of the window.
    void setLastPrice(bool on) { m_lastPrice = on; }

    // The goods lookup of a mode (1 and 4 the code alone, 2 and 3 barcode, code or pinyin): the
    // stock sum SL of the stock department under a scan's conditions joins each device.
    GoodsTextMatch goodsMatch(int mode, const StockScanConditions &scan = {}) const;
    // The customer's business scope admits the device (JYFL): false after the message.
    bool inCustomerScope(const RowSet &goods, int row = 0) const;

    // A line taking a device: its master columns, the stock sum KCSL, the first stock row of the
    // device under a scan's conditions (batch, warehouse, supplier, cost), the warehouse
    // fallbacks, the tax rate, quantity 1, then the price (the last sales price or the sales
    // price rule).
    void fillLine(const DocumentRows &header, DocumentRows &lines, int row, const RowSet &goods,
                  const StockScanConditions &scan = {});

    // A sales return's line taking a device: its master columns, no batch and no stock figures,
    // the warehouse fallbacks, the cost CBJJ := the purchase price JJ, the tax rate, quantity 1,
    // then the price.
    void fillReturnLine(const DocumentRows &header, DocumentRows &lines, int row, const RowSet &goods);

    // The batch taking of the sales outbound (every warehouse of the stock department, cost into
    // CBJJ, the price kept).
    BatchTakingSettings batchSettings() const;

    // A batch number typed into a line (checked against the stop-sale flag and the expiry).
    TypedBatch takeTypedBatch(DocumentRows &lines, int row, const QString &text);
    // The cost of the stock row of the line's warehouse, device and batch replaces the line's
    // (a warehouse changed on the line); true when a row was found.
    bool rereadCost(DocumentRows &lines, int row);
    // The active warehouse of the stock department with a code; empty when none.
    Warehouse warehouseOfCode(const QString &code) const;

    // A typed price or discount: below the customer's agreement price (DJ, YJ) or a discount on a
    // line not discountable (ZK) is refused after the message. True when the value may go in.
    bool valueAccepted(const DocumentRows &header, const DocumentRows &lines, int row, const QString &field,
                       const QVariant &value) const;

    // Serial rows chosen for a line (KC_KCDTB columns): the line takes the
    // first, each further one a copy of the line as it stood; each of quantity 1. Returns the
    // lines written, the current one first.
    QList<int> takeSerials(DocumentRows &lines, int row, const RowSet &chosen);

    // The gift promotion of the line's device (BM_SP.ZPCX), its gift lines removed when the
    // scheme no longer applies. Returns the line's index afterwards.
    int applyGiftPromotion(const DocumentRows &header, DocumentRows &lines, int row);
    // The gift lines of the same device as the line (ZP "T") are deleted; gifts of another device
    // stay. Returns the line's index afterwards.
    int removeGiftLines(DocumentRows &lines, int row);
    // The components of a bundle device (SP_KB in XH order) at the line's device total × KBSL,
    // appended or updated; never removed.
    void applyBundle(const DocumentRows &header, DocumentRows &lines, int row);

    // ---- Lines from another document and from a spreadsheet ----

    // The source kinds a sales outbound refers to.
    enum class Source { SalesOrder, SalesOutbound, StockIn, Transfer };
    // The source's header and line tables ("XDD_ZB"/"XDD_MX" ...).
    static QString sourceHeaderTable(Source source);
    // The lines of stored document `number` copied into the outbound: a sales order's or
    // outbound's lines spread over the stock rows of the stock department (earliest expiry, the
    // smaller quantity first), a stock-in's lines as they are (its supplier, cost its price), a
    // transfer's lines into its receiving warehouse. The empty current line `current` takes the
    // first; the rest are appended. Returns the lines written.
    QList<int> copySource(const DocumentRows &header, DocumentRows &lines, int current, Source source,
                          const QString &number);
    // Lines a spreadsheet appended from `firstNew` on, completed from the master and the first
    // stock row of their device (names, packages, amounts through the purchase tracking field,
    // batch, cost and warehouse).
    void completeImportedLines(DocumentRows &lines, int firstNew);

private:
    int targetLine(DocumentRows &lines, int &current);
    // The device's master columns and flags (KB, ZP, DZ, CB) into the line.
    void putDevice(DocumentRows &lines, int row, const RowSet &goods) const;
    void copySpread(DocumentRows &lines, int &current, const RowSet &source, QList<int> &written);
    // The first stock row of a device in the stock department with KCSL above 0, earliest expiry
    // first; `ascending` takes the smaller quantity first.
    RowSet firstStockRow(const QString &device, const StockScanConditions &scan, bool ascending) const;
    // Batch, warehouse (with the fallbacks), supplier and cost from a stock row (or none).
    void takeStockRow(DocumentRows &lines, int row, const RowSet &stock);
    Decimal costOf(const Decimal &cost, const QString &device) const;
    void setTaxRate(DocumentRows &lines, int row, const RowSet &goods) const;
    // A new line of another device (a gift or a component) from its master row and first stock row.
    int appendDeviceLine(DocumentRows &lines, const RowSet &goods, const QString &belongsTo);

    Connection &m_db;
    const LoginContext &m_login;
    SalesTerms &m_terms;
    QString m_stockDept = QStringLiteral("");
    Warehouse m_deptWarehouse;
    Warehouse m_lastWarehouse;
    bool m_lastPrice = false;
};

} // namespace meddesk
