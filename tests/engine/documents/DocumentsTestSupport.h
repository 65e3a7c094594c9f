/*
 * Fixtures shared by the document tests: exact decimals from text, login contexts, stock and
 * partner rows written straight to the database, and stock-in documents ready to save. Stock is
 * seeded and read back by plain SQL on KC_KCDTB, so a test can compare figures without going
 * through the document service. A stock-in takes the service's route: a number is drawn, loaded as
 * new, then filled. Triggers that skip stock writes stay in the database until dropped by the name
 * handed back.
 */
#pragma once

#include "context/LoginContext.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentRows.h"
#include "documents/DocumentService.h"
#include "documents/inventory/InventoryKinds.h"
#include "sql/Connection.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace meddesk::test {

// Figures come as text, so 5.5 or 0.1 is never written as a double literal that could carry a
// binary rounding error.
inline Decimal Dec(const char *text)
{
    return Decimal::fromString(QString::fromUtf8(text));
}

inline QVariant DecV(const char *text)
{
    return QVariant::fromValue(Dec(text));
}

// The built-in administrator on 2026-03-05: every right, prices with 2 decimals.
inline LoginContext AdminLogin()
{
    LoginContext ctx = BuiltInAdminLogin();
    ctx.PriceDecimals = 2;
    ctx.QtyDecimals = 2;
    ctx.DefaultJSFS = QStringLiteral("01");
    return ctx;
}

// An ordinary user with the given document and other rights.
inline LoginContext ClerkLogin(const QString &docRights, const QString &otherRights = {})
{
    // Starts from the administrator, so each field not set below keeps that login's value, the
    // decimals and DefaultJSFS among them.
    LoginContext ctx = AdminLogin();
    ctx.UserLoginName = QStringLiteral("lisi");
    ctx.UserCode = QStringLiteral("0101");
    ctx.UserNumber = QStringLiteral("0101");
    ctx.UserDisplayName = QStringLiteral("李四");
    ctx.UserQX_DJ = docRights;
    ctx.UserQX_QT = otherRights;
    // The single quotes are part of the value, unlike in UserCode.
    ctx.UserQX_BM = QStringLiteral("'01'");
    return ctx;
}

// ReadStock fills this by position, so the order of the fields must follow its list.
struct StockFigures {
    Decimal kcsl, kcje, cbjj;
};

// No matching row gives nullopt, which keeps a missing stock row apart from one whose figures are
// zero.
inline std::optional<StockFigures> ReadStock(Connection &db, const QString &spbm, const QString &scph,
                                             const QString &ckbm = QStringLiteral("01"),
                                             const QString &bmbm = QStringLiteral("01"))
{
    // Qt binds a null QString as SQL NULL, and SCPH = NULL matches no row; a null scph is
    // therefore turned into an empty string. The other arguments are bound as given.
    const RowSet rs = db.select(QStringLiteral("select KCSL, KCJE, CBJJ from KC_KCDTB where BMBM = ? and CKBM = ? "
                                               "and SPBM = ? and SCPH = ? and MJPH = '' and PSID = '' and JGBM = ''"),
                                {bmbm, ckbm, spbm, scph.isNull() ? QStringLiteral("") : scph});
    if (rs.isEmpty())
        return std::nullopt;
    return StockFigures{rs.decimal(0, u"KCSL"), rs.decimal(0, u"KCJE"), rs.decimal(0, u"CBJJ")};
}

// A trigger that makes the database skip the stock rows `event` ("update" or "insert") would
// touch, where `when` holds of the old (update) or new (insert) row: a write that leaves its rows
// as they were. Returns the trigger's name for its drop.
inline QString SkipStockWrites(Connection &db, const QString &event, const QString &when = QStringLiteral("true"))
{
    // One name per event, such as SKIP_KC_UPDATE: an update and an insert trigger can stand
    // together, but a second one for the same event fails until the first is dropped.
    const QString name = QStringLiteral("SKIP_KC_") + event.toUpper();
    if (db.kind() == DBKind::Server) {
        // A before-row trigger that returns null makes PostgreSQL pass over that row without an
        // error. The function outlives the trigger's drop, hence "or replace".
        db.execute(QStringLiteral("create or replace function md_skip_row() returns trigger language plpgsql "
                                  "as $$ begin return null; end $$"));
        db.execute(QStringLiteral("create trigger %1 before %2 on KC_KCDTB for each row when (%3) "
                                  "execute function md_skip_row()")
                       .arg(name, event, when));
    } else {
        // raise(ignore) abandons the write of the current row only; SQLite reports no error and
        // goes on with the next row.
        db.execute(QStringLiteral("create trigger %1 before %2 on KC_KCDTB when %3 begin select raise(ignore); end")
                       .arg(name, event, when));
    }
    return name;
}

