/*
 * Takes the declared registers through their whole course: declarations are checked against the
 * built-in catalogue, entries are loaded, filled, checked, saved, listed, edited and deleted, and
 * stored rows are read back. The tests on RegistersTest share a small fixture of departments and
 * devices, the administrator's login and a recorder of messages, while the RegisterDeclarations
 * tests use no account set. Tests that loop over the declarations put the register's code in the
 * trace, as one assertion serves many registers. An entry has no id until SaveRegisterEntry writes
 * one back into the row set, so that same row set must be passed on for the next save to be an
 * edit.
 */
#include "gsp/Registers.h"

#include "base/DateText.h"
#include "base/RowFile.h"
#include <QFile>
#include "services/Conditions.h"
#include "sql/Catalogue.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// The texts are UTF-8 literals, many of them Chinese, and would be garbled by the Latin-1
// conversion that the tests use for ASCII codes and column names.
QString S(const char *text) { return QString::fromUtf8(text); }

// An ordinary user who sees the given departments.
LoginContext Clerk(const QString &scope)
{
    // The administrator's login supplies the fields not set here, such as the working date; the
    // identity and the scope are replaced.
    LoginContext ctx = BuiltInAdminLogin();
    ctx.UserLoginName = QStringLiteral("lisi");
    ctx.UserCode = QStringLiteral("0101");
    ctx.UserDisplayName = QStringLiteral("李四");
    // The scope is a text of quoted codes parted by commas, such as '01','0101'. An empty text
    // means no department at all, not all of them.
    ctx.UserQX_BM = scope;
    return ctx;
}

// The registers whose entries the shared dialog writes.
QList<const RegisterDef *> EditedRegisters()
{
    // Keeps pointers to the elements RegisterDefs() hands out, so they stay usable only as long as
    // that collection lives unchanged.
    QList<const RegisterDef *> out;
    for (const RegisterDef &d : RegisterDefs())
        if (d.hook != RegisterHook::OutsideEditor && d.hook != RegisterHook::PersonalFile && !d.isDocumentRegister())
            out << &d;
    return out;
}

// Works from both sides: the declarations as they stand must raise no complaint, and a copy
// damaged in one place must raise at least one. Without the second half a check that accepts
// everything would pass.
TEST(RegisterDeclarations, EveryDeclarationFitsTheCatalogueAndAMissingColumnFails)
{
    // Comparing with an empty list, instead of asking isEmpty(), makes a failure print the
    // complaints themselves.
    EXPECT_EQ(CheckRegisterDefs(Catalogue::builtIn()), QStringList());
    for (const char *code : {"QXJSBGD", "BHGQXCLJL", "BHGQXBSSPB", "BFQXXHB", "GQQXHSDJB", "QXZHJL", "QXZHJL2",
                             "QXSHFWJL", "QXZLTSCLJL", "QXZLGZJL", "QXBLSJBGJL", "QXZLSGDCCLBGJL", "YGJKDA", "YGJKJC",
                             "YGPXJHYLB", "YGPXJL", "ZDJCKHJL", "WSDJLB"})
        EXPECT_TRUE(FindRegisterDef(QString::fromLatin1(code))) << code;

    struct Case {
        const char *what;
        std::function<void(RegisterDef &)> damage;
    };
    // Each case breaks one rule: listed and edited columns must exist in the table, a check must
    // name a column of the entry, the list date must be a date column, and the table must be
    // known. The name with SQL in it fails because a declared name becomes part of the statement
    // text, where it cannot be bound as a value.
    const Case cases[] = {
        {"a list column", [](RegisterDef &d) { d.columns.append({QStringLiteral("NOSUCH"), QStringLiteral("无"), {}}); }},
        {"a dialog box", [](RegisterDef &d) {
             RegisterField f;
             f.column = QStringLiteral("NOSUCH");
             d.fields.append(f);
         }},
        {"a check outside the entry", [](RegisterDef &d) {
             d.checks.append({QStringLiteral("ZZZ"), QStringLiteral("无"), RegisterCheckKind::Required});
         }},
        {"a list date that is text", [](RegisterDef &d) { d.dateColumn = QStringLiteral("SPMC"); }},
        {"SQL in a name", [](RegisterDef &d) { d.dateColumn = QStringLiteral("CLRQ;drop table BM_SP"); }},
        {"a missing table", [](RegisterDef &d) { d.table = QStringLiteral("GSP_NOSUCH"); }},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case keeps the damages from adding up and leaves the shared
        // declaration as it was for the other tests.
        RegisterDef d = *FindRegisterDef(QStringLiteral("BHGQXCLJL"));
        c.damage(d);
        EXPECT_FALSE(CheckRegisterDef(d, Catalogue::builtIn()).isEmpty()) << c.what;
    }
}

