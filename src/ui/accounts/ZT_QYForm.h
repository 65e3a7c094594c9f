#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace meddesk {

class Connection;

// "帐套启用状态设置": switches the account set between entering opening balances and normal work.
class TFormZT_QY : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_QY(QWidget *owner = nullptr, Connection *db = nullptr);

    // Shows the page, the edits and the button of the current state.
    void SetState();
    // Enables or cancels the enabling; false when refused, declined or failed.
    bool BitBtn1Click();

private:
    Connection &m_db;
    bool m_enabled = false;
    QStackedWidget *PageControl1;
    QLineEdit *Edit_QYND, *Edit_QYYF;
    QLabel *Label_State;
    QPushButton *BitBtn1, *BitBtn2;
};

} // namespace meddesk
