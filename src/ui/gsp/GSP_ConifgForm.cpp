/*
 * Edits the GSP reminder settings, two switches and two days, held in an ini file. The constructor
 * reads them once into the boxes; nothing goes back until btSureClick() collects the boxes into a
 * fresh settings struct and hands it to WriteGspReminderSettings(), whose result decides whether
 * the dialog closes. Cancelling rejects the dialog without writing.
 */
#include "ui/gsp/GSP_ConifgForm.h"

#include "base/ProgramFolder.h"
#include "gsp/ReminderSettings.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormGSP_Conifg::TFormGSP_Conifg(QWidget *owner, IniFile *ini) : QDialog(owner), m_ini(ini ? ini : &DefaultIni())
{
    setObjectName(QStringLiteral("TFormGSP_Conifg"));
    setWindowTitle(QStringLiteral("GSP提醒设置"));
    const GspReminderSettings s = ReadGspReminderSettings(*m_ini);
    auto *grid = new QGridLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("每月"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(s.executePlan);
    // The day stays text in both directions; the form itself does no conversion or range check.
    Edit_Plan_Day = new QLineEdit(s.planDay, this);
    Edit_Plan_Day->setObjectName(QStringLiteral("Edit_Plan_Day"));
    CheckBox2 = new QCheckBox(QStringLiteral("每月"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(s.executeRepair);
    Edit_Repair_Day = new QLineEdit(s.repairDay, this);
    Edit_Repair_Day->setObjectName(QStringLiteral("Edit_Repair_Day"));
    grid->addWidget(CheckBox1, 0, 0);
    grid->addWidget(Edit_Plan_Day, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("号提醒制作养护计划"), this), 0, 2);
    grid->addWidget(CheckBox2, 1, 0);
    grid->addWidget(Edit_Repair_Day, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("号提醒进行器械养护(执行养护计划)"), this), 1, 2);

    auto *buttons = new QHBoxLayout;
    auto *sure = new QPushButton(QStringLiteral("确定(&O)"), this);
    sure->setObjectName(QStringLiteral("btSure"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    // With auto-default off, Enter in a day box does not press a button, which leaves the key to
    // keyPressEvent().
    for (QPushButton *b : {sure, cancel})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(cancel);
    connect(sure, &QPushButton::clicked, this, &TFormGSP_Conifg::btSureClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
}

void TFormGSP_Conifg::btSureClick()
{
    GspReminderSettings s;
    s.executePlan = CheckBox1->isChecked();
    s.planDay = Edit_Plan_Day->text();
    s.executeRepair = CheckBox2->isChecked();
    s.repairDay = Edit_Repair_Day->text();
    // 1 and 2 tell which day was not accepted: the focus goes to its box and the dialog stays open
    // with the entries intact. Any other result closes it as accepted.
    switch (WriteGspReminderSettings(*m_ini, s)) {
    case 1:
        Edit_Plan_Day->setFocus();
        return;
    case 2:
        Edit_Repair_Day->setFocus();
        return;
    default:
        accept();
    }
}

void TFormGSP_Conifg::keyPressEvent(QKeyEvent *event)
{
    // The key is offered to EnterAsTab() first; one it does not take gets QDialog's handling, such
    // as Esc to reject.
    if (EnterAsTab(this, event))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
