#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;

// The year-end carry-forward window: backs the account set up, carries the year's closing stock,
// partner and account balances into opening documents of the next year and moves the period,
// then removes the finished year's business rows.
class TFormZT_JZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_JZ(Connection &db, QWidget *parent = nullptr);
    ~TFormZT_JZ() override;

    void BitBtn1Click(); // 第一步：备份帐套
    bool BitBtn2Click(); // 第二步：帐套结转; true when the carry was written
    bool BitBtn3Click(); // 第三步：清理帐套; true when the clean-up succeeded

    // The year in the year field, 0 when empty or not a year.
    int year() const;

private:
    // Asks question (%1: the year), runs step for the year under the wait cursor and reports: a
    // refusal as it is, an error under failedText.
    bool runStep(const QString &question, const std::function<void(int)> &step, const QString &failedText,
                 const QString &doneText);

    Connection &m_db;
    QLineEdit *DBNumberEditEh1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;
};

} // namespace meddesk
