#pragma once

#include "ui/ledger/OpeningDocumentWindow.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

// The opening account balances "期初会计科目余额单": a line per account in use, amounts typed on
// leaves and rolled up to the category lines, the trial check, the extraction of partner and
// stock item lines from the audited opening documents, and the account locator tree tv_km.
class TFormQC_KMD : public OpeningDocumentWindow {
    Q_OBJECT
public:
    explicit TFormQC_KMD(QWidget *parent = nullptr, Connection *db = nullptr);

    QTreeWidget *accountTree() const { return m_tree; }
    // ButtonTestClick: the trial check shown; with `tell` the message follows.
    bool trialCheck(bool tell);
    // btGetDataClick.
    bool extractForCurrentLine();

    bool runHotKeyAction(int action) override;

protected:
    QString firstEntryColumn() const override { return QStringLiteral("NC_JF"); }
    bool lineValueTyped(int row, const QString &field, const QVariant &value) override;
    bool lineAppended(int row) override;
    void removeLine(int row) override;
    void afterLoad(LoadResult result) override;
    void stateRefreshed() override;
    bool beforeAudit() override;

private:
    void buildTree();
    void treeClicked(QTreeWidgetItem *item);
    void currentLineChanged();

    QTreeWidget *m_tree = nullptr;
    QPushButton *m_btGetData = nullptr;
    QPushButton *m_btTest = nullptr;
    QLineEdit *m_sums[4] = {};
    QString m_extraction; // the account name btGetData extracts for
};

} // namespace meddesk
