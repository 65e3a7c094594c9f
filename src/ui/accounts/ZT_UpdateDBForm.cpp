/*
 * Runs an account set upgrade from a dialog. The constructor fills three memos with the built-in
 * scripts, and a start click splits the memo text back into scripts, so what runs is what the
 * memos hold at that moment. Loading a script file replaces the text of the first memo alone. The
 * outcome, or the text of a caught exception, lands in m_result, and the closing message is chosen
 * from it.
 */
#include "ui/accounts/ZT_UpdateDBForm.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// The button belongs to parent through Qt's object tree, so nothing here has to delete it.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

// Both connections are borrowed: db is kept as a reference and must outlive the dialog, while zt
// may be null and is checked again when an upgrade starts.
TFormZT_UpdateDB::TFormZT_UpdateDB(Connection &db, Connection *zt, QWidget *parent)
    : QDialog(parent), m_db(db), m_zt(zt)
{
    setObjectName(QStringLiteral("FormZT_UpdateDB"));
    setWindowTitle(QStringLiteral("升级数据库(帐套升级)"));
    setModal(true);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    tbStart = toolButton(bar, "tbStart", QStringLiteral("开始升级[&S]"));
    tbOpen = toolButton(bar, "tbOpen", QStringLiteral("打开脚本[&O]"));
    tbExit = toolButton(bar, "tbExit", QStringLiteral("退出[&E]"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(tbStart);
    barLayout->addWidget(tbOpen);
    barLayout->addWidget(tbExit);
    barLayout->addStretch(1);

    CheckBox1 = new QCheckBox(QStringLiteral("显示脚本"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(60);
    lbWarning = new QLabel(QStringLiteral("重要提示：升级过程中，一定不能强行中止，否则会造成数据丢失！"), this);
    lbWarning->setObjectName(QStringLiteral("lbWarning"));
    lbWarning->setStyleSheet(QStringLiteral("color: red;"));

    Panel_Memo = new QWidget(this);
    Panel_Memo->setObjectName(QStringLiteral("Panel_Memo"));
    Memo1 = new QPlainTextEdit(Panel_Memo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(Panel_Memo);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo3 = new QPlainTextEdit(Panel_Memo);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    auto *memoLayout = new QHBoxLayout(Panel_Memo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    const QList<UpgradeScript> scripts = BuiltInUpgradeScripts();
    QPlainTextEdit *memos[] = {Memo1, Memo2, Memo3};
    for (int i = 0; i < 3; ++i) {
        memos[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The same 235 is the height CheckBox1Click assumes while the memos are hidden, so the two
        // numbers have to change together.
        memos[i]->setMinimumHeight(235);
        memoLayout->addWidget(memos[i]);
    }
    // The program's scripts in order; any beyond the third go with the third.
    for (int i = 0; i < scripts.size(); ++i) {
        // Scripts 0 and 1 get a memo each. Scripts 2, 3 and later share Memo3, joined by a line
        // break, so they still run in their original order.
        QPlainTextEdit *memo = memos[qMin(i, 2)];
        const QString text = scripts[i].lines.join(u'\n');
        memo->setPlainText(memo->toPlainText().isEmpty() ? text : memo->toPlainText() + u'\n' + text);
    }

    auto *markRow = new QHBoxLayout;
    markRow->addWidget(CheckBox1);
    markRow->addStretch(1);
    markRow->addWidget(new QLabel(QStringLiteral("升级标记"), this));
    markRow->addWidget(Edit1);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(bar);
    outer->addWidget(lbWarning);
    outer->addLayout(markRow);
    outer->addWidget(Panel_Memo, 1);

    // Only the administrator loads a script file, edits the first script or sets the mark.
    if (!IsAdministrator(CurrentLogin())) {
        tbOpen->setVisible(false);
        Memo1->setReadOnly(true);
        Edit1->setEnabled(false);
    }

    connect(tbStart, &QToolButton::clicked, this, &TFormZT_UpdateDB::tbStartClick);
    connect(tbOpen, &QToolButton::clicked, this, &TFormZT_UpdateDB::tbOpenClick);
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormZT_UpdateDB::CheckBox1Click);

    // This height is for the dialog without the memo panel. The check box starts unchecked, which
    // matches the panel being hidden below.
    resize(720, 160);
    // The dialog opens with the scripts hidden.
    Panel_Memo->setVisible(false);
}

TFormZT_UpdateDB::~TFormZT_UpdateDB() = default;

// Grows or shrinks the window by the height of the memos and shifts it by half of that, so its
// middle stays roughly where it was. When the panel already matches the check box it returns
// early, so the size is not changed twice.
void TFormZT_UpdateDB::CheckBox1Click()
{
    // Measured before the panel is switched, because the height to give back on hiding is the one
    // the memos have now. A hidden panel has no useful height, hence the fixed 235.
    const int h = Memo1->height() > 0 && Panel_Memo->isVisible() ? Memo1->height() : 235;
    const bool show = CheckBox1->isChecked();
    if (show == Panel_Memo->isVisible())
        return;
    Panel_Memo->setVisible(show);
    if (show) {
        // With h = 235, a dialog at y = 300 and 160 high moves to y = 183 and becomes 395 high.
        move(x(), y() - h / 2);
        resize(width(), height() + h);
    } else {
        move(x(), y() + h / 2);
        // Hiding takes the height off again, 395 - 235 = 160, but does not go below what the
        // remaining widgets need.
        resize(width(), qMax(minimumSizeHint().height(), height() - h));
    }
}

void TFormZT_UpdateDB::tbOpenClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择升级脚本文件"), ProgramFolder(),
                                                      QStringLiteral("文本文件 (*.txt)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The file is read as UTF-8 and replaces the text of Memo1. Nothing is executed until the
    // upgrade is started.
    Memo1->setPlainText(QString::fromUtf8(f.readAll()));
}

// Collects the options, asks for confirmation if the mark brings steps, then runs the upgrade
// synchronously. For anyone but an administrator the mark stays at its default, whatever Edit1
// holds. Declining the question returns before anything has run and leaves m_result as it was.
void TFormZT_UpdateDB::tbStartClick()
{
    UpgradeOptions options;
    if (IsAdministrator(CurrentLogin()))
        options.mark = Edit1->text().trimmed();
    // The mark's steps rewrite stored data: they run only once the administrator has seen them.
    const QStringList steps = UpgradeMarkSteps(options.mark);
    if (!steps.isEmpty()
        && ShowMessageBox(QStringLiteral("升级标记[%1]将在当前帐套上执行以下步骤，它们会改写已保存的数据：\n").arg(options.mark)
                              + steps.join(u'\n') + QStringLiteral("\n\n您确信要执行吗?"),
                          kPromptCaption, mb::Question)
               != IdYes)
        return;
    QList<UpgradeScript> scripts;
    // The order of this list is the order in which the scripts are handed over. Each script
    // carries its memo's object name, not the name of the built-in script it came from.
    for (QPlainTextEdit *memo : {Memo1, Memo2, Memo3})
        scripts.append({memo->objectName(), SplitScriptText(memo->toPlainText())});
    options.scripts = scripts;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The system database is passed on only while its connection is open; otherwise RunUpgrade
        // gets a null pointer.
        m_result = RunUpgrade(m_db, m_zt && m_zt->isOpen() ? m_zt : nullptr, options);
    } catch (const std::exception &e) {
        // When RunUpgrade throws, the assignment above never happens and m_result still holds the
        // previous run. Resetting it keeps an earlier success from being reported for this
        // failure.
        m_result = UpgradeResult{};
        const auto *db = dynamic_cast<const DbError *>(&e);
        m_result.error = db ? db->message() : QString::fromUtf8(e.what());
    }
    // Placed after the try block so that a normal return and a caught exception both restore the
    // cursor, and before the message boxes so that they don't appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (m_result.ok)
        ShowMessageBox(kUpgradeSucceededText, kPromptCaptionColon, mb::Information);
    else
        ShowErrorBox(QStringLiteral("帐套升级失败！"), m_result.error);
}

} // namespace meddesk
