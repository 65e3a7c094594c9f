/*
 * Checks the search over all document kinds and the trace of a device through them. The first test
 * needs no database: it compares the layouts with the catalogue and tries refusals, visible
 * columns and rights. The finder fixture then writes the same three documents for each layout, and
 * one loop puts every filter to every kind, with the expectation chosen by what the layout offers.
 * The trace fixture has its own documents, whose times fix the order of the expected rows. Both
 * fixtures insert through InsertRow(), which drops values a table has no column for, so one list
 * of values serves tables of different shape.
 */
#include "context/LoginContext.h"
#include "reports/DocumentFinder.h"
#include "services/ServiceError.h"
#include "sql/Catalogue.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// UserQX_BM and UserQX_DJ are left unset: the tests expect this login to pass the department and
// document checks by its administrator name.
LoginContext Admin()
{
    LoginContext l;
    l.UserLoginName = kAdminLoginName;
    l.UserCode = kAdminUserCode;
    l.HideCost = false;
    l.WorkingDate = QDate(2026, 3, 5);
    return l;
}

// Every document right of every kind unless `rights` names some.
LoginContext User(const QString &depts, const QString &rights = {})
{
    LoginContext l;
    l.UserLoginName = QStringLiteral("u1");
    l.UserCode = QStringLiteral("001");
    l.UserQX_BM = depts;
    if (rights.isEmpty()) {
        // A right is the quoted kind followed by a digit, for example 'RKD1'. The tests below show
        // 1 as the right to see and 5 as the right to print.
        QStringList all;
        for (const char *k : {"QCKCD", "RKD", "THD", "XSD", "XTD", "DBD", "BSD", "BYD", "PDD"})
            all << QStringLiteral("'%1%2'").arg(QString::fromLatin1(k)).arg(1);
        l.UserQX_DJ = all.join(u',');
    } else {
        l.UserQX_DJ = rights;
    }
    // Costs are hidden for this user, in contrast to Admin(), which is what the column checks rely
    // on.
    l.HideCost = true;
    l.WorkingDate = QDate(2026, 3, 5);
    return l;
}

// Inserts a row with the values the table has columns for.
void InsertRow(Connection &db, const QString &table, const QList<std::pair<QString, QVariant>> &values)
{
    const TableDef *t = Catalogue::builtIn().table(table);
    // ASSERT_NE returns from the function it stands in, which is possible only because InsertRow()
    // returns void. The caller carries on, but the test is marked as failed.
    ASSERT_NE(t, nullptr) << table.toStdString();
    QStringList names, marks;
    QVariantList params;
    for (const auto &[name, value] : values) {
        // The first value for a name wins. doc() relies on this: it lists its chosen values first
        // and then appends a default for every layout column, which must not replace them or name
        // a column twice.
        if (!t->column(name) || names.contains(name))
            continue;
        names << name;
        marks << QStringLiteral("?");
        params << value;
    }
    db.execute(QStringLiteral("insert into %1(%2) values (%3)").arg(table, names.join(u','), marks.join(u',')), params);
}

// The ids keep the order of the rows, so a comparison with "RKD1,RKD2" checks the order as well as
// the content.
QString Ids(const RowSet &rows, QStringView column = u"ID")
{
    return ColumnTexts(rows, column).join(u',');
}

} // namespace

