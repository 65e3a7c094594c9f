#pragma once

#include "documents/DocumentKind.h"
#include "services/PartnerBalance.h"

#include <QList>
#include <QString>

namespace meddesk {

class Catalogue;

// The two bucket totals of a settling document: the main side (receipt: receivable, payment:
// payable) and the advance side (receipt: prepaid, payment: received in advance).
enum class SettlementBucket { Main, Advance };

// How a settlement document's lines arise.
enum class LinesArise {
    Listed, // the open documents of the partner, listed by the engine
    Typed,  // typed by the user
    Picked, // picked from a list
    None,   // no lines
};

// One source of open items: the audited documents of one kind (or the opening lines of one
// type) whose WJS is not 0.
struct OpenItemSource {
    QString lineKind;    // DJLX of the listed line: "XSD", "QCWLD-YS"
    QString table;       // the header table ("XSD_ZB"), or QCWLD_MX for opening lines
    QString dueColumn;   // the column listed as YJS
    QString filter;      // a fixed condition on the source besides the shared ones; empty: none
    QString openingType; // KXLX of the opening lines; empty for a document kind
    SettlementBucket bucket = SettlementBucket::Main;
    BalanceColumn balance = BalanceColumn::YINSYE; // lowered at audit by the settled amount

    bool isOpening() const { return !openingType.isEmpty(); }
    // The summary of a listed opening line: "期初往来余额-应收账款".
    QString openingSummary() const { return QStringLiteral("期初往来余额-") + openingType; }
};

// The settlement side of a document kind: the receipt and the payment are two rows of one
// mirrored table (see SettlementKinds()).
struct SettlementKind {
    QString kind;           // "SKD"
    QString title;          // "收款单"
    QString partnerKind;    // the partner picker's kind: "KH", "GHS"; empty: no partner
    QString methodAmount;   // the _JS line's amount column, equal to the header's ZJE
    LinesArise lines = LinesArise::Listed;
    QList<OpenItemSource> sources; // in listing (and allocation) order

    QString mainBucketColumn;    // header column of the main total: "YSE"
    QString mainBucketName;      // its name for CheckRange: "应收额"
    QString advanceBucketColumn; // "YFE"
    QString advanceBucketName;   // "预付额"
    BalanceColumn advanceBalance = BalanceColumn::YUSYE; // raised by an advance document's ZJE

    // Captions and texts of the window.
    QString amountCaption;     // ZJE: "实收金额"
    QString reductionCaption;  // TJE: "调减"
    QString totalCaption;      // "收款合计"
    QString lineAmountCaption; // XJS: "本次收款"
    QString advanceBoxText;    // CheckBox1: "本款是预收款"
    QString onBehalfBoxText;   // CheckBox2: "本款是代收款"
    QString iniSection;        // Default.ini section of the remembered CheckBox2
    QString iniKey;            // "DSK"
    int amountHotKey = 0;      // the hot key that focuses ZJE
    QString summaryPrefix;     // "收款："
    QString advanceSummaryPrefix; // "预收："
    QString settlingZy;        // ZY when the advance box is cleared: "收货款"
    QString advanceZy;         // ZY when it is ticked: "预收货款"

    // The messages, built from the captions.
    QString noAmountText(bool advance) const;      // "还没有填写[实收金额]呢！" / "...或[调减]呢！"
    QString amountAboveTotalText() const;          // "[实收金额]不能大于[收款合计]！"
    QString amountBelowTotalText() const;          // "[实收金额]不能小于[收款合计]！"
    QString lineAboveOpenText() const;             // "当前行的[本次收款]大于[未结算金额]！"
    QString negativeAdvanceText() const;           // "[预付额]不能小于零！"

    // The source of a line kind; nullptr for a kind the document does not settle.
    const OpenItemSource *source(QStringView lineKind) const;
};

// The settlement kinds of the program: SKD 收款单 and FKD 付款单.
const QList<SettlementKind> &SettlementKinds();
const SettlementKind *FindSettlementKind(QStringView kind);

// Problems of a settlement declaration against the catalogue: each source's table and the
// columns the listing and the audit read, and the header's bucket columns.
QStringList CheckSettlementKind(const SettlementKind &kind, const Catalogue &catalogue);

// The document kinds of the receipt and the payment, on the shared document frame.
DocumentKind ReceiptKind();
DocumentKind PaymentKind();

} // namespace meddesk
