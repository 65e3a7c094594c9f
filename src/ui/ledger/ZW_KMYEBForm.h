#pragma once

#include "ui/kit/ReportWindow.h"

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace meddesk {

// The account balance table "科目余额表" on the report frame: the account tree tv_km with the root
// "全部" and "科目级别：" ComboBox1 ("1", "2", "3") narrow the rows of the last run without a run.
class TFormZW_KMYEB : public ReportWindow {
    Q_OBJECT
public:
    explicit TFormZW_KMYEB(Connection *db = nullptr, QWidget *parent = nullptr);

    // Shows the rows of the chosen level and the selected branch.
    void ComboBox1Change();
    QTreeWidget *accountTree() const { return tv_km; }

protected:
    void afterRun() override;

private:
    QTreeWidget *tv_km = nullptr;
    QComboBox *m_level = nullptr;
    QString m_node = QStringLiteral("%");
};

} // namespace meddesk
