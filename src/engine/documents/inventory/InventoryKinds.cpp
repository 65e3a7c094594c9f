/*
 * Builds the declarations of the warehouse stock documents and of the price adjustment; nothing is
 * read or posted here. Two shared builders start from a named kind and add defaults and checks:
 * one for documents that move their lines through a single warehouse, one for documents whose
 * header itself names goods. The loss, overage and requisition kinds only supply terms to the
 * first builder. The price and cost adjustments start from the named kind directly, because their
 * checks and stock effect differ.
 */
#include "documents/inventory/InventoryKinds.h"

#include "documents/DocumentRows.h"

namespace meddesk {

namespace {

// A new document belongs to the user's department and person.
void UserDeptAndPerson(Connection &, const LoginContext &login, DocumentRows &header)
{
    header.setValue(0, u"BMBM", login.UserDept);
    header.setValue(0, u"JBRBM", login.UserCode);
}

} // namespace

DocumentKind WarehouseDocumentKind(const WarehouseDocumentTerms &terms)
{
    DocumentKind k = NamedKind(terms.code, terms.title);
    k.costColumns = QStringLiteral("[DJ][JE]");
    k.newDefaults = UserDeptAndPerson;
    k.headerChecks = {
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("CKBM"), QStringLiteral("仓库"), {}},
        {QStringLiteral("JBRBM"), terms.personCaption, {}},
    };
    // Every line needs a quantity, whatever its costing.
    k.lineChecks = {GapCheck(QStringLiteral("数量"), [](const DocumentRows &l, int r) { return l.decimal(r, u"SL").isZero(); }),
                    BatchGivenCheck(), ExpiryGivenCheck()};
    k.stock.direction = terms.direction;
    // The warehouse comes from the header, which is why CKBM is among the header checks above.
    k.stock.warehouseFromLine = false;
    k.stock.valueColumn = QStringLiteral("JE");
    k.stock.writeSterileDates = terms.writeSterileDates;
    return k;
}

DocumentKind HeaderGoodsKind(const QString &code, const QString &title, const QString &goodsCaption,
                             const QString &personCaption, const QString &quantityCaption, bool goodsFirst)
{
    DocumentKind k = NamedKind(code, title);
    k.costColumns = QStringLiteral("[DJ][JE]");
    // The lines are left to the kind that uses this builder, so a new document starts without an
    // empty one.
    k.firstEmptyLine = false;
    k.newDefaults = UserDeptAndPerson;
    const HeaderCheck goods{QStringLiteral("SPBM"), goodsCaption, {}};
    const HeaderCheck person{QStringLiteral("JBRBM"), personCaption, {}};
    // The order matters to the user: goodsFirst only swaps the goods and person checks, while
    // batch and quantity stay last. The batch is demanded only when CB is "A", and a batch of
    // blanks counts as missing. A quantity of 0 or below fails.
    k.headerChecks = {
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("CKBM"), QStringLiteral("仓库"), {}},
        goodsFirst ? goods : person,
        goodsFirst ? person : goods,
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), {},
         [](const DocumentRows &h) { return h.text(0, u"CB") == u"A" && h.text(0, u"SCPH").trimmed().isEmpty(); },
         QStringLiteral("还没有填写[生产批号]呢！")},
        {QStringLiteral("SL"), quantityCaption, {}, [](const DocumentRows &h) { return h.decimal(0, u"SL").sign() <= 0; },
         QStringLiteral("[%1]不正确！").arg(quantityCaption)},
    };
    return k;
}

DocumentKind LossKind()
{
    // The sterilisation flag is left at its default of true, so these lines carry MJRQ and MJXQ
    // into the stock rows.
    return WarehouseDocumentKind({QStringLiteral("BSD"), QStringLiteral("报损单"), QStringLiteral("库管员"),
                                  StockDirection::Outgoing});
}

DocumentKind OverageKind()
{
    return WarehouseDocumentKind({QStringLiteral("BYD"), QStringLiteral("报溢单"), QStringLiteral("库管员"),
                                  StockDirection::Incoming});
}

DocumentKind RequisitionKind()
{
    // The closing false is writeSterileDates: the stock rows keep their own sterilisation dates.
    return WarehouseDocumentKind({QStringLiteral("LLD"), QStringLiteral("领料单"), QStringLiteral("领料人"),
                                  StockDirection::Outgoing, false});
}

DocumentKind PriceAdjustmentKind()
{
    DocumentKind k = NamedKind(QStringLiteral("TJD"), QStringLiteral("调价(促销)单"));
    // The proposed period starts at midnight of the working date and ends at midnight 30 days
    // later.
    k.newDefaults = [](Connection &db, const LoginContext &login, DocumentRows &header) {
        UserDeptAndPerson(db, login, header);
        header.setValue(0, u"SSSJ1", QDateTime(login.WorkingDate, QTime(0, 0)));
        header.setValue(0, u"SSSJ2", QDateTime(login.WorkingDate.addDays(30), QTime(0, 0)));
    };
    // No warehouse is checked, since the prices apply to a department and move no stock.
    k.headerChecks = {
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("调价人"), {}},
    };
    k.pzhMarksBooked = false;
    return k;
}

DocumentKind CostAdjustmentKind()
{
    DocumentKind k = NamedKind(QStringLiteral("TZD"), QStringLiteral("库存成本差额调整单"));
    // The shared layout rules without a saved per-user layout.
    k.gridLayout.clear();
    k.newDefaults = UserDeptAndPerson;
    k.firstEmptyLine = false;
    k.headerChecks = {
        {QStringLiteral("BMBM"), QStringLiteral("部门"), {}},
        {QStringLiteral("CKBM"), QStringLiteral("仓库"), {}},
        {QStringLiteral("JBRBM"), QStringLiteral("库管员"), {}},
    };
    k.noLinesText = QStringLiteral("还没有填器械明细呢！");
    // The audit writes the value off (KCJE − JE), the cancel puts it back; quantities stay.
    k.stock.direction = StockDirection::Outgoing;
    k.stock.warehouseFromLine = false;
    k.stock.valueColumn = QStringLiteral("JE");
    // JE holds the row's whole remaining KCJE, so taking it out brings the value to 0 for either
    // sign: 3.20 - 3.20, or -1.50 - (-1.50).
    k.stock.valueOnly = true;
    k.stock.writeSterileDates = false;
    return k;
}

} // namespace meddesk
