#pragma once

#include "ui/settlement/MoneyDocumentWindow.h"

class QCheckBox;
class QComboBox;
class QToolButton;

namespace meddesk {

class GridModel;

// The write-off "核销单": one partner's open amounts of two sides settled against each other.
// The first side is shown in DBGridEh1, the second in DBGridEh2, both views of the document's
// lines (POS 1 and 2); the type box ComboBox1 chooses the sides, "分部门核销" (CheckBox1,
// remembered per computer) keeps the listing to the department.
class TFormJS_HXD : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFormJS_HXD(QWidget *parent = nullptr);

    // ListSide1 / ListSide2.
    void listSide(int side);
    // tbAuto1 / tbAuto2.
    bool autoAllocate(int side);
    GridModel *secondModel() const { return m_second; }
    DataGrid *secondGrid() const { return m_secondGrid; }

protected:
    void afterLoad(LoadResult result) override;
    void partnerApplied() override;
    void departmentChanged() override;
    void beforeTotals(TotalsMode mode, int row) override;
    void totalsRefreshed() override;
    void docStateRefreshed() override;
    void afterPosted(PostAction action, bool ok) override;
    void readChoices() override;
    void writeChoices() override;

private:
    void typeChanged(int index);
    void showSides();

    QComboBox *m_type = nullptr;
    QCheckBox *m_byDepartment = nullptr;
    GridModel *m_second = nullptr;
    DataGrid *m_secondGrid = nullptr;
    QToolButton *m_side2Buttons[2] = {nullptr, nullptr};
    bool m_loading = false;
};

} // namespace meddesk