TEST(DocumentFinderLayouts, MatchTheCatalogueAndRefuseOtherTablesBeforeAnySql)
{
    // The check returns a list of mismatches, and an empty one means that every layout fits the
    // catalogue.
    EXPECT_EQ(CheckFinderLayouts(Catalogue::builtIn()), QStringList());
    // No connection: a refusal comes before any statement is made.
    const ReportEnv env = ReportEnvFromLogin(nullptr, Admin());
    // The second name begins with a table that does have a layout, so the name must match as a
    // whole. It ends up in the text of a statement and cannot be bound as a parameter.
    for (const char *table : {"GG_XTBL", "RKD_ZB Z;drop table BM_SP;--", "JZPZ_ZB", ""}) {
        FinderRequest r;
        r.table = QString::fromLatin1(table);
        EXPECT_THROW(FinderStatement(env, r), ServiceError) << table;
        EXPECT_THROW(FinderEmptyStatement(r.table), ServiceError) << table;
    }
    EXPECT_EQ(FindFinderLayout(u"RKD_ZB")->footerSums, QStringLiteral("ZSL,ZJE,ZSE,ZHJ,TJE,YJS,XJS,EJS,WJS,ZZK"));
    EXPECT_EQ(FindFinderLayout(u"XSD_ZB")->footerSums, QStringLiteral("ZSL,ZJE,ZSE,ZHJ,TJE,YJS,XJS,EJS,WJS,ZZK,ZCB,ZML"));
    EXPECT_EQ(FindFinderLayout(u"JBD_ZB")->footerSums, QStringLiteral("XJ1,XJ2,XJ3,YYJE"));

    // Cost columns: ZCB and ZML of sales, the amounts of the stock-side kinds; ZCE after a search.
    const ReportEnv seeing = ReportEnvFromLogin(nullptr, Admin());
    const ReportEnv blind = ReportEnvFromLogin(nullptr, User(QStringLiteral("'01'")));
    // A field the layout does not have is reported as a failure. Returning false alone would let a
    // misspelt name pass the EXPECT_FALSE checks below.
    auto shown = [](const char *table, const char *field, const ReportEnv &env, bool searched) {
        const FinderLayout *l = FindFinderLayout(QString::fromLatin1(table));
        for (const ReportColumn &c : l->columns)
            if (c.field == QLatin1StringView(field))
                return FinderColumnShown(*l, c, env, searched);
        ADD_FAILURE() << field;
        return false;
    };
    EXPECT_TRUE(shown("XSD_ZB", "ZJE", blind, true));
    EXPECT_FALSE(shown("XSD_ZB", "ZML", blind, true));
    EXPECT_FALSE(shown("RKD_ZB", "ZJE", blind, true));
    EXPECT_TRUE(shown("RKD_ZB", "ZJE", seeing, false));
    // The same field ZJE is a cost on RKD_ZB but not on FKD_ZB, so the layout decides, not the
    // field name.
    EXPECT_TRUE(shown("FKD_ZB", "ZJE", blind, true));
    // ZCE needs both conditions: a search must have been made and the user must be allowed to see
    // costs.
    EXPECT_FALSE(shown("DBD_ZB", "ZCE", seeing, false));
    EXPECT_TRUE(shown("DBD_ZB", "ZCE", seeing, true));
    EXPECT_FALSE(shown("DBD_ZB", "ZCE", blind, true));

    // Document rights by kind and action, silently or with the message.
    const ReportEnv reader = ReportEnvFromLogin(nullptr, User(QStringLiteral("'01'"), QStringLiteral("'RKD1','XSD5'")));
    EXPECT_FALSE(ReportDocRightDenied(reader, QStringLiteral("RKD_ZB"), QStringLiteral("See"), false));
    EXPECT_TRUE(ReportDocRightDenied(reader, QStringLiteral("RKD_ZB"), QStringLiteral("Print"), false));
    EXPECT_TRUE(ReportDocRightDenied(reader, QStringLiteral("RKD_ZB"), QStringLiteral("Export"), false));
    EXPECT_FALSE(ReportDocRightDenied(reader, QStringLiteral("XSD_ZB"), QStringLiteral("Print"), false));
    // The rights do not imply each other: XSD5 allows printing without seeing, as RKD1 allows
    // seeing without printing or exporting.
    EXPECT_TRUE(ReportDocRightDenied(reader, QStringLiteral("XSD_ZB"), QStringLiteral("See"), false));
    EXPECT_FALSE(ReportDocRightDenied(seeing, QStringLiteral("XSD_ZB"), QStringLiteral("See"), false));
}

