#pragma once

#include "ledger/Accounts.h"

#include <QDialog>

namespace meddesk {

class AccountsPane;
class Connection;

// The account picker "<<会计科目>>选择": the accounts window's tabs, tree and grid, with the
// same editing; OK leaves the chosen account's ID path, full name and auxiliary kind.
class TFormChoiceKM : public QDialog {
    Q_OBJECT
public:
    // `preselect`: the name of a top-level account to select; `categoryText`: "1" to "5" selects
    // that category's tab.
    TFormChoiceKM(QWidget *owner, const QString &preselect, const QString &categoryText, Connection *db = nullptr);
    static TFormChoiceKM *CreateForTab(QWidget *owner, const QString &preselect, const QString &categoryText)
    {
        return new TFormChoiceKM(owner, preselect, categoryText);
    }

    AccountsPane *pane() const { return m_pane; }
    // Chooses the selected tree node (fromTree) or the grid's current row; false when there is
    // nothing to choose.
    bool choose(bool fromTree);
    const ChosenAccount &chosen() const { return m_chosen; }

    void reject() override;

protected:
    // F2 the grid, F3 the tree, "+" chooses.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Connection &m_db;
    AccountsPane *m_pane = nullptr;
    ChosenAccount m_chosen;
};

} // namespace meddesk
