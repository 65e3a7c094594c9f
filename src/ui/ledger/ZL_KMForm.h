#pragma once

#include <QWidget>

namespace meddesk {

class AccountsPane;
class Connection;

// The chart of accounts "会计科目": tabs of the five categories, the tree of accounts and the
// grid of the selected node's children. Opening creates the category rows that are missing.
class TFormZL_KM : public QWidget {
    Q_OBJECT
public:
    explicit TFormZL_KM(Connection *db = nullptr, QWidget *parent = nullptr);

    AccountsPane *pane() const { return m_pane; }
    bool tbSaveClick();
    void tbExportClick();
    void tbPrintClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AccountsPane *m_pane = nullptr;
};

} // namespace meddesk