// Fixture for the tests that need an account set. Being parameterised, each of its tests runs once
// for every kind in kBothKinds, so an expected value here must hold on all of them.
class RegistersTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 0101 begins with 01 and so counts as its sub-department, while 02 stands apart; the
        // scope and department cases below build on this. The save test also expects a new entry
        // of the administrator to carry the name of 01.
        db().execute(S("insert into BM_BM(BM, MC, LX, QY_FLAG, CC) values ('01', '采购部', '', 'T', 1), "
                       "('0101', '一科', '科室', 'T', 2), ('02', '销售部', '', 'T', 1)"));
        // A1 fills the columns that the lookup copies, A2 leaves most of them blank. Both pinyin
        // codes start with SY, so that a search for SY has two devices to find.
        db().execute(S("insert into BM_SP(BM, MC, JP, TM, XHGG, CLMC, ZCZH, SCCJ, PZWH, BZGG, GHSMC, JLDW, LB, QY_FLAG) "
                       "values ('A1', '输液器', 'SYQ', '690001', '10ml', 'PVC', '械注1', '甲厂', '准1', '100支/箱', "
                       "'甲公司', '支', '1', 'T'), ('A2', '输液泵', 'SYB', '690002', '', '', '', '', '', '', '', '台', '1', 'T')"));
        m_admin = BuiltInAdminLogin();
    }
    // Counts the whole table without scope, dates or filters, so a row that a list would hide
    // still shows up.
    int count(const RegisterDef &def)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + def.table).toInt();
    }
    // An entry with every written column filled within its width.
    RowSet filledEntry(const RegisterDef &def)
    {
        // Id 0 asks for a new entry, which comes with its defaults already set.
        RowSet e = LoadRegisterEntry(db(), def, m_admin, 0);
        if (!def.join.isEmpty())
            e.setValue(0, def.join.column, S("A1")); // a joined list shows entries of a device only
        const TableDef *t = Catalogue::builtIn().table(def.table);
        // Only columns that are still null are filled, so defaults such as the department survive.
        // The catalogue supplies type and width; columns of a type not named below stay null.
        for (const QString &c : RegisterWrittenColumns(def)) {
            if (!e.value(0, c).isNull())
                continue;
            // Numbers become 2, which also satisfies a check against zero, and dates become
            // midnight of the working date. A text is 值 plus the column's name cut to the column's
            // width: XHFS gives 值XHFS, but 值XH if the width were 3.
            const ColumnDef *cd = t->column(c);
            if (cd->type == u"numeric")
                e.setValue(0, c, QVariant::fromValue(Decimal(2)));
            else if (cd->type == u"datetime")
                e.setValue(0, c, QDateTime(m_admin.WorkingDate, QTime(0, 0)));
            else if (cd->type == u"varchar")
                e.setValue(0, c, (QStringLiteral("值") + c).left(cd->width));
        }
        return e;
    }
    // Builds the narrowest query that must still find the entry: its own date as both ends of the
    // range, where the register has a range at all.
    RegisterQuery around(const RegisterDef &def, const RowSet &entry)
    {
        RegisterQuery q;
        if (def.hasDateRange())
            q.from = q.to = entry.dateTime(0, def.dateColumn).date();
        // Filter texts are matched to the declared filters by position, so there has to be one for
        // each; an empty text does not narrow the list.
        q.filterTexts = QStringList(def.filters.size(), QString());
        return q;
    }
    LoginContext m_admin;
    // Collects the texts of the messages said while a test runs. They pile up until clear(), which
    // matters where a test compares the whole list.
    MessageRecorder m_said;
};

