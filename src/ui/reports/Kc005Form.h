#pragma once

#include "ui/reports/StockAnalysisWindow.h"

namespace meddesk {

// "器械库存分析表": per costed device its opening, the range's increase and decrease, the closing
// with its average cost and, on the working date, the current stock and its difference; the
// display type filters without a run; "台帐" opens the device's ledger with these dates.
class TFormKc005 : public StockAnalysisWindow {
    Q_OBJECT
public:
    explicit TFormKc005(Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick() override;
    void tbTZClick() override;
    // The display type changed: the last run's rows shown again, without a run.
    void RadioGroup1Click();
};

} // namespace meddesk
