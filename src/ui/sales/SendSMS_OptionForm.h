#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace meddesk {

class IniFile;
class SecretBox;

// "短信帐户设置": the SMS account, the gateway kind and the two message templates of section SMS
// of Default.ini. Every close saves (there is no cancel); the password is stored encrypted.
class TFormSendSMS_Option : public QDialog {
    Q_OBJECT
public:
    // On the program's Default.ini and key.
    explicit TFormSendSMS_Option(QWidget *owner = nullptr);
    TFormSendSMS_Option(QWidget *owner, IniFile &ini, const SecretBox &secrets);
    ~TFormSendSMS_Option() override;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void FormCreate();
    void FormClose();
    void ListBox1DblClick();
    static int checkedIndex(const QButtonGroup *group);

    IniFile &m_ini;
    std::unique_ptr<SecretBox> m_ownSecrets;
    const SecretBox &m_secrets;
    QLineEdit *m_userId = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_pwd = nullptr;
    QButtonGroup *m_provider = nullptr;
    QPlainTextEdit *m_content1 = nullptr;
    QPlainTextEdit *m_content2 = nullptr;
    QButtonGroup *m_sendWay1 = nullptr;
    QButtonGroup *m_sendWay2 = nullptr;
    QListWidget *m_variables = nullptr;
    QPlainTextEdit *m_target = nullptr;
};

} // namespace meddesk
