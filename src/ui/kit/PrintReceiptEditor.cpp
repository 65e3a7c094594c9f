/*
 * Edits the settings and text templates of one receipt format file. ShowFile carries a
 * ReceiptFormat from the file into the controls, and formatShown builds a new one from them, which
 * tbSaveClick writes back to the same path. The object holds no ReceiptFormat between the two, so
 * the controls are the sole copy of unsaved changes. The constructor must create all controls
 * before it calls ShowFile.
 */
#include "ui/kit/PrintReceiptEditor.h"

#include "base/IniFile.h"
#include "base/Messages.h"
#include "base/ProgramFolder.h"
#include "services/ServiceError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Turns a memo into one template per line. An empty memo gives an empty list, where split alone
// would give one empty line. A single trailing line break is dropped, so "a\nb\n" gives a and b,
// while blank lines the user put in on purpose survive: "a\n\n" gives a and one blank line.
QStringList linesOf(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QPlainTextEdit *memo(QWidget *parent, const QString &name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

} // namespace

// The returned window is on the heap and the caller deletes it, even when an owner is given.
TFormSetupXPFormat *TFormSetupXPFormat::CreateForFile(QWidget *owner, const QString &path)
{
    return new TFormSetupXPFormat(path, owner);
}

TFormSetupXPFormat::TFormSetupXPFormat(const QString &path, QWidget *parent) : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("FormSetupXPFormat"));
    setWindowTitle(QStringLiteral("小票打印格式设计") + QStringLiteral(" - ") + path);
    resize(640, 700);

    m_port = new QComboBox(this);
    m_port->setObjectName(QStringLiteral("ComboBox1"));
    // The keys of the Receipt section follow these fixed entries as further ports, except Queue,
    // which isn't offered as one. The comparison ignores case, so a key lpt1 isn't added beside
    // LPT1.
    m_port->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3"), kDriverPort});
    // Further ports this computer's settings name.
    if (IsProgramFolderOpen())
        for (const QString &key : DefaultIni().readSection(QStringLiteral("Receipt")))
            if (key.compare(u"Queue", Qt::CaseInsensitive) != 0 && m_port->findText(key, Qt::MatchFixedString) < 0)
                m_port->addItem(key);
    m_before = new QLineEdit(this);
    m_before->setObjectName(QStringLiteral("LabeledEdit1"));
    m_after = new QLineEdit(this);
    m_after->setObjectName(QStringLiteral("LabeledEdit2"));
    m_cut = new QCheckBox(QStringLiteral("自动切纸"), this);
    m_cut->setObjectName(QStringLiteral("CheckBox1"));
    m_drawer = new QCheckBox(QStringLiteral("自动弹出钱箱"), this);
    m_drawer->setObjectName(QStringLiteral("CheckBox2"));
    m_title = memo(this, QStringLiteral("Memo1"));
    m_data = memo(this, QStringLiteral("Memo2"));
    m_footer = memo(this, QStringLiteral("Memo3"));

    auto *save = new QPushButton(QStringLiteral("保存[&S]"), this);
    save->setObjectName(QStringLiteral("tbSave"));
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    // Keeps Enter in the line edits from saving or closing the window.
    save->setAutoDefault(false);
    exit->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TFormSetupXPFormat::tbSaveClick);
    connect(exit, &QPushButton::clicked, this, &TFormSetupXPFormat::tbExitClick);

    auto *tools = new QHBoxLayout;
    tools->addWidget(save);
    tools->addWidget(exit);
    tools->addStretch();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("打印机端口："), m_port);
    form->addRow(QStringLiteral("表头空行："), m_before);
    form->addRow(QStringLiteral("表尾空行："), m_after);
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_cut);
    flags->addWidget(m_drawer);
    flags->addStretch();
    form->addRow(flags);

    auto *help = new QLabel(QStringLiteral("每行一个模板；变量写成 [名称] 或 [名称,宽度]，宽度按字节计（汉字占两个），"
                                           "如 [spmc,16]、[sl,6]、[hj,10]、[zhj]、[dwmc]、[czymc]、[now]。"),
                            this);
    help->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(form);
    layout->addWidget(help);
    for (const auto &[caption, box] : {std::pair{QStringLiteral("表头区"), m_title}, std::pair{QStringLiteral("表体区"), m_data},
                                       std::pair{QStringLiteral("表尾区"), m_footer}}) {
        auto *group = new QGroupBox(caption, this);
        auto *inner = new QVBoxLayout(group);
        inner->addWidget(box);
        layout->addWidget(group, 1);
    }
    ShowFile();
}

// If the file is missing, or can't be loaded and the message has been shown, f keeps its default
// values and the controls show those.
void TFormSetupXPFormat::ShowFile()
{
    ReceiptFormat f;
    if (QFileInfo::exists(m_path)) {
        try {
            f = ReceiptFormat::load(m_path);
        } catch (const ServiceError &e) {
            showMessage(MessageKind::Warning, e.message(), QStringLiteral("提示："));
        }
    }
    // The combo box isn't editable, so setCurrentText ignores a text that isn't in the list.
    // Without adding it, a port from the file that this computer doesn't list would be shown as
    // another one, and the next save would write that.
    if (m_port->findText(f.port) < 0)
        m_port->addItem(f.port);
    m_port->setCurrentText(f.port);
    m_before->setText(f.blankBefore);
    m_after->setText(f.blankAfter);
    m_cut->setChecked(f.cutPaper);
    m_drawer->setChecked(f.openDrawer);
    m_title->setPlainText(f.title.join(u'\n'));
    m_data->setPlainText(f.data.join(u'\n'));
    m_footer->setPlainText(f.footer.join(u'\n'));
}

// Reads the controls as they stand; the blank-line counts stay text and nothing is trimmed.
ReceiptFormat TFormSetupXPFormat::formatShown() const
{
    ReceiptFormat f;
    f.port = m_port->currentText();
    f.blankBefore = m_before->text();
    f.blankAfter = m_after->text();
    f.cutPaper = m_cut->isChecked();
    f.openDrawer = m_drawer->isChecked();
    f.title = linesOf(m_title);
    f.data = linesOf(m_data);
    f.footer = linesOf(m_footer);
    return f;
}

// The window stays open after success and after failure, so the user can correct the port or
// templates and try again.
bool TFormSetupXPFormat::tbSaveClick()
{
    try {
        formatShown().save(m_path);
    } catch (const ServiceError &e) {
        showMessage(MessageKind::Warning, QStringLiteral("保存失败！原因：") + e.message(), QStringLiteral("提示："));
        return false;
    }
    showInformation(QStringLiteral("保存成功！"), QStringLiteral("提示："));
    return true;
}

// Closes without writing; the file changes through tbSaveClick alone.
void TFormSetupXPFormat::tbExitClick()
{
    close();
}

} // namespace meddesk
