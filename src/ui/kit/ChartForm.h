#pragma once

#include "base/RowSet.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QChart;
class QChartView;
class QGroupBox;

namespace meddesk {

class GridModel;

// What a summary hands to its chart.
struct ChartRequest {
    QString valueColumn;        // selected first (the first item when it is not offered)
    QString labelColumn;        // each point's label
    QString title;              // "采购订货情况"
    QStringList excludedColumns; // never offered (the cost columns of a user without SEE_CB)
    std::function<bool(const RowSet &rows, int row)> keep; // the rows charted (the caller's grid shows only these meanwhile)
};

// The analysis chart "分析图": one decimal column of a summary's result as a bar, pie or line
// chart, one point per kept row in the grid's order, labelled by the label column. Modal; the
// caller's grid shows only the kept rows while it is open.
class TFormChart : public QDialog {
    Q_OBJECT
public:
    TFormChart(QWidget *owner, GridModel *rows, ChartRequest request);
    ~TFormChart() override;

    enum Kind { Bar = 0, Pie = 1, Line = 2 };
    void rg1Click();
    void setKind(Kind kind);
    void setValueColumn(const QString &field);
    // The columns offered in rg2, by field and caption.
    const QStringList &valueFields() const { return m_fields; }
    QChart *chart() const { return m_chart; }

protected:
    void done(int result) override;

private:
    void restoreFilter();

    GridModel *m_rows;
    ChartRequest m_request;
    QStringList m_fields;
    QButtonGroup *rg1 = nullptr;
    QButtonGroup *rg2 = nullptr;
    QChart *m_chart = nullptr;
    QChartView *DBChart1 = nullptr;
    bool m_filtered = false;
};

} // namespace meddesk
