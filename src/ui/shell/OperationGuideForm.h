#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;
class QTabWidget;

namespace meddesk {

// The getting-started guide "操作向导(操作流程)": ten step buttons, each showing the one page
// that explains its step (the button's Tag is the page's index). Its box
// "下次进入软件时不再显示<<操作向导>>窗口" is read from Public/ShowOperationGuide when the guide
// opens and written back when it closes; the post-start actions open the guide only while it is
// clear.
class TFormOperationGuide : public QDialog {
    Q_OBJECT
public:
    explicit TFormOperationGuide(QWidget *parent = nullptr);

    // A step button: hides every page's tab, shows the button's page captioned
    // "【" + the button's caption + "】操作说明".
    void StepClick(int step);
    int stepCount() const { return static_cast<int>(m_steps.size()); }
    QPushButton *stepButton(int step) const { return m_steps.value(step); }

    void done(int r) override;

private:
    QList<QPushButton *> m_steps;
    QTabWidget *PageControl1;
    QCheckBox *CheckBox1;
    QPushButton *btClose;
};

} // namespace meddesk