// Each register must end its turn with an empty table. The counts of 1 and 0 cover the whole table
// and would be upset by rows left over from an earlier register that writes to the same one.
TEST_P(RegistersTest, EveryRegisterSavesListsEditsAndDeletesAnEntry)
{
    for (const RegisterDef *def : EditedRegisters()) {
        SCOPED_TRACE(def->code.toStdString());
        RowSet entry = filledEntry(*def);
        // 0 marks an entry not saved yet; after the save the same call must give the id of the new
        // row.
        EXPECT_EQ(RegisterEntryId(*def, entry), 0);
        if (def->hasDepartment()) {
            EXPECT_EQ(entry.text(0, def->deptName), S("采购部"));
        } else {
            EXPECT_FALSE(entry.hasColumn(def->deptCode));
        }
        // The result is the column that failed, or an empty text when all checks pass. The
        // recorded messages are added so that a failure also shows what the user would have been
        // told.
        ASSERT_EQ(FailingRegisterCheck(*def, entry), QString()) << m_said.texts.join(u'|').toStdString();
        SaveRegisterEntry(db(), *def, m_admin, entry);
        const long long id = RegisterEntryId(*def, entry);
        ASSERT_GT(id, 0);
        // The operator is put in by the save from the login, and the caller's row set is updated
        // with it.
        if (!def->operatorColumn.isEmpty()) {
            EXPECT_EQ(entry.text(0, def->operatorColumn), m_admin.UserDisplayName);
        }

        // The range begins and ends on the same day, so this also shows that the last day of a
        // range is included.
        const RowSet listed = ListRegister(db(), *def, m_admin, around(*def, entry));
        ASSERT_EQ(listed.rowCount(), 1);
        EXPECT_EQ(listed.integer(0, def->key), id);

        // An edit updates the same row; the reloaded entry holds what was saved.
        const QString column = def->checks.last().kind == RegisterCheckKind::Required ? def->checks.last().column
                                                                                       : def->dates.first().column;
        // The column to edit follows from the register's last check: if that is a required one,
        // its column becomes 改过, otherwise the first date column becomes 1 March 2026. Both differ
        // from what filledEntry put there, so an edit that is not stored is noticed.
        const QVariant changed = def->checks.last().kind == RegisterCheckKind::Required
                                     ? QVariant(S("改过"))
                                     : QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        entry.setValue(0, column, changed);
        SaveRegisterEntry(db(), *def, m_admin, entry);
        // The unchanged id and the count of 1 belong together: a second insert would break the
        // count even if the id in the entry stayed.
        EXPECT_EQ(RegisterEntryId(*def, entry), id);
        EXPECT_EQ(count(*def), 1);
        const RowSet back = LoadRegisterEntry(db(), *def, m_admin, id);
        EXPECT_EQ(back.value(0, column), changed);

        // The result tells whether a row was removed, so deleting the same id again gives false
        // and does not throw.
        EXPECT_TRUE(DeleteRegisterEntry(db(), *def, id));
        EXPECT_FALSE(DeleteRegisterEntry(db(), *def, id));
        EXPECT_EQ(count(*def), 0);
    }
}

// All checked columns start out null and are mended one by one in the declared order. With checks
// on a and then b, the first call must name a, the call after a is filled must name b, and the
// last one none. A check run out of turn would name a column too early.
TEST_P(RegistersTest, EachRegistersChecksRunInTheirOrder)
{
    for (const RegisterDef *def : EditedRegisters()) {
        SCOPED_TRACE(def->code.toStdString());
        RowSet entry = filledEntry(*def);
        for (const RegisterCheck &c : def->checks)
            entry.setValue(0, c.column, QVariant());
        for (const RegisterCheck &c : def->checks) {
            // Each round expects exactly one message, so those of the round before have to go
            // first.
            m_said.clear();
            ASSERT_EQ(FailingRegisterCheck(*def, entry), c.column);
            // The wording depends on the kind of check: choose a value, fill one in, or not be
            // zero. The caption comes from the check's own declaration.
            const QString expected = c.kind == RegisterCheckKind::Chosen   ? S("请先选择[") + c.caption + S("]！")
                                     : c.kind == RegisterCheckKind::Required ? S("请先填写[") + c.caption + S("]！")
                                                                             : S("[") + c.caption + S("]不能为零！");
            EXPECT_EQ(m_said.texts, QStringList{expected});
            // The null from the start has already failed above; an explicit 0 must fail as well,
            // and 1 lets the loop go on to the next check.
            if (c.kind == RegisterCheckKind::NonZero) {
                entry.setValue(0, c.column, QVariant::fromValue(Decimal(0)));
                EXPECT_EQ(FailingRegisterCheck(*def, entry), c.column);
                entry.setValue(0, c.column, QVariant::fromValue(Decimal(1)));
            } else {
                // Blanks pass a required text; a zero passes a required number.
                entry.setValue(0, c.column,
                               c.kind == RegisterCheckKind::Chosen ? QVariant(S("01"))
                               : entry.columns()[entry.indexOf(c.column)].type == FieldType::Number
                                   ? QVariant::fromValue(Decimal(0))
                                   : QVariant(S(" ")));
            }
        }
        EXPECT_EQ(FailingRegisterCheck(*def, entry), QString());
    }
}

