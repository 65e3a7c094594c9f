#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace meddesk {

class IniFile;

// "GSP提醒设置": on which day of the month the start-up reminds of the maintenance plan and of
// maintenance. 确定 checks both days and writes section [GSP] of the settings file.
class TFormGSP_Conifg : public QDialog {
    Q_OBJECT
public:
    // On the program's Default.ini when `ini` is null.
    explicit TFormGSP_Conifg(QWidget *owner = nullptr, IniFile *ini = nullptr);
    void btSureClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    IniFile *m_ini;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QLineEdit *Edit_Plan_Day = nullptr;
    QLineEdit *Edit_Repair_Day = nullptr;
};

} // namespace meddesk
