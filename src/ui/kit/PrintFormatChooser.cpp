/*
 * Lets a user choose the format file, preview flag, rows per page and copies for one kind of
 * document, and stores the choice when the dialog closes. The constructor loads the settings into
 * m_settings and fills the controls from them; after that settingsShown rebuilds the current
 * values from the controls, and both the design button and the closing save go through it. Editors
 * are opened through m_designer, which starts as openDesigner and can be replaced.
 * ShowPrintFormatSetup is the way in that first asks whether this user may change the format.
 */
#include "ui/kit/PrintFormatChooser.h"

#include "base/Messages.h"
#include "services/PrintFormat.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/PrintFormatEditor.h"
#include "ui/kit/PrintReceiptEditor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The extensions named here are those in the name filters of btBrowseClick, and point 4 is carried
// out by done(); a change in either place needs the same change in this text.
const QString kExplanation = QStringLiteral(
    "说明：\n"
    "1. [浏览]：选择打印格式文件。*.mpf 为打印格式（旧的 *.frf、*.rmf 文件名也按打印格式读），"
    "*.kqf 为小票打印格式。只写文件名时，文件放在上面的文件夹中。\n"
    "2. [设计]：打开所选文件的设计窗口。打印格式在左边编辑文字、右边即时预览，Ctrl+S 保存，Esc 退出；"
    "小票格式打开小票打印格式设计窗口。\n"
    "3. 勾选“打印前先预览”时，打印前先显示打印预览。\n"
    "4. 关闭本窗口时保存这里的设置。");

// Both editors run modally, so the call returns once the user has closed the window. The receipt
// editor is allocated by its factory and deleted here; left to its parent it would stay alive as
// long as the chooser.
void openDesigner(QWidget *parent, const QString &path, bool receipt)
{
    if (receipt) {
        TFormSetupXPFormat *editor = TFormSetupXPFormat::CreateForFile(parent, path);
        editor->exec();
        delete editor;
        return;
    }
    PrintFormatEditor editor(path, parent);
    editor.exec();
}

} // namespace

