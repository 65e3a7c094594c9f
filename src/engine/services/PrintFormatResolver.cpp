/*
 * Finds the file a document, report or GSP record prints with, and loads and stores the settings a
 * user or the administrator picks for it. ResolvePrintFormat reads the registry row and the user's
 * choice, then takes either the PrintFormat.ini name and the custom folder or a global copy
 * written out of the database. Both ways fall back to the delivered formats, which are copied out
 * of the program's resources when first asked for. SavePrintFormatSettings closes the circle:
 * storing a format also renews its AddDate, and that date is what makes older global copies on
 * disk be written anew.
 */
#include "services/PrintFormatResolver.h"

#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "services/PrintFormat.h"
#include "context/LoginContext.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace meddesk {

namespace {

const QString kCustomFolderName = QStringLiteral("自定义打印格式");
const QString kGlobalFolderName = QStringLiteral("全局打印格式");
const QString kResourceRoot = QStringLiteral(":/printformats/");

const QStringList &rowsKinds()
{
    static const QStringList kinds = QStringLiteral("DHD,RKD,SHD,YSD,THD,DBD,DHD,XTD,XTD_POS,XSD,XSD_POS").split(u',');
    return kinds;
}

const QStringList &copiesKinds()
{
    static const QStringList kinds = QStringLiteral("XSD,XSD_POS").split(u',');
    return kinds;
}

// Both slash kinds count, as stored names may carry Windows paths. An empty name is bare too, so
// callers test for empty first.
bool isBare(const QString &name)
{
    return !name.contains(u'/') && !name.contains(u'\\');
}

// A null or non-numeric value gives def: " 12 " is 12, while "" and "abc" are def.
int toInt(const QVariant &v, int def)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

// Rows and copies stay text so that a null column (empty) can be told from a stored 0.
struct RegistryRow {
    bool found = false;
    int id = 0;
    QString fullName;
    QString attribute;
    QString fileName;
    bool preview = false;
    QString rows;
    QString copies;
    QDateTime addDate;
};

// When several rows share the ShortName, the one with the lowest ID wins. The report and GSP
// queries leave out Attribute, AllRows and AllCopies, so those fields stay empty for them.
RegistryRow readRow(Connection &db, const PrintRegistry &r, const QString &key)
{
    const QString columns = r.documents
                                ? QStringLiteral("ID, FullName, Attribute, FileName, Preview, AllRows, AllCopies, AddDate")
                                : QStringLiteral("ID, FullName, FileName, Preview, AddDate");
    // The table comes from the fixed registry list; the key is bound.
    const RowSet rs = db.select(QStringLiteral("select %1 from %2 where ShortName = ? order by ID").arg(columns, r.table), {key});
    RegistryRow row;
    if (rs.rowCount() == 0)
        return row;
    row.found = true;
    row.id = static_cast<int>(rs.integer(0, u"ID"));
    row.fullName = rs.text(0, u"FullName");
    row.fileName = rs.text(0, u"FileName");
    row.preview = rs.text(0, u"Preview") == u"T";
    row.addDate = DateTimeFromVariant(rs.value(0, u"AddDate"));
    if (r.documents) {
        row.attribute = rs.text(0, u"Attribute");
        row.rows = rs.value(0, u"AllRows").isNull() ? QString() : QString::number(rs.integer(0, u"AllRows"));
        row.copies = rs.value(0, u"AllCopies").isNull() ? QString() : QString::number(rs.integer(0, u"AllCopies"));
    }
    return row;
}

// The administrator gets "2" without a query. A value other than "1" or "2" makes
// ResolvePrintFormat return no file.
QString userChoice(Connection &db, const PrintRegistry &r, const PrintUser &user)
{
    if (user.administrator)
        return QStringLiteral("2");
    // The column comes from the fixed registry list; the user code is bound.
    const QVariant v = db.scalar(QStringLiteral("select %1 from BM_YG where BM = ?").arg(r.userColumn), {user.userCode});
    return v.toString().trimmed();
}

// The delivered format for a name: the file of that name, else one of the same name in the
// program's own format, else, for a name the registry gave, the kind's own (FullName + ".mpf").
QString DeliveredFor(const PrintRegistry &r, const QString &fullName, const QString &name, bool registryName)
{
    // Candidates in order of preference. For "a.b.frf" they are "a.b.frf" and "a.b.mpf", since
    // only the last suffix is dropped; a registry name adds the kind's own. A name the user chose
    // himself never turns into the kind's own format.
    QStringList names;
    if (!name.isEmpty())
        names << name << QFileInfo(name).completeBaseName() + u'.' + kPrintFormatExtension;
    if (registryName)
        names << BareFileName(fullName) + u'.' + kPrintFormatExtension;
    for (const QString &n : std::as_const(names)) {
        const QString file = DeliveredFormatFile(r, fullName, n);
        if (!file.isEmpty())
            return file;
    }
    return {};
}

// The file a name from the user's settings or the registry stands for: a bare name in the
// custom folder, else in the delivered folder.
QString lookUp(const PrintRegistry &r, const QString &fullName, const QString &name, bool registryName)
{
    if (name.isEmpty())
        return {};
    // A name with a folder in it skips the custom and delivered lookup: "sub\a.mpf" becomes the
    // custom folder plus "sub/a.mpf", and an absolute path is kept. Whether the file exists is
    // left for ResolvePrintFormat to test at its end.
    if (!isBare(name)) {
        QString path = name;
        path.replace(u'\\', u'/');
        if (QFileInfo(path).isRelative())
            path = CustomFolder(r, fullName) + path;
        return path;
    }
    const QString custom = CustomFolder(r, fullName) + name;
    if (QFileInfo::exists(custom))
        return custom;
    return DeliveredFor(r, fullName, name, registryName);
}

// File times and database times may differ in their fractions of a second, so both sides are
// compared in whole seconds.
qint64 seconds(const QDateTime &dt)
{
    return dt.toSecsSinceEpoch();
}

} // namespace

