/*
 * Builds the SMS settings dialog in code, fills it from the stored settings and writes them back
 * when it closes. Both constructors end in build(), which makes the widgets and calls FormCreate()
 * last to fill them. While the dialog is open, the event filter keeps m_target on the template
 * that last had the focus, and a double click in the variable list inserts there. Closing goes
 * through done(), which saves by FormClose() before the dialog is hidden.
 */
#include "ui/sales/SendSMS_OptionForm.h"

#include "base/ProgramFolder.h"
#include "base/Secrets.h"
#include "documents/sales/Sms.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace meddesk {

namespace {

SecretBox *programSecrets()
{
    return new SecretBox(ProgramPath(QStringLiteral("secret.key")));
}

// A radio group: a titled box with one button per item, the group named as the box.
QButtonGroup *radioGroup(QWidget *owner, QLayout *into, const QString &name, const QString &title,
                         const QStringList &items)
{
    auto *box = new QGroupBox(title, owner);
    box->setObjectName(name);
    auto *row = new QHBoxLayout(box);
    // The group is no widget: it hangs on the box as a child object and goes when the box goes.
    // The suffix keeps its name apart from the box's.
    auto *group = new QButtonGroup(box);
    group->setObjectName(name + QStringLiteral("Group"));
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        b->setObjectName(name + QString::number(i));
        // The id is the item's position, so checkedId() gives the number kept in the settings:
        // 确认后发送, third in the list of ways, is 2.
        group->addButton(b, i);
        row->addWidget(b);
    }
    into->addWidget(box);
    return group;
}

// A stored index that no button has falls back to the first one: 7 among three send ways checks
// button 0. The group must hold a button with id 0.
void check(QButtonGroup *group, int index)
{
    QAbstractButton *b = group->button(index);
    if (!b)
        b = group->button(0);
    b->setChecked(true);
}

// Plain names only: build() puts two blanks before each for the list, and ListBox1DblClick() trims
// them and adds the brackets.
const QStringList kVariables = {
    QStringLiteral("会员姓名"), QStringLiteral("会员卡号"), QStringLiteral("卡号尾号"), QStringLiteral("业务时间"),
    QStringLiteral("充值金额"), QStringLiteral("消费金额"), QStringLiteral("充值余额"), QStringLiteral("本次积分"),
    QStringLiteral("累计积分"), QStringLiteral("剩余积分"), QStringLiteral("公司简称"),
};

} // namespace

// The initialisers run in the order the members are declared, so m_ownSecrets must stay declared
// before m_secrets, which refers to the object it holds.
TFormSendSMS_Option::TFormSendSMS_Option(QWidget *owner)
    : QDialog(owner), m_ini(DefaultIni()), m_ownSecrets(programSecrets()), m_secrets(*m_ownSecrets)
{
    build();
}

// m_ownSecrets stays empty here. Both arguments are kept by reference and used again on closing,
// so they must outlive the dialog.
TFormSendSMS_Option::TFormSendSMS_Option(QWidget *owner, IniFile &ini, const SecretBox &secrets)
    : QDialog(owner), m_ini(ini), m_secrets(secrets)
{
    build();
}

// Defined here because the header only declares SecretBox, and the unique_ptr needs the full type
// to delete it.
TFormSendSMS_Option::~TFormSendSMS_Option() = default;

