#pragma once

#include "ui/reports/StockAnalysisWindow.h"

namespace meddesk {

// "器械增减变动情况表": the stock analysis broken down by document kind, per costed device the
// opening, one column per kind of increase and decrease and the closing, in quantities or amounts
// as "汇总方式" chose at the last run.
class TFormKc007 : public StockAnalysisWindow {
    Q_OBJECT
public:
    explicit TFormKc007(Connection *db = nullptr, QWidget *parent = nullptr);

    void tbHZClick() override;
    // Every figure shown with the quantity decimals in quantity mode, the price decimals in amounts.
    void SetDecimals();
    // The shared print variables and "汇总方式", the last run's mode.
    QString printValue(const QString &name) const override;

    // 1 quantities, 2 amounts: the mode of the last run.
    int lastMode() const { return m_mode; }

protected:
    // The caption, "-" and the mode's text.
    QString printTitle() const override;

private:
    QString modeText() const;

    int m_mode = 1;
};

} // namespace meddesk