// For every kind with a layout: D1 (03-02, audited, department 01, partner P1, device A, the
// first value of each flag), D2 (03-04 at 23:30, waiting, department 02, partner P2, devices B and
// C, the second values) and D3 after the range. Transfers: D1 01 → 02, D2 02 → 0101.
class DocumentFinderTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().execute(QStringLiteral("insert into BM_SP(BM, MC, LB) values ('A', '器械A', '01'), ('B', '器械B', '02'), "
                                    "('C', '器械C', '03')"));
        // Going through FinderLayouts() means that a newly added layout gets its documents, and
        // its turn in the test, without a change here.
        for (const FinderLayout &l : FinderLayouts()) {
            doc(l, "1", QDateTime(QDate(2026, 3, 2), QTime(10, 0)), 0, {"A"});
            doc(l, "2", QDateTime(QDate(2026, 3, 4), QTime(23, 30)), 1, {"B", "C"});
            doc(l, "3", QDateTime(QDate(2026, 3, 6), QTime(0, 0)), 0, {"A"});
        }
    }

    void doc(const FinderLayout &l, const char *n, const QDateTime &rq, int which, const QStringList &goods)
    {
        // The id is the part of the table name before the underscore plus the number, so RKD_ZB
        // gets RKD1, RKD2 and RKD3.
        const QString id = l.table.left(l.table.indexOf(u'_')) + QString::fromLatin1(n);
        const bool first = which == 0;
        // This is the union of the columns used by the different kinds; InsertRow() keeps those
        // the table has. A kind with the device on its header stores only the first one, so its D2
        // holds B and not C.
        QList<std::pair<QString, QVariant>> values = {
            {"ID", id},
            {"RQ", rq},
            {"SH", first ? "T" : "F"},
            {"BMBM", first ? "01" : "02"},
            {"DCBMBM", first ? "01" : "02"},
            {"DRBMBM", first ? "02" : "0101"},
            {"DWBM", first ? "P1" : "P2"},
            {"SPBM", goods.first()},
            {"ZZ", first ? "T" : "F"},
            {"BJ", first ? "T" : "F"},
            {"PJLX", first ? "1" : "2"},
            {"QR", first ? "T" : "F"},
            {"YS", first ? "F" : "T"},
            {"LX", first ? "2" : "9"},
        };
        const TableDef *t = Catalogue::builtIn().table(l.table);
        // The remaining columns are filled by type: numbers with 2 on D1 and D3 and 3 on D2,
        // varchar with v. Calculated columns are not in the catalogue table and are passed over,
        // and other types stay unset.
        for (const ReportColumn &c : l.columns) {
            const ColumnDef *col = t->column(c.field);
            if (!col)
                continue;
            if (col->fieldType() == FieldType::Number)
                values.append({c.field, first ? 2 : 3});
            else if (col->type == u"varchar")
                values.append({c.field, QStringLiteral("v")});
        }
        InsertRow(db(), l.table, values);
        int xh = 0;
        if (!l.lineTable.isEmpty()) {
            for (const QString &g : goods)
                InsertRow(db(), l.lineTable, {{"ID", id}, {"XH", ++xh}, {"SPBM", g}});
        }
    }

    // The request is taken by value, so the default range set here does not reach the caller's
    // copy. That range ends on 4 March, and D2 at 23:30 that day is found only if the whole last
    // day counts.
    RowSet search(const LoginContext &login, FinderRequest r)
    {
        if (!r.from.isValid()) {
            r.from = QDate(2026, 3, 1);
            r.to = QDate(2026, 3, 4);
        }
        const ReportStatement st = FinderStatement(ReportEnvFromLogin(&db(), login), r);
        // The separate count must agree with the rows really fetched, for each filter that passes
        // through here.
        EXPECT_EQ(CountStatementRows(db(), st), FetchStatementRows(db(), st, {}, {}, false, QStringLiteral("ID"), 0, 100).rowCount());
        return FetchStatementRows(db(), st, {}, {}, false, QStringLiteral("ID"), 0, 100);
    }
};

