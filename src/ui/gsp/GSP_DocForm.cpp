/*
 * Lists stored documents in a read-only grid and adds, deletes or opens them. refresh() is the one
 * place that fills the grid, using the current filter text; the constructor, each filter edit,
 * btAddClick() and btDeleteClick() go through it. Deleting and browsing work on the ID of the
 * current row, so the grid's current index is the state they share. The file dialog and the
 * hand-over to the desktop sit behind two replaceable functions common to all windows of this
 * class.
 */
#include "ui/gsp/GSP_DocForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "gsp/GspDocuments.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/ListWindowParts.h"
#include "ui/kit/MdiChild.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Returns a reference to a function-local static: it is made on first use, and SetFileQuestion()
// assigns through the reference, so a replacement holds for every window from then on.
TFormGSP_Doc::FileQuestion &fileQuestion()
{
    static TFormGSP_Doc::FileQuestion question = [](QWidget *parent) {
        QFileDialog dialog(parent, QStringLiteral("选择文件"), QString(), QStringLiteral("所有文件(*.*)"));
        dialog.setDefaultSuffix(QStringLiteral("doc"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        // An empty string stands for a cancelled dialog, which btAddClick() takes as nothing to
        // do.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                         : QString();
    };
    return question;
}

TFormGSP_Doc::Opener &opener()
{
    static TFormGSP_Doc::Opener open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

} // namespace

// The previous function is returned so that a caller can put it back afterwards.
TFormGSP_Doc::FileQuestion TFormGSP_Doc::SetFileQuestion(FileQuestion question)
{
    FileQuestion previous = fileQuestion();
    fileQuestion() = std::move(question);
    return previous;
}

// Swaps the opener in the same way; btBrowseClick() looks it up at each call, so windows already
// open use the new one too.
TFormGSP_Doc::Opener TFormGSP_Doc::SetOpener(Opener open)
{
    Opener previous = opener();
    opener() = std::move(open);
    return previous;
}

TFormGSP_Doc::TFormGSP_Doc(Connection *db, QWidget *parent) : QWidget(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("TFormGSP_Doc"));
    setWindowTitle(QStringLiteral("GSP常用文档"));
    resize(800, 500);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("过滤："), this));
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    top->addWidget(Edit_FilterContent, 1);
    const struct {
        const char *name;
        const char *caption;
        void (TFormGSP_Doc::*click)();
    } buttons[] = {{"btAdd", "添加[&A]", &TFormGSP_Doc::btAddClick},
                   {"btDelete", "删除[&D]", &TFormGSP_Doc::btDeleteClick},
                   {"btBrowse", "阅览[&B]", &TFormGSP_Doc::btBrowseClick}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        connect(button, &QPushButton::clicked, this, b.click);
        top->addWidget(button);
    }
    auto *exitButton = new QPushButton(QStringLiteral("退出[&E]"), this);
    exitButton->setObjectName(QStringLiteral("btExit"));
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    top->addWidget(exitButton);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    GridColumn id;
    id.field = QStringLiteral("ID");
    id.caption = QStringLiteral("序号");
    // Hidden, but it must stay column 0: currentId() and btAddClick() read the ID there. The
    // current cell is set in column 1, the first visible one.
    id.visible = false;
    id.tag = 1;
    GridColumn name;
    name.field = QStringLiteral("DocName");
    name.caption = QStringLiteral("文档名称");
    name.width = 300;
    GridColumn author;
    author.field = QStringLiteral("Author");
    author.caption = QStringLiteral("作者");
    author.width = 120;
    GridColumn created;
    created.field = QStringLiteral("CreateTime");
    created.caption = QStringLiteral("上传时间");
    created.kind = ColumnKind::DateTime;
    created.width = 160;
    created.tag = 2;
    m_model = SetUpReadOnlyList(m_grid, {id, name, author, created}, objectName());
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { btBrowseClick(); });
    // Each change of the text runs the query again. The connection is made after m_model is set,
    // which refresh() needs.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { refresh(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    refresh();
}

TFormGSP_Doc::~TFormGSP_Doc() = default;

void TFormGSP_Doc::refresh()
{
    if (!m_db)
        return;
    try {
        // On a DbError the grid keeps the rows it had.
        m_model->setRowSet(ListGspDocuments(*m_db, Edit_FilterContent->text()));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
        return;
    }
    // The first row becomes current only when no row is, so that deleting and browsing have a
    // target.
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_model->index(0, 1));
}

long long TFormGSP_Doc::currentId() const
{
    const QModelIndex i = m_grid->currentIndex();
    // 0 means no current row; the callers refuse ids of 0 and below.
    return i.isValid() ? m_model->value(i.row(), 0).toLongLong() : 0;
}

void TFormGSP_Doc::btAddClick()
{
    if (!m_db)
        return;
    const QString path = fileQuestion()(this);
    if (path.isEmpty())
        return;
    long long id = 0;
    try {
        id = AddGspDocument(*m_db, CurrentLogin(), path);
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return;
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return;
    }
    // The filter still applies, so a new document it hides is not found below and the selection
    // stays as refresh() left it.
    refresh();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, 0).toLongLong() == id)
            m_grid->setCurrentIndex(m_model->index(r, 1));
}

void TFormGSP_Doc::btDeleteClick()
{
    const long long id = currentId();
    if (!m_db || id <= 0)
        return;
    if (ShowMessageBox(QStringLiteral("您确信要删除当前行文件吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        DeleteGspDocument(*m_db, id);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
        return;
    }
    // Taken before refresh() replaces the rows. After deleting row 4 of five rows, numbered 0 to
    // 4, four remain and qMin(4, 3) selects row 3.
    const int row = m_grid->currentIndex().row();
    refresh();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), 1));
}

void TFormGSP_Doc::btBrowseClick()
{
    const long long id = currentId();
    if (!m_db || id <= 0)
        return;
    // QTemporaryDir replaces the X's to get a unique folder and removes it when the last pointer
    // to it goes, so an early return below leaves no folder behind that a failed write would
    // otherwise need to clear.
    auto dir = std::make_shared<QTemporaryDir>(QDir(GspDocumentFolder()).filePath(QStringLiteral("doc-XXXXXX")));
    QString path;
    try {
        path = WriteGspDocument(*m_db, id, *dir);
    } catch (const ServiceError &e) {
        ShowMessageBox(e.message(), kPromptCaptionColon, mb::Warning);
        return;
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    if (path.isEmpty())
        return;
    // From here the window shares the folder, so the file outlives this method and the program
    // showing it can still read it.
    m_opened << dir;
    if (!opener()(QUrl::fromLocalFile(path)))
        ShowMessageBox(QStringLiteral("打开文档失败！"), kPromptCaptionColon, mb::Warning);
}

void TFormGSP_Doc::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