// The references point to function statics and stay valid while the program runs. Case and outer
// blanks don't matter: " dj " finds "DJ".
const PrintRegistry &PrintRegistryOf(const QString &kind)
{
    static const PrintRegistry dj{QStringLiteral("DJ"), QStringLiteral("GG_PZ"), QStringLiteral("PrintFormatDJ"),
                                  QStringLiteral("PrintFormatDJ"), QStringLiteral("单据打印格式"), true};
    static const PrintRegistry bb{QStringLiteral("BB"), QStringLiteral("GG_BB"), QStringLiteral("PrintFormatBB"),
                                  QStringLiteral("PrintFormatBB"), QStringLiteral("业务报表打印格式"), false};
    static const PrintRegistry gsp{QStringLiteral("GSP"), QStringLiteral("GSP_BB"), QStringLiteral("PrintFormatGSP"),
                                   QStringLiteral("PrintFormatGSP"), QStringLiteral("GSP报表打印格式"), false};
    const QString k = kind.trimmed().toUpper();
    if (k == u"DJ")
        return dj;
    if (k == u"BB")
        return bb;
    if (k == u"GSP")
        return gsp;
    throw ServiceError(QStringLiteral("不认识的打印格式类别[%1]。").arg(kind));
}

PrintUser PrintUserFromLogin(const LoginContext &login)
{
    return PrintUser{login.UserCode, IsAdministrator(login)};
}

bool HasRowsSetting(const QString &docKind)
{
    return rowsKinds().contains(docKind.trimmed(), Qt::CaseInsensitive);
}

bool HasCopiesSetting(const QString &docKind)
{
    return copiesKinds().contains(docKind.trimmed(), Qt::CaseInsensitive);
}

QString BareFileName(const QString &name)
{
    QString s = name;
    s.replace(u'\\', u'/');
    s = s.mid(s.lastIndexOf(u'/') + 1);
    QString out;
    for (const QChar c : std::as_const(s)) {
        if (c.unicode() < 0x20 || QStringLiteral(":*?\"<>|").contains(c))
            continue;
        out += c;
    }
    // The dot test has to follow the filtering and trimming, because these can produce such a
    // name: "..?" becomes "..", which would mean the parent folder.
    out = out.trimmed();
    if (out == u"." || out == u"..")
        return {};
    return out;
}

QString RegistryFolder(const PrintRegistry &r)
{
    return ProgramFolder() + r.folder + u'/';
}

