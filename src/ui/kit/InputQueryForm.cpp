/*
 * Asks for one line of text under a prompt, with the two buttons wired to the dialog's accept and
 * reject. The text stays in the edit after closing, so the caller has to check the dialog result
 * before using edit().
 */
#include "ui/kit/InputQueryForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormInputQuery::TFormInputQuery(QWidget *owner, int mode, const QString &defaultText, const QString &prompt,
                                 const QString &caption)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormInputQuery"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(defaultText, this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    // Only the display is masked; text() still returns what was typed.
    if (mode == 1)
        m_edit->setEchoMode(QLineEdit::Password);
    auto *ok = new QPushButton(QStringLiteral("确定[&O]"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The button is hidden, not left out, and Esc still rejects the dialog, so a caller using mode
    // 2 must handle rejection too.
    if (mode == 2)
        cancel->hide();
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace meddesk