// Every case lists one register between 1 and 5 March 2026 and compares the number of rows, so the
// stored rows are chosen such that a wrong rule changes the count.
TEST_P(RegistersTest, ListConditions)
{
    const RegisterDef &training = *FindRegisterDef(QStringLiteral("YGPXJL"));
    RegisterDef conditioned = training; // a condition applies where the register has a condition code
    // The condition code is set on a copy, so the same bound condition can be tried with and
    // without one: without it all 3 rows come back, with it only the 1 that matches.
    conditioned.conditionCode = QStringLiteral("GSP_YGPXJL");
    const RegisterDef &writeOff = *FindRegisterDef(QStringLiteral("BHGQXBSSPB"));
    const RegisterDef &accidents = *FindRegisterDef(QStringLiteral("QXZLSGDCCLBGJL"));
    const RegisterDef &events = *FindRegisterDef(QStringLiteral("QXBLSJBGJL"));
    const RegisterDef &readings = *FindRegisterDef(QStringLiteral("WSDJLB"));
    // Three of the four rows lie in the range; 王五 is one day late. Department 01 therefore gives 2
    // rows, 张三 and the one of 0101. The apostrophe in O'Brien is doubled here for SQL, while the
    // cases pass it as a bound value.
    db().execute(S("insert into GSP_YGPXJL(BMBM, XM, PXSJ) values ('01', '张三', '2026-03-01 00:00:00'), "
                   "('0101', 'O''Brien', '2026-03-05 00:00:00'), ('02', '张三丰', '2026-03-05 00:00:00'), "
                   "('01', '王五', '2026-03-06 00:00:00')"));
    // 张 stands at the start of one name and at the end of another, so a search by contained text
    // finds 2, where one by beginning would find 1.
    db().execute(S("insert into GSP_BHGQXBSSPB(BMBM, FZR, BGRQ) values ('01', '张三', '2026-03-02 00:00:00'), "
                   "('02', '李张', '2026-03-02 00:00:00'), ('01', '王五', '2026-03-02 00:00:00')"));
    db().execute(S("insert into GSP_QXZLSGDCCLBGJL(BMBM, BGRQ) values ('01', '2026-03-02 00:00:00'), "
                   "('02', '2026-03-02 00:00:00')"));
    // This register has no department, so even a user with an empty scope must see the row.
    db().execute(S("insert into GSP_QXBLSJBGJL(FSRQ) values ('2026-03-02 00:00:00')"));
    // The four readings sit on both sides of each bound. 00:00:00 on the 1st and 23:30 on the 5th
    // count; midnight of the 6th and the last second of February do not.
    db().execute(S("insert into GSP_WSDJLB(HouseCode, RecordTime) values ('01', '2026-03-01 00:00:00'), "
                   "('01', '2026-03-05 23:30:00'), ('01', '2026-03-06 00:00:00'), ('01', '2026-02-28 23:59:59')"));
    // "%" as dept stands for all departments the user may see. extra holds a condition with
    // question marks together with the values bound to them, and rows is the expected count.
    struct Case {
        const char *what;
        const RegisterDef *def;
        LoginContext ctx;
        const char *dept;
        QStringList filters;
        SqlCondition extra;
        int rows;
    };
    const LoginContext admin = m_admin;
    // In the case with "or", 王五 meets the condition but lies outside the range. The condition has
    // to be joined as one bracketed whole, or its "or" could reach past the dates; 2 rows instead
    // of 1 would show that.
    const Case cases[] = {
        {"全部 for the administrator", &training, admin, "%", {""}, {}, 3},
        {"no condition without a condition code", &training, admin, "%", {""}, {S("XM = ?"), {S("O'Brien")}}, 3},
        {"a department and its sub-departments", &training, admin, "01", {""}, {}, 2},
        {"a sub-department alone", &training, admin, "0101", {""}, {}, 1},
        {"全部 keeps to the user's departments", &training, Clerk(S("'01','0101'")), "%", {""}, {}, 2},
        {"a user without departments sees nothing", &training, Clerk(QString()), "%", {""}, {}, 0},
        {"the name matches whole", &training, admin, "%", {S("张三")}, {}, 1},
        {"a bound condition value", &conditioned, admin, "%", {""}, {S("XM = ?"), {S("O'Brien")}}, 1},
        {"a condition holding or stays within the range", &conditioned, admin, "%", {""},
         {S("XM = ? or XM = ?"), {S("王五"), S("张三")}}, 1},
        {"the person in charge contains the text", &writeOff, admin, "%", {S("张")}, {}, 2},
        {"a wildcard in the text matches literally", &writeOff, admin, "%", {S("%")}, {}, 0},
        {"accidents keep to the department box", &accidents, admin, "02", {}, {}, 1},
        {"accidents keep to the user's scope", &accidents, Clerk(S("'01'")), "%", {}, {}, 1},
        {"adverse events for every user", &events, Clerk(QString()), "%", {}, {}, 1},
        {"readings of both whole days", &readings, admin, "%", {}, {}, 2},
    };
    for (const Case &c : cases) {
        RegisterQuery q;
        q.from = QDate(2026, 3, 1);
        q.to = QDate(2026, 3, 5);
        q.dept = S(c.dept);
        q.filterTexts = c.filters;
        q.extra = c.extra;
        EXPECT_EQ(ListRegister(db(), *c.def, c.ctx, q).rowCount(), c.rows) << c.what;
    }
    // The print texts of a register whose date holds a time carry the day's bounds.
    EXPECT_EQ(RegisterFromText(readings, QDate(2026, 3, 1)), S("2026-03-01 00:00:00"));
    // The last day ends at 23:59:59 where the date column holds a time; a register with plain
    // dates, as in the next line, prints the day alone.
    EXPECT_EQ(RegisterToText(readings, QDate(2026, 3, 5)), S("2026-03-05 23:59:59"));
    EXPECT_EQ(RegisterToText(training, QDate(2026, 3, 5)), S("2026-03-05"));
    // The indented department name keeps its four blanks on one register and loses them on the
    // other. For a register without departments the variable comes back invalid, not as an empty
    // text.
    EXPECT_EQ(RegisterReportVariable(training, S("部门"), {}, {}, S("    一科"), {}).toString(), S("    一科"));
    EXPECT_EQ(RegisterReportVariable(writeOff, S("部门"), {}, {}, S("    一科"), {}).toString(), S("一科"));
    EXPECT_FALSE(RegisterReportVariable(events, S("部门"), {}, {}, S("x"), {}).isValid());
}

