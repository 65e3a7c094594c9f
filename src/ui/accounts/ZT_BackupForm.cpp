/*
 * Collects a file name and a target folder, checks them, and has BackupDatabase write the open
 * account set there. RB1 selects a local folder and RB2 a share on the server computer, with an
 * optional second copy in the local backup folder. FormCreate restores the choices from the ini
 * section and FormClose stores them when the dialog closes. RB1Click keeps the enabled state of
 * the fields in step with the selected mode. The dialog stays open after a backup, whether it
 * succeeded or failed.
 */
#include "ui/accounts/ZT_BackupForm.h"

#include "accounts/Backup.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/PrintFormatResolver.h"
#include "sql/Connection.h"
#include "ui/accounts/WaitingWork.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
const QString kSection = QStringLiteral("Backup");

// Gives a folder forward slashes and exactly one added slash if it lacks one, so a file name can
// be appended directly. On Windows D:\Data becomes D:/Data/, and D:/Data/ stays as it is.
QString withSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

TFormZT_Backup::TFormZT_Backup(Connection &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FormZT_Backup"));
    setWindowTitle(QStringLiteral("数据备份"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    LabeledEdit_FileName = new QLineEdit(this);
    LabeledEdit_FileName->setObjectName(QStringLiteral("LabeledEdit_FileName"));
    form->addRow(QStringLiteral("备件文件名称："), LabeledEdit_FileName);
    layout->addLayout(form);

    // Both radio buttons are children of the dialog, so Qt makes them mutually exclusive without a
    // button group.
    RB1 = new QRadioButton(QStringLiteral("本地备份。当数据库在本机时使用，适用于SQLite文件帐套和PostgreSQL服务器帐套。"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    layout->addWidget(RB1);
    LabeledEdit_BackupPath = new QLineEdit(this);
    LabeledEdit_BackupPath->setObjectName(QStringLiteral("LabeledEdit_BackupPath"));
    Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("..."));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("备份文件存放位置："), this));
    pathRow->addWidget(LabeledEdit_BackupPath, 1);
    pathRow->addWidget(Image1);
    layout->addLayout(pathRow);
    LB1 = new QLabel(QStringLiteral("    系统默认的备份文件存放位置是"), this);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setWordWrap(true);
    layout->addWidget(LB1);

    RB2 = new QRadioButton(QStringLiteral("异地备份。当数据库不在本机时使用，仅适用于PostgreSQL服务器帐套。"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    layout->addWidget(RB2);
    auto *remote = new QFormLayout;
    LabeledEdit_Server = new QLineEdit(this);
    LabeledEdit_Server->setObjectName(QStringLiteral("LabeledEdit_Server"));
    LabeledEdit_Backup = new QLineEdit(this);
    LabeledEdit_Backup->setObjectName(QStringLiteral("LabeledEdit_Backup"));
    remote->addRow(QStringLiteral("PostgreSQL服务器名称："), LabeledEdit_Server);
    remote->addRow(QStringLiteral("Backup 目录共享名称："), LabeledEdit_Backup);
    layout->addLayout(remote);
    CB1 = new QCheckBox(QStringLiteral("同时将备份文件复制到本机"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    layout->addWidget(CB1);
    LB2 = new QLabel(QStringLiteral("    这种方式是把当前帐套中的数据备份下来，放在PostgreSQL服务器中本软件的Backup目录中。它要求您将"
                                    "PostgreSQL服务器上本软件所在目录中的Backup目录共享出来，且共享类型为“完全控制”。"),
                     this);
    LB2->setObjectName(QStringLiteral("LB2"));
    LB2->setWordWrap(true);
    layout->addWidget(LB2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("备份[&B]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    // toggled also fires for setChecked in code, so FormCreate triggers it too. Switching modes
    // fires it once for each button, which does no harm because RB1Click only derives states from
    // the current selection.
    connect(RB1, &QRadioButton::toggled, this, [this] { RB1Click(); });
    connect(RB2, &QRadioButton::toggled, this, [this] { RB1Click(); });
    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, since it writes to the widgets created above.
    FormCreate();
}

// The child widgets are deleted by their Qt parent. Settings are written in done, so destroying
// the dialog without closing it stores nothing.
TFormZT_Backup::~TFormZT_Backup() = default;

// Only a server connection may use the remote mode, so its stored choices are read just for that
// kind. For other kinds RB1 is forced and the remote controls are disabled.
void TFormZT_Backup::FormCreate()
{
    IniFile &ini = DefaultIni();
    const LoginContext &ctx = CurrentLogin();
    if (m_db.kind() == DBKind::Server) {
        (ini.readBool(kSection, QStringLiteral("lx0"), true) ? RB1 : RB2)->setChecked(true);
        CB1->setChecked(ini.readBool(kSection, QStringLiteral("lx1"), false));
    } else {
        RB1->setChecked(true);
        RB2->setEnabled(false);
        LB2->setEnabled(false);
        CB1->setEnabled(false);
    }
    const QString folder = QDir::toNativeSeparators(ProgramPath(kBackupFolderName));
    // The folder is appended to the captions set in the constructor, so this method must run only
    // once; a second run would add the folder again.
    LB1->setText(LB1->text() + u' ' + folder);
    CB1->setText(CB1->text() + u' ' + folder);
    // The suggested name uses the working date of the login, or today's date when that one is not
    // valid.
    LabeledEdit_FileName->setText(BackupFileName(ctx.ZTName, ctx.WorkingDate.isValid() ? ctx.WorkingDate : QDate::currentDate()));
    LabeledEdit_Server->setText(ini.readString(kSection, QStringLiteral("ServerName")));
    LabeledEdit_Backup->setText(ini.readString(kSection, QStringLiteral("BackupName")));
    LabeledEdit_BackupPath->setText(ini.readString(kSection, QStringLiteral("BackupPath")));
    // Called explicitly so that the field states are right whatever signals the setup above
    // happened to send.
    RB1Click();
}

// Everything follows from RB2, as exactly one mode is selected once FormCreate has run. Disabled
// fields keep their text, so switching back and forth loses nothing, and CB1 needs a server
// connection as well as the remote mode.
void TFormZT_Backup::RB1Click()
{
    const bool remote = RB2->isChecked();
    CB1->setEnabled(remote && m_db.kind() == DBKind::Server);
    LabeledEdit_Server->setEnabled(remote);
    LabeledEdit_Backup->setEnabled(remote);
    LabeledEdit_BackupPath->setEnabled(!remote);
    Image1->setEnabled(!remote);
}

void TFormZT_Backup::Image1Click()
{
    if (!RB1->isChecked())
        return;
    QString start = LabeledEdit_BackupPath->text();
    if (start.isEmpty())
        start = ProgramPath(kBackupFolderName);
    // The result is empty when the user cancels, in which case the field keeps its text.
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份文件存放位置"), start);
    if (!chosen.isEmpty())
        LabeledEdit_BackupPath->setText(QDir::toNativeSeparators(chosen));
}

// Checks run from the file name to the folder, and the first failure shows a message and returns
// false before anything is written.
bool TFormZT_Backup::BitBtn1Click()
{
    const QString file = LabeledEdit_FileName->text().trimmed();
    if (file.isEmpty()) {
        ShowMessageBox(QStringLiteral("[备份文件名称]还没有填写呢！"));
        return false;
    }
    // The folder is chosen on its own: the name stays a bare file name inside it.
    if (BareFileName(file) != file) {
        ShowMessageBox(QStringLiteral("备份文件名称[") + file + QStringLiteral("]不能含有路径或文件名不允许的字符！"));
        return false;
    }
    // In local mode an empty field means the default folder. In remote mode both parts are
    // required, because the path is built from them.
    QString folder;
    if (RB1->isChecked()) {
        folder = LabeledEdit_BackupPath->text().trimmed();
        if (folder.isEmpty())
            folder = DefaultBackupFolder();
    } else {
        if (LabeledEdit_Server->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("[PostgreSQL服务器名称]还没有填写呢！"));
            return false;
        }
        if (LabeledEdit_Backup->text().trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("[Backup 目录共享名称]还没有填写呢！"));
            return false;
        }
        // Builds a network path: server SRV1 and share Backup give //SRV1/Backup, and withSlash
        // then adds the closing slash.
        folder = QStringLiteral("//") + LabeledEdit_Server->text().trimmed() + u'/' + LabeledEdit_Backup->text().trimmed();
    }
    folder = withSlash(folder);
    // A share that cannot be reached also fails this test and gets the same message as a folder
    // that does not exist.
    if (!QFileInfo(folder).isDir()) {
        ShowMessageBox(QStringLiteral("备份文件存放位置[") + QDir::toNativeSeparators(folder) + QStringLiteral("]不存在。"));
        return false;
    }
    const LoginContext &ctx = CurrentLogin();
    // A BackupError or DbError comes back as its message; other exceptions leave this method.
    // Capturing by reference is fine because RunWaiting calls the lambda before it returns.
    const std::optional<QString> error = RunWaiting<BackupError, DbError>([&] {
        BackupDatabase(m_db, folder + file, ctx.ComputerName, ctx.UserCode);
        if (RB2->isChecked() && CB1->isChecked()) {
            const QString local = withSlash(DefaultBackupFolder()) + file;
            // QFile::copy refuses to overwrite, so an earlier file of the same name has to go
            // first. The result of remove is ignored: it fails normally when there is no such
            // file, and if an old file could not be deleted, the copy fails and raises the error.
            QFile::remove(local);
            if (!QFile::copy(folder + file, local))
                throw BackupError(QStringLiteral("无法复制备份文件到[%1]！").arg(QDir::toNativeSeparators(local)));
        }
    });
    if (error) {
        ShowErrorBox(kBackupFailedText, *error);
        return false;
    }
    ShowMessageBox(kBackupDoneText, kPromptCaptionColon, mb::Information);
    return true;
}

// Texts are stored as typed; BitBtn1Click trims them when it uses them.
void TFormZT_Backup::FormClose()
{
    IniFile &ini = DefaultIni();
    ini.writeBool(kSection, QStringLiteral("lx0"), RB1->isChecked());
    ini.writeBool(kSection, QStringLiteral("lx1"), CB1->isChecked());
    ini.writeString(kSection, QStringLiteral("ServerName"), LabeledEdit_Server->text());
    ini.writeString(kSection, QStringLiteral("BackupName"), LabeledEdit_Backup->text());
    ini.writeString(kSection, QStringLiteral("BackupPath"), LabeledEdit_BackupPath->text());
}

// Accepting, rejecting, Escape and the window's close button all pass through done, so the
// settings are stored for each of them, before the base class hides the dialog.
void TFormZT_Backup::done(int r)
{
    FormClose();
    QDialog::done(r);
}

} // namespace meddesk
