#pragma once

#include "exchange/ExchangeFile.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace meddesk {

// What the head office receives of one branch.
struct BranchReceive {
    QString branch;             // the branch row's BM: the file must name it, every header lie under it
    QStringList tables;         // ticked header tables, in list order
    bool withPartners = true;   // "同时接收新增往来单位(会员)"
    int priceDecimals = 2;      // CBJJ of the stock rows
    // The direct upload reads the branch's own database: only documents dated (RQ) and partners
    // registered (DJRQ) within these days.
    QDate from, to;
    // The branch's public signing key where the head office holds one: its files must carry the
    // branch's valid signature.
    QByteArray publicKey;
};

// The refusals before anything is received: a file without manifest, one that is not a
// branch's business data, one naming another branch than its row, one whose signature fails
// the branch's public key, or one holding a header whose department (BMBM; a transfer's DCBMBM)
// is not under the branch's code. Throws
// ExchangeFileError naming what the file is.
void CheckBranchFile(Connection &source, const Catalogue &catalogue, const BranchReceive &what);
// The department test alone (the direct upload, whose source is the branch's own database).
void CheckBranchDepartments(Connection &source, const Catalogue &catalogue, const BranchReceive &what);

// ReceiveBranchData: per ticked table one transaction on `db`; each audited source header the
// head office does not hold yet (an insert that cannot add a second row for one ID, so two
// receives at once add it once) is copied with its lines and settlement lines, its settlement
// state reset, its partner's balance changed (a partner the head office lacks changes nothing),
// its stocked lines reposted (RepostStockLine: no negative-stock test, ZT kept, CB "N" untouched),
// the documents it settles settled (SettleSourceDocument) and the deferred expenses it amortises
// advanced (RepostAmortisation, capped at DTX). The log counts the documents received and those
// skipped as held. A failing table rolls back whole and ends the receive (ExchangeFileError
// "上传<name>失败！原因：..."); then the new partners in one transaction.
void ReceiveBranchData(Connection &db, Connection &source, const Catalogue &catalogue, const BranchReceive &what,
                       ExchangeLog &log);

// The branch list of the head office's receive: BM, MC (indented by CC), DataFile, by BM.
RowSet BranchList(Connection &db);
// Keeps a branch's file path in BM_BM.DataFile.
void SaveBranchDataFile(Connection &db, const QString &branch, const QString &path);

// One ticked branch of the receive.
struct BranchFile {
    QString code, name, path;
};
// "接收[&R]": each branch's file in turn, logged by "BM-MC": a missing file, a file that cannot
// be opened and a refused file are logged (a refusal also in the system log) and the next
// branch follows; each branch's public key comes from `publicKeys` (none: unsigned files
// pass); otherwise the receive
// between its start and end lines. False with `error` set when a receive failed (the rest is
// not received).
bool ReceiveBranchFiles(Connection &db, const Catalogue &catalogue, const QList<BranchFile> &branches,
                        const BranchReceive &terms, ExchangeLog &log, QString *error,
                        const std::function<QByteArray(const QString &branch)> &publicKeys = {});

} // namespace meddesk
