#pragma once

#include "reports/PartnerAccountReports.h"

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The open items of one partner account, loaded once when created: a modal dialog the partner
// balance list opens for the partner of its current row (one class per account below).
class OpenItemsDialog : public QDialog {
    Q_OBJECT
public:
    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    void tbDCClick();
    void tbPrintClick();

protected:
    // On the account connection when `db` is null.
    OpenItemsDialog(QWidget *owner, OpenItemsAccount account, const QString &partnerName, const QString &partnerCode,
                    Connection *db);

private:
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
};

// "应收账款分析", "应付账款分析", "预收账款分析" (with its consumption and balance) and "预付账款分析".
template <OpenItemsAccount Account> class OpenItemsForm : public OpenItemsDialog {
public:
    static OpenItemsForm *CreateForPartner(QWidget *owner, const QString &partnerName, const QString &partnerCode,
                                           Connection *db = nullptr)
    {
        return new OpenItemsForm(owner, partnerName, partnerCode, db);
    }

private:
    OpenItemsForm(QWidget *owner, const QString &partnerName, const QString &partnerCode, Connection *db)
        : OpenItemsDialog(owner, Account, partnerName, partnerCode, db)
    {
    }
};
using TFormJS301 = OpenItemsForm<OpenItemsAccount::Receivables>;
using TFormJS302 = OpenItemsForm<OpenItemsAccount::Payables>;
using TFormJS303 = OpenItemsForm<OpenItemsAccount::AdvanceReceipts>;
using TFormJS304 = OpenItemsForm<OpenItemsAccount::Prepayments>;

} // namespace meddesk
