#pragma once

#include <QString>

namespace meddesk {

class Connection;
struct LoginContext;

// The three print-format registries: documents ("DJ", GG_PZ), business reports ("BB", GG_BB)
// and GSP records ("GSP", GSP_BB). Each keeps one global format per row in FileData; each
// user prints either with his own formats on this computer (BM_YG.PrintFormatDJ/BB/GSP "1")
// or with the global ones ("2"; the administrator always).
//
// Folders below the program folder, for a registry folder F (PrintFormatDJ, PrintFormatBB,
// PrintFormatGSP):
//   F/自定义打印格式/<FullName>/  the custom formats of a kind;
//   F/全局打印格式/               the global formats written out of the registry;
//   F/<FullName>/                 the formats delivered with the program (laid out from the
//                                 program's resources when missing).
struct PrintRegistry {
    QString kind;        // "DJ", "BB", "GSP"
    QString table;       // GG_PZ, GG_BB, GSP_BB
    QString folder;      // PrintFormatDJ, PrintFormatBB, PrintFormatGSP
    QString userColumn;  // BM_YG.PrintFormatDJ, ...
    QString label;       // "单据打印格式", "业务报表打印格式", "GSP报表打印格式"
    bool documents = false;
};
// The registry of a kind; throws ServiceError for any other kind.
const PrintRegistry &PrintRegistryOf(const QString &kind);

// Who prints: the user code and whether he is the built-in administrator.
struct PrintUser {
    QString userCode;
    bool administrator = false;
};
PrintUser PrintUserFromLogin(const LoginContext &login);

// Kinds whose prints have a rows-per-page setting, and those with copies.
bool HasRowsSetting(const QString &docKind);
bool HasCopiesSetting(const QString &docKind);

// A name read from the database or a file, made a bare file name: the part after the last
// slash or backslash, without characters a file name cannot hold; empty when nothing is left
// (".", "..").
QString BareFileName(const QString &name);

QString RegistryFolder(const PrintRegistry &r);                       // with a trailing slash
QString CustomFolder(const PrintRegistry &r, const QString &fullName); // with a trailing slash
QString GlobalFolder(const PrintRegistry &r);
QString DeliveredFolder(const PrintRegistry &r, const QString &fullName);

// The delivered format of a kind: the file in the delivered folder, laid out there from the
// program's resources when it is missing; empty when the program delivers no such file.
QString DeliveredFormatFile(const PrintRegistry &r, const QString &fullName, const QString &bareName);
// Lays out every delivered format that the program folder lacks (first start).
void InstallDeliveredPrintFormats();

// The outcome of resolving a print format.
struct ResolvedPrintFormat {
    QString file;           // empty when there is none
    bool preview = false;
    int rows = 0;           // rows per page (0: as many as fit)
    int copies = 1;
    QString fullName;
    bool found = false;     // the registry has a row for the key
};

// The format a document kind prints with for the user (custom or global by his choice); the
// rows and copies of kinds that have them.
ResolvedPrintFormat DocPrintFormatFile(Connection &db, const QString &docKind, const PrintUser &user);
// The same for business reports and GSP records (no rows or copies).
ResolvedPrintFormat ReportPrintFormatFile(Connection &db, const QString &reportKey, const PrintUser &user);
ResolvedPrintFormat GspPrintFormatFile(Connection &db, const QString &recordKey, const PrintUser &user);
ResolvedPrintFormat ResolvePrintFormat(Connection &db, const PrintRegistry &r, const QString &key, const PrintUser &user);

// ---- The chooser ---------------------------------------------------------------------------

// What the chooser shows and, on closing, keeps.
struct PrintFormatSettings {
    QString registry;       // "DJ", "BB", "GSP"
    QString key;
    bool found = false;     // the registry has the row
    int id = 0;
    QString fullName;
    QString attribute;
    bool administrator = false;
    QString fileName;
    bool preview = false;
    bool hasRows = false;
    bool hasCopies = false;
    QString rows;
    QString copies;
};

// The refusal a non-administrator gets who is set to global formats for the registry, or
// empty when he may open the chooser.
QString PrintFormatSetupRefusal(Connection &db, const QString &registry, const PrintUser &user);

// The chooser's values: the user's PrintFormat.ini section (defaulting to the registry's), or
// the registry's for the administrator.
PrintFormatSettings LoadPrintFormatSettings(Connection &db, const QString &registry, const QString &key,
                                            const PrintUser &user);
// Closing: a user's choice goes to PrintFormat.ini; the administrator's into the registry row,
// with the file itself and the server's time when the file exists.
void SavePrintFormatSettings(Connection &db, const PrintFormatSettings &s);

// The file a chooser name stands for: a bare name lies in the custom folder.
QString PrintFormatDesignPath(const PrintFormatSettings &s);

} // namespace meddesk
