#pragma once

#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/StockBatches.h"
#include "services/Defaults.h"
#include "services/LineArithmetic.h"

#include <QList>
#include <QString>

namespace meddesk {

class Connection;

// The purchase return (THD): header THD_ZB, lines THD_MX, settlement lines THD_JS. Its audit
// takes every costed line out of the line's warehouse of the stock department at the line amount
// JE (refusing negative stock unless allowed) and raises the supplier's receivable YINSYE by the
// open amount WJS; a cancel puts both back. With `review` the line check also asks for the
// review columns FHJL, ZLZK and BZQK (the approval centre's review window).
DocumentKind PurchaseReturnKind(bool review = false);

// The money part of an unaudited return: YJS = ZHJ - TJE, WJS = YJS - XJS, EJS = XJS.
void RecalcReturnMoney(DocumentRows &header);

// The settlement lines of a return for its method `code`, one of `methods` (rows of
// DocumentSettlementMethods): a combined method (LX 9) gives one line per method of another
// type, any other method one line of its own; each line numbered from 1 with the method's BM, MC,
// LX and accounts, and the line of the method itself (else the first) holding `amount`. False,
// the lines left as they were, when no method has the code; `combined` tells whether it was LX 9.
bool RebuildSettlementLines(DocumentRows &settlement, const QString &number, const RowSet &methods,
                            const QString &code, const Decimal &amount, bool *combined = nullptr);
// A refund typed anew: JSJE and PH of every settlement line emptied, the first line holding it.
void PutRefundIntoSettlement(DocumentRows &settlement, const Decimal &amount);

// The totals of the lines: ZKJE of every line (YJ x SL - JE; empty at a discount of 100 or of
// none), then ZSL, ZJS, ZSS, ZJE, ZSE, ZHJ and ZZK, then the money part.
void RecalcReturnTotals(DocumentRows &header, DocumentRows &lines);

// How a quantity typed into SL of a return line is spread over the stock (TakeStockBatches): the
// device's stock rows of every warehouse of the stock department, each line with its row's
// warehouse, what no row covers in the default warehouse (may be empty: the one for the line's
// storage condition); each line priced through the tracking field with its own RT and ZK, its
// packages following.
BatchTakingSettings ReturnBatchTaking(const QString &stockDept, const Warehouse &defaultWarehouse,
                                      const LineSettings &line, int qtyDecimals);

// A batch typed into SCPH of a return line. Only a batch-costed line (CB "A") stores it: the line
// takes the dates, MJPH, PSID and JGBM of the device's first stock row of that batch in the stock
// department (empty without one), that row's warehouse, and DJ = its CBJJ or the device's JJ when
// the cost is 0, with the amounts following. False when the batch was not stored. With another
// `costColumn` (the sales return's CBJJ) that column takes the cost and the prices stay.
bool SetReturnBatch(Connection &db, DocumentRows &lines, int row, const QString &batch, const QString &stockDept,
                    const LineSettings &settings, const QString &costColumn = QStringLiteral("DJ"));

// The serial numbers chosen for a return line (stock rows of the stock department, any warehouse):
// the first on the line, each further one on an appended copy of the line as it stood. Each takes
// its row's batch, dates, serial, supervision code and warehouse, SL 1, JS 0, SS 1, DJ = the row's
// CBJJ when not 0, and is priced through the tracking field. `touched` gets the lines filled.
void ApplyReturnSerials(DocumentRows &lines, int row, const RowSet &chosen, const LineSettings &settings,
                        QList<int> *touched = nullptr);

} // namespace meddesk