TEST_P(DocumentFinderTest, EveryKindFindsByEachFilterWithItsColumnsAndSums)
{
    // One request is reused for all filters of a kind, so each block sets its field back to the
    // neutral value before the next one. Otherwise the filters would add up and hide each other's
    // effect.
    for (const FinderLayout &l : FinderLayouts()) {
        SCOPED_TRACE(l.table.toStdString());
        const QString k = l.table.left(l.table.indexOf(u'_'));
        const QString d1 = k + u'1', d2 = k + u'2', both = d1 + u',' + d2;
        FinderRequest r;
        r.table = l.table;

        const RowSet all = search(Admin(), r);
        EXPECT_EQ(Ids(all), both);
        // This is an ASSERT because the loop below indexes both lists with the same i.
        ASSERT_EQ(all.columns().size(), l.columns.size());
        for (int i = 0; i < l.columns.size(); ++i)
            EXPECT_EQ(all.columns()[i].name.toUpper(), l.columns[i].field.toUpper());
        // The footer's sums: 2 on D1 and 3 on D2.
        for (const QString &f : l.footerSums.split(u',', Qt::SkipEmptyParts)) {
            // D3 also carries 2 in these columns, so a sum of 7 would mean that it had slipped
            // into the range.
            Decimal sum;
            for (int row = 0; row < all.rowCount(); ++row)
                sum += Decimal::fromVariant(all.value(row, f));
            EXPECT_EQ(sum, Decimal(5)) << f.toStdString();
        }
        // The calculated columns, D1 then D2.
        const std::pair<const char *, QStringList> calculated[] = {
            {"SHMC", {"已审核", "待审核"}},     {"ZZMC", {"是", "否"}},       {"BJMC", {"是", "否"}},
            {"PJLXMC", {"普通发票", "增值税发票"}}, {"QRMC", {"已确认", "待确认"}}, {"YSMC", {"待验收", "已验收"}},
            {"LXMC", {"应收冲应付", ""}},
        };
        for (const auto &[field, texts] : calculated) {
            // Only the calculated columns a kind really has are compared. YSMC runs the other way
            // round because D1 has YS at F, and LX 9 on D2 has no text and gives a blank.
            if (l.has(QString::fromLatin1(field))) {
                EXPECT_EQ(ColumnTexts(all, QString::fromLatin1(field)), texts) << field;
            }
        }

        // State 1 asks for audited and 2 for waiting documents. A kind without SHMC must ignore
        // the state and not come back empty.
        const bool state = l.has(u"SHMC");
        r.state = 1;
        EXPECT_EQ(Ids(search(Admin(), r)), state ? d1 : both);
        r.state = 2;
        EXPECT_EQ(Ids(search(Admin(), r)), state ? d2 : both);
        r.state = 0;

        if (l.transfer()) {
            // dept filters the sending side and dept2 the receiving side. D1 leaves 01; D2 goes
            // into 0101, which counts as part of 01.
            r.dept = QStringLiteral("01");
            EXPECT_EQ(Ids(search(Admin(), r)), d1);
            r.dept = QStringLiteral("%");
            r.dept2 = QStringLiteral("01");
            EXPECT_EQ(Ids(search(Admin(), r)), d2);
            r.dept2 = QStringLiteral("%");
            // Both boxes at 全部: either side in the user's scope.
            EXPECT_EQ(Ids(search(User(QStringLiteral("'02'")), r)), both);
            // A right to 0101 does not reach up to its parent: D1 leaves 01 and is not found.
            EXPECT_EQ(Ids(search(User(QStringLiteral("'0101'")), r)), d2);
            EXPECT_EQ(Ids(search(User(QStringLiteral("'03'")), r)), QString());
        } else if (l.deptBox()) {
            r.dept = QStringLiteral("01");
            EXPECT_EQ(Ids(search(Admin(), r)), d1);
            r.dept = QStringLiteral("%");
            EXPECT_EQ(Ids(search(User(QStringLiteral("'02'")), r)), d2);
            // An empty department list means no department at all, not every department.
            EXPECT_EQ(Ids(search(User(QString()), r)), QString());
        } else {
            // Kinds without a department box are not limited by the user's departments, so even an
            // empty list finds both.
            EXPECT_EQ(Ids(search(User(QString()), r)), both);
        }

        r.goods = QStringLiteral("A");
        // Settlement kinds take no notice of the device or the category and return both documents.
        EXPECT_EQ(Ids(search(Admin(), r)), l.settlement ? both : d1);
        r.goods = QStringLiteral("C");
        // C is only on the second line of D2. A kind that keeps its device on the header stored B
        // there and finds nothing, while the others search their lines.
        EXPECT_EQ(Ids(search(Admin(), r)), l.settlement ? both : l.headerGoods ? QString() : d2);
        r.goods.clear();
        r.category = QStringLiteral("02");
        // Category 02 belongs to B, which is D2's first device, so it is found both by the header
        // and by the lines.
        EXPECT_EQ(Ids(search(Admin(), r)), l.settlement ? both : d2);
        r.category = QStringLiteral("%");

        r.partner = QStringLiteral("P2");
        EXPECT_EQ(Ids(search(Admin(), r)), l.partnerBox() ? d2 : both);
        r.partner.clear();

        // The dialog's condition on a result column, a calculated one where the kind has it.
        r.condition = state ? SqlCondition{QStringLiteral("SHMC = ?"), {QStringLiteral("待审核")}}
                            : SqlCondition{QStringLiteral("ID = ?"), {d2}};
        // All other filters are neutral again at this point, so the condition alone has to leave
        // out D1.
        EXPECT_EQ(Ids(search(Admin(), r)), d2);
    }
}

