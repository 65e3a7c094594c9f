#pragma once

#include "ui/kit/CodeTableForm.h"

class QTabBar;

namespace meddesk {

// "往来单位类别": the partner categories BM_DWLB, one tree per partner kind ("供货商类别" kind 1,
// "客户类别" kind 2).
class TFormZL_DWLB : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_DWLB(Connection *db = nullptr, QWidget *parent = nullptr);
    QTabBar *tabs() const { return TC; }
    // Switches the tab (kind = tab + 1), asking about unsaved changes first.
    void selectTab(int tab);

protected:
    int partnerKind() const override { return m_kind; }
    void initNewRow(RowSet &rows, int row) override;
    QString exportTitle() const override;
    void loadTree() override;
    void expandNode(bool reload) override;

private:
    QTabBar *TC = nullptr;
    int m_kind = 1;
    bool m_switching = false;
};

} // namespace meddesk
