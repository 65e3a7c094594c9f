/*
 * A window that runs the text of Memo1 and shows what comes back. tbJSClick passes the text to
 * RunConsoleText and splits the answer three ways: rows to the grid, log to Memo2, message to a
 * box. Enter and Escape are handled twice, in eventFilter for the two editors and the grid, and in
 * keyPressEvent for the window itself. m_fileName links opening and saving: once a file has been
 * loaded or saved, the save button writes to it without asking.
 */
#include "ui/accounts/FxqForm.h"

#include "accounts/SqlConsole.h"
#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "sql/Connection.h"
#include "sql/Dialect.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

const QString kTextFilter = QStringLiteral("文本文件 (*.txt)");

} // namespace

// Without a db the account connection is taken. tbJSClick tests m_db for null before each run.
TFormFxq::TFormFxq(Connection *db, QWidget *parent) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormFxq"));
    setWindowTitle(QStringLiteral("迷你分析器"));
    resize(860, 560);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbOpen"), QStringLiteral("打开[&O]")), &QToolButton::clicked, this,
            &TFormFxq::tbOpenClick);
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormFxq::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbJS"), QStringLiteral("执行[&R]")), &QToolButton::clicked, this,
            &TFormFxq::tbJSClick);
    connect(AddBarButton(bar, QStringLiteral("tbDelete"), QStringLiteral("删除[&D]")), &QToolButton::clicked, this,
            &TFormFxq::tbDeleteClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    // Long lines stay unwrapped and the font is fixed-width, so that columns in the log can line
    // up.
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    Memo2->setFont(fixed);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    m_grid->setGridModel(m_model);
    // The editors and the grid may use up Enter and Escape themselves, so the keys are caught
    // before they get there.
    for (QObject *o : {static_cast<QObject *>(Memo1), static_cast<QObject *>(Memo2), static_cast<QObject *>(m_grid)})
        o->installEventFilter(this);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(Memo1);
    splitter->addWidget(m_grid);
    splitter->addWidget(Memo2);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
}

// A blank line goes in front of each result unless the log is empty; appending an empty string
// adds that paragraph.
void TFormFxq::appendResult(const QString &text)
{
    if (!Memo2->toPlainText().isEmpty())
        Memo2->appendPlainText(QString());
    Memo2->appendPlainText(text);
}

void TFormFxq::tbJSClick()
{
    if (!m_db || Memo1->toPlainText().trimmed().isEmpty())
        return;
    Connection *db = m_db;
    // now() and getdate() read the database server's clock through a fixed statement.
    auto clock = [db]() {
        // A failed or invalid reading falls back to this computer's clock, so the caller still
        // gets a time.
        try {
            const QDateTime dt = DatabaseNow(*db);
            if (dt.isValid())
                return dt;
        } catch (const DbError &) {
        }
        return QDateTime::currentDateTime();
    };
    const ConsoleRun run = RunConsoleText(*m_db, Memo1->toPlainText(), CurrentLogin().UserLoginName, clock);
    // A run without rows leaves the grid showing those of an earlier run.
    if (run.rows)
        m_model->setRowSet(*run.rows);
    if (!run.log.isEmpty())
        appendResult(run.log);
    if (!run.message.isEmpty()) {
        // The icon follows the opening words of the message: one that starts with 操作成功 is
        // information, any other a warning. Rewording that message where it is made would change
        // the icon here.
        const bool done = run.message.startsWith(QStringLiteral("操作成功"));
        ShowMessageBox(run.message, kPromptCaptionColon, done ? mb::Information : mb::Warning);
    }
}

void TFormFxq::tbDeleteClick()
{
    // Focus decides: the statement is cleared only while the cursor is in it, otherwise the log
    // is.
    if (Memo1->hasFocus())
        Memo1->clear();
    else
        Memo2->clear();
}

// Replaces the statement with the file's content read as UTF-8. If the file cannot be opened, the
// statement and the remembered name stay as they were.
bool TFormFxq::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Memo1->setPlainText(QString::fromUtf8(file.readAll()));
    m_fileName = path;
    return true;
}

bool TFormFxq::saveFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(Memo1->toPlainText().toUtf8());
    m_fileName = path;
    return true;
}

void TFormFxq::tbOpenClick()
{
    QFileDialog dialog(this, QStringLiteral("打开"), ProgramFolder(), kTextFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        loadFile(dialog.selectedFiles().constFirst());
}

void TFormFxq::tbSaveClick()
{
    // The chooser appears only while no name is known: after a.txt has been loaded, the button
    // writes back to a.txt at once.
    if (m_fileName.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("保存为"), ProgramFolder(), kTextFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        m_fileName = dialog.selectedFiles().constFirst();
    }
    saveFile(m_fileName);
}

bool TFormFxq::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift is tested: Shift+Enter goes through to the statement editor and starts a new
        // line, while Ctrl+Enter runs the text just as Enter does.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            tbJSClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// For keys that reach the window past the filtered widgets. Shift is not tested here, so
// Shift+Enter runs the text too.
void TFormFxq::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tbJSClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
