/*
 * Ages or damages an account set, upgrades it and checks that it meets the built-in catalogue
 * again, that its data stays and that a repeated run finds nothing left to do. RunUpgrade takes in
 * scripts, the comparison with the catalogue, number rounding, the navigator pages and the version
 * stamp; quick() leaves the scripts out, so that the other steps can be seen alone. An account set
 * keeps its own copy of the catalogue in GG_TB_ZB and GG_TB_MX, which has to change together with
 * the real tables.
 */
#include "accounts/AccountSets.h"
#include "accounts/Upgrade.h"
#include "base/Decimal.h"
#include "base/ProgramFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// Null gets a mark of its own, so it differs from a blank text. Bytes are written as hex because
// decoding them as text could make two different values look alike.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("∅");
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

// Every table of the catalogue that the database holds: its columns (with their types on the
// server kind) and its rows, in a form two states can be compared by.
QStringList snapshot(Connection &db)
{
    QStringList out;
    QHash<QString, QString> types;
    // The server's types are gathered in one query, keyed table.column, so a type or width changed
    // by an upgrade shows in the snapshot. On the file kind the hash stays empty and each column
    // simply ends in a colon.
    if (db.kind() == DBKind::Server) {
        const RowSet rs = db.select(QStringLiteral("select table_name, column_name, data_type, character_maximum_length "
                                                   "from information_schema.columns where table_schema=current_schema()"));
        for (int r = 0; r < rs.rowCount(); ++r)
            types.insert(rs.text(r, u"table_name") + u'.' + rs.text(r, u"column_name"),
                         rs.text(r, u"data_type") + cellText(rs.value(r, u"character_maximum_length")));
    }
    // Going through the catalogue fixes the order of tables. One that does not exist adds no
    // lines, so its creation later shows as new ones.
    for (const TableDef &t : Catalogue::builtIn().tables()) {
        if (!db.tableExists(t.name))
            continue;
        QStringList cols = db.columnNames(t.name);
        // The server reports unquoted names in lower case, so the table name is lowered to match
        // the keys above. A column that finds no key gets an empty type.
        for (QString &c : cols)
            c += u':' + types.value(t.name.toLower() + u'.' + c);
        out << t.name + u'(' + cols.join(u',') + u')';
        const RowSet rs = db.select(QStringLiteral("select * from ") + t.name);
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                cells << cellText(rs.value(r, c));
            rows << t.name + u':' + cells.join(u'|');
        }
        std::sort(rows.begin(), rows.end());
        out << rows;
    }
    return out;
}

// The lines of two snapshots that differ, for a readable failure.
QStringList difference(const QStringList &a, const QStringList &b)
{
    // Lines only in a get a minus, lines only in b a plus. Since contains() looks at neither order
    // nor count, two lists that differ only there give an empty result although they are unequal.
    // At most 20 lines are kept, with the minus ones first.
    QStringList out;
    for (const QString &l : a)
        if (!b.contains(l))
            out << u'-' + l;
    for (const QString &l : b)
        if (!a.contains(l))
            out << u'+' + l;
    return out.mid(0, 20);
}

// Gives each test an account set and helpers that age it. dropColumn and dropTable also remove the
// matching rows of the catalogue copy, since an older account set would lack both.
class Upgrade : public AccountSetTest {
protected:
    // Setting scripts to an empty list means no scripts at all, whereas leaving it alone runs the
    // built-in ones, more than a thousand statements.
    UpgradeOptions quick(const QString &mark = {})
    {
        UpgradeOptions o;
        o.scripts = QList<UpgradeScript>{};
        o.mark = mark;
        return o;
    }
    // Reads the stamp by plain SQL and not through ReadVersionStamp, so the check does not lean on
    // the code under test. The column has to exist.
    QString stamp() { return db().scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(); }
    bool copyHas(const QString &table, const QString &column)
    {
        return db().exists(QStringLiteral("select 1 from GG_TB_MX where upper(TableName)=upper(?) and upper(MC)=upper(?)"),
                           {table, column});
    }
    // Names cannot be bound as parameters in alter table and are put into the statement itself.
    // The delete compares them exactly, so they have to be written as in the copy.
    void dropColumn(const QString &table, const QString &column)
    {
        db().execute(QStringLiteral("alter table %1 drop column %2").arg(table, column));
        db().execute(QStringLiteral("delete from GG_TB_MX where TableName=? and MC=?"), {table, column});
    }
    void dropTable(const QString &table)
    {
        db().execute(QStringLiteral("drop table ") + table);
        db().execute(QStringLiteral("delete from GG_TB_MX where TableName=?"), {table});
        db().execute(QStringLiteral("delete from GG_TB_ZB where TableName=?"), {table});
    }
};

} // namespace

