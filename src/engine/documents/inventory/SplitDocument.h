#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"

#include <QString>

namespace meddesk {

class Connection;

// The split document "拆零单" (CLD): a pack goods with its batch and number of packs in the
// header, one line per unit goods of the pack's split definition. The audit takes the packs out
// ("拆零器械") and puts the units in, both in the header's warehouse, whatever the lines' CB.
DocumentKind SplitKind();

// Where a split takes its pack from.
struct SplitPlace {
    QString stockDept;          // KC_KCDTB.BMBM
    // The window's header warehouse; empty: any warehouse of the department, whose warehouse
    // the header then takes (the counter's dialog).
    QString warehouse;
    bool allowNegative = false; // GG_XTBL.ALLOW_FKC
    int qtyDecimals = 2;
    int priceDecimals = 2;
};

// The split logic both split views (the counter's dialog and the document window) run over one
// document's header and lines. Each routine leaves the document consistent: the lines always add
// up to the pack's cost JE.
class SplitController {
public:
    SplitController(Connection &db, SplitPlace place) : m_db(db), m_place(std::move(place)) {}

    const SplitPlace &place() const { return m_place; }
    void setPlace(SplitPlace place) { m_place = std::move(place); }

    // The active goods a pack text names, every BM_SP column and SL the department's stock (only
    // goods in stock unless negative stock is allowed), by LB, BM: `exact` by BM; else TM or BM
    // equal to the text or JP containing it, and for a text over 13 characters also the goods of
    // a stock row of the department (and warehouse) whose PSID equals it, or of any stock row
    // whose JGBM equals it.
    RowSet findPacks(const QString &text, bool exact) const;

    // The result of setting the pack or its batch: empty, or the warning to show.
    // The header takes the pack goods (row `row` of findPacks), every line is dropped, then its
    // first batch (earliest expiry, empty first), one pack at the batch's cost, and the lines:
    // "该器械库存数量为零！" without a stock row, "该器械无拆零信息！" without a definition.
    QString setPack(DocumentRows &header, DocumentRows &lines, const RowSet &goods, int row) const;
    // A batch typed for a pack costed by batch: the stock row of the pack and batch gives the
    // batch data (empty without one) and the cost (the purchase price JJ when it is 0); the lines
    // are rebuilt. False for a pack not costed by batch (the text is dropped).
    bool setTypedBatch(DocumentRows &header, DocumentRows &lines, const QString &batch) const;
    // A batch picked from the stock rows: `stock` row `row` with its cost; the lines are rebuilt.
    QString setChosenBatch(DocumentRows &header, DocumentRows &lines, const RowSet &stock, int row,
                           const Decimal &cost) const;
    // A new number of packs: "拆零数量必须大于零！" when not above 0 (nothing changes); else JE and
    // every line follow, the remainder off the first line.
    QString setPacks(DocumentRows &header, DocumentRows &lines, const Decimal &packs) const;
    // A line's DJ edited: JE = SL × DJ, then the remainder comes off that line.
    void setLinePrice(const DocumentRows &header, DocumentRows &lines, int row, const Decimal &price) const;

    // The lines of the pack's definition in its order: SL = packs × SPLIT_NUM, JE = CBBL % of the
    // pack's cost, DJ = JE / SL (0 where SL is 0), the header's batch; the remainder off the first
    // line. "该器械无拆零信息！" without a definition (the lines are left as they were).
    QString buildLines(const DocumentRows &header, DocumentRows &lines) const;
    // The difference between the lines' JE and the pack's cost, taken off line `row`.
    static void settleRemainder(const DocumentRows &header, DocumentRows &lines, int row);

private:
    void takeBatchRow(DocumentRows &header, const RowSet &stock, int row, bool withSerial) const;
    void repriceLine(const DocumentRows &header, DocumentRows &lines, int row) const;

    Connection &m_db;
    SplitPlace m_place;
};

// The print variable "SP" of a split: "器械编码：…；器械名称：…；型号规格：…；生产批号：…；拆零数量：…".
QString SplitPrintText(const DocumentRows &header);

} // namespace meddesk
