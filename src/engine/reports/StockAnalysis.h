#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QString>

#include <functional>

namespace meddesk {

class Connection;
struct ReportEnv;

// What a run of the stock analysis takes from its window.
struct StockAnalysisRequest {
    QDate from;
    QDate to;
    QString dept = QStringLiteral("%");
    QString warehouse = QStringLiteral("%");
    QString category = QStringLiteral("%");
    int priceDecimals = 2;
    int qtyDecimals = 2;
    // Told after every statement a run sends: how many so far and how many it sends in all.
    std::function<void(int sent, int total)> progress;
};

inline const QString kCodeNotInDocuments = QStringLiteral("该编码在业务单据中不存在！");

// The stock analysis: per costed device (within the scope, SEE_ALL_SP and the category) its
// opening QCSL/QCJE (the opening documents, then every movement before the from date folded in),
// the range's RKSL/RKJE and CKSL/CKJE, the closing JCSL/JCJE with CBJJ while JCSL is above 0
// and, when the to date is the working date, the current KCSL with the difference KCCY; device
// codes merged without regard to case; the totals row (SPMC "合  计") first, then by code. The
// statements: the opening test, the opening, the movements of each source (its rows as the
// movement view has them, summed by device code as written before the devices are joined; the
// sources read side by side on connections of their own, ReadSideBySide), the current stock;
// the progress told after each. Refuses a range across years with an opening document in the to
// date's year ("日期范围不能跨年度！").
RowSet RunStockAnalysis(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, int *statements = nullptr);

// The same figures read the long way, the reads the window first sent: the opening test ("select
// top 1", the year of the date), the opening, sixteen reads before the range when it starts after
// the base start (the stocktake's gains and losses apart), sixteen in it and the current stock,
// each joining header, lines and BM_SP per line and grouped by the device's columns; the baseline
// the one-pass run is measured and checked against.
RowSet RunStockAnalysisPerSource(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request,
                                 int *statements = nullptr);

// The rows the display type shows: 0 every row, 1 (the default) JCSL not 0, 2 KCCY not 0; the
// totals row filtered like any other.
QList<int> StockAnalysisShownRows(const RowSet &rows, int displayType);

inline const QString kNoCostForAmountsMessage =
    QStringLiteral("不好意思，您没有[成本查看权],不能查看[按金额汇总]的数据！");

// The movement by document kind's figures in order: QC, the seven increases RK XT DR BY PY CR ZR,
// the eight decreases XS TH DC BS LL PK CC ZC, QM.
const QStringList &StockMovementFigures();

// The movement by document kind: per costed device (the scope, SEE_ALL_SP and the category as in
// the stock analysis) its opening QC, one column per kind of increase and decrease within the
// range (PK the stocktake loss as a positive figure) and the closing QM, in quantities or, with
// amounts, in values (the stock-value adjustments left out); the totals row (SPMC "合  计") first,
// then by code. The opening is the stock analysis's, so QM in quantities is its JCSL; an opening
// document inside the range (in a year without one) counts into QC. Amounts without the cost right
// are refused with kNoCostForAmountsMessage before anything is read. The statements: the opening
// test, the opening, the movements of each source as the stock analysis reads them.
RowSet RunStockMovement(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, bool amounts,
                        int *statements = nullptr);

// The same figures read the long way, the reads the window first sent: the opening test, the
// opening, fifteen reads before the range (always) and fifteen in it, each as the stock analysis's
// baseline reads them; the baseline the one-pass run is measured and checked against.
RowSet RunStockMovementPerSource(Connection &db, const ReportEnv &env, const StockAnalysisRequest &request, bool amounts,
                                 int *statements = nullptr);

} // namespace meddesk