// A set built from the catalogue must already be what an upgrade produces. If this fails after a
// catalogue change, the scripts and the catalogue disagree, and the printed lines show where.
TEST_P(Upgrade, OnANewAccountSetTheWholeRunChangesNothing)
{
    Connection zt(QStringLiteral("ZTConnection"));
    OpenSystemDatabase(zt);
    const int masterRows = zt.scalar(QStringLiteral("select count(*) from TB_MX")).toInt()
                           + zt.scalar(QStringLiteral("select count(*) from TB_ZB")).toInt();
    const QStringList before = snapshot(db());

    const UpgradeResult result = RunUpgrade(db(), &zt);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.oldStamp, kSoftVersion);
    // Proves that the scripts really ran; with none sent, an unchanged snapshot would mean little.
    // Failed statements are not checked, as scripts may hold forms that one kind rejects.
    EXPECT_GT(result.scripts.sent, 1000);
    EXPECT_EQ(result.scripts.skipped, 0);
    EXPECT_FALSE(result.changes.any()) << result.changes.tablesCreated.join(u',').toStdString()
                                       << result.changes.columnsAdded.join(u',').toStdString();
    EXPECT_TRUE(result.alignFailures.isEmpty()) << result.alignFailures.join(u'\n').toStdString();
    const QStringList after = snapshot(db());
    EXPECT_EQ(before, after) << difference(before, after).join(u'\n').toStdString();
    EXPECT_EQ(zt.scalar(QStringLiteral("select count(*) from TB_MX")).toInt()
                  + zt.scalar(QStringLiteral("select count(*) from TB_ZB")).toInt(),
              masterRows);
}

// Upgrades three times. The first run has the scripts, which may restore the missing parts before
// the comparison does, so only the outcome is checked. The second has none, so its lists name
// exactly what the comparison added. The third has to find nothing.
TEST_P(Upgrade, AddsAMissingTableAndColumnKeepsTheDataAndStampsOnceThenChangesNothing)
{
    db().execute(QStringLiteral("insert into BM_SP(BM,MC,XHGG) values('S1','器械一','10ml')"));
    db().execute(QStringLiteral("insert into BM_DQ(BM,MC,FL,QY_FLAG) values('001','华东','*','T')"));
    dropColumn(QStringLiteral("BM_SP"), QStringLiteral("GLFL"));
    dropTable(QStringLiteral("GSP_SBXX"));
    db().execute(QStringLiteral("update GG_XTBL set SoftVersion='Ver17.0101'"));

    const UpgradeResult first = RunUpgrade(db(), nullptr);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.oldStamp, QStringLiteral("Ver17.0101"));
    EXPECT_TRUE(db().tableExists(QStringLiteral("GSP_SBXX")));
    EXPECT_TRUE(db().columnNames(QStringLiteral("BM_SP")).contains(QStringLiteral("GLFL"), Qt::CaseInsensitive));
    EXPECT_TRUE(copyHas(QStringLiteral("BM_SP"), QStringLiteral("GLFL")));
    EXPECT_TRUE(copyHas(QStringLiteral("GSP_SBXX"), Catalogue::builtIn().table(u"GSP_SBXX")->columns.first().name));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from GG_TB_ZB where TableName='GSP_SBXX'")));
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_SP where BM='S1'")).toString(), QStringLiteral("器械一"));
    EXPECT_EQ(db().scalar(QStringLiteral("select XHGG from BM_SP where BM='S1'")).toString(), QStringLiteral("10ml"));
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_DQ where BM='001'")).toString(), QStringLiteral("华东"));
    EXPECT_EQ(stamp(), kSoftVersion);

    // The table and column are found by the comparison alone as well.
    dropColumn(QStringLiteral("BM_DQ"), QStringLiteral("JP"));
    dropTable(QStringLiteral("GG_CXTJ"));
    const UpgradeResult compared = RunUpgrade(db(), nullptr, quick());
    ASSERT_TRUE(compared.ok);
    EXPECT_EQ(compared.changes.tablesCreated, QStringList{QStringLiteral("GG_CXTJ")});
    EXPECT_EQ(compared.changes.columnsAdded, QStringList{QStringLiteral("BM_DQ.JP")});
    // One row for column JP, one for each column of GG_CXTJ and one for that table itself.
    EXPECT_EQ(compared.changes.copyRowsAdded, 1 + Catalogue::builtIn().table(u"GG_CXTJ")->columns.size() + 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_DQ where BM='001'")).toString(), QStringLiteral("华东"));

    // A second run finds its work done.
    const QStringList before = snapshot(db());
    const UpgradeResult second = RunUpgrade(db(), nullptr);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.oldStamp, kSoftVersion);
    EXPECT_FALSE(second.changes.any());
    const QStringList after = snapshot(db());
    EXPECT_EQ(before, after) << difference(before, after).join(u'\n').toStdString();
}

