#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;

// "月末结转损益": the transfer of the month's profit and loss into 本年利润 (BitBtn1) and the undo
// of the last transfer (BitBtn2), on the engine's TransferPeriod and UndoPeriodTransfer.
class TFormZW_JZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormZW_JZ(QWidget *owner = nullptr, Connection *db = nullptr);

    bool BitBtn1Click();
    bool BitBtn2Click();

private:
    // ShowMsg and GetRQ: the period boxes, the summary and the transfer date of the period shown.
    void showPeriod();

    Connection *m_db;
    QComboBox *m_word = nullptr;
    QLineEdit *m_summary = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_year = nullptr;
    QLineEdit *m_month = nullptr;
};

} // namespace meddesk
