#pragma once

#include "ui/kit/DocumentWindow.h"

#include <QDateTime>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace meddesk {

// The price adjustment "调价(促销)单": new sales prices of devices for a period, for one
// department or for all ("全部"); the devices of a category taken at once ("提取[&T]") and a
// price generated from the purchase price by a percentage ("执行[&R]").
class TFormKC_TJD : public DocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_TJD(QWidget *parent = nullptr);

    // "提取[&T]" (BitBtn1), after the question: the discountable devices of the chosen category.
    bool extractCategory();
    // "执行[&R]" (BitBtn2): the chosen price of every line from JJ and the percentage Edit_ZK.
    bool generatePrices();

protected:
    void afterLoad(LoadResult result) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    void departmentChanged() override;

private:
    QComboBox *m_category = nullptr;
    QComboBox *m_target = nullptr;
    QLineEdit *m_percent = nullptr;
    QPushButton *m_extract = nullptr;
    QPushButton *m_generate = nullptr;
    QDateTime m_from, m_to; // the period the last document showed
};

} // namespace meddesk
