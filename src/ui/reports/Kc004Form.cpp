/*
 * Lists the stock rows of one goods code and leads from a double-clicked row to the stock
 * adjustment dialog. The constructor builds the columns and runs the query, so the rows are loaded
 * once, before the dialog is shown. The double-click handler works from that loaded row set,
 * including fields the grid hides, and from the goods code and name kept as members. A static
 * function shared by all instances decides how the adjustment dialog is run.
 */
#include "ui/reports/Kc004Form.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "reports/ReportQuery.h"
#include "reports/StockAdjustment.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/ReportWindow.h"
#include "ui/reports/KC_KCTZForm.h"

#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

// The function-local static is built on the first call and returned by reference, so
// setAdjustmentShow assigns to the same object that the double-click handler calls.
TFormKc004::AdjustmentShow &adjustmentShow()
{
    static TFormKc004::AdjustmentShow show = [](QDialog *dialog) { dialog->exec(); };
    return show;
}

} // namespace

// Returns the function that was in force, so a caller can put it back afterwards. An empty
// function must not be passed, since calling one throws std::bad_function_call.
TFormKc004::AdjustmentShow TFormKc004::setAdjustmentShow(AdjustmentShow show)
{
    AdjustmentShow previous = adjustmentShow();
    adjustmentShow() = std::move(show);
    return previous;
}

TFormKc004::TFormKc004(const QString &dept, const QString &warehouse, const QString &goods, const QString &goodsName,
                       Connection *db, QWidget *parent)
    : QDialog(parent), m_db(db ? db : AccountConnection()), m_goods(goods), m_goodsName(goodsName)
{
    setObjectName(QStringLiteral("FormKc004"));
    setWindowTitle(QStringLiteral("批号明细(品名:%1)").arg(goodsName));
    resize(900, 420);
    DBGridEh1 = AddResultGrid(this, m_model);
    DBGridEh1->setToolTip(QStringLiteral("双击－库存调整"));
    const int cw = fontMetrics().averageCharWidth();
    auto column = [cw](const char *field, const char *caption, int chars, bool visible = true) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.width = chars * cw + 8;
        c.readOnly = true;
        c.visible = visible;
        return c;
    };
    QList<GridColumn> columns = {column("BMMC", "部门", 12),      column("CKMC", "仓库", 10),
                                 column("SCPH", "生产批号", 12),  column("SCRQ", "生产日期", 10),
                                 column("YXQZ", "有效期至", 10),  column("MJPH", "灭菌批号", 12),
                                 column("PSID", "产品序列号", 14), column("JGBM", "电子监管码", 14),
                                 column("KCSL", "库存数量", 10),  column("BMBM", "", 4, false),
                                 column("CKBM", "", 4, false),    column("CBJJ", "成本均价", 10, false),
                                 column("KCJE", "库存金额", 10, false)};
    // Positions count from zero in the list above: 3 and 4 are SCRQ and YXQZ, 8 is KCSL. A column
    // added in front of them shifts these numbers.
    columns[3].displayFormat = columns[4].displayFormat = QStringLiteral("YYYY/MM/DD");
    columns[8].displayFormat = QStringLiteral("0.00");
    m_model->setColumns(columns);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKc004::DBGridEh1DblClick);
    if (!m_db)
        return;
    try {
        m_model->setRowSet(BatchDetailRows(*m_db, ReportEnvFromLogin(m_db, CurrentLogin()), dept, warehouse, goods));
        if (m_model->rowCount() > 0)
            DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e));
    }
}

void TFormKc004::DBGridEh1DblClick()
{
    const LoginContext &login = CurrentLogin();
    // Users barred from seeing cost stop here without a message, before the right is checked;
    // administrators pass even with HideCost set.
    if (!IsAdministrator(login) && login.HideCost)
        return;
    if (IsRightDenied(login, QStringLiteral("KCTZ"), RightNotice::Warn, m_db))
        return;
    const int row = m_model->sourceRow(DBGridEh1->currentIndex().row());
    if (row < 0)
        return;
    const RowSet &r = m_model->rowSet();
    // The unique_ptr frees the dialog when the handler ends, so the show function must be finished
    // with the pointer before it returns.
    std::unique_ptr<QDialog> dialog(new TFormKC_KCTZ(r.text(row, u"BMBM"), r.text(row, u"BMMC"), r.text(row, u"CKBM"),
                                                     r.text(row, u"CKMC"), m_goods, m_goodsName, r.text(row, u"SCPH"),
                                                     r.text(row, u"MJPH"), r.text(row, u"PSID"), r.text(row, u"JGBM"),
                                                     m_db, this));
    adjustmentShow()(dialog.get());
}

} // namespace meddesk
