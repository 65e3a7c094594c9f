#pragma once

#include "gsp/CardLedgers.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace meddesk {

// A grid column of a card ledger's windows.
struct CardColumn {
    QString field;
    QString caption;
};

// A box of a card or record dialog: a line edit of the column, a person choice (post 库管岗)
// or, for the card's state, the drop-down list of the states.
struct CardField {
    QString column;
    QString label;
};

// What the windows show of one kind of record kept against the cards.
struct CardRecordView {
    const CardRecordDef *record = nullptr;
    QString code;                  // SBSYJL: TFormGSP_SBSYJL_List/_Add, menu GSP_SBSYJL, print code
    QString dateLabel;             // 记录日期
    QString tabGrid;               // DBGridEh2 in the ledger's tab
    QString popup;                 // PopupMenu1
    QList<CardColumn> tabColumns;  // the ledger's tab
    QList<CardColumn> listColumns; // the record list
    QList<CardField> fields;       // the dialog's own boxes after the date (and start and stop)

    QString listObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
    QString dialogObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_Add"); }
    QString menuItem() const { return QStringLiteral("GSP_") + code; }
};

// What the windows show of a card ledger: its captions, grids, dialog boxes and print codes.
struct CardLedgerView {
    const CardLedgerDef *def = nullptr;
    QString code;                  // SBXX: TFormGSP_SBXX_List/_Add, menu GSP_SBXX
    QString printCode;             // SBTZ
    QString caption;               // 设备台账
    QString dialogCaption;         // 设备信息
    QString deptLabel;             // 部    门：
    QString cardLabel;             // 设备: the record dialog's card box in its check
    QString cardBox;               // DBLookupComboboxEh_SB
    QStringList cardBoxColumns;    // the card box's drop-down columns, the number first
    QStringList cardShown;         // the chosen card's read-only boxes in the record dialog
    QList<CardColumn> columns;     // the ledger's grid
    QList<CardField> fields;       // the card dialog's boxes after the department
    QList<CardRecordView> records;

    QString listObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_List"); }
    QString dialogObjectName() const { return QStringLiteral("TFormGSP_") + code + QStringLiteral("_Add"); }
    QString menuItem() const { return QStringLiteral("GSP_") + code; }
    // The caption of a card column (the ledger grid's, else the column name).
    QString captionOf(const QString &field) const;
};

const CardLedgerView &EquipmentLedgerView();
const CardLedgerView &InstrumentLedgerView();
QList<const CardLedgerView *> CardLedgerViews();

} // namespace meddesk