TEST_P(RegistersTest, ConditionItemsNameColumnsTheListReads)
{
    for (const RegisterDef &def : RegisterDefs()) {
        if (def.conditionCode.isEmpty())
            continue;
        SCOPED_TRACE(def.code.toStdString());
        const QList<ConditionItem> items = LoadConditionItems(db(), def.conditionCode);
        // An empty set of items would let the loops below pass without having looked at anything.
        EXPECT_FALSE(items.isEmpty());
        const TableDef *t = Catalogue::builtIn().table(def.table);
        if (def.isDocumentRegister()) {
            // A document register's items name its header as Z and its devices as S.
            const TableDef *goods = Catalogue::builtIn().table(u"BM_SP");
            for (const ConditionItem &i : items) {
                // The declaration itself names the items its list does not offer, so these need no
                // matching column.
                if (def.document.conditionLeftOut.contains(i.zd))
                    continue;
                // Drops the two characters of the prefix, so Z.BMBM is looked up as BMBM; the
                // prefix then decides which of the two tables must have the column.
                const QString column = i.zd.mid(2);
                EXPECT_TRUE((i.zd.startsWith(u"Z.") && t->column(column)) || (i.zd.startsWith(u"S.") && goods->column(column)))
                    << i.zd.toStdString();
            }
            continue;
        }
        // A joined list's items name the joined table's columns as S.x.
        for (const ConditionItem &i : items) {
            // Takes the part after the last dot, so S.SPMC becomes SPMC and a name without a dot
            // stays whole. The column may belong to the register's table or to the joined columns,
            // the latter compared without regard to case.
            const QString column = def.join.isEmpty() ? i.zd : i.zd.section(u'.', -1);
            EXPECT_TRUE(t->column(column) || def.join.columns.contains(column, Qt::CaseInsensitive)) << i.zd.toStdString();
        }
    }
}