TEST_P(DocumentFinderTest, TheKindListKeepsTheLayoutsInCatalogueOrderAndTheUnflaggedLastEachByItsChineseName)
{
    // This row names a table without a layout. It must not appear in the list, since a kind's
    // table name later becomes part of a statement.
    db().execute(QStringLiteral("insert into GG_TB_ZB(ID, TableName, DisplayName, UpDownFlag, BillName) "
                                "values ('99999', 'BM_SP where 1=1;--', 'x', '11', '坏表')"));
    const QStringList kinds = ColumnTexts(OpenFinderKinds(db()), u"TableName");
    EXPECT_FALSE(kinds.contains(QStringLiteral("BM_SP where 1=1;--")));
    EXPECT_EQ(kinds.mid(0, 2), (QStringList{"RKD_ZB", "THD_ZB"}));
    EXPECT_EQ(kinds.mid(kinds.size() - 3), (QStringList{"CZD_ZB", "DFD_ZB", "JBD_ZB"}));
    // Together with the missing extra row, the equal size shows that no layout is lost or listed
    // twice.
    EXPECT_EQ(kinds.size(), FinderLayouts().size());
    const RowSet rows = OpenFinderKinds(db());
    EXPECT_EQ(rows.text(0, u"BillName"), QStringLiteral("采购入库单"));
    EXPECT_EQ(rows.text(rows.rowCount() - 1, u"BillName"), QStringLiteral("交班单"));
    // Every kind shows a name, none its code.
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.text(r, u"BillName");
        EXPECT_FALSE(name.isEmpty()) << rows.text(r, u"TableName").toStdString();
        EXPECT_FALSE(name.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentFinderTest, kBothKinds, KindName);

// Device A on the lines of every kind of the trace; two identical stock-in lines; a transfer with
// a summary and one without; lines of batch P10 and of another device that must not match.
class DeviceTraceTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // mar3 lies in 2024, so QC1 comes before all documents of 2026 in the trace.
        const QDateTime mar1(QDate(2026, 3, 1), QTime(0, 0)), mar2(QDate(2026, 3, 2), QTime(9, 0)),
            mar3(QDate(2024, 3, 3), QTime(0, 0));
        header("QCKCD", "QC1", mar3, "01", "期初");
        line("QCKCD", "QC1", 1, "A", "P1", "S1", "J1", "5");
        line("QCKCD", "QC1", 2, "A", "P1", "S2", "J2", "6");
        header("RKD", "RK1", mar1, "01", "入库");
        line("RKD", "RK1", 1, "A", "P1", "S1", "J1", "2");
        line("RKD", "RK1", 2, "A", "P1", "S1", "J1", "2");
        line("RKD", "RK1", 3, "A", "P10", "S1", "J1", "9");
        line("RKD", "RK1", 4, "Z", "P1", "S1", "J1", "9");
        int hour = 10;
        for (const char *k : {"THD", "XSD", "XTD", "BSD", "BYD", "PDD"}) {
            // The hours run from 10:00 for THD1 to 15:00 for PDD1 on 2 March, which gives each
            // document its own place in the order. DB1 follows at 08:00 on 1 March and DB2 at
            // 16:00 on 2 March, so DB2 comes last.
            const QString id = QString::fromLatin1(k) + u'1';
            header(k, id.toLatin1().constData(), mar2.addSecs(3600 * (hour++ - 9)), "02", "");
            line(k, id.toLatin1().constData(), 1, "A", "P1", "S1", "J1", "1");
        }
        db().execute(QStringLiteral("insert into DBD_ZB(ID, RQ, ZY, DCBMBM, DCBMMC, DRBMBM, DRBMMC, SH) values "
                                    "('DB1', ?, '调货', '01', '一部', '03', '三部', 'F'), ('DB2', ?, null, '03', '三部', '04', '四部', 'T')"),
                     {mar1.addSecs(8 * 3600), mar2.addSecs(7 * 3600)});
        line("DBD", "DB1", 1, "A", "P1", "S1", "J1", "3");
        line("DBD", "DB2", 1, "A", "P1", "S1", "J1", "4");
    }

    void header(const char *kind, const char *id, const QDateTime &rq, const char *dept, const char *zy)
    {
        // Kinds without a partner lose DWBM and DWMC in InsertRow(), which is why their expected
        // rows show nothing between the department and the quantity.
        InsertRow(db(), QString::fromLatin1(kind) + QStringLiteral("_ZB"),
                  {{"ID", id}, {"RQ", rq}, {"ZY", QString::fromUtf8(zy)}, {"BMBM", dept},
                   {"BMMC", QStringLiteral("部门") + QString::fromLatin1(dept)}, {"DWBM", "W1"}, {"DWMC", "单位一"}, {"SH", "F"}});
    }

    void line(const char *kind, const char *id, int xh, const char *goods, const char *batch, const char *serial,
              const char *code, const char *qty)
    {
        InsertRow(db(), QString::fromLatin1(kind) + QStringLiteral("_MX"),
                  {{"ID", id}, {"XH", xh}, {"SPBM", goods}, {"SCPH", batch}, {"PSID", serial}, {"JGBM", code},
                   {"SL", QVariant::fromValue(Decimal::fromString(QString::fromLatin1(qty)))}});
    }

    // Runs the trace the way a report request would, with code passed on as supervision, and
    // writes each row as LX/ID/ZY/BMMC/DWBM/SL. The date fields are not set.
    QStringList trace(const LoginContext &login, const TraceRequest &request)
    {
        ReportDefinition def = TraceReports().first();
        ReportRequest r;
        r.goods = request.goods;
        r.batch = request.batch;
        r.serial = request.serial;
        r.supervision = request.code;
        const ReportStatement st = ListStatement(def, ReportEnvFromLogin(&db(), login), r);
        const RowSet rows = FetchStatementRows(db(), st, {}, {}, false, def.listKey, 0, 100);
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << QStringList{rows.text(i, u"LX"), rows.text(i, u"ID"), rows.text(i, u"ZY"), rows.text(i, u"BMMC"),
                               rows.text(i, u"DWBM"), Decimal::fromVariant(rows.value(i, u"SL")).toString()}
                       .join(u'/');
        return out;
    }
};

