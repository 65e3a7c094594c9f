/*
 * Shows a dialog that counts stock, device certificates and enterprise certificates about to
 * expire, and customers with unpaid sales. The constructor builds the boxes and loads the day
 * limits from the ini file, then a one-shot timer runs Refresh(), which fills the counts one query
 * after another. A detail button goes through openDetail(), which closes the dialog first and lets
 * the main window open the menu item afterwards. Closing passes through done(), where settings are
 * written back.
 */
#include "ui/reminders/RemindForm.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "reminders/Reminders.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/shell/MainForm.h"
#include "base/MessageRoutines.h"
#include "ui/shell/ModuleRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Ini section the alert days are read from; the show flag is kept under Remind instead.
const QString kPublic = QStringLiteral("Public");

// Read-only boxes show results, the others take a number of days from the user.
QLineEdit *Box(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignCenter);
    e->setReadOnly(readOnly);
    e->setFixedWidth(70);
    return e;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Without a connection argument the account connection is used. That may be null too, so the
// department list and Refresh() both test m_db.
TFormRemind::TFormRemind(QWidget *parent, Connection *db)
    : QDialog(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormRemind"));
    setWindowTitle(QStringLiteral("提醒事项"));

    Edit_SP_TS = Box(this, "Edit_SP_TS", false);
    Edit_SP_SL = Box(this, "Edit_SP_SL", true);
    Edit_QXZJ_TS = Box(this, "Edit_QXZJ_TS", false);
    Edit_QXZJ_SL = Box(this, "Edit_QXZJ_SL", true);
    Edit_QYZJ_TS = Box(this, "Edit_QYZJ_TS", false);
    Edit_QYZJ_SL = Box(this, "Edit_QYZJ_SL", true);
    Edit_QZ_TS = Box(this, "Edit_QZ_TS", true);
    Edit_QZ_SL = Box(this, "Edit_QZ_SL", true);
    Edit_QZ_HJ = Box(this, "Edit_QZ_HJ", true);
    Edit_QZ_HJ->setFixedWidth(110);
    btGQQX = Button(this, "btGQQX", QStringLiteral("查看详情[&Y]"));
    btQXZJ = Button(this, "btQXZJ", QStringLiteral("查看详情[&Z]"));
    btQYZJ = Button(this, "btQYZJ", QStringLiteral("查看详情[&Z]"));
    btQZ = Button(this, "btQZ", QStringLiteral("查看详情[&Q]"));

    auto *grid = new QGridLayout;
    // The table copies the widget pointers, so the boxes and buttons above must be created before
    // it.
    struct Line {
        const char *before;
        QLineEdit *days;
        const char *middle;
        QLineEdit *count;
        QPushButton *button;
    } lines[] = {
        {"未来：", Edit_SP_TS, "天，即将过期的器械有：", Edit_SP_SL, btGQQX},
        {"未来：", Edit_QXZJ_TS, "天，证件到期的器械有：", Edit_QXZJ_SL, btQXZJ},
        {"未来：", Edit_QYZJ_TS, "天，证件到期的企业有：", Edit_QYZJ_SL, btQYZJ},
        {"过去：", Edit_QZ_TS, "天，未结清款的顾客有：", Edit_QZ_SL, btQZ},
    };
    int row = 0;
    for (const Line &l : lines) {
        // The captions are plain char literals with Chinese text, hence fromUtf8 and not
        // fromLatin1.
        grid->addWidget(new QLabel(QString::fromUtf8(l.before), this), row, 0);
        grid->addWidget(l.days, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(l.middle), this), row, 2);
        grid->addWidget(l.count, row, 3);
        grid->addWidget(new QLabel(QStringLiteral("个"), this), row, 4);
        grid->addWidget(l.button, row, 6);
        ++row;
    }
    auto *owed = new QHBoxLayout;
    owed->addStretch();
    owed->addWidget(new QLabel(QStringLiteral("欠款合计："), this));
    owed->addWidget(Edit_QZ_HJ);
    // After the four lines row is 4, so the total owed goes below them across all seven grid
    // columns.
    grid->addLayout(owed, row, 0, 1, 7);

    ComboBox_BM = new QComboBox(this);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    CheckBox1 = new QCheckBox(QStringLiteral("下次进入软件时不再提醒"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btRefresh = Button(this, "btRefresh", QStringLiteral("刷新[&R]"));
    btClose = Button(this, "btClose", QStringLiteral("退出[&E]"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("部门："), this));
    bottom->addWidget(ComboBox_BM, 1);
    bottom->addWidget(CheckBox1);
    bottom->addWidget(btRefresh);
    bottom->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);

    // The departments in use, sections included, within the user's scope, "全部" first.
    if (m_db) {
        try {
            const RowSet depts = OpenDepartmentList(*m_db, CurrentLogin(), false, true, true);
            // The name is shown and the code kept as item data, which Refresh() reads back.
            for (int r = 0; r < depts.rowCount(); ++r)
                ComboBox_BM->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
        } catch (const DbError &) {
        }
    }
    // With no connection, a failed query or an empty list, the box still offers the entry for all
    // departments, so there is something to select.
    if (ComboBox_BM->count() == 0)
        ComboBox_BM->addItem(kAllName, kAllCode);
    ComboBox_BM->setCurrentIndex(0);

    IniFile &ini = DefaultIni();
    Edit_SP_TS->setText(ini.readString(kPublic, QStringLiteral("Stock_Alert_Days"), QStringLiteral("30")));
    Edit_QXZJ_TS->setText(ini.readString(kPublic, QStringLiteral("Certificates_Alert_Days_QX"), QStringLiteral("30")));
    Edit_QYZJ_TS->setText(ini.readString(kPublic, QStringLiteral("Certificates_Alert_Days_QY"), QStringLiteral("30")));
    // The box says "do not remind again" while the ini keeps "show", so the value is inverted here
    // and again in done(). A missing entry counts as show and leaves the box unchecked.
    CheckBox1->setChecked(!ini.readBool(QStringLiteral("Remind"), QStringLiteral("Show"), true));

    connect(btRefresh, &QPushButton::clicked, this, &TFormRemind::Refresh);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btGQQX, &QPushButton::clicked, this, [this] { openDetail(QStringLiteral("KC_XQBJ")); });
    connect(btQXZJ, &QPushButton::clicked, this, [this] { openDetail(QStringLiteral("GSP_QXZJGQTX")); });
    connect(btQYZJ, &QPushButton::clicked, this, [this] { openDetail(QStringLiteral("GSP_QYZJGQTX")); });
    connect(btQZ, &QPushButton::clicked, this, [this] { openDetail(QStringLiteral("CX_WJQDJQC")); });

    // Shown first, counted on the first tick.
    Timer1 = new QTimer(this);
    // One tick after 1 ms is enough: it fires once the event loop runs, so the queries do not hold
    // up the constructor.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TFormRemind::Refresh);
    Timer1->start();
    // Taken last, because the size hint is right only when the layouts are filled.
    setFixedSize(sizeHint());
}

