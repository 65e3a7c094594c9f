/*
 * Runs the replenishment note as a modal dialog on the shared document window. ShowForDJ() creates
 * the window through CreateForDJ(), waits until it is hidden and returns the last loaded number.
 * The sales order travels in m_order: afterLoad() reads it for the department of a new document,
 * then Getdata() copies its lines and clears it, so the load has to come before the copy.
 */
#include "ui/sales/XS_BHDForm.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "documents/sales/SalesOrderKind.h"
#include "master/CodeLookups.h"
#include "ui/kit/DocumentHeaderBoxes.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/MdiChild.h"
#include "ui/sales/SalesWindowParts.h"

#include <QLineEdit>

#include <memory>

namespace meddesk {

namespace {

DocumentWindowDeclaration ReplenishmentDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = ReplenishmentKind();
    d.objectName = QStringLiteral("TFormXS_BHD");
    d.caption = QStringLiteral("销售补货单");
    d.lineKind = LineKind::Stock;
    d.columns = SalesLineColumns({"XH", "SPBM", "SPMC", "XHGG", "CLMC", "SCCJ", "ZCZH", "JLDW", "SL", "DJ", "JE", "BZ"});
    d.headerFields = {
        {QStringLiteral("BMBM"), QStringLiteral("部  门："), {}, DocumentAction::FocusDepartment, false,
         UserDepartmentChoices, QStringLiteral("BMMC")},
        {QStringLiteral("BMMC"), QStringLiteral("部门名称："), {}, DocumentAction::None, true},
        {QStringLiteral("JBRBM"), QStringLiteral("经办人："), {}, DocumentAction::FocusPerson, false,
         DepartmentEmployeeChoices(QStringLiteral("销售岗")), QStringLiteral("JBRMC")},
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("ZDR"), QStringLiteral("制单人："), {}, DocumentAction::None, true},
        {QStringLiteral("SHR"), QStringLiteral("审核人："), {}, DocumentAction::None, true},
    };
    d.totals = {
        {QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
        {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")},
    };
    d.barcodeBox = true;
    d.goodsPriceColumn = QStringLiteral("LSJ");
    d.printAmountColumn = QStringLiteral("ZJE");
    return d;
}

} // namespace

TFormXS_BHD::TFormXS_BHD(QWidget *owner, const QString &order)
    : DocumentWindow(ReplenishmentDeclaration(), owner), m_order(order)
{
    // A dialog centred on the main window.
    setWindowFlag(Qt::Dialog, true);
    resize(900, 560);
    // The size must be set first, since half of it is taken off the frame's centre: for 900 by 560
    // and a centre at (960, 540) the corner goes to (511, 261).
    if (const MdiHost *host = CurrentMdiHost(); host && host->frame)
        move(host->frame->geometry().center() - rect().center());
    connect(this, &DocumentWindow::documentLoaded, this, [this] { m_lastNumber = document().number; });
}

TFormXS_BHD::~TFormXS_BHD() = default;

TFormXS_BHD *TFormXS_BHD::CreateForDJ(QWidget *owner, const QString &number, const QString &order)
{
    auto *w = new TFormXS_BHD(owner, order);
    QString id = number.trimmed();
    // A new number is taken only when there is an order to copy; with both arguments empty the
    // window opens without a document.
    if (id.isEmpty() && !order.isEmpty())
        id = w->service().newNumber();
    if (!id.isEmpty()) {
        w->openNumber(id);
        // Copied after the load, so the copy is work the close question guards.
        if (w->document().isOpen() && !w->m_order.isEmpty())
            w->Getdata();
    }
    // Dropped even if nothing was copied, so that a new document started later in this dialog
    // takes the user's department and not the order's.
    w->m_order.clear();
    return w;
}

QString TFormXS_BHD::ShowForDJ(QWidget *owner, const QString &number, const QString &order)
{
    // The window is freed on return; lastNumber() is copied out before that, and is empty if no
    // document was loaded.
    std::unique_ptr<TFormXS_BHD> w(CreateForDJ(owner, number, order));
    ExecUntilHidden(w.get());
    return w->lastNumber();
}

QString TFormXS_BHD::ShowRemembered(QWidget *owner)
{
    IniFile &ini = DefaultIni();
    // The empty order means no lines are copied. Moving to another document in the dialog changes
    // the number that opens next time.
    const QString last = ShowForDJ(owner, ini.readString(QStringLiteral("XSD"), QStringLiteral("ID_BHD")), QString());
    ini.writeString(QStringLiteral("XSD"), QStringLiteral("ID_BHD"), last);
    return last;
}

void TFormXS_BHD::afterLoad(LoadResult result)
{
    // A stored document keeps its own maker, department and person.
    if (result != LoadResult::New)
        return;
    const LoginContext &login = CurrentLogin();
    Document &doc = document();
    doc.header.setValue(0, u"ZDR", login.UserDisplayName);
    doc.header.setValue(0, u"SH", QStringLiteral("F"));
    const QString dept = m_order.isEmpty() ? login.UserDept : SalesOrderDepartment(connection(), m_order);
    applyDepartment(dept);
    setHeaderValue(QStringLiteral("JBRBM"), login.UserCode);
    const QVariant name = PersonName(connection(), login.UserCode, login.UserCode, login.UserDisplayName);
    setHeaderValue(QStringLiteral("JBRMC"), name.isValid() ? name : QVariant());
    headerPanel().show();
}

int TFormXS_BHD::Getdata()
{
    Document &doc = document();
    // After the first copy m_order is empty, so a second call adds nothing and returns 0.
    if (m_order.isEmpty() || !isEditable())
        return 0;
    const int added = CopyOrderIntoReplenishment(connection(), m_order, doc.header, doc.lines);
    m_order.clear();
    // The copy wrote to the rows behind the grid, so the grid and the totals are brought up to
    // date once, after all lines are in.
    reloadLines(0);
    refreshTotals(TotalsMode::Bulk);
    return added;
}

} // namespace meddesk
