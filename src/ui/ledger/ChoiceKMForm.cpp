/*
 * Builds a modal-style account picker around an AccountsPane and hands the chosen account back
 * through m_chosen. The OK button, the pane's double-click signal and the "+" key end in choose(),
 * which closes the dialog only once the account has been read. The Exit button goes through
 * reject(), which asks before pending edits are dropped.
 */
#include "ui/ledger/ChoiceKMForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/ledger/AccountsPane.h"

#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

TFormChoiceKM::TFormChoiceKM(QWidget *owner, const QString &preselect, const QString &categoryText, Connection *db)
    : QDialog(owner), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormChoiceKM"));
    setWindowTitle(QStringLiteral("<<会计科目>>选择"));
    resize(860, 520);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbOK"), QStringLiteral("选中[&O]")), &QToolButton::clicked, this,
            [this] { choose(m_pane->tree()->hasFocus() || m_pane->treeFocusedLast()); });
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { m_pane->save(); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &TFormChoiceKM::reject);
    m_pane = new AccountsPane(m_db, true, this);
    connect(m_pane, &AccountsPane::chooseRequested, this, &TFormChoiceKM::choose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_pane, 1);
    static const QStringList numbers = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                        QStringLiteral("4"), QStringLiteral("5")};
    // indexOf turns "3" into tab 2; an empty or unknown text gives -1 and falls back to tab 0.
    const int tab = static_cast<int>(numbers.indexOf(categoryText.trimmed()));
    m_pane->showCategory(tab < 0 ? 0 : tab, preselect);
}

// An empty ID (the root or an unsaved row), a failed read or a DbError returns false and leaves
// the dialog open; accept() comes last so m_chosen is filled before the caller sees it.
bool TFormChoiceKM::choose(bool fromTree)
{
    const QString id = m_pane->chosenId(fromTree);
    if (id.isEmpty())
        return false;
    try {
        if (!ReadChosenAccount(m_db, id, m_chosen))
            return false;
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return false;
    }
    accept();
    return true;
}

void TFormChoiceKM::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        m_pane->grid()->setFocus();
        return;
    case Qt::Key_F3:
        m_pane->tree()->setFocus();
        return;
    case Qt::Key_Plus:
        // A key press moves no focus, so hasFocus() alone tells tree from grid here, unlike the OK
        // button.
        choose(m_pane->tree()->hasFocus());
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// QDialog also routes Escape and the window's close button here, so the question covers those ways
// out too.
void TFormChoiceKM::reject()
{
    if (m_pane->isModified() && !ConfirmLeaveUnsaved())
        return;
    QDialog::reject();
}

} // namespace meddesk
