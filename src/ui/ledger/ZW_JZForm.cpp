/*
 * Shows the login's current accounting period and starts the profit and loss transfer or its undo
 * on the engine. The period lives in CurrentLogin(), not in the dialog: the engine calls receive
 * that context, and showPeriod copies it into the boxes again afterwards. Only the voucher word
 * and the summary travel from the boxes to the engine; date, year and month are display.
 */
#include "ui/ledger/ZW_JZForm.h"

#include "context/LoginContext.h"
#include "ledger/PeriodTransfer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

// The text is wrapped by hand, so one sentence can run over two entries; a change of wording may
// mean moving the break.
const char *const kInstructions[] = {
    " 操作说明：",
    "     1、本模块用于完成对损益类科目的结转，并自动生成一张",
    " 结转损益凭证。",
    "     2、在期末，应将损益类科目的余额转入“本年利润”科目",
    " ，以反映企业在一个会计期间内实现的利润亏损总额。",
    "     3、结转损益前，请将所有凭证审核完毕，否则可能会出现",
    " 不正确的结果。",
    "     4、结转损益后，系统进入下一个会计期间。原会计期间",
    " 不能再产生新的记帐凭证，且所有的帐务资料都不能再修改。",
};

} // namespace

// Falls back to the account connection when db is null and throws before any widget exists if that
// is null too. The click handlers rely on this and dereference m_db without a check.
TFormZW_JZ::TFormZW_JZ(QWidget *owner, Connection *db) : QDialog(owner), m_db(db ? db : AccountConnection())
{
    if (!m_db)
        throw std::logic_error("period transfer without an account connection");
    setObjectName(QStringLiteral("TFormZW_JZ"));
    setWindowTitle(QStringLiteral("月末结转损益"));
    auto *row = new QHBoxLayout(this);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    QStringList lines;
    // Each entry is followed by an empty string, which gives double spacing: the 9 entries become
    // 18 lines.
    for (const char *l : kInstructions)
        lines << QString::fromUtf8(l) << QString();
    memo->setPlainText(lines.join(u'\n'));
    row->addWidget(memo, 1);

    auto *right = new QVBoxLayout();
    auto *group = new QGroupBox(QStringLiteral("新生成结转损益凭证信息"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    m_word = new QComboBox(group);
    m_word->setObjectName(QStringLiteral("ComboBox1"));
    // The first item added becomes current, so the box starts with 记. Being editable, it can also
    // be emptied, which BitBtn1Click handles after a refusal.
    m_word->setEditable(true);
    m_word->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    form->addRow(QStringLiteral("凭 证 字："), m_word);
    m_summary = new QLineEdit(QStringLiteral("结转损益"), group);
    m_summary->setObjectName(QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("摘    要："), m_summary);
    m_date = new QDateEdit(group);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setEnabled(false);
    form->addRow(QStringLiteral("结转日期："), m_date);
    m_year = new QLineEdit(group);
    m_year->setObjectName(QStringLiteral("Edit2"));
    m_year->setReadOnly(true);
    form->addRow(QStringLiteral("会计年度："), m_year);
    m_month = new QLineEdit(group);
    m_month->setObjectName(QStringLiteral("Edit3"));
    m_month->setReadOnly(true);
    form->addRow(QStringLiteral("会计期间："), m_month);
    right->addWidget(group);
    auto *transfer = new QPushButton(QStringLiteral("开始结转本期损益"), this);
    transfer->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a QDialog are auto-default otherwise, and Enter in the summary box could
    // then start a transfer.
    transfer->setAutoDefault(false);
    auto *undo = new QPushButton(QStringLiteral("取消上期损益结转"), this);
    undo->setObjectName(QStringLiteral("BitBtn2"));
    undo->setAutoDefault(false);
    right->addWidget(transfer);
    right->addWidget(undo);
    right->addStretch();
    row->addLayout(right, 1);
    connect(transfer, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(undo, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    // With ZTEnabled off both buttons stay disabled and showPeriod is skipped, so the year and
    // month boxes remain empty and the summary keeps its initial text.
    const bool enabled = CurrentLogin().ZTEnabled;
    transfer->setEnabled(enabled);
    undo->setEnabled(enabled);
    if (enabled)
        showPeriod();
}

void TFormZW_JZ::showPeriod()
{
    const LoginContext &login = CurrentLogin();
    // A period out of range leaves the boxes as they were: month 12 passes, month 0 or 13 returns
    // here.
    if (login.PeriodYear <= 0 || login.PeriodMonth < 1 || login.PeriodMonth > 12)
        return;
    // Overwrites whatever the user typed as summary, so callers run this only when the period is
    // to be shown afresh.
    m_summary->setText(TransferSummary(login.PeriodMonth));
    m_year->setText(QString::number(login.PeriodYear));
    m_month->setText(QString::number(login.PeriodMonth));
    m_date->setDate(PeriodLastDay(login.PeriodYear, login.PeriodMonth));
}

bool TFormZW_JZ::BitBtn1Click()
{
    // Taken as plain numbers before the call, because the login context may hold another period
    // afterwards. If month 5 was shown and the login now says 6, the boxes are refilled; if
    // nothing moved, the typed summary survives the refusal. The year is compared too, since the
    // same month number can belong to another year.
    const int shownMonth = CurrentLogin().PeriodMonth, shownYear = CurrentLogin().PeriodYear;
    if (!TransferPeriod(*m_db, CurrentLogin(), m_word->currentText(), m_summary->text())) {
        // Another computer moved the period: the window shows the one now current.
        if (CurrentLogin().PeriodMonth != shownMonth || CurrentLogin().PeriodYear != shownYear)
            showPeriod();
        // Leads the user to the box that is still blank, the word before the summary if both are.
        // Text of spaces alone counts as blank.
        if (m_word->currentText().trimmed().isEmpty())
            m_word->setFocus();
        else if (m_summary->text().trimmed().isEmpty())
            m_summary->setFocus();
        return false;
    }
    showPeriod();
    return true;
}

bool TFormZW_JZ::BitBtn2Click()
{
    const int shownMonth = CurrentLogin().PeriodMonth, shownYear = CurrentLogin().PeriodYear;
    // The undo takes no input from the boxes, so a refusal has no box to focus and needs only the
    // period check.
    if (!UndoPeriodTransfer(*m_db, CurrentLogin())) {
        if (CurrentLogin().PeriodMonth != shownMonth || CurrentLogin().PeriodYear != shownYear)
            showPeriod();
        return false;
    }
    showPeriod();
    return true;
}

} // namespace meddesk
