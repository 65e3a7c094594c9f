#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace meddesk {

class Connection;

// "提醒事项": counts of expiring stock, device and enterprise certificates and unpaid sales, each
// with a button that closes the dialog and opens the detail window through its menu item.
class TFormRemind : public QDialog {
    Q_OBJECT
public:
    explicit TFormRemind(QWidget *parent = nullptr, Connection *db = nullptr);

    void Refresh();
    // The menu item a detail button opened (for the post-start caller and tests).
    QString chosenItem() const { return m_chosenItem; }

    void done(int r) override;

private:
    void openDetail(const QString &item);

    Connection *m_db;
    QString m_chosenItem;
    QLineEdit *Edit_SP_TS, *Edit_SP_SL, *Edit_QXZJ_TS, *Edit_QXZJ_SL, *Edit_QYZJ_TS, *Edit_QYZJ_SL;
    QLineEdit *Edit_QZ_TS, *Edit_QZ_SL, *Edit_QZ_HJ;
    QComboBox *ComboBox_BM;
    QCheckBox *CheckBox1;
    QPushButton *btGQQX, *btQXZJ, *btQYZJ, *btQZ, *btRefresh, *btClose;
    QStatusBar *StatusBar1;
    QTimer *Timer1;
};

void RegisterReminderModules();

} // namespace meddesk