// A full name that leaves nothing usable gives the parent of the custom folders, not an empty
// path.
QString CustomFolder(const PrintRegistry &r, const QString &fullName)
{
    const QString bare = BareFileName(fullName);
    return RegistryFolder(r) + kCustomFolderName + u'/' + (bare.isEmpty() ? QString() : bare + u'/');
}

QString GlobalFolder(const PrintRegistry &r)
{
    return RegistryFolder(r) + kGlobalFolderName + u'/';
}

QString DeliveredFolder(const PrintRegistry &r, const QString &fullName)
{
    const QString bare = BareFileName(fullName);
    return RegistryFolder(r) + (bare.isEmpty() ? QString() : bare + u'/');
}

// A file already in the delivered folder wins over the resource, so a changed copy there is kept.
// An empty result means no such resource or a failed copy, and DeliveredFor then tries its next
// name.
QString DeliveredFormatFile(const PrintRegistry &r, const QString &fullName, const QString &bareName)
{
    const QString name = BareFileName(bareName);
    const QString folderName = BareFileName(fullName);
    if (name.isEmpty() || folderName.isEmpty())
        return {};
    const QString path = DeliveredFolder(r, fullName) + name;
    if (QFileInfo::exists(path))
        return path;
    const QString resource = kResourceRoot + r.folder + u'/' + folderName + u'/' + name;
    if (!QFileInfo::exists(resource))
        return {};
    // QFile::copy does not create folders, so the target folder must exist first.
    QDir().mkpath(DeliveredFolder(r, fullName));
    if (!QFile::copy(resource, path))
        return {};
    // Qt resource files are read-only and the copy takes over their permissions; without this the
    // owner could not change the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

void InstallDeliveredPrintFormats()
{
    for (const QString &kind : {QStringLiteral("DJ"), QStringLiteral("BB"), QStringLiteral("GSP")}) {
        const PrintRegistry &r = PrintRegistryOf(kind);
        QDirIterator it(kResourceRoot + r.folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // The folder right above the file serves as the full name, so a resource is laid out
            // only when it lies exactly one folder below the registry's. A failed copy does not
            // stop the rest.
            const QFileInfo file(it.next());
            DeliveredFormatFile(r, file.dir().dirName(), file.fileName());
        }
    }
}

// A missing row returns with found false and the defaults. A row without a usable file returns
// found true and an empty file, with preview, rows and copies still filled in.
ResolvedPrintFormat ResolvePrintFormat(Connection &db, const PrintRegistry &r, const QString &key, const PrintUser &user)
{
    ResolvedPrintFormat out;
    const RegistryRow row = readRow(db, r, key);
    if (!row.found)
        return out;
    out.found = true;
    out.fullName = row.fullName;
    out.preview = row.preview;
    const bool withRows = r.documents && HasRowsSetting(key);
    out.rows = toInt(row.rows, 0);
    // At least one copy is printed: null, 0 and -2 all give 1.
    out.copies = std::max(toInt(row.copies, 1), 1);

    const QString choice = userChoice(db, r, user);
    QString file;
    if (choice == u"1") {
        IniFile &ini = PrintFormatIni();
        QString name = ini.readString(key, QStringLiteral("FileName"));
        // Remembered before the name is replaced, because only a registry name may fall back to
        // the kind's own format. The registry name is cut to its bare part, as the administrator's
        // setting is saved with any folder it had.
        const bool registryName = name.isEmpty();
        if (registryName)
            name = BareFileName(row.fileName);
        const QString preview = ini.readString(key, QStringLiteral("Preview"));
        if (!preview.isEmpty())
            out.preview = preview == u"T";
        if (withRows) {
            // Two fallbacks: a missing entry reads as the registry's text, and an unreadable one
            // keeps the number already set. With 20 in the registry, an entry "abc" gives 20 and
            // an entry "15" gives 15. The same test lets the copies through, as both kinds in
            // copiesKinds are also in rowsKinds.
            out.rows = toInt(ini.readString(key, QStringLiteral("AllRows"), row.rows), out.rows);
            out.copies = std::max(toInt(ini.readString(key, QStringLiteral("AllCopies"), row.copies), out.copies), 1);
        }
        file = lookUp(r, row.fullName, name, registryName);
    } else if (choice == u"2") {
        QDir().mkpath(GlobalFolder(r));
        QString extension = QStringLiteral(".frf");
        // Documents keep the suffix of the stored name, since the extension tells a receipt format
        // from a print format: "x.kqf" gives ".kqf". Reports and GSP records use ".frf".
        if (r.documents) {
            const QString suffix = QFileInfo(BareFileName(row.fileName)).suffix();
            extension = suffix.isEmpty() ? QString() : u'.' + suffix;
        }
        const QString bare = BareFileName(row.fullName + QStringLiteral("打印格式") + row.attribute + extension);
        if (!bare.isEmpty()) {
            file = GlobalFolder(r) + bare;
            const QFileInfo info(file);
            // A copy older than the row's AddDate is dropped and extracted again below; equal
            // seconds count as current. Without a valid AddDate an existing copy stays.
            if (info.exists() && row.addDate.isValid() && seconds(info.lastModified()) < seconds(row.addDate))
                QFile::remove(file);
            if (!QFileInfo::exists(file)) {
                // The format itself is fetched only when no copy is on disk, and by ID, so that it
                // comes from the very row readRow picked.
                const QVariant data =
                    db.scalar(QStringLiteral("select FileData from %1 where ID = ?").arg(r.table), {row.id});
                const QByteArray bytes = data.toByteArray();
                if (!data.isNull() && !bytes.isEmpty()) {
                    // QSaveFile puts the file in place only on commit, so a failed write leaves no
                    // partial format to be taken for a current copy; the delivered format is used
                    // instead.
                    QSaveFile extracted(file);
                    if (extracted.open(QIODevice::WriteOnly) && extracted.write(bytes) == bytes.size() &&
                        extracted.commit()) {
                        // A clock behind the server's must not make the copy look stale at once.
                        QFile written(file);
                        // With AddDate 10:05 and a local clock at 10:00, the copy is set to 10:05
                        // and passes the next age test. ReadWrite matters: WriteOnly alone would
                        // empty the file just written.
                        if (row.addDate.isValid() && seconds(QFileInfo(file).lastModified()) < seconds(row.addDate) &&
                            written.open(QIODevice::ReadWrite))
                            written.setFileTime(row.addDate, QFileDevice::FileModificationTime);
                    }
                }
            }
        }
        // Nothing stored yet (a new account set): the format delivered with the program.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            file = DeliveredFor(r, row.fullName, BareFileName(row.fileName), true);
    }
    // The one test for both choices: a path that is missing or is a folder is reported as no file.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        out.file = file;
    return out;
}

ResolvedPrintFormat DocPrintFormatFile(Connection &db, const QString &docKind, const PrintUser &user)
{
    return ResolvePrintFormat(db, PrintRegistryOf(QStringLiteral("DJ")), docKind, user);
}

ResolvedPrintFormat ReportPrintFormatFile(Connection &db, const QString &reportKey, const PrintUser &user)
{
    return ResolvePrintFormat(db, PrintRegistryOf(QStringLiteral("BB")), reportKey, user);
}

ResolvedPrintFormat GspPrintFormatFile(Connection &db, const QString &recordKey, const PrintUser &user)
{
    return ResolvePrintFormat(db, PrintRegistryOf(QStringLiteral("GSP")), recordKey, user);
}

// ---- The chooser ---------------------------------------------------------------------------

QString PrintFormatSetupRefusal(Connection &db, const QString &registry, const PrintUser &user)
{
    const PrintRegistry &r = PrintRegistryOf(registry);
    // The administrator is tested first because userChoice gives "2" for him as well, which would
    // refuse him.
    if (user.administrator || userChoice(db, r, user) != u"2")
        return {};
    return QStringLiteral("您在[基础资料->员工资料->") + r.label + QStringLiteral("]中设置的是使用[全局打印格式]。") +
           QStringLiteral("\n\n") + QStringLiteral("您无权进行[打印格式设置(即自定义格式)]操作！");
}

// The administrator sees the registry's values as stored, including any folder in the file name;
// others see their ini entries over the registry's. With no row found the id stays 0, and an
// administrator's save then does nothing.
PrintFormatSettings LoadPrintFormatSettings(Connection &db, const QString &registry, const QString &key,
                                            const PrintUser &user)
{
    const PrintRegistry &r = PrintRegistryOf(registry);
    const RegistryRow row = readRow(db, r, key);
    PrintFormatSettings s;
    s.registry = r.kind;
    s.key = key;
    s.found = row.found;
    s.id = row.id;
    s.fullName = row.fullName;
    s.attribute = row.attribute;
    s.administrator = user.administrator;
    s.hasRows = r.documents && HasRowsSetting(key);
    s.hasCopies = r.documents && HasCopiesSetting(key);
    const QString registryCopies = row.copies.isEmpty() ? QStringLiteral("1") : row.copies;
    if (user.administrator) {
        s.fileName = row.fileName;
        s.preview = row.preview;
        s.rows = row.rows;
        s.copies = registryCopies;
        return s;
    }
    IniFile &ini = PrintFormatIni();
    // Tests for the entry, not for its text, so a name saved empty is shown empty and not replaced
    // by the registry's.
    s.fileName = ini.valueExists(key, QStringLiteral("FileName")) ? ini.readString(key, QStringLiteral("FileName"))
                                                                   : BareFileName(row.fileName);
    const QString preview = ini.readString(key, QStringLiteral("Preview"));
    s.preview = preview.isEmpty() ? row.preview : preview == u"T";
    s.rows = ini.readString(key, QStringLiteral("AllRows"), row.rows);
    s.copies = ini.readString(key, QStringLiteral("AllCopies"), registryCopies);
    return s;
}

// Gives the place where the file belongs without checking that it exists or looking in the
// delivered folder. Callers must test for the file themselves.
QString PrintFormatDesignPath(const PrintFormatSettings &s)
{
    const QString name = s.fileName.trimmed();
    if (name.isEmpty())
        return {};
    const PrintRegistry &r = PrintRegistryOf(s.registry);
    if (isBare(name))
        return CustomFolder(r, s.fullName) + name;
    QString path = name;
    path.replace(u'\\', u'/');
    if (QFileInfo(path).isRelative())
        path = CustomFolder(r, s.fullName) + path;
    return path;
}

// Rows or copies that are not whole numbers are left out, so the value stored before stays as it
// was.
void SavePrintFormatSettings(Connection &db, const PrintFormatSettings &s)
{
    const PrintRegistry &r = PrintRegistryOf(s.registry);
    const QString flag = s.preview ? QStringLiteral("T") : QStringLiteral("F");
    bool rowsOk = false, copiesOk = false;
    const int rows = s.rows.trimmed().toInt(&rowsOk);
    const int copies = s.copies.trimmed().toInt(&copiesOk);
    if (!s.administrator) {
        IniFile &ini = PrintFormatIni();
        ini.writeString(s.key, QStringLiteral("FileName"), s.fileName);
        ini.writeString(s.key, QStringLiteral("Preview"), flag);
        if (s.hasRows && rowsOk)
            ini.writeString(s.key, QStringLiteral("AllRows"), QString::number(rows));
        if (s.hasCopies && copiesOk)
            ini.writeString(s.key, QStringLiteral("AllCopies"), QString::number(copies));
        return;
    }
    if (s.id <= 0)
        return;
    // Values are bound by position, so each one must be appended in the order of its placeholder:
    // FileName, Preview, then AllRows, AllCopies and FileData where present, and ID last.
    QString sql = QStringLiteral("update %1 set FileName = ?, Preview = ?").arg(r.table);
    QVariantList params{s.fileName, flag};
    if (r.documents && s.hasRows && rowsOk) {
        sql += QStringLiteral(", AllRows = ?");
        params << rows;
    }
    if (r.documents && s.hasCopies && copiesOk) {
        sql += QStringLiteral(", AllCopies = ?");
        params << copies;
    }
    const QString path = PrintFormatDesignPath(s);
    // Without a file only the settings change, and the stored format and its date stay together as
    // they were.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QFile file(path);
        // Thrown before the update runs, so the registry row is left untouched.
        if (!file.open(QIODevice::ReadOnly))
            throw ServiceError(QStringLiteral("打印格式文件(%1)打不开：%2").arg(path, file.errorString()));
        // The date changes together with the data: a global copy older than it is replaced at the
        // next ResolvePrintFormat. The server's time gives all computers one clock to compare
        // with.
        sql += QStringLiteral(", AddDate = %1, FileData = ?").arg(db.dialect().now());
        params << file.readAll();
    }
    sql += QStringLiteral(" where ID = ?");
    params << s.id;
    Transaction tx(db);
    db.execute(sql, params);
    tx.commit();
}

} // namespace meddesk