TEST_P(RegistersTest, DeviceLookupFillsTheRegistersColumns)
{
    const RegisterDef &nonconforming = *FindRegisterDef(QStringLiteral("BHGQXCLJL"));
    const RegisterDef &service = *FindRegisterDef(QStringLiteral("QXSHFWJL"));
    struct Case {
        const char *text;
        bool typed;
        int found;
    };
    // A text not marked as typed has to be the whole device code, so SY finds none. A typed one is
    // also sought in pinyin, bar code and name, where SY finds both devices; a percent sign is
    // taken literally and finds none.
    for (const Case &c : {Case{"A1", false, 1}, Case{"SY", false, 0}, Case{"SY", true, 2}, Case{"690001", true, 1},
                          Case{"输液泵", true, 1}, Case{"%", true, 0}})
        EXPECT_EQ(FindRegisterDevices(db(), S(c.text), c.typed).rowCount(), c.found) << c.text;
    const RowSet devices = FindRegisterDevices(db(), S("A1"), false);
    RowSet entry = LoadRegisterEntry(db(), nonconforming, m_admin, 0);
    FillRegisterDevice(nonconforming, entry, devices, 0);
    // The values land under the register's own column names, which need not be those of the
    // device: 100支/箱 comes from BZGG and goes to CPBZ, 甲公司 comes from GHSMC and goes to GHDW.
    for (const auto &[column, value] : {std::pair{"SPBM", "A1"}, {"SPMC", "输液器"}, {"CLMC", "PVC"}, {"PZWH", "准1"},
                                        {"CPBZ", "100支/箱"}, {"GHDW", "甲公司"}, {"JLDW", "支"}})
        EXPECT_EQ(entry.text(0, QString::fromLatin1(column)), S(value)) << column;
    EXPECT_EQ(entry.decimal(0, u"SL"), Decimal(1));
    RowSet other = LoadRegisterEntry(db(), service, m_admin, 0);
    FillRegisterDevice(service, other, devices, 0);
    EXPECT_EQ(other.text(0, u"ZCZH"), S("械注1"));
    // Filling must skip what a register does not have, and not add the column to the entry.
    EXPECT_FALSE(other.hasColumn(u"JLDW"));
}

TEST_P(RegistersTest, RememberedListsOfferWhatIsStored)
{
    const RegisterDef &destruction = *FindRegisterDef(QStringLiteral("BFQXXHB"));
    const RegisterDef &readings = *FindRegisterDef(QStringLiteral("WSDJLB"));
    db().execute(S("insert into GSP_BFQXXHB(BMBM, XHFS) values ('01', '焚烧'), ('02', '深埋'), ('01', '焚烧'), ('01', '')"));
    db().execute(S("insert into GSP_WSDJLB(HouseCode, DeviceName) values ('01', '冷库'), ('02', '阴凉库'), ('01', '常温库')"));
    // 焚烧 is stored twice and offered once, and the empty text is left out. The expected order is
    // that of the character codes, not of entry: 深埋 was stored after 焚烧.
    EXPECT_EQ(RegisterDistinctValues(db(), destruction, S("XHFS")), (QStringList{S("深埋"), S("焚烧")}));
    // The fourth argument narrows the values to one HouseCode, so 阴凉库 of 02 is missing.
    EXPECT_EQ(RegisterDistinctValues(db(), readings, S("DeviceName"), S("01")), (QStringList{S("冷库"), S("常温库")}));
    // A typed new method is offered next time.
    RowSet entry = filledEntry(destruction);
    entry.setValue(0, u"XHFS", S("化学处理"));
    SaveRegisterEntry(db(), destruction, m_admin, entry);
    EXPECT_TRUE(RegisterDistinctValues(db(), destruction, S("XHFS")).contains(S("化学处理")));
    // The column's name goes into the statement as text, so anything but a plain column of the
    // register has to be refused with an exception.
    EXPECT_THROW(RegisterDistinctValues(db(), destruction, S("XHFS from BM_SP --")), std::invalid_argument);
}

