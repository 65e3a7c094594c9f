/*
 * Reads the enabled flag, year and month once on opening, then keeps the flag in m_enabled, on
 * which the form's look and its one action button depend. SetState turns the flag into page,
 * captions and locked boxes. BitBtn1Click aims at the opposite state, takes it through a right
 * check, a question and the number checks, and writes it to the database; after that succeeds it
 * flips the flag and calls SetState again.
 */
#include "ui/accounts/ZT_QYForm.h"

#include "accounts/OptionsSave.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "sql/Connection.h"
#include "ui/kit/PickerOpeners.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace meddesk {

// Without db the result of AccountConnection() is dereferenced at once, so that connection must
// exist by then. The form keeps a reference, so the connection must outlive it.
TFormZT_QY::TFormZT_QY(QWidget *owner, Connection *db) : QDialog(owner), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormZT_QY"));
    setWindowTitle(QStringLiteral("帐套启用状态设置"));
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The order of the two calls below fixes the page numbers SetState selects: 0 is the text for
    // a set not yet enabled, 1 the text for an enabled one.
    auto page = [this](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        PageControl1->addWidget(label);
    };
    page("TabSheet1", QStringLiteral("帐套启用：请先录入各项期初数据(期初库存、期初往来、期初科目余额)，确认无误后再启用帐套。"
                                     "启用后即进入正常业务处理。"));
    page("TabSheet2", QStringLiteral("帐套取消启用：取消启用后可以重新录入或修改期初数据，修改完成后请重新启用帐套。"));
    Edit_QYND = new QLineEdit(this);
    Edit_QYND->setObjectName(QStringLiteral("Edit_QYND"));
    Edit_QYND->setMaxLength(4);
    Edit_QYYF = new QLineEdit(this);
    Edit_QYYF->setObjectName(QStringLiteral("Edit_QYYF"));
    Edit_QYYF->setMaxLength(2);
    Label_State = new QLabel(this);
    Label_State->setObjectName(QStringLiteral("Label_State"));
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&E)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("启用年度"), Edit_QYND);
    form->addRow(QStringLiteral("启用月份"), Edit_QYYF);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label_State);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
    // A failed read leaves m_enabled false and the boxes empty; SetState still runs after the
    // catch, so the form then opens in the not-enabled look.
    try {
        const AccountSetEnabling enabling = ReadAccountSetEnabling(m_db);
        m_enabled = enabling.enabled;
        Edit_QYND->setText(enabling.year);
        Edit_QYYF->setText(enabling.month);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取帐套启用信息失败！"), e.message());
    }
    SetState();
}

void TFormZT_QY::SetState()
{
    PageControl1->setCurrentIndex(m_enabled ? 1 : 0);
    Edit_QYND->setEnabled(!m_enabled);
    Edit_QYYF->setEnabled(!m_enabled);
    Label_State->setText(m_enabled ? QStringLiteral("帐套已启用") : QStringLiteral("帐套未启用"));
    BitBtn1->setText(m_enabled ? QStringLiteral("帐套取消启用") : QStringLiteral("帐套启用"));
    BitBtn1->setProperty("Tag", m_enabled ? 0 : 1);
}

bool TFormZT_QY::BitBtn1Click()
{
    // Enabling and cancelling need different rights, so the direction is fixed first.
    const bool enable = !m_enabled;
    if (IsRightDenied(CurrentLogin(), enable ? QStringLiteral("ZTQY") : QStringLiteral("ZTQXQY"), RightNotice::Warn, &m_db))
        return false;
    // Taken before anything changes: SetState gives the button the opposite caption, and the
    // success message must still name the action just done.
    const QString caption = BitBtn1->text();
    if (ShowMessageBox(QStringLiteral("您确信要[") + caption + QStringLiteral("]吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    // A year or month that is no number would not fit the options row.
    if (!Edit_QYND->text().trimmed().isEmpty() && !CheckInteger(Edit_QYND->text().trimmed(), QStringLiteral("启用年度")))
        return false;
    // An empty box skips its check, so year and month may both be left blank without stopping the
    // change.
    if (!Edit_QYYF->text().trimmed().isEmpty() && !CheckInteger(Edit_QYYF->text().trimmed(), QStringLiteral("启用月份")))
        return false;
    try {
        SetAccountSetEnabled(m_db, CurrentLogin(), enable, Edit_QYND->text(), Edit_QYYF->text());
    } catch (const DbError &e) {
        ShowMessageBox(caption + QStringLiteral("失败！原因：") + e.message(), kPromptCaptionColon, mb::Warning);
        return false;
    }
    m_enabled = enable;
    SetState();
    ShowMessageBox(caption + QStringLiteral("成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

} // namespace meddesk
