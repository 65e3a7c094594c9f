#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace meddesk {

class Connection;
struct LoginContext;

// How the document opener hands a number to a kind's window.
enum class HandOver {
    EditId,      // the window's number box Edit_ID, then its Edit_IDExit
    NumberList,  // the opening-stock window's number list ComboBox1
    Modal,       // a modal dialog created with the number
};

// One entry of the fixed registry of document kinds the opener walks in order.
struct OpenerKind {
    QString key;          // header table and caption joined by a comma: "RKD_ZB,采购入库单"
    QString menuRight;    // the menu item whose right gates it; empty for none
    QString caption;      // named in the refusal
    QString windowClass;  // "TFormCG_RKD"
    HandOver handOver = HandOver::EditId;
};

const QList<OpenerKind> &OpenerKinds();
// The first entry whose key contains the kind text; null for none or an empty text.
const OpenerKind *FindOpenerKind(const QString &kindText);

// Opens a document window of a class on a number. The document windows register themselves
// (`RegisterDocumentWindow("TFormCG_RKD", ...)`) when their subsystem is built.
using DocumentWindowOpener = std::function<void(const QString &number)>;
void RegisterDocumentWindow(const QString &windowClass, DocumentWindowOpener opener);
void UnregisterDocumentWindow(const QString &windowClass);
DocumentWindowOpener DocumentWindowFor(const QString &windowClass);

// The menu right of the signed-in user, read from BM_YG.QX_CD at the time of the call (the
// login's copy when no connection is given). Refused: "对不起，您没有[caption]操作权限！" and the
// hint where the right is set (caption "提示：", warning), and false.
bool HasMenuRight(Connection *db, const LoginContext &ctx, const QString &menuItem, const QString &caption);

// Reopens a document from a report row: finds the kind, tests its menu right, hands the number
// to the kind's registered window. Empty kind or number, or an unknown kind: nothing happens. A
// kind whose window is not there says "[caption]窗口尚未安装，无法打开单据！".
void OpenDJ(Connection *db, const LoginContext &ctx, const QString &kind, const QString &number);

} // namespace meddesk