TEST_P(RegistersTest, ASignedWriteOffLocksForEveryoneButTheSigner)
{
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("BHGQXBSSPB"));
    EXPECT_EQ(RegisterSignatureColumn(def), S("FZR"));
    RowSet entry = filledEntry(def);
    // filledEntry has put a text into the signature column as into any other, so it is emptied to
    // get an unsigned entry.
    entry.setValue(0, u"FZR", QVariant());
    EXPECT_FALSE(RegisterEntryLocked(def, entry, S("李四")));
    entry.setValue(0, u"FZR", S("张三"));
    SaveRegisterEntry(db(), def, m_admin, entry);
    // The lock is asked of the reloaded entry, which shows that the stored signature decides and
    // not a value left in memory.
    const RowSet back = LoadRegisterEntry(db(), def, m_admin, RegisterEntryId(def, entry));
    EXPECT_TRUE(RegisterEntryLocked(def, back, S("李四")));
    EXPECT_FALSE(RegisterEntryLocked(def, back, S("张三")));
    // The same row under another declaration is not locked, although it holds a signature: the
    // lock belongs to the register.
    EXPECT_FALSE(RegisterEntryLocked(*FindRegisterDef(QStringLiteral("BHGQXCLJL")), back, S("李四")));
}

TEST_P(RegistersTest, AReadingTakesTheServersTimeAndALongNameIsRefusedAlike)
{
    const RegisterDef &def = *FindRegisterDef(QStringLiteral("WSDJLB"));
    // Two minutes of slack: the sampled time has its seconds cut to zero, which can put it up to
    // 59 seconds back, and the rest allows for a small difference between the clocks.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
    RowSet entry = filledEntry(def);
    const QDateTime sampled = entry.dateTime(0, u"RecordTime");
    EXPECT_GE(sampled, before);
    EXPECT_EQ(sampled.time().second(), 0);
    EXPECT_EQ(m_admin.WorkingDate, sampled.date()); // the server's date became the working date

    struct Case {
        const char *column;
        const char *caption;
    };
    // The two names reach the row by different ways, the recorder through the entry and the
    // operator through the login. Each is tried with 12 characters where 10 fit, and both must be
    // refused in the same manner.
    for (const Case &c : {Case{"Recorder", "记录员"}, Case{"Operator", "操作员"}}) {
        // Each attempt works on its own copy, so the good entry can still be saved afterwards.
        RowSet attempt = entry;
        LoginContext who = m_admin;
        if (QByteArray(c.column) == "Operator")
            who.UserDisplayName = S("一二三四五六七八九十十一");
        else
            attempt.setValue(0, u"Recorder", S("一二三四五六七八九十十一"));
        try {
            SaveRegisterEntry(db(), def, who, attempt);
            // Reached only if nothing was thrown. It does not end the test, so the other column is
            // still tried.
            ADD_FAILURE() << c.column << " over 10 characters was saved";
        } catch (const RegisterSaveError &e) {
            EXPECT_TRUE(e.reason().contains(S(c.caption))) << e.reason().toStdString();
            EXPECT_TRUE(e.reason().contains(u"10")) << e.reason().toStdString();
        }
        EXPECT_EQ(count(def), 0) << c.column;
        // A refused save leaves the recorder in the entry as the user had it, the overlong text
        // included, so nothing typed is lost.
        EXPECT_EQ(attempt.text(0, u"Recorder"), QByteArray(c.column) == "Operator" ? entry.text(0, u"Recorder")
                                                                                   : S("一二三四五六七八九十十一"));
    }

    SaveRegisterEntry(db(), def, m_admin, entry);
    const QDateTime firstStamp = entry.dateTime(0, u"AddTime");
    EXPECT_GE(firstStamp, before);
    // Reads the table directly, past the register's own loading, to show that the times in the
    // entry are the ones stored.
    const RowSet stored = db().select(QStringLiteral("select AddTime, RecordTime from GSP_WSDJLB"));
    EXPECT_EQ(DateTimeFromVariant(stored.value(0, u"AddTime")), firstStamp);
    EXPECT_EQ(DateTimeFromVariant(stored.value(0, u"RecordTime")), sampled);
    // Another save stamps the reading again.
    db().execute(QStringLiteral("update GSP_WSDJLB set AddTime = '2000-01-01 00:00:00'"));
    SaveRegisterEntry(db(), def, m_admin, entry);
    // The stamp was first set back to the year 2000, since two saves in quick succession could
    // carry the same time and hide a stamp that was not renewed.
    EXPECT_GE(DateTimeFromVariant(db().scalar(QStringLiteral("select AddTime from GSP_WSDJLB"))), firstStamp);
}

