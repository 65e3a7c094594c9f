/*
 * Shows a balance table and narrows its loaded rows by account level and by the branch picked in
 * the account tree. Neither choice runs the report again: both end in ComboBox1Change, which puts
 * a row filter on the model, and afterRun applies the same choices to the rows of a new run.
 */
#include "ui/ledger/ZW_KMYEBForm.h"

#include "ledger/BalanceBasis.h"
#include "ledger/LedgerReports.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/ledger/AccountNavigator.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

TFormZW_KMYEB::TFormZW_KMYEB(Connection *db, QWidget *parent) : ReportWindow(BalanceTableReport(), db, parent)
{
    if (auto *format = toolBar()->findChild<QToolButton *>(QStringLiteral("tbPrintFormat")))
        format->setObjectName(QStringLiteral("ToolButton1"));
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(new QLabel(QStringLiteral("科目级别："), left));
    m_level = new QComboBox(left);
    m_level->setObjectName(QStringLiteral("ComboBox1"));
    m_level->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Selects level "3" before the signal is connected, so no filtering starts while the window is
    // being built.
    m_level->setCurrentIndex(2);
    levelRow->addWidget(m_level, 1);
    leftLayout->addLayout(levelRow);
    tv_km = MakeAccountNavigator(left, true);
    leftLayout->addWidget(tv_km, 1);
    addSidePanel(left);

    connect(m_level, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // With no current item the branch falls back to "%", the value m_node starts with.
        m_node = item ? NavigatorCode(item) : QStringLiteral("%");
        ComboBox1Change();
    });
    LoadNavigatorOnOpen(tv_km, [this] { return env().db; });
}

void TFormZW_KMYEB::afterRun()
{
    ComboBox1Change();
}

void TFormZW_KMYEB::ComboBox1Change()
{
    const RowSet &rows = model()->rowSet();
    // Without the KMCC column there is nothing to filter by level, so the model's filter is left
    // alone.
    if (!rows.hasColumn(u"KMCC"))
        return;
    model()->setRowFilter(BalanceTableShown(rows, m_level->currentText().toInt(), m_node));
}

} // namespace meddesk
