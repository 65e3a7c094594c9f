/*
 * Runs the general ledger and the detail ledger for one account picked in a tree, optionally
 * narrowed to one auxiliary item. Selecting a node stores the account and clears the auxiliary
 * choice, and tbFzhsClick sets that choice. addOwnRequest copies both into the report request,
 * mayRun checks the request and builds the title from it, and afterRun finishes the display.
 * TFormZW_MXZ reuses all this with another report definition and adds opening a voucher from a
 * row.
 */
#include "ui/ledger/ZW_ZZForm.h"

#include "base/MessageRoutines.h"
#include "ledger/AccountLedgers.h"
#include "ledger/LedgerReports.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/AccountNavigator.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

TFormZW_ZZ::TFormZW_ZZ(Connection *db, QWidget *parent) : TFormZW_ZZ(GeneralLedgerReport(), db, parent) {}

// The definition decides the variant: a formName of TFormZW_MXZ sets m_detail, which changes the
// title and gives the PZH column its button.
TFormZW_ZZ::TFormZW_ZZ(const ReportDefinition &def, Connection *db, QWidget *parent)
    : ReportWindow(def, db, parent), m_detail(def.frame.formName == u"TFormZW_MXZ")
{
    connect(InsertBarButton(toolBar(), QStringLiteral("tbHZ"), QStringLiteral("tbFzhs"), QStringLiteral("辅助核算[&F]")),
            &QToolButton::clicked, this, &TFormZW_ZZ::tbFzhsClick);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    tv_km = MakeAccountNavigator(left, false);
    tv_km->setToolTip(QStringLiteral("双击 => 选择辅助核算"));
    leftLayout->addWidget(tv_km);
    addSidePanel(left);

    lbKMMC = new QLabel(QStringLiteral("会计科目："), this);
    lbKMMC->setObjectName(QStringLiteral("lbKMMC"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Of these steps, 0 is set here, 1 when mayRun lets a run go ahead and 3 in afterRun.
    ProgressBar1->setRange(0, 3);
    ProgressBar1->setValue(0);
    // The label becomes the third entry of the frame's layout and the bar the last. This works
    // only on a box layout; with another kind neither widget is placed.
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->insertWidget(2, lbKMMC);
        box->addWidget(ProgressBar1);
    }

    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { tv_kmChange(item); });
    // The connection is handed over as a function, so env().db is read when it is asked for and
    // not during construction.
    LoadNavigatorOnOpen(tv_km, [this] { return env().db; });
    connect(tv_km, &QTreeWidget::itemDoubleClicked, this, [this] { tbFzhsClick(); });
}

// An auxiliary item belongs to one account, so each change of node drops it. No node at all counts
// as a category, which blocks both the auxiliary choice and a run.
void TFormZW_ZZ::tv_kmChange(QTreeWidgetItem *item)
{
    m_account = NavigatorCode(item);
    m_category = !item || IsNavigatorCategory(item);
    m_auxKind.clear();
    m_auxCode.clear();
    m_auxName.clear();
}

void TFormZW_ZZ::tbFzhsClick()
{
    if (m_category || m_account.isEmpty() || !env().db)
        return;
    QString kind;
    try {
        kind = LedgerAuxKind(*env().db, m_account);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    if (kind.isEmpty())
        return;
    // The choice goes into locals first, so a cancelled dialog leaves the earlier auxiliary item
    // in force.
    QString code = m_auxCode;
    QString name;
    if (!ChooseAuxItem(kind, m_auxCode, code, name))
        return;
    m_auxKind = kind;
    m_auxCode = code;
    m_auxName = name;
}

// A category node yields an empty account, which mayRun then turns down with the prompt to choose
// one.
void TFormZW_ZZ::addOwnRequest(ReportRequest &r) const
{
    r.account = m_category ? QString() : m_account;
    r.auxKind = m_auxKind;
    r.auxCode = m_auxCode;
    r.auxName = m_auxName;
}

bool TFormZW_ZZ::mayRun(const ReportRequest &r)
{
    if (r.account.isEmpty()) {
        ShowMessageBox(kChooseAccountText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // The account is looked up again for its full name; a code that is not found gets the same
    // prompt as no selection.
    const std::optional<LedgerAccount> account = ReadLedgerAccount(*env().db, r.account);
    if (!account) {
        ShowMessageBox(kChooseAccountText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    // For an account named A and an auxiliary item named B the text is "A - B", and the general
    // ledger's title becomes "【A - B】总账".
    m_accountText = account->fullName;
    if (!r.auxCode.isEmpty())
        m_accountText += QStringLiteral(" - ") + r.auxName;
    m_title = QStringLiteral("【") + m_accountText + (m_detail ? QStringLiteral("】明细账") : QStringLiteral("】总账"));
    lbKMMC->setText(QStringLiteral("会计科目：") + m_accountText);
    if (!CheckBalanceRange(BalanceRange{r.from, r.to}))
        return false;
    ProgressBar1->setValue(1);
    return true;
}

void TFormZW_ZZ::afterRun()
{
    ProgressBar1->setValue(3);
    // The PZH columns get a button that is always visible; its click reaches OpenJZPZ in
    // TFormZW_MXZ. syncColumns then brings the grid in line with the changed model columns.
    if (m_detail) {
        for (int c = 0; c < model()->columnCount(); ++c)
            if (model()->column(c).field == u"PZH")
                model()->updateColumn(c, [](GridColumn &col) {
                    col.editButton = true;
                    col.editButtonAlways = true;
                });
        grid()->syncColumns();
    }
}

// Until mayRun has built a title for an account, the window title stands in.
QString TFormZW_ZZ::reportTitle() const
{
    return m_title.isEmpty() ? windowTitle() : m_title;
}

QVariant TFormZW_ZZ::reportVariable(const QString &name) const
{
    if (name == u"会计科目")
        return m_accountText;
    return ReportWindow::reportVariable(name);
}

TFormZW_MXZ::TFormZW_MXZ(Connection *db, QWidget *parent) : TFormZW_ZZ(DetailLedgerReport(), db, parent)
{
    // The signal carries a grid row, while OpenJZPZ indexes the row set, so the row is translated
    // first.
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int row, int) { OpenJZPZ(model()->sourceRow(row)); });
}

void TFormZW_MXZ::OpenJZPZ(int row)
{
    const RowSet &rows = model()->rowSet();
    if (row < 0 || row >= rows.rowCount())
        return;
    const QString number = rows.text(row, u"PZH");
    if (!number.isEmpty())
        OpenDJ(QStringLiteral("记帐凭证"), number);
}

} // namespace meddesk