void TFormSendSMS_Option::build()
{
    setObjectName(QStringLiteral("FormSendSMS_Option"));
    setWindowTitle(QStringLiteral("短信帐户设置"));
    auto *main = new QVBoxLayout(this);

    auto *apply = new QGroupBox(QStringLiteral("短信帐户申请"), this);
    auto *applyForm = new QFormLayout(apply);
    const QString ask = QStringLiteral("请咨询软件供应商");
    for (const char *caption : {"公司名称：", "通讯地址：", "官方网站：", "联系电话："})
        applyForm->addRow(QString::fromUtf8(caption), new QLabel(ask, apply));
    main->addWidget(apply);

    auto *account = new QGroupBox(QStringLiteral("短信帐户设置"), this);
    auto *accountLayout = new QVBoxLayout(account);
    auto *accountForm = new QFormLayout;
    m_userId = new QLineEdit(account);
    m_userId->setObjectName(QStringLiteral("UserIdEdit"));
    m_userName = new QLineEdit(account);
    m_userName->setObjectName(QStringLiteral("UserNameEdit"));
    m_pwd = new QLineEdit(account);
    m_pwd->setObjectName(QStringLiteral("PwdMsk"));
    m_pwd->setEchoMode(QLineEdit::Password);
    accountForm->addRow(QStringLiteral("企业ID："), m_userId);
    accountForm->addRow(QStringLiteral("账  号："), m_userName);
    accountForm->addRow(QStringLiteral("密  码："), m_pwd);
    accountLayout->addLayout(accountForm);
    m_provider = radioGroup(account, accountLayout, QStringLiteral("rbProviderType"), QStringLiteral("供应商"),
                            {QStringLiteral("A类"), QStringLiteral("B类")});
    auto *close = new QPushButton(QStringLiteral("退出[&E]"), account);
    close->setObjectName(QStringLiteral("BitBtn2"));
    // Without this, Enter in one of the line edits would press the button and so save and close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    accountLayout->addWidget(close);
    main->addWidget(account);

    const QStringList ways = {QStringLiteral("从不发送"), QStringLiteral("直接发送"), QStringLiteral("确认后发送")};
    auto templateBox = [&](const QString &title, const QString &editName, const QString &wayName, QPlainTextEdit *&edit,
                           QButtonGroup *&way) {
        auto *box = new QGroupBox(title, this);
        auto *layout = new QVBoxLayout(box);
        layout->addWidget(new QLabel(QStringLiteral("短信内容："), box));
        edit = new QPlainTextEdit(box);
        edit->setObjectName(editName);
        edit->setTabChangesFocus(true);
        edit->installEventFilter(this);
        layout->addWidget(edit);
        way = radioGroup(box, layout, wayName, QStringLiteral("发送方式"), ways);
        main->addWidget(box);
    };
    templateBox(QStringLiteral("充值短信模版"), QStringLiteral("RichEdit1"), QStringLiteral("rbSendWay1"), m_content1,
                m_sendWay1);
    templateBox(QStringLiteral("消费短信模版"), QStringLiteral("RichEdit2"), QStringLiteral("rbSendWay2"), m_content2,
                m_sendWay2);
    // Gives a double click a target before either template has had the focus.
    m_target = m_content1;

    auto *variables = new QGroupBox(QStringLiteral("插入模版变量(双击)"), this);
    auto *variablesLayout = new QVBoxLayout(variables);
    m_variables = new QListWidget(variables);
    m_variables->setObjectName(QStringLiteral("ListBox1"));
    for (const QString &v : kVariables)
        m_variables->addItem(QStringLiteral("  ") + v);
    connect(m_variables, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    variablesLayout->addWidget(m_variables);
    main->addWidget(variables);

    auto *terms = new QPlainTextEdit(this);
    terms->setObjectName(QStringLiteral("Memo1"));
    terms->setReadOnly(true);
    terms->setPlainText(QStringLiteral("短信服务使用须知：短信内容须遵守国家法律法规，不得发送违法、骚扰或营销欺诈信息；"
                                       "短信费用及到达情况以短信服务商的记录为准。"));
    terms->setMaximumHeight(60);
    main->addWidget(terms);

    FormCreate();
}

void TFormSendSMS_Option::FormCreate()
{
    const SmsSettings s = ReadSmsSettings(m_ini, m_secrets);
    m_userId->setText(s.userId);
    m_userName->setText(s.userName);
    m_pwd->setText(SmsPassword(m_secrets, s));
    check(m_provider, s.providerType);
    m_content1->setPlainText(s.content1);
    m_content2->setPlainText(s.content2);
    check(m_sendWay1, s.sendWay1);
    check(m_sendWay2, s.sendWay2);
}

// checkedId() is -1 when no button is checked; that counts as the first item, 0.
int TFormSendSMS_Option::checkedIndex(const QButtonGroup *group)
{
    return std::max(0, group->checkedId());
}

void TFormSendSMS_Option::FormClose()
{
    SmsSettings s;
    s.userId = m_userId->text();
    s.userName = m_userName->text();
    s.providerType = checkedIndex(m_provider);
    s.content1 = m_content1->toPlainText();
    s.content2 = m_content2->toPlainText();
    s.sendWay1 = checkedIndex(m_sendWay1);
    s.sendWay2 = checkedIndex(m_sendWay2);
    WriteSmsSettings(m_ini, m_secrets, s, m_pwd->text());
}

void TFormSendSMS_Option::done(int result)
{
    // Closing by the button, Esc or the title bar saves alike.
    FormClose();
    // Comes last: it hides the dialog and ends exec(), so code waiting on that finds the new
    // settings stored.
    QDialog::done(result);
}

// Clicking the variable list takes the focus off the template, but the list is not watched, so
// m_target keeps the last one. Events are only observed here and go on to the base class.
bool TFormSendSMS_Option::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_content1)
            m_target = m_content1;
        else if (watched == m_content2)
            m_target = m_content2;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSendSMS_Option::ListBox1DblClick()
{
    QListWidgetItem *item = m_variables->currentItem();
    if (!item)
        return;
    // textCursor() gives a copy. Inserting through it changes the text, replacing a selection if
    // there is one, and setting it back leaves the edit's cursor behind the insertion. The item
    // 会员姓名 goes in as [会员姓名].
    QTextCursor cursor = m_target->textCursor();
    cursor.insertText(u'[' + item->text().trimmed() + u']');
    m_target->setTextCursor(cursor);
}

} // namespace meddesk