TEST_P(DeviceTraceTest, EveryPartInDateKindNumberOrderWithRepeatsAndExactMatches)
{
    // The two equal lines of RK1 must both stay, so the parts may not be merged with duplicates
    // removed. A transfer gives two rows, one with the sending and one with the receiving
    // department. DB1 has the direction added to its summary, while the null summary of DB2 stays
    // blank.
    const QStringList everything = {
        "期初库存单/QC1/期初/部门01//5",    "期初库存单/QC1/期初/部门01//6",   "采购入库单/RK1/入库/部门01/W1/2",
        "采购入库单/RK1/入库/部门01/W1/2",  "采购入库单/RK1/入库/部门01/W1/9", "调拨单/DB1/调货-调出/一部//3",
        "调拨单/DB1/调货-调入/三部//3",     "采购退货单/THD1//部门02/W1/1",    "销售出库单/XSD1//部门02/W1/1",
        "销售退货单/XTD1//部门02/W1/1",     "报损单/BSD1//部门02//1",          "报溢单/BYD1//部门02//1",
        "盘点单/PDD1//部门02//1",           "调拨单/DB2//三部//4",             "调拨单/DB2//四部//4",
    };
    // In the scope case DB1 is found through its sender 01 and DB2 through its receiver 04, and
    // each then shows both of its rows. The user with XSD1, PDD1 and RKD2 sees no stock-in,
    // because RKD2 is not the right to see. P10 finds only the line of 9, and 全部 as the batch sets
    // no limit.
    struct Case {
        const char *name;
        LoginContext login;
        TraceRequest request;
        QStringList rows;
    } cases[] = {
        {"the device everywhere", Admin(), {"A", "", "", ""}, everything},
        {"the batch exactly, 全部 meaning any", Admin(), {"A", "P10", "", ""}, {"采购入库单/RK1/入库/部门01/W1/9"}},
        {"serial and code exactly", Admin(), {"A", "全部", "S2", "J2"}, {"期初库存单/QC1/期初/部门01//6"}},
        {"a batch nobody received", Admin(), {"A", "NONE", "", ""}, {}},
        {"no device finds nothing", Admin(), {"", "", "", ""}, {}},
        {"scope: department 01 and transfers by either side", User(QStringLiteral("'01','04'")), {"A", "", "S1", ""},
         {"期初库存单/QC1/期初/部门01//5", "采购入库单/RK1/入库/部门01/W1/2", "采购入库单/RK1/入库/部门01/W1/2",
          "采购入库单/RK1/入库/部门01/W1/9", "调拨单/DB1/调货-调出/一部//3", "调拨单/DB1/调货-调入/三部//3",
          "调拨单/DB2//三部//4", "调拨单/DB2//四部//4"}},
        {"only the kinds the user may see", User(QStringLiteral("'01','02'"), QStringLiteral("'XSD1','PDD1','RKD2'")),
         {"A", "", "", ""}, {"销售出库单/XSD1//部门02/W1/1", "盘点单/PDD1//部门02//1"}},
        {"no kind to see", User(QStringLiteral("'01','02'"), QStringLiteral("'RKD2'")), {"A", "", "", ""}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trace(c.login, c.request), c.rows);
    }
    // Each batch is listed once although P1 stands on two lines of device A.
    EXPECT_EQ(StockInBatches(db(), QStringLiteral("A")), (QStringList{"P1", "P10"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceTraceTest, kBothKinds, KindName);