TEST_P(RegistersTest, ThePersonalFileListsOneWholeNameWithinTheUsersDepartments)
{
    const RegisterDef &file = *FindRegisterDef(QStringLiteral("YGJKDA"));
    // The personal file only lists; editorOf leads to the register that writes the entries, and
    // both must use the same table.
    EXPECT_EQ(FindRegisterDef(file.editorOf)->table, file.table);
    EXPECT_EQ(PersonalFileStart(QDate(2026, 3, 5)), QDate(2026, 1, 1));
    // The first two rows are 张三 in different departments, with the later date stored first. The
    // others test the edges: a longer name that begins alike, and a date one day before the start
    // of the year.
    db().execute(S("insert into GSP_YGJKJCJL(BMBM, XM, JCRQ) values ('01', '张三', '2026-02-01 00:00:00'), "
                   "('02', '张三', '2026-01-01 00:00:00'), ('01', '张三丰', '2026-02-01 00:00:00'), "
                   "('01', '张三', '2025-12-31 00:00:00')"));
    RegisterQuery q;
    q.from = PersonalFileStart(QDate(2026, 3, 5));
    q.to = QDate(2026, 3, 5);
    q.filterTexts = {QString()};
    // Starts at -1 so that the 0 expected below can only come from the call, which gives the
    // position of the filter left empty.
    int failed = -1;
    EXPECT_FALSE(RegisterQueryReady(file, q, &failed));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(m_said.texts, QStringList{S("请先填写[姓名]！")});
    struct Case {
        const char *name;
        LoginContext ctx;
        int rows;
    };
    // The administrator finds both rows of 张三 in the range, the clerk of 01 only one, and a user
    // without departments none. 张 alone gives 0 because the name must match whole.
    for (const Case &c : {Case{"张三", m_admin, 2}, Case{"张", m_admin, 0}, Case{"张三", Clerk(S("'01'")), 1},
                          Case{"张三", Clerk(QString()), 0}}) {
        q.filterTexts = {S(c.name)};
        ASSERT_TRUE(RegisterQueryReady(file, q));
        const RowSet rows = ListRegister(db(), file, c.ctx, q);
        EXPECT_EQ(rows.rowCount(), c.rows) << c.name << ' ' << c.ctx.UserQX_BM.toStdString();
        if (rows.rowCount() == 2) { // in the order of the check dates
            EXPECT_LT(rows.dateTime(0, u"JCRQ"), rows.dateTime(1, u"JCRQ"));
        }
    }
}

// Without this the TEST_P bodies above would be defined but not run.
INSTANTIATE_TEST_SUITE_P(Kinds, RegistersTest, kBothKinds, KindName);

} // namespace

namespace {

// Every register's print code names a delivered format; the table formats show the register's
// listed columns as its declaration has them.
TEST(RegisterDeclarations, EveryPrintCodeHasItsDeliveredFormat)
{
    // The delivered list of formats leads from the short name, which a declaration carries as its
    // print code, to the full name, which is both folder and file name of the format.
    const RowSet names = ReadRowFile(QStringLiteral(":/seed/formal/GSP_BB.dat")).rows;
    for (const RegisterDef &def : RegisterDefs()) {
        if (def.printCode.isEmpty())
            continue; // a register printed as the quick table only
        SCOPED_TRACE(def.code.toStdString());
        QString full;
        for (int r = 0; r < names.rowCount(); ++r)
            if (names.text(r, u"ShortName") == def.printCode)
                full = names.text(r, u"FullName");
        ASSERT_FALSE(full.isEmpty());
        // MEDDESK_WRITE_FORMATS=1 lays the generated formats out into the sources, for after a
        // change of the declarations or the table layout.
        // A register whose entries another editor writes keeps its format once laid out.
        const QString target = QStringLiteral(MEDDESK_SOURCE_DIR "/resources/printformats/PrintFormatGSP/%1/%1.mpf").arg(full);
        if (qEnvironmentVariableIsSet("MEDDESK_WRITE_FORMATS")
            && (def.hook != RegisterHook::OutsideEditor || !QFile::exists(target))) {
            QFile out(target);
            // Truncating matters when the new text is shorter than the old one, whose end would
            // otherwise remain in the file.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(RegisterPrintFormat(def).toText());
            continue; // compared at the next build, which takes the written files in
        }
        QFile f(QStringLiteral(":/printformats/PrintFormatGSP/%1/%1.mpf").arg(full));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_NO_THROW(PrintFormat::parse(text));
        // A format of an outside editor's register only has to parse, while every other must equal
        // the generated text byte for byte. A changed declaration therefore fails here until its
        // format is written anew.
        if (def.hook != RegisterHook::OutsideEditor) {
            EXPECT_EQ(text, RegisterPrintFormat(def).toText());
        }
    }
}

} // namespace
