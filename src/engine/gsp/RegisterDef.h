#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

namespace meddesk {

class Connection;
struct LoginContext;

// A GSP register is data: one table, one row per entry, a list window and an entry dialog that
// read this declaration. The shared engine (gsp/Registers.h) and the shared windows
// (ui/kit/RegisterListWindow.h, ui/kit/RegisterEntryDialog.h) do everything a declaration asks;
// the four hooks below name what a register does beyond that.
//
// Format of a declaration (RegisterDef):
//   code            names the windows: TFormGSP_<code>_List, TFormGSP_<code>_Add
//   menuItem        the main-menu item (and menu right) that opens the list
//   table, key      the register's table and its identity column
//   deptCode/Name   the department columns (code, plain name); deptMode says how they are used
//   operatorColumn  takes the user's display name at every save; empty: none
//   listCaption     the list window's caption, tab, print and export title
//   dialogCaption   the entry dialog's caption before "－新增"/"－编辑"
//   editAccel       the accelerator of 编辑 ("M" or "E")
//   dateColumn      the column the list's date range applies to, dateLabel its panel label,
//                   dateHasTime when it holds a time (the range then runs 00:00:00..23:59:59)
//   dates           the dialog's date boxes, one per date column
//   printCode       the ShortName of the register's GSP print format
//   conditionCode   the condition items' report code (GG_CXXM.BB); empty: no 条件 button
//   orderColumn     the list order (the key breaks ties); empty: the key
//   columns         the list columns in order: field, caption ("a|b" a two-level title), format
//   fields          the dialog's boxes in order, by widget kind
//   device          the entry names a device; fill says what the device lookup fills besides
//                   SPBM, SPMC, XHGG, CLMC, ZCZH and SCCJ, and the no-match warning
//   defaults        values a new entry gets besides department and dates
//   checks          the save's checks in order (chosen, required, non-zero), each naming the
//                   column whose box takes the focus when it fails
//   filters         text boxes of the list's top panel (contains or equals its column)
//   deptVariable    the report variable "部门" exists; deptVariableUntrimmed gives the box's
//                   text with its level indentation
//   hook            what the register adds to the pattern
//   editorOf        a list-only register opens the dialog of this register's code
//   textKey         the key is a text (a document number), not a generated integer
//   listPrint       the list has 打印 and 格式 (entries that print from their own dialog: none)
//   join            the list reads the entries joined to another table (a device's BM_SP row,
//                   whose columns the condition dialog's items name as S.<column>)
//   rightsKind      删除 and 导出 need the document right "Delete" and "Export" of this kind
//   auditColumn     an entry with "T" there is audited and cannot be deleted
//   document        a register of business documents: no table of its own, the lines of the
//                   audited documents of one kind (RegisterDocumentSource), whose sources name
//                   each list column's alias.column (Z header, M line, S device, W partner)
//   auditColumn     an entry with auditValue ("T") there is audited and cannot be deleted
//                   (auditedDeleteText; with adminDeletesAudited the login "admin" still can)
//   audit           the list's 审核/取消审核 toggle: the signer and date columns it stamps
//   windowName      the list window's object name, when not TFormGSP_<code>_List
//   fixedWhere      a condition every listing of the register keeps (a fixed text)
//   listAtOpen      the list runs 汇总 as it opens; noEntry: no 新增 and 编辑
//   generation      the list's generation button (tbGenerate) for one chosen department
//   linesTable      an entry's lines, deleted with it by the same key column
//
// A register without a dateColumn has no date range; a list column of format "T/F" shows a tick.

// Every column a declaration names is checked against the table catalogue at start-up
// (CheckRegisterDefs), and only those names reach SQL.

enum class RegisterDeptMode {
    Sections,   // department box with the sections; 全部 applies the user's department scope
    NoSections, // the same, the box without the sections ("科室")
    ScopeOnly,  // no department box; the list keeps to the user's departments
    None,       // no department: no box, no condition, a new entry leaves it empty
};

enum class RegisterFieldKind {
    Edit,          // one-line text
    MultiLine,     // a memo
    Number,        // a decimal typed as text
    FixedList,     // drop-down of fixed items that accepts typed text
    ChoiceOnly,    // drop-down of fixed items, nothing else
    Remembered,    // drop-down of the values already stored in the column; accepts typed text
    DeptRemembered,// the same, narrowed to the entry's department
    DeviceCode,    // the device code with its picker button; the device lookup fills the entry
    Signature,     // read-only, filled by the 签字 button through a password signature
    EmployeeList,  // drop-down of the department's employees of a post; accepts typed text
    PartnerCode,   // the supplier code with its picker button; the supplier lookup fills the
                   // code and the name column (nameColumn)
    SupplierStaff, // drop-down of the names kept for the entry's supplier in GSP_RYZZ
    ScopeMemo,     // a memo with the business-scope picker button
};

struct RegisterField {
    QString column;
    QString label;
    RegisterFieldKind kind = RegisterFieldKind::Edit;
    QStringList items;      // FixedList, ChoiceOnly
    QString post;           // EmployeeList, Signature: the post
    bool lockMark = false;  // disabled when a signed entry locks the dialog
    QString objectName;     // empty: DBEdit_/DBComboBox_/DBMemo_ + column
    QString nameColumn;     // PartnerCode: the column the partner's name goes to
    QString buttonName;     // PartnerCode, DeviceCode, ScopeMemo: the picker button's name
};

struct RegisterDate {
    QString column;
    QString label;
    bool withTime = false;  // a date box and a time box ("HH:mm"), merged at the save
    bool lockMark = false;
    QString objectName;     // empty: DateTimePicker_ + column
    QString timeObjectName; // empty: the date box's name + "_Time"
};

struct RegisterColumn {
    QString field;
    QString caption;
    QString format;         // "YYYY-MM-DD", "YYYY/MM/DD", "YYYY-MM-DD HH:NN:SS", "0.00"; empty: as stored
};

enum class RegisterCheckKind { Chosen, Required, NonZero };
struct RegisterCheck {
    QString column;
    QString caption;
    RegisterCheckKind kind = RegisterCheckKind::Required;
};

enum class RegisterFilterKind { Contains, Equals, Choice };
// What leaving a filter box with a text looks up (the box then holds the code, its name label the
// name): any partner by code or pinyin, a partner in use also by phones, a device.
enum class RegisterFilterLookup { None, Partner, PartnerInUse, Device };
struct RegisterFilter {
    QString column;
    QString label;
    RegisterFilterKind kind = RegisterFilterKind::Contains;
    bool required = false;  // 汇总 needs it ("请先填写[label]！")
    QString objectName;     // empty: Edit_ + column
    RegisterFilterLookup lookup = RegisterFilterLookup::None;
    QString buttonName;     // the lookup's picker button
    QString nameObjectName; // the label with the found name
    QStringList items;      // Choice: radio buttons, the first (全部) adding nothing; each
                            // other adds column = its text
    QStringList itemNames;  // Choice: the buttons' object names
};
inline RegisterFilter MakeRegisterFilter(const QString &column, const QString &label, RegisterFilterKind kind,
                                         bool required = false, const QString &objectName = {})
{
    RegisterFilter f;
    f.column = column;
    f.label = label;
    f.kind = kind;
    f.required = required;
    f.objectName = objectName;
    return f;
}

struct RegisterDeviceFill {
    bool unitAndOne = false;                         // JLDW from the device, SL set to 1
    QList<std::pair<QString, QString>> extra;        // entry column, device column
    QString noneText = QStringLiteral("无符合条件的器械！");
};

enum class RegisterHook {
    None,
    SignOffLock,    // the 签字 button fills the person in charge; a signed entry of another locks
    Temperature,    // server time for a new reading and at every save, per-department lists
    PersonalFile,   // list-only, one named person from 1 January, the register's dialog reused
    OutsideEditor,  // 新增 and 编辑 open the rejection-report editor
};

// The table a list is joined to: entry column = joined column; the joined table's `columns`
// become visible to the list's conditions under the alias S.
struct RegisterJoin {
    QString table;
    QString column;
    QString joinedColumn;
    QStringList columns;
    bool isEmpty() const { return table.isEmpty(); }
};

// A register over business documents: the audited headers Z of a kind with their lines M
// (Z.ID = M.ID), the device S of each line (M.SPBM = S.BM; a device marked "*" is left out) and,
// where the register shows it, the partner W (Z.DWBM = W.BM). The date range applies to `date`:
// whole days from 00:00:00 to 23:59:59, or plain dates, the to-date bound at its midnight.
struct RegisterDocumentSource {
    QString header;
    QString lines;
    bool partner = false;
    QString date = QStringLiteral("Z.RQ");
    bool wholeDays = false;
    QList<std::pair<QString, QString>> equals; // alias.column = value, bound
    QStringList order;                         // alias.column or result names
    bool perDocument = false;                  // the document list beside the lines (CheckBox1)
    QString layoutName;                        // the saved layout and 表栏 of this name; empty: none
    QString hiddenColumns;                     // the layout's extra hidden columns ("[DJ][JE]")
    QStringList sources;                       // per list column, in order: its alias.column
    QStringList printOnly;                     // list fields shown only by the quick print and export
    QStringList conditionLeftOut;              // condition items (by expression) the list has no use for
    bool isEmpty() const { return header.isEmpty(); }
};

// The audit toggle of a list: the signer column (filled: audited) and the date it stamps.
struct RegisterAudit {
    QString signerColumn;
    QString dateColumn;
    bool isEmpty() const { return signerColumn.isEmpty(); }
};

// Entries made by the engine for the department chosen in the list (not 全部), after a question;
// `run` writes them in one transaction and gives how many it added.
struct RegisterGeneration {
    QString caption;
    QString question;
    std::function<int(Connection &db, const LoginContext &ctx, const QString &dept)> run;
    bool isEmpty() const { return !run; }
};

struct RegisterDef {
    QString code;
    QString menuItem;
    QString table;
    QString key = QStringLiteral("ID");
    QString deptCode = QStringLiteral("BMBM");
    QString deptName = QStringLiteral("BMMC");
    RegisterDeptMode deptMode = RegisterDeptMode::Sections;
    QString operatorColumn = QStringLiteral("CZY");
    QString listCaption;
    QString dialogCaption;
    QString editAccel = QStringLiteral("M");
    QString dateColumn;
    QString dateLabel;
    bool dateHasTime = false;
    QList<RegisterDate> dates;
    QString printCode;
    QString conditionCode;
    QString orderColumn;
    QList<RegisterColumn> columns;
    QList<RegisterField> fields;
    bool device = false;
    RegisterDeviceFill fill;
    QList<std::pair<QString, QVariant>> defaults;
    QList<RegisterCheck> checks;
    QList<RegisterFilter> filters;
    bool deptVariable = true;
    bool deptVariableUntrimmed = false;
    RegisterHook hook = RegisterHook::None;
    QString editorOf;
    bool textKey = false;
    bool listPrint = true;
    RegisterJoin join;
    QString rightsKind;
    QString auditColumn;
    RegisterDocumentSource document;

    bool isDocumentRegister() const { return !document.isEmpty(); }
    QString auditValue = QStringLiteral("T");
    bool adminDeletesAudited = false;
    QString auditedDeleteText;
    RegisterAudit audit;
    QString windowName;
    QString fixedWhere;
    bool listAtOpen = false;
    bool noEntry = false;
    RegisterGeneration generation;
    QString linesTable;

    bool hasDateRange() const { return !dateColumn.isEmpty(); }
    bool hasDepartment() const { return deptMode != RegisterDeptMode::None; }
    bool hasDeptBox() const { return deptMode == RegisterDeptMode::Sections || deptMode == RegisterDeptMode::NoSections; }
    QString listObjectName() const
    {
        return windowName.isEmpty() ? QStringLiteral("TFormGSP_") + code + QStringLiteral("_List") : windowName;
    }
    QString dialogObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_Add"); }
};

// The device columns every device lookup fills, entry column and BM_SP column.
const QList<std::pair<QString, QString>> &RegisterDeviceColumns();

} // namespace meddesk
