#pragma once

#include "base/Decimal.h"
#include "base/RowSet.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"

#include <QDate>
#include <QString>

namespace meddesk {

class Connection;

// The assembly document "组装单" (ASS, numbered by counter ZZD): the assembled goods with their
// new batch, quantity and fee in the header, the components drawn from the header warehouse in
// the lines. The audit puts the goods in ("组装器械", onto the first row of their batch) and
// takes the components out; a booked document's audit is not cancelled.
DocumentKind AssemblyKind();

// Where an assembly draws its components from.
struct AssemblyPlace {
    QString stockDept;
    QString warehouse;
    bool allowNegative = false;
    int qtyDecimals = 2;
    int priceDecimals = 2;
    QDate workingDate;
};

// The assembled goods' cost: JE = FY + the lines' JE, DJ = JE / SL at `priceDecimals`.
void AssemblyTotals(DocumentRows &header, const DocumentRows &lines, int priceDecimals);

// The assembly logic of the window: the header's goods, quantity and fee, and the component
// lines built from the goods' definition.
class AssemblyController {
public:
    AssemblyController(Connection &db, AssemblyPlace place) : m_db(db), m_place(std::move(place)) {}

    // Active goods (no stock condition), by LB, BM: `exact` by BM, else TM or BM equal to the
    // text or JP containing it.
    RowSet findGoods(const QString &text, bool exact) const;
    // The header takes the goods (row `row` of findGoods): a goods costed by batch gets the batch
    // "yyyymmdd" of the working date, made that day and expiring after its shelf life; ASS_FY
    // its fee FY; one unit, then the lines. Returns the warning of buildLines.
    QString setGoods(DocumentRows &header, DocumentRows &lines, const RowSet &goods, int row) const;
    // The units assembled: FY = SL × ASS_FY, then the lines are built again.
    QString setQuantity(DocumentRows &header, DocumentRows &lines, const Decimal &units) const;
    // Each component of the definition needs ASS_NUM × SL: a component costed by batch draws
    // from the warehouse's rows in SCPH order (others in key order), each row a line at its
    // CBJJ; what no row covers is one line without batch at the purchase price JJ. Then the
    // totals. "该器械无组装信息！" without a definition (the lines are left as they were).
    QString buildLines(DocumentRows &header, DocumentRows &lines) const;
    void refreshTotals(DocumentRows &header, const DocumentRows &lines) const
    {
        AssemblyTotals(header, lines, m_place.priceDecimals);
    }

private:
    Connection &m_db;
    AssemblyPlace m_place;
};

// The print variable "SP" of an assembly: "器械编码：…；器械名称：…；规格：XHGG；剂型：；厂家产地：…；
// 生产批号：…；组装数量：…".
QString AssemblyPrintText(const DocumentRows &header);

} // namespace meddesk