TFormPrintFormat_ALL::TFormPrintFormat_ALL(Connection &db, const QString &registry, const QString &key,
                                           const PrintUser &user, QWidget *parent)
    : QDialog(parent), m_db(db), m_designer(openDesigner)
{
    setObjectName(QStringLiteral("FormPrintFormat_ALL"));
    m_settings = LoadPrintFormatSettings(db, registry, key, user);
    const PrintRegistry &r = PrintRegistryOf(registry);
    setWindowTitle(QStringLiteral("<<") + m_settings.fullName + QStringLiteral(">>打印格式设置") +
                   (user.administrator ? QStringLiteral(" ( 全局打印格式 )") : QStringLiteral(" ( 自定义打印格式 )")));

    auto *rootCaption = new QLabel(QStringLiteral("系统默认的打印格式存放位置是："), this);
    m_rootPath = new QLabel(QDir::toNativeSeparators(CustomFolder(r, m_settings.fullName)), this);
    m_rootPath->setObjectName(QStringLiteral("lbRootPath"));
    m_rootPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rootPath->setWordWrap(true);

    auto *fileCaption = new QLabel(QStringLiteral("打印格式文件："), this);
    m_fileName = new QLineEdit(m_settings.fileName, this);
    m_fileName->setObjectName(QStringLiteral("Edit_FileName"));
    auto *browse = new QPushButton(QStringLiteral("浏览[&B]"), this);
    browse->setObjectName(QStringLiteral("btBrowse"));
    auto *design = new QPushButton(QStringLiteral("设计[&D]"), this);
    design->setObjectName(QStringLiteral("btDesign"));
    auto *exit = new QPushButton(QStringLiteral("退出[&X]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a line edit would press
    // one of them.
    for (QPushButton *b : {browse, design, exit})
        b->setAutoDefault(false);

    m_preview = new QCheckBox(QStringLiteral("打印前先预览"), this);
    m_preview->setObjectName(QStringLiteral("CheckBox1"));
    m_preview->setChecked(m_settings.preview);

    m_rowsLabel = new QLabel(QStringLiteral("每页打印行数："), this);
    m_rowsLabel->setObjectName(QStringLiteral("lbRows"));
    m_rows = new QLineEdit(m_settings.rows, this);
    m_rows->setObjectName(QStringLiteral("Edit_Rows"));
    m_copiesLabel = new QLabel(QStringLiteral("打印份数："), this);
    m_copiesLabel->setObjectName(QStringLiteral("lbCopies"));
    m_copies = new QLineEdit(m_settings.copies, this);
    m_copies->setObjectName(QStringLiteral("Edit_Copies"));
    // Boxes that don't apply to this document kind are hidden but still filled, so settingsShown
    // hands their loaded values on to the save.
    m_rowsLabel->setVisible(m_settings.hasRows);
    m_rows->setVisible(m_settings.hasRows);
    m_copiesLabel->setVisible(m_settings.hasCopies);
    m_copies->setVisible(m_settings.hasCopies);

    auto *memo = new QPlainTextEdit(kExplanation, this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);

    auto *grid = new QGridLayout;
    grid->addWidget(rootCaption, 0, 0, 1, 3);
    grid->addWidget(m_rootPath, 1, 0, 1, 3);
    grid->addWidget(fileCaption, 2, 0);
    grid->addWidget(m_fileName, 2, 1);
    grid->addWidget(browse, 2, 2);
    grid->addWidget(m_preview, 3, 1);
    grid->addWidget(m_rowsLabel, 4, 0);
    grid->addWidget(m_rows, 4, 1);
    grid->addWidget(m_copiesLabel, 5, 0);
    grid->addWidget(m_copies, 5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(design);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(memo, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(browse, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btBrowseClick);
    connect(design, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btDesignClick);
    connect(exit, &QPushButton::clicked, this, &TFormPrintFormat_ALL::btExitClick);
}

// Starts from a copy of the loaded settings, so what has no control here, such as the registry and
// the full name, reaches the save and the design path as loaded. Rows and copies stay text.
PrintFormatSettings TFormPrintFormat_ALL::settingsShown() const
{
    PrintFormatSettings s = m_settings;
    s.fileName = m_fileName->text().trimmed();
    s.preview = m_preview->isChecked();
    s.rows = m_rows->text().trimmed();
    s.copies = m_copies->text().trimmed();
    return s;
}

void TFormPrintFormat_ALL::btBrowseClick()
{
    const PrintRegistry &r = PrintRegistryOf(m_settings.registry);
    const QString folder = CustomFolder(r, m_settings.fullName);
    // Creates the custom folder if it isn't there yet, so that the file dialog can open in it.
    QDir().mkpath(folder);
    QFileDialog dialog(this, QStringLiteral("选择“") + m_settings.fullName + QStringLiteral("”打印格式文件"), folder);
    dialog.setDefaultSuffix(kPrintFormatExtension);
    dialog.setNameFilters({QStringLiteral("打印格式文件 (*.mpf *.frf *.rmf)"), QStringLiteral("小票打印格式文件 (*.kqf)")});
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_fileName->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TFormPrintFormat_ALL::btDesignClick()
{
    // Uses the name as it stands in the box, so a file just browsed to can be designed before the
    // choice is saved.
    const PrintFormatSettings s = settingsShown();
    if (s.fileName.isEmpty())
        return;
    const QString path = PrintFormatDesignPath(s);
    if (!QFileInfo(path).isFile()) {
        showMessage(MessageKind::Warning,
                    m_settings.fullName + QStringLiteral("格式文件(") + QDir::toNativeSeparators(path) + QStringLiteral(")不存在！"),
                    QStringLiteral("提示："));
        return;
    }
    // Whatever IsPrintFormatFile doesn't accept is opened as a receipt format.
    if (m_designer)
        m_designer(this, path, !IsPrintFormatFile(path));
}

void TFormPrintFormat_ALL::btExitClick()
{
    close();
}

// The exit button, Esc and the window's close button all end here through QDialog's reject, which
// is why the save sits in this method.
void TFormPrintFormat_ALL::done(int result)
{
    if (!m_saved) {
        // Set before the save is tried, so a second call doesn't save again; a failed save is
        // reported once and the dialog still closes.
        m_saved = true;
        try {
            SavePrintFormatSettings(m_db, settingsShown());
        } catch (const DbError &e) {
            showMessage(MessageKind::Warning, QStringLiteral("保存失败！原因：") + e.message(), QStringLiteral("提示："));
        } catch (const ServiceError &e) {
            showMessage(MessageKind::Warning, QStringLiteral("保存失败！原因：") + e.message(), QStringLiteral("提示："));
        }
    }
    QDialog::done(result);
}

// The result tells whether the chooser was opened, not whether a setting was changed or stored. An
// empty refusal text means the user may go on.
bool ShowPrintFormatSetup(QWidget *parent, Connection &db, const QString &registry, const QString &key,
                          const PrintUser &user)
{
    const QString refusal = PrintFormatSetupRefusal(db, registry, user);
    if (!refusal.isEmpty()) {
        showMessage(MessageKind::Information, refusal, QStringLiteral("提示"));
        return false;
    }
    TFormPrintFormat_ALL dialog(db, registry, key, user, parent);
    dialog.exec();
    return true;
}

} // namespace meddesk
