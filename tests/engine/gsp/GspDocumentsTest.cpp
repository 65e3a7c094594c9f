// The GSP paperwork: stored names cut to a bare name, executable content refused, the bytes
// coming back unchanged from a private folder under the program folder.
#include "gsp/GspDocuments.h"

#include "services/ServiceError.h"
#include "support/AdminLogin.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace meddesk;
using namespace meddesk::test;

namespace {

// These tests run the name cutting and the executable check as plain functions, then the document
// store against a database of each kind. On the store path a file is written to a temporary
// folder, added as a row, listed, written out under GspDocumentFolder() and deleted. The last
// fixture test also inserts rows by SQL, which bypasses AddGspDocument, so WriteGspDocument has to
// cope with a hostile name, a script and missing content by itself.
QString S(const char *text) { return QString::fromUtf8(text); }

// Both kinds of slash and a drive prefix end the folder part, and trailing dots and spaces are
// dropped. A name with nothing left, such as "..." or "dir/", becomes "document", while ".bashrc"
// keeps its leading dot.
TEST(GspDocumentNames, AStoredNameIsABareFileName)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"制度.doc", "制度.doc"},
        {"../../.bashrc", ".bashrc"},
        {"../../../etc/passwd", "passwd"},
        {"/home/u/质量手册.pdf", "质量手册.pdf"},
        {"C:\\GSP\\表格.xls", "表格.xls"},
        {"C:evil.doc", "evil.doc"},
        {"\\\\server\\share\\a.txt", "a.txt"},
        {"", "document"},
        {"..", "document"},
        {"...", "document"},
        {"dir/", "document"},
        {"a<b>?.doc", "ab.doc"},
        {"name. ", "name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoredDocumentName(S(c.in)), S(c.out)) << c.in;
}

// Either the extension, in any case, or the first bytes are enough to refuse a file. "PK" content
// is refused as x.jar but accepted as .xlsx, and the last row holds both script and program marks
// away from the start, where they don't count.
TEST(GspDocumentNames, ExecutableContentIsRecognised)
{
    const struct {
        const char *name;
        // In the first case the literal is split after \x7f because E is a hex digit and would
        // otherwise be read into the escape.
        QByteArray content;
        bool executable;
    } cases[] = {
        {"a.doc", QByteArray("\x7f" "ELF\x02\x01", 6), true},
        {"a.doc", "#!/bin/sh\nrm -rf ~\n", true},
        {"a.pdf", "MZ\x90\x00", true},
        {"run.desktop", "[Desktop Entry]", true},
        {"x.SH", "echo", true},
        {"x.exe", "", true},
        {"x.bat", "", true},
        {"x.cmd", "", true},
        {"x.js", "", true},
        {"x.jar", "PK", true},
        {"x.AppImage", "", true},
        {"手册.pdf", "%PDF-1.4", false},
        {"表.xlsx", "PK\x03\x04", false},
        {"说明.txt", "说明 MZ #! 不在开头", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsExecutableDocument(S(c.name), c.content), c.executable) << c.name;
}

class GspDocumentsTest : public AccountSetTest {
protected:
    // An existing file of the same name is overwritten. The QFile closes on return, so the content
    // is on disk before the caller passes the path on.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QTemporaryDir m_files;
};

TEST_P(GspDocumentsTest, AFileIsStoredListedOpenedAndDeleted)
{
    const LoginContext ctx = BuiltInAdminLogin();
    QByteArray bytes;
    // 70000 bytes is 273 full rounds of 256 plus 112, enough to show content cut at a zero byte or
    // at 64 KB.
    for (int i = 0; i < 70000; ++i)
        bytes.append(static_cast<char>(i % 256)); // every byte value, zeros included
    const long long manual = AddGspDocument(db(), ctx, writeFile(S("质量手册.doc"), bytes));
    const long long form = AddGspDocument(db(), ctx, writeFile(S("表格.xls"), "xls"));
    // This also overwrites the file the first row was read from, so the comparison with bytes
    // below shows that the row kept its own content.
    AddGspDocument(db(), ctx, writeFile(S("质量手册.doc"), "second")); // the same name twice is two rows

    RowSet all = ListGspDocuments(db());
    ASSERT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.integer(0, u"ID"), manual);
    EXPECT_EQ(all.text(0, u"DocName"), S("质量手册.doc"));
    EXPECT_EQ(all.text(0, u"Author"), ctx.UserDisplayName);
    EXPECT_LE(qAbs(all.dateTime(0, u"CreateTime").secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(ListGspDocuments(db(), S("手册")).rowCount(), 2);
    EXPECT_EQ(ListGspDocuments(db(), ctx.UserDisplayName).rowCount(), 3);
    // As a wildcard "%" would match all three rows; zero shows it is searched for literally.
    EXPECT_EQ(ListGspDocuments(db(), S("%")).rowCount(), 0);

    // QTemporaryDir creates only the last folder level, so GspDocumentFolder() must exist by now.
    QTemporaryDir dir(QDir(GspDocumentFolder()).filePath(QStringLiteral("doc-XXXXXX")));
    const QString path = WriteGspDocument(db(), manual, dir);
    EXPECT_TRUE(path.startsWith(dir.path()));
    EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(QFileInfo(GspDocumentFolder()).absoluteFilePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // The mask must come out empty: nobody may execute the file, and others may neither read nor
    // write it. Group read and write are not checked.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                                               | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    EXPECT_TRUE(DeleteGspDocument(db(), form));
    EXPECT_FALSE(DeleteGspDocument(db(), form));
    EXPECT_EQ(ListGspDocuments(db()).rowCount(), 2);
}

TEST_P(GspDocumentsTest, AnUnreadableFileStoresNothingAndAProgramIsNotWrittenOut)
{
    const LoginContext ctx = BuiltInAdminLogin();
    EXPECT_THROW(AddGspDocument(db(), ctx, m_files.filePath(QStringLiteral("missing.doc"))), ServiceError);
    EXPECT_THROW(AddGspDocument(db(), ctx, m_files.path()), ServiceError); // a folder
    EXPECT_EQ(ListGspDocuments(db()).rowCount(), 0);

    // A stored name with folders is cut at the store; a script is refused when opened.
    db().execute(S("insert into GSP_DOC(DocName, Author, Content) values ('../../run.sh', 'x', ?)"),
                 {QByteArray("#!/bin/sh\n")});
    const long long script = db().scalar(S("select max(ID) from GSP_DOC")).toLongLong();
    QTemporaryDir dir(QDir(GspDocumentFolder()).filePath(QStringLiteral("doc-XXXXXX")));
    EXPECT_THROW(WriteGspDocument(db(), script, dir), ServiceError);
    // An empty folder shows the refusal comes without leaving a partial file behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // From the doc-XXXXXX folder, two steps up would land beside GspDocumentFolder(), outside it.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("../../run.sh"))));

    // A row without content writes nothing.
    db().execute(S("insert into GSP_DOC(DocName, Author) values ('空.doc', 'x')"));
    EXPECT_EQ(WriteGspDocument(db(), db().scalar(S("select max(ID) from GSP_DOC")).toLongLong(), dir), QString());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Kinds, GspDocumentsTest, kBothKinds, KindName);