TEST_P(Upgrade, NarrowTextColumnsAreWidenedToTheCatalogue)
{
    const ColumnDef *mc = Catalogue::builtIn().table(u"BM_DQ")->column(u"MC");
    // Keeps the test meaningful: if the catalogue's own width fell to 20, there would be nothing
    // to widen.
    ASSERT_TRUE(mc && mc->type == u"varchar" && mc->width > 20);
    const ColumnDef *scope = Catalogue::builtIn().table(u"GG_XTBL")->column(u"JYFW");
    ASSERT_TRUE(scope && scope->type == u"text");
    // Only the server has real widths to narrow. The copy's rows are narrowed on both kinds, which
    // is why copyRowsChanged is 2 on both while columnsWidened is empty on the file kind.
    if (GetParam() == DBKind::Server) {
        db().execute(QStringLiteral("alter table BM_DQ alter column MC type varchar(20)"));
        db().execute(QStringLiteral("alter table GG_XTBL alter column JYFW type varchar(255)"));
    }
    db().execute(QStringLiteral("update GG_TB_MX set KD=20 where TableName='BM_DQ' and MC='MC'"));
    db().execute(QStringLiteral("update GG_TB_MX set LX='varchar', KD=255 where TableName='GG_XTBL' and MC='JYFW'"));
    db().execute(QStringLiteral("insert into BM_DQ(BM,MC,FL,QY_FLAG) values('002','西南','*','T')"));

    const CatalogueChanges changes = AlignWithCatalogue(db(), Catalogue::builtIn());
    EXPECT_EQ(changes.copyRowsChanged, 2);
    if (GetParam() == DBKind::Server) {
        EXPECT_EQ(changes.columnsWidened, (QStringList{QStringLiteral("BM_DQ.MC"), QStringLiteral("GG_XTBL.JYFW")}));
        EXPECT_EQ(db().scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                             "where table_name='bm_dq' and column_name='mc'"))
                      .toInt(),
                  mc->width);
        EXPECT_EQ(db().scalar(QStringLiteral("select data_type from information_schema.columns "
                                             "where table_name='gg_xtbl' and column_name='jyfw'"))
                      .toString(),
                  QStringLiteral("text"));
    } else {
        EXPECT_TRUE(changes.columnsWidened.isEmpty()); // the file kind keeps no widths
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select KD from GG_TB_MX where TableName='BM_DQ' and MC='MC'")).toInt(), mc->width);
    EXPECT_EQ(db().scalar(QStringLiteral("select LX from GG_TB_MX where TableName='GG_XTBL' and MC='JYFW'")).toString(),
              QStringLiteral("text"));
    EXPECT_EQ(db().scalar(QStringLiteral("select MC from BM_DQ where BM='002'")).toString(), QStringLiteral("西南"));
    EXPECT_FALSE(AlignWithCatalogue(db(), Catalogue::builtIn()).any());
}

