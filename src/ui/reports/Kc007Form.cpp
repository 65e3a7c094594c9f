/*
 * Shows stock movement with one column per kind of increase and decrease, either in quantities or
 * in amounts. The radio choice takes effect at a run, which stores it in m_mode; captions,
 * decimals and print texts then follow m_mode, so clicking the radio alone changes none of them. A
 * run goes from the cost check through captions and query to SetDecimals.
 */
#include "ui/reports/Kc007Form.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/StockAnalysis.h"
#include "ui/kit/GridModel.h"
#include "ui/reports/StockPlaceBoxes.h"

#include <QButtonGroup>

namespace meddesk {

namespace {

StockAnalysisWindowSetting Kc007Setting()
{
    StockAnalysisWindowSetting s;
    s.objectName = QStringLiteral("FormKc007");
    s.caption = QStringLiteral("器械增减变动情况表");
    s.printCode = QStringLiteral("KC007");
    s.radioTitle = QStringLiteral("汇总方式");
    s.radioItems = {QStringLiteral("按数量汇总"), QStringLiteral("按金额汇总")};
    s.radioChecked = 0;
    return s;
}

} // namespace

TFormKc007::TFormKc007(Connection *db, QWidget *parent) : StockAnalysisWindow(Kc007Setting(), db, parent)
{
    // Paired by position with StockMovementFigures, so both lists must keep the same order. There
    // are 17 titles, and a longer figure list would read past the end of this array.
    const char *titles[] = {"期初", "本期增加|入库", "本期增加|销退", "本期增加|调入", "本期增加|报溢", "本期增加|盘盈",
                            "本期增加|拆零", "本期增加|组装", "本期减少|销售", "本期减少|退货", "本期减少|调出",
                            "本期减少|报损", "本期减少|领料", "本期减少|盘亏", "本期减少|拆零", "本期减少|组装", "期末"};
    const QStringList &figures = StockMovementFigures();
    QList<GridColumn> columns;
    for (int f = 0; f < figures.size(); ++f)
        columns << StockReportColumn(this, figures[f], QString::fromUtf8(titles[f]), 10);
    setFigureColumns(columns);
}

QString TFormKc007::modeText() const
{
    // Uses the stored mode and not the radio button, so a printout still names the mode of the run
    // after the user has clicked the other choice.
    return m_mode == 2 ? QStringLiteral("按金额汇总") : QStringLiteral("按数量汇总");
}

QString TFormKc007::printTitle() const
{
    return windowTitle() + u'-' + modeText();
}

QString TFormKc007::printValue(const QString &name) const
{
    if (name == u"汇总方式")
        return modeText();
    return StockAnalysisWindow::printValue(name);
}

void TFormKc007::tbHZClick()
{
    if (!m_db)
        return;
    // Button ids start at 0 and modes at 1: id 0 gives mode 1, quantities, and id 1 gives mode 2,
    // amounts.
    const int mode = RadioGroup1->checkedId() + 1;
    // Refused before anything changes: the last result stays.
    if (mode == 2 && m_env.hideCost) {
        ShowMessageBox(kNoCostForAmountsMessage, kPromptCaptionColon, mb::Warning);
        return;
    }
    const StockAnalysisRequest r = request();
    m_mode = mode;
    QList<GridColumn> columns = m_model->columns();
    for (GridColumn &c : columns) {
        if (c.field == u"QC")
            c.caption = mode == 2 ? QStringLiteral("期初金额") : QStringLiteral("期初数量");
        else if (c.field == u"QM")
            c.caption = mode == 2 ? QStringLiteral("期末余额") : QStringLiteral("期末数量");
    }
    m_model->setColumns(columns);
    // Emptied before the query, because rows of the former mode would otherwise stand under the
    // new captions if the run failed.
    m_model->setRowSet(RowSet());
    RowSet rows;
    if (run(r, [&] { rows = RunStockMovement(*m_db, m_env, r, mode == 2); }))
        m_model->setRowSet(rows);
    SetDecimals();
}

void TFormKc007::SetDecimals()
{
    const int places = m_mode == 2 ? CurrentLogin().PriceDecimals : CurrentLogin().QtyDecimals;
    QList<GridColumn> columns = m_model->columns();
    for (GridColumn &c : columns)
        if (StockMovementFigures().contains(c.field)) {
            c.decimals = places;
            // Builds one zero per decimal place, so 2 places give "0.00". The setting comes from
            // the login: price decimals for amounts, quantity decimals otherwise.
            c.displayFormat = QStringLiteral("0.") + QString(places, u'0');
        }
    m_model->setColumns(columns);
}

} // namespace meddesk
