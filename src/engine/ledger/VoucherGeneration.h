#pragma once

#include "context/LoginContext.h"
#include "ledger/VoucherRules.h"
#include "ledger/Vouchers.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace meddesk {

class Connection;

// The voucher generation: audited, unbooked documents of the ticked kinds become machine vouchers
// (marker "9") by the posting rules of VoucherRules.h, one transaction per kind; the undo removes
// the vouchers of the last generation date and frees their documents. A kind's generation and its
// undo serialise with every other computer's over the account set, and both check the period as
// stored inside their transaction; the login's period follows the stored one at each run.

inline const QString kGeneratingText = QStringLiteral("正在编制");
inline const QString kUngeneratingText = QStringLiteral("正在反编制");
inline const QString kGenerationDoneText = QStringLiteral("完成！！");
inline const QString kGenerationDateName = QStringLiteral("编制日期");
inline const QString kLastGenerationDateName = QStringLiteral("上次编制日期");
inline constexpr QChar kGenerationMarker = u'9';

// A row of the kind list: GG_PZ with IsVoucher "T", in ID order.
struct GenerationKind {
    QString code;     // ShortName
    QString fullName; // FullName
    bool ticked = false;
};

// Something a run wrote that an accountant should look at; nothing is refused for it.
struct VoucherWarning {
    QString kindName;
    QString document;
    QString voucher;
    QString text;
};

struct GenerationResult {
    bool refused = false; // outside the period; nothing ran (or nothing more, once the period moved)
    int documents = 0;
    int vouchers = 0;
    int lines = 0;
    QStringList failedKinds;
    QList<VoucherWarning> warnings;
};

using GenerationProgress = std::function<void(const QString &)>;

class VoucherGeneration {
public:
    // Looks up the standard accounts once; the rules are checked against the catalogue. The login's
    // period follows the account set's at each run and undo.
    explicit VoucherGeneration(Connection &db, LoginContext &login = CurrentLogin());

    const StandardAccounts &accounts() const { return m_accounts; }

    QList<GenerationKind> kinds();
    // The working date, clamped into the current period of an enabled account set.
    QDate initialDate() const;
    // The period message with `what` in the brackets; empty when the account set is not enabled.
    QString periodMessage(const QString &what) const;
    bool inPeriod(const QDate &date) const;
    // The latest RQ of a generated voucher; the zero date 1899-12-30 without one.
    QDate lastGenerationDate();

    // The run over the ticked kinds; `progress` gets the label texts.
    GenerationResult run(const QDate &date, const QList<GenerationKind> &kinds, const GenerationProgress &progress = {});
    // The undo of the last generation date for the ticked kinds. Returns false when refused.
    bool undo(const QList<GenerationKind> &kinds, const GenerationProgress &progress = {});

    // Runs between reading a kind's documents and writing them (tests of two users at once).
    std::function<void(const QString &code)> beforeWrite;
    // Runs inside a kind's undo once its vouchers are read (tests of two users at once).
    std::function<void(const QString &code)> afterUndoRead;

private:
    struct Built;
    void generateKind(const VoucherRule &rule, const GenerationKind &kind, const QDate &date, GenerationResult &result);
    Built build(const VoucherRule &rule, const GenerationKind &kind, const QDate &date);
    void undoKind(const VoucherRule &rule, const QDate &date);

    Connection &m_db;
    LoginContext &m_login;
    StandardAccounts m_accounts;
    QString m_lastGiven; // the last number given out in this window's runs
};

// The zero date of an empty last generation date.
inline QDate ZeroDate() { return QDate(1899, 12, 30); }

} // namespace meddesk