TEST_P(Upgrade, OldStampsRunTheirStepsAndEveryRunStamps)
{
    // The steps still run at Ver16.0126 and no longer at Ver16.0127; a blank or absent stamp
    // counts as old. Mark 1 forces them on a newer stamp but mark 10 does not, so the mark is not
    // matched by its first character. After the case that drops SoftVersion the next one updates
    // that column, so the upgrade in between has to restore it.
    struct Case {
        const char *stamp; // null: the options row has no SoftVersion column
        const char *mark;
        bool runs;
    } cases[] = {
        {"Ver16.0126", "", true},  {"Ver16.0127", "", false}, {"Ver18.0312", "1", true},
        {nullptr, "", true},       {"", "", true},            {"Ver17.0514", "10", false},
    };
    const QString reduce = QStringLiteral("输入焦点定位：调减");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stamp ? c.stamp : "no column");
        // The hot key row is put back to its old form each time, because a case whose steps ran
        // has rewritten it.
        db().execute(QStringLiteral("delete from GG_KEY_HOT where XH=9999"));
        db().execute(QStringLiteral("insert into GG_KEY_HOT(XH,ITEM,CTRL,KEY_LIST) values(9999,?,'F',?)"),
                     {reduce, QStringLiteral("–")});
        if (c.stamp) {
            db().execute(QStringLiteral("update GG_XTBL set SoftVersion=?"), {QString::fromUtf8(c.stamp)});
            EXPECT_EQ(ReadVersionStamp(db()), QString::fromUtf8(c.stamp));
        } else {
            dropColumn(QStringLiteral("GG_XTBL"), QStringLiteral("SoftVersion"));
            EXPECT_EQ(ReadVersionStamp(db()), kOldestVersionStamp);
        }
        const UpgradeResult r = RunUpgrade(db(), nullptr, quick(QString::fromUtf8(c.mark)));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.ranWarehouseSteps, c.runs);
        // The row shows from outside whether the steps ran: they put CTRL+ before the key and turn
        // CTRL from F to T.
        const RowSet key = db().select(QStringLiteral("select CTRL, KEY_LIST from GG_KEY_HOT where XH=9999"));
        EXPECT_EQ(key.text(0, u"KEY_LIST"), c.runs ? QStringLiteral("CTRL+–") : QStringLiteral("–"));
        EXPECT_EQ(key.text(0, u"CTRL"), c.runs ? QStringLiteral("T") : QStringLiteral("F"));
        EXPECT_EQ(stamp(), kSoftVersion);
    }
}

TEST_P(Upgrade, ScriptLinesGoToTheirDatabaseAndTheFormTheDatabaseRejectsFailsQuietly)
{
    // The server form first (the file kind rejects "only"), then the file kind's form.
    const QStringList first = {
        QStringLiteral("// 两种写法"),
        QStringLiteral("alter table only BM_DQ add ZZ_RQ timestamp(0) null"),
        QStringLiteral("alter table BM_DQ add ZZ_RQ datetime null"),
        QString(),
        QStringLiteral("[ZT]"),
        QStringLiteral("update TB_ZB set DisplayName=DisplayName"),
    };
    const QStringList second = {
        QStringLiteral("update TB_MX set SM=SM"), // still the system database
        QStringLiteral("[DB]"),
        QStringLiteral("insert into BM_DQ(BM,MC,FL,QY_FLAG) values('003','华北','*','T')"),
        QStringLiteral("no such statement"),
    };
    // The target is passed by reference and outlives the call: the first script ends under [ZT],
    // so the second begins in the system database until its own [DB] line.
    ScriptTarget target = ScriptTarget::AccountSet;
    ScriptRunStats stats;
    RunUpgradeScript(first, db(), nullptr, target, &stats);
    EXPECT_EQ(target, ScriptTarget::SystemDatabase);
    RunUpgradeScript(second, db(), nullptr, target, &stats);
    // Sent are the two alter statements, the insert and the unknown statement. Each kind rejects
    // one of the alter forms and also the unknown statement, hence 2 failures. Comment, blank and
    // bracket lines are not counted.
    EXPECT_EQ(stats.sent, 4);
    EXPECT_EQ(stats.failed, 2);
    EXPECT_EQ(stats.skipped, 2); // the system database is not open
    EXPECT_TRUE(db().columnNames(QStringLiteral("BM_DQ")).contains(QStringLiteral("ZZ_RQ"), Qt::CaseInsensitive));
    EXPECT_TRUE(db().exists(QStringLiteral("select 1 from BM_DQ where BM='003'")));
    // The stored type tells which of the two forms got through.
    if (GetParam() == DBKind::Server)
        EXPECT_EQ(db().scalar(QStringLiteral("select data_type from information_schema.columns "
                                             "where table_name='bm_dq' and column_name='zz_rq'"))
                      .toString(),
                  QStringLiteral("timestamp without time zone"));
    else
        EXPECT_EQ(db().scalar(QStringLiteral("select type from pragma_table_info('BM_DQ') where name='ZZ_RQ'")).toString(),
                  QStringLiteral("datetime"));

    // With the system database open its lines are sent there.
    Connection zt(QStringLiteral("ZTConnection"));
    OpenSystemDatabase(zt);
    ScriptRunStats withZt;
    target = ScriptTarget::AccountSet;
    RunUpgradeScript({QStringLiteral("[ZT]"), QStringLiteral("insert into GG_DL(BM,MC) values('zz','脚本')")}, db(), &zt,
                     target, &withZt);
    EXPECT_EQ(withZt.skipped, 0);
    EXPECT_TRUE(zt.exists(QStringLiteral("select 1 from GG_DL where BM='zz'")));
}

