#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace meddesk {

class Connection;

// The clearing window: empties the ticked tables of an account set that is not enabled yet, so
// that a company can rebuild its books, and deletes the out-of-use devices of the older device
// table that no document uses. The ticks live in the window only.
class TFormZT_Clear : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Clear(Connection &db, QWidget *parent = nullptr);
    ~TFormZT_Clear() override;

    bool tbStartClick();   // true when tables were emptied
    void BitBtn1Click();   // the device clean-up
    // A group box: every row of its IsType takes the box's state; ticking 基础数据 warns first.
    void CheckBoxClick(QCheckBox *box);

    QStringList tickedTables() const;

private:
    Connection &m_db;
    QTableWidget *SQL_TB_ZB;
    QList<QCheckBox *> m_groups;
    QLabel *Label1;
    QToolButton *tbStart;
    QToolButton *tbExit;
    QPushButton *BitBtn1;
    QProgressBar *ProgressBar1;
};

} // namespace meddesk