inline void DropSkipStockWrites(Connection &db, const QString &name)
{
    // PostgreSQL needs the table's name to drop a trigger, while SQLite's syntax has no place for
    // it.
    db.execute(QStringLiteral("drop trigger ") + name + (db.kind() == DBKind::Server ? QStringLiteral(" on KC_KCDTB") : QString()));
}

// The three figures are stored as given, with nothing derived: 20 pieces at 5.5 need "110" from
// the caller. The department is fixed at 01, which is also ReadStock's default.
inline void PutStock(Connection &db, const QString &spbm, const QString &scph, const char *kcsl, const char *kcje,
                     const char *cbjj, const QString &ckbm = QStringLiteral("01"))
{
    db.execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, CKMC, SPBM, SCPH, KCSL, KCJE, CBJJ) "
                              "values('01', ?, '主仓', ?, ?, ?, ?, ?)"),
               {ckbm, spbm, scph, DecV(kcsl), DecV(kcje), DecV(cbjj)});
}

// Holds bare pointers, so the texts must outlive the line, as string literals do.
struct StockInLine {
    const char *spbm;
    const char *sl;
    const char *je;
    const char *cb = "M";
    const char *scph = "";
};

// Fills an open new stock-in: supplier 10001, department 01 and the given lines; the open amount
// equals the lines' amount.
inline void FillStockIn(Document &doc, const std::vector<StockInLine> &lines)
{
    DocumentRows &h = doc.header;
    h.setValue(0, u"DWBM", QStringLiteral("10001"));
    h.setValue(0, u"DWMC", QStringLiteral("我的供货商"));
    h.setValue(0, u"BMBM", QStringLiteral("01"));
    h.setValue(0, u"JBRBM", QStringLiteral("000"));
    Decimal total;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first entry goes into row 0, which the document must already have; later ones are
        // appended.
        const int r = i == 0 ? 0 : doc.lines.appendRow();
        doc.lines.setValue(r, u"SPBM", QString::fromUtf8(lines[i].spbm));
        doc.lines.setValue(r, u"SPMC", QStringLiteral("器械") + QString::fromUtf8(lines[i].spbm));
        doc.lines.setValue(r, u"SL", DecV(lines[i].sl));
        doc.lines.setValue(r, u"JE", DecV(lines[i].je));
        doc.lines.setValue(r, u"CB", QString::fromUtf8(lines[i].cb));
        doc.lines.setValue(r, u"SCPH", QString::fromUtf8(lines[i].scph));
        doc.lines.setValue(r, u"CKBM", QStringLiteral("01"));
        doc.lines.setValue(r, u"CKMC", QStringLiteral("主仓"));
        total += Dec(lines[i].je);
    }
    // Lines of 100 and 50 put 150 into each of these three fields; without lines they are zero.
    h.setValue(0, u"ZHJ", QVariant::fromValue(total));
    h.setValue(0, u"YJS", QVariant::fromValue(total));
    h.setValue(0, u"WJS", QVariant::fromValue(total));
    h.setValue(0, u"XJS", QVariant::fromValue(Decimal()));
    h.setValue(0, u"EJS", QVariant::fromValue(Decimal()));
}

// A new stock-in under the service's next number, filled by FillStockIn.
inline Document NewStockIn(DocumentService &service, const std::vector<StockInLine> &lines)
{
    Document doc;
    const QString number = service.newNumber();
    // An ASSERT cannot be used in a function that returns a value, so a wrong load result fails
    // the test but the document is still filled and returned.
    EXPECT_EQ(service.load(number, doc), LoadResult::New);
    FillStockIn(doc, lines);
    return doc;
}

// The default code is the one FillStockIn writes to DWBM.
inline void PutPartner(Connection &db, const QString &code = QStringLiteral("10001"))
{
    db.execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE) values(?, '我的供货商', 1, 'T', 0, 0)"),
               {code});
}

} // namespace meddesk::test
