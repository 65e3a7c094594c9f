#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "结算方式": the settlement methods BM_JSFS with their kind and default account.
class TFormZL_JSFS : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_JSFS(Connection *db = nullptr, QWidget *parent = nullptr);

    // "表栏[&B]": the column settings of the grid.
    void tbBLClick();
    // A double click on the grid: the account picker fills the current row's default account.
    void chooseAccount();
    const RowSet &accounts() const { return m_accounts; }

protected:
    void initNewRow(RowSet &rows, int row) override;

private:
    void accountCodeChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    RowSet m_accounts;
    bool m_filling = false;
};

} // namespace meddesk
