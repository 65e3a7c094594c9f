/*
 * Walks the user through closing an accounting year with four buttons stacked in working order:
 * backup, carry-forward, clean-up and exit. Backup opens its own dialog, while carry-forward and
 * clean-up pass a question, a service call and result texts to runStep, which reads the year
 * field, asks, runs the call and reports. The order is left to the user, whom the questions ask
 * whether the preceding step is done.
 */
#include "ui/accounts/ZT_JZForm.h"

#include "accounts/YearEnd.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/accounts/ZT_BackupForm.h"
#include "ui/kit/PickerOpeners.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormZT_JZ::TFormZT_JZ(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_JZ"));
    setWindowTitle(QStringLiteral("帐套年终结转"));
    auto *layout = new QVBoxLayout(this);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("结转数据所属年度："), this));
    DBNumberEditEh1 = new QLineEdit(this);
    DBNumberEditEh1->setObjectName(QStringLiteral("DBNumberEditEh1"));
    // The upper bound of 9998 keeps the following year at four digits too.
    DBNumberEditEh1->setValidator(new QIntValidator(1900, 9998, DBNumberEditEh1));
    DBNumberEditEh1->setMaxLength(4);
    // The year offered is the one before the working date, so a working date in January 2024 gives
    // 2023. The system date stands in when the login has no valid working date.
    const QDate today = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    DBNumberEditEh1->setText(QString::number(today.year() - 1));
    yearRow->addWidget(DBNumberEditEh1);
    yearRow->addStretch();
    layout->addLayout(yearRow);

    const struct {
        QPushButton **button;
        const char *name;
        const char *caption;
    } buttons[] = {{&BitBtn1, "BitBtn1", "第一步：备份帐套"},
                   {&BitBtn2, "BitBtn2", "第二步：帐套结转"},
                   {&BitBtn3, "BitBtn3", "第三步：清理帐套"},
                   {&BitBtn4, "BitBtn4", "第四步：退    出"}};
    for (const auto &b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), this);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setAutoDefault(false);
        layout->addWidget(*b.button);
    }
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::accept);
    InstallEnterAsTab(this);
}

TFormZT_JZ::~TFormZT_JZ() = default;

int TFormZT_JZ::year() const
{
    bool ok = false;
    const int y = DBNumberEditEh1->text().trimmed().toInt(&ok);
    // The range is tested again because the validator accepts unfinished input: 19 can still grow
    // into 1900, so it may stand in the field, and here it yields 0.
    return ok && y >= 1900 && y <= 9998 ? y : 0;
}

void TFormZT_JZ::BitBtn1Click()
{
    TFormZT_Backup dlg(m_db, this);
    dlg.exec();
}

bool TFormZT_JZ::BitBtn2Click()
{
    return runStep(QStringLiteral("为确保数据安全，在结转前应先备份[%1]年帐套，您确信已经备份了吗？"),
                   [this](int y) { CarryForward(m_db, CurrentLogin(), y); }, kCarryFailedText, kCarryDoneText);
}

bool TFormZT_JZ::BitBtn3Click()
{
    return runStep(QStringLiteral("为确保数据安全，在清理%1年数据前，请您确认已经结转成功，继续吗？"),
                   [this](int y) { CleanUpYear(m_db, y); }, kCleanFailedText, kCleanDoneText);
}

bool TFormZT_JZ::runStep(const QString &question, const std::function<void(int)> &step, const QString &failedText,
                         const QString &doneText)
{
    const int y = year();
    if (y == 0) {
        ShowMessageBox(kYearMissingText);
        return false;
    }
    // An answer other than Yes ends here, before the step has touched anything.
    if (ShowMessageBox(question.arg(y), kPromptCaption, mb::Question) != IdYes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The handlers below store the message instead of showing it, so the wait cursor is gone
    // before a box opens.
    QString refused;
    QString error;
    try {
        step(y);
    } catch (const YearEndError &e) {
        refused = e.message();
    } catch (const ServiceError &e) {
        error = e.message();
    } catch (const DbError &e) {
        error = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!refused.isEmpty()) {
        ShowMessageBox(refused);
        return false;
    }
    if (!error.isEmpty()) {
        ShowErrorBox(failedText, error);
        return false;
    }
    ShowMessageBox(doneText, kPromptCaptionColon, mb::Information);
    return true;
}

} // namespace meddesk