// Runs the four counts in turn on the calling thread, naming each in the status bar. A database
// error ends the run, so counts already set stay and the later ones keep their old text.
void TFormRemind::Refresh()
{
    // If the user presses refresh before the first tick, the pending tick is dropped and the
    // counting is not done twice.
    Timer1->stop();
    if (!m_db)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QDate local = QDate::currentDate();
        StatusBar1->showMessage(QStringLiteral("正在检索即将过期的器械 ..."));
        // The date reader wants a login context; a throwaway one is passed in place of the current
        // login.
        LoginContext scratch;
        const QDate server = ReadServerDate(*m_db, scratch).date();
        // Stock expiry is measured from the server date, with the local date as fallback when the
        // server gives none. The other counts use the local date.
        Edit_SP_SL->setText(
            QString::number(CountExpiringStock(*m_db, ReminderDays(Edit_SP_TS->text()), server.isValid() ? server : local)));
        StatusBar1->showMessage(QStringLiteral("正在检索证件到期的器械 ..."));
        Edit_QXZJ_SL->setText(
            QString::number(CountExpiringDeviceCertificates(*m_db, ReminderDays(Edit_QXZJ_TS->text()), local)));
        StatusBar1->showMessage(QStringLiteral("正在检索证件到期的企业 ..."));
        Edit_QYZJ_SL->setText(QString::number(CountExpiringEnterprises(*m_db, ReminderDays(Edit_QYZJ_TS->text()), local)));
        StatusBar1->showMessage(QStringLiteral("正在检索未结清款的顾客 ..."));
        const QString dept = ComboBox_BM->currentData().toString();
        // An entry without a code is taken as all departments.
        const UnpaidSales unpaid = FindUnpaidSales(*m_db, CurrentLogin(), dept.isEmpty() ? kAllCode : dept);
        if (unpaid.any()) {
            // The days run from the earliest unpaid sale to today: a sale of 1 March seen on 31
            // March gives 30. Without a valid date 0 is shown.
            Edit_QZ_TS->setText(QString::number(unpaid.earliest.isValid() ? unpaid.earliest.daysTo(local) : 0));
            Edit_QZ_SL->setText(QString::number(unpaid.count));
            Edit_QZ_HJ->setText(unpaid.total.toFixed(2));
        }
        StatusBar1->showMessage(QStringLiteral("检索完成！"));
    } catch (const DbError &e) {
        // The wait cursor must go before the message box opens, or it would stay on while the user
        // has to answer.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Ok | mb::IconError);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Stores the item before closing, so that the caller can read chosenItem() once the dialog has
// ended.
void TFormRemind::openDetail(const QString &item)
{
    m_chosenItem = item;
    reject();
    // The call is queued on the main window, so it runs after the event in progress is finished
    // and does not depend on this dialog still existing. That is why item is captured by value and
    // this is not captured.
    if (TFormMain *main = TFormMain::instance())
        QTimer::singleShot(0, main, [main, item] { main->ItemClick(item); });
}

// QDialog sends both accept and reject through here, so settings are saved whichever button ends
// the dialog, the detail buttons included.
void TFormRemind::done(int r)
{
    IniFile &ini = DefaultIni();
    ini.writeBool(QStringLiteral("Remind"), QStringLiteral("Show"), !CheckBox1->isChecked());
    ini.writeString(kPublic, QStringLiteral("Stock_Alert_Days"), Edit_SP_TS->text());
    QDialog::done(r);
}

void RegisterReminderModules()
{
    // No connection is passed, so the constructor takes the account connection.
    RegisterDeferredDialog(QStringLiteral("FZ_Remind"), [](QWidget *owner) -> QDialog * { return new TFormRemind(owner); });
}

} // namespace meddesk