TEST_P(Upgrade, TheOlderEquipmentFormatRowBecomesTheLedgersOnce)
{
    db().execute(QStringLiteral("delete from GSP_BB where ID=831"));
    db().execute(QString::fromUtf8("insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) "
                                   "values(834,'QYSBYLB','企业设备一览表','企业设备一览表1.frf','F')"));
    // The second run meets the row already converted and must neither add another nor change it
    // back.
    for (int run = 0; run < 2; ++run) {
        const UpgradeResult result = RunUpgrade(db(), nullptr);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // Looks for the old and the new number and short name, so a leftover or a second copy
        // would raise the row count above 1.
        const RowSet rows = db().select(QStringLiteral("select ID, ShortName, FullName, FileName, Preview from GSP_BB "
                                                       "where ID in (831, 834) or ShortName in ('SBTZ', 'QYSBYLB')"));
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.integer(0, u"ID"), 831);
        EXPECT_EQ(rows.text(0, u"ShortName"), QStringLiteral("SBTZ"));
        EXPECT_EQ(rows.text(0, u"FileName"), QString::fromUtf8("设备台账1.frf"));
        EXPECT_EQ(rows.text(0, u"Preview"), QStringLiteral("T"));
    }
}

TEST_P(Upgrade, DecimalRangesAndSharedHotKeys)
{
    // A list without a closing comma gets one, so a blank becomes a single comma; a list that
    // already ends in one stays as it is.
    struct Range {
        const char *item, *before, *after;
    } ranges[] = {{"测试甲", ",SL", ",SL,"}, {"测试乙", ",SL,", ",SL,"}, {"测试丙", "", ","}};
    for (const Range &r : ranges)
        db().execute(QStringLiteral("insert into GG_TB_XS(XM,XSW,FW) values(?,2,?)"),
                     {QString::fromUtf8(r.item), QString::fromUtf8(r.before)});
    // 101 and 102 gain whichever of SHD and YSD they lack, without repeating what is there. 9998
    // stays as it is though it has the same text as 102, so the row number decides and not the
    // text alone.
    struct Key {
        int xh;
        const char *before, *after;
    } keys[] = {{101, "DHD,SHD,", "DHD,SHD,YSD,"}, {102, "DHD,", "DHD,SHD,YSD,"}, {111, "YSD,SHD,", "YSD,SHD,"},
                {9998, "DHD,", "DHD,"}};
    // RANGE is an SQL keyword, so the column name is quoted the way the database expects.
    const QString range = db().dialect().quoteName(QStringLiteral("RANGE"));
    for (const Key &k : keys) {
        db().execute(QStringLiteral("delete from GG_KEY_HOT where XH=?"), {k.xh});
        db().execute(QStringLiteral("insert into GG_KEY_HOT(XH,ITEM,%1) values(?,'键',?)").arg(range),
                     {k.xh, QString::fromUtf8(k.before)});
    }
    CompleteDecimalRanges(db());
    ShareHotKeysWithReceiving(db());
    for (const Range &r : ranges)
        EXPECT_EQ(db().scalar(QStringLiteral("select FW from GG_TB_XS where XM=?"), {QString::fromUtf8(r.item)}).toString(),
                  QString::fromUtf8(r.after))
            << r.item;
    for (const Key &k : keys)
        EXPECT_EQ(db().scalar(QStringLiteral("select %1 from GG_KEY_HOT where XH=?").arg(range), {k.xh}).toString(),
                  QString::fromUtf8(k.after))
            << k.xh;
}

// Numbers an older release left off their grid by floating-point arithmetic on the file kind
// are brought to their columns' scale; on-grid numbers, nulls and the server kind stay as they are.
TEST_P(Upgrade, NumbersOffTheirGridAreRoundedToTheColumnsScale)
{
    // The file kind computes in doubles: 0.1 + 0.2 gives 0.30000000000000004, and 0.1 + 0.2 - 0.3
    // a tiny rest instead of 0. The server works in exact decimals and rounds to the column's
    // scale when storing, so there the same statements leave the numbers on the grid.
    db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, YINSYE, YUSYE, YINFYE, WLYE) "
                                "values('G01', '甲', 0.1 + 0.2, 33.33, null, 0.0000000000000213)"));
    db().execute(QStringLiteral("insert into KC_KCDTB(BMBM, CKBM, SPBM, SCPH, MJPH, PSID, JGBM, KCSL, KCJE, CBJJ) "
                                "values('01', '01', 'A', '', '', '', '', 0.1 + 0.2 - 0.3, 0.7 + 0.1, 4)"));
    // The comparison is exact on purpose: a tolerance would accept the very drift the upgrade has
    // to remove.
    auto onGrid = [&] {
        return db().exists(QStringLiteral("select 1 from BM_WLDW where BM = 'G01' and YINSYE = 0.3 and YUSYE = 33.33 "
                                          "and YINFYE is null and WLYE = 0"))
               && db().exists(QStringLiteral("select 1 from KC_KCDTB where SPBM = 'A' and KCSL = 0 and KCJE = 0.8 "
                                             "and CBJJ = 4"));
    };
    const bool file = GetParam() == DBKind::File;
    EXPECT_EQ(onGrid(), !file) << "the fixture drifts on the file kind only";
    const UpgradeResult first = RunUpgrade(db(), nullptr, quick());
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Four numbers are off in two rows and the result is 2, so it does not count single numbers.
    EXPECT_EQ(first.numbersRounded, file ? 2 : 0);
    EXPECT_TRUE(onGrid());
    EXPECT_EQ(RoundStoredNumbersToGrid(db(), Catalogue::builtIn()), 0);
}

TEST_P(Upgrade, NavigatorPagesAreLaidOutIntoTheProgramFolder)
{
    const QString index = ProgramPath(QStringLiteral("Navigator/index.htm"));
    ASSERT_TRUE(RunUpgrade(db(), nullptr, quick()).ok);
    ASSERT_TRUE(QFile::exists(index));
    QFile f(index);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("ShowForm")));
    EXPECT_TRUE(page.contains(QStringLiteral("onlineWaitor")));
    // Closed here because the same QFile is opened again below for writing, which fails on a file
    // that is still open.
    f.close();
    for (const char *module : {"cggl.htm", "xsgl.htm", "ckgl.htm", "skfk.htm", "srzc.htm", "zwgl.htm", "gsp.htm",
                               "fzgn.htm", "xtwh.htm"})
        EXPECT_TRUE(QFile::exists(ProgramPath(QStringLiteral("Navigator/")) + QString::fromLatin1(module))) << module;

    // A page changed on disk is overwritten by the next upgrade.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("changed");
    f.close();
    // Calls the page writer alone, without another upgrade. It has to replace the file even though
    // one of that name is already there.
    EXPECT_TRUE(LayOutNavigatorPages(ProgramPath(QStringLiteral("Navigator"))));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), QByteArray("changed"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Upgrade, kBothKinds, KindName);

// Concerns the system database only, so it needs neither the fixture nor a kind. A complete master
// takes 0 rows; after the deletes it takes one for table GSP_SBXX, one for each of its columns and
// one for BM_SP.GLFL, and then 0 again.
TEST(MasterCatalogue, TakesTheTablesAndColumnsItLacksOnce)
{
    // Declared before the connection and therefore destroyed after it.
    TempProgramFolder folder;
    Connection zt(QStringLiteral("ZTConnection"));
    OpenSystemDatabase(zt);
    EXPECT_EQ(AlignMasterCatalogue(zt, Catalogue::builtIn()), 0);
    const TableDef &t = *Catalogue::builtIn().table(u"GSP_SBXX");
    zt.execute(QStringLiteral("delete from TB_ZB where TableName='GSP_SBXX'"));
    zt.execute(QStringLiteral("delete from TB_MX where TableName='GSP_SBXX'"));
    zt.execute(QStringLiteral("delete from TB_MX where TableName='BM_SP' and MC='GLFL'"));
    EXPECT_EQ(AlignMasterCatalogue(zt, Catalogue::builtIn()), 1 + t.columns.size() + 1);
    EXPECT_EQ(AlignMasterCatalogue(zt, Catalogue::builtIn()), 0);
    // Loads the catalogue back from the database, which shows that the added rows can be read as
    // tables and columns and not just counted.
    const Catalogue back = Catalogue::load(zt);
    ASSERT_TRUE(back.table(u"GSP_SBXX"));
    EXPECT_EQ(back.table(u"GSP_SBXX")->columns.size(), t.columns.size());
    EXPECT_TRUE(back.table(u"BM_SP")->column(u"GLFL"));
}
