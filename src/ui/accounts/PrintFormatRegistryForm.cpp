/*
 * Edits a registry of print-format files in a grid, one registry per window, chosen by the kind
 * given to the constructor. LoadRows fills the model; typing and the file dialog change only the
 * model, and tbSaveClick writes all rows and reads them back. tbRemoveClick differs: it acts on
 * the database at once and then patches the single row in the model. Design, save, remove and
 * close begin with postEdit, so that a cell still being typed in counts. A row number may be a
 * grid row or a source row of the row set, and sourceRow turns the first into the second.
 */
#include "ui/accounts/PrintFormatRegistryForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/SystemLog.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PrintFormatEditor.h"
#include "ui/kit/PrintReceiptEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

// The default opener. Receipt formats have their own dialog, which CreateForFile may decline to
// make; then nothing opens. Other kinds go to PrintFormatEditor. Both run modally, so control
// returns after the editor is closed.
void openEditor(QWidget *owner, FormatEditorKind kind, const QString &path)
{
    if (kind == FormatEditorKind::ReceiptFormat) {
        std::unique_ptr<TFormSetupXPFormat> dlg(TFormSetupXPFormat::CreateForFile(owner, path));
        if (dlg)
            dlg->exec();
        return;
    }
    PrintFormatEditor editor(path, owner);
    editor.exec();
}

} // namespace

// Returns a reference to one function shared by all registry windows, so assigning to it replaces
// the editor for each of them. An empty function is allowed: tbDesignClick tests for it before the
// call.
TFormPrintFormatBase::EditorOpener &TFormPrintFormatBase::FormatEditorOpener()
{
    static EditorOpener opener = openEditor;
    return opener;
}

// m_registry is a reference to what PrintRegistryOf returns, so that object must outlive the
// window. m_db may stay null when no account is open; the window is still built, but loading,
// saving and removing then return without doing anything.
TFormPrintFormatBase::TFormPrintFormatBase(const QString &kind, const QString &objectName, const QString &caption,
                                           Connection *db, QWidget *parent)
    : QWidget(parent), m_registry(PrintRegistryOf(kind)), m_db(db ? db : AccountConnection())
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(860, 520);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbDesign"), QStringLiteral("设计[&D]")), &QToolButton::clicked, this,
            &TFormPrintFormatBase::tbDesignClick);
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            &TFormPrintFormatBase::tbSaveClick);
    connect(AddBarButton(bar, QStringLiteral("tbRemove"), QStringLiteral("移除[&R]")), &QToolButton::clicked, this,
            &TFormPrintFormatBase::tbRemoveClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    m_model->setInsertAllowed(false);
    auto column = [](const char *field, const QString &caption, int width, bool readOnly) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = caption;
        c.width = width;
        c.readOnly = readOnly;
        return c;
    };
    GridColumn file = column("FileName", QStringLiteral("打印格式文件"), 320, false);
    file.editButton = true;
    GridColumn preview = column("Preview", QStringLiteral("预览"), 50, false);
    preview.checkBox = true;
    const GridColumn added = column("AddDate", QStringLiteral("添加日期"), 140, true);
    if (m_registry.documents) {
        // The name column has no field because its text is computed: a FullName of "Sale" and an
        // Attribute of "(A)" show as "Sale(A)". It is read-only, as there is no single field to
        // write an edit back to.
        GridColumn name = column("", QStringLiteral("单据名称"), 180, true);
        name.calculate = [](const RowSet &rows, int row) -> QVariant {
            return rows.text(row, u"FullName") + rows.text(row, u"Attribute");
        };
        m_model->setColumns({name, file, column("AllCopies", QStringLiteral("打印份数"), 70, false),
                             column("AllRows", QStringLiteral("每页行数"), 70, false), preview, added});
    } else {
        m_model->setColumns({column("FullName", QStringLiteral("报表名称"), 200, true), file, preview, added});
    }
    m_grid->setGridModel(m_model);
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int row, int) { chooseFile(row); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { tbDesignClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);

    LoadRows();
}

void TFormPrintFormatBase::LoadRows()
{
    if (!m_db)
        return;
    try {
        // The rows are read before setRowSet runs, so a failed read leaves the rows on screen as
        // they were.
        m_model->setRowSet(LoadFormatRegistry(*m_db, m_registry));
        m_model->clearPending();
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取打印格式登记失败！"), e.message());
    }
}

// Gives a source row, for use with the row set. With nothing current it falls back to row 0 if
// there are rows, and gives -1 for an empty list, which callers must test.
int TFormPrintFormatBase::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? m_model->sourceRow(index.row()) : (m_model->rowSet().rowCount() > 0 ? 0 : -1);
}

QString TFormPrintFormatBase::currentFilePath() const
{
    const int row = currentRow();
    if (row < 0)
        return {};
    const RowSet &rows = m_model->rowSet();
    return FormatFilePath(m_registry, rows.text(row, u"FullName"), rows.text(row, u"FileName"));
}

// Writes an open cell editor's text into the model and closes it. Tool buttons do not take the
// focus when clicked, so without this the value being typed would still be missing from the model
// when a button's action runs. If the focus is outside the grid's viewport there is nothing to
// post.
void TFormPrintFormatBase::postEdit()
{
    // An open cell editor is a focused child of the grid's viewport.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || editor == m_grid || !m_grid->viewport()->isAncestorOf(editor))
        return;
    // Commit has to come before close, or the typed text would be lost with the editor.
    emit m_grid->itemDelegate()->commitData(editor);
    emit m_grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TFormPrintFormatBase::chooseFile(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int source = m_model->sourceRow(row);
    const QString fullName = m_model->rowSet().text(source, u"FullName");
    const QString folder = CustomFolder(m_registry, fullName);
    // The folder is created first so that the dialog can open in it.
    QDir().mkpath(folder);
    QString filter = QStringLiteral("打印格式文件 (*.mpf *.frf *.rmf)");
    if (m_registry.documents)
        filter += QStringLiteral(";;小票打印格式文件 (*.kqf)");
    QFileDialog dialog(this, QStringLiteral("选择“") + fullName + QStringLiteral("”打印格式文件"), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kPrintFormatExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Passes the grid row, not the source row, because setChosenFile addresses the model's index.
    setChosenFile(row, dialog.selectedFiles().constFirst());
}

void TFormPrintFormatBase::setChosenFile(int row, const QString &path)
{
    const int column = m_model->columnOf(QStringLiteral("FileName"));
    m_model->setData(m_model->index(row, column), path, Qt::EditRole);
}

void TFormPrintFormatBase::tbDesignClick()
{
    postEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    // Read after postEdit, so a path typed a moment ago is the one opened, saved or not.
    const QString path = currentFilePath();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(m_model->rowSet().text(row, u"FullName") + QStringLiteral("格式文件(") + path
                           + QStringLiteral(")不存在！"),
                       kPromptCaptionColon, mb::Warning);
        return;
    }
    if (FormatEditorOpener())
        FormatEditorOpener()(this, EditorKindFor(m_registry, path), path);
}

bool TFormPrintFormatBase::tbSaveClick()
{
    if (!m_db)
        return false;
    postEdit();
    try {
        const QDateTime now = ReadServerDate(*m_db);
        SaveFormatRegistry(*m_db, m_registry, m_model->rowSet(), now);
    } catch (const DbError &e) {
        // Both failures return before LoadRows, so the user's edits stay in the grid for another
        // try.
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    } catch (const FormatFileError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), QString::fromUtf8(e.what()));
        return false;
    }
    // LoadRows replaces the row set, so the cell is remembered by its row and column numbers and
    // chosen again afterwards.
    const QModelIndex current = m_grid->currentIndex();
    LoadRows();
    if (current.isValid())
        m_grid->setCurrentIndex(m_model->index(current.row(), current.column()));
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormPrintFormatBase::tbRemoveClick()
{
    if (!m_db)
        return;
    postEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    const RowSet &rows = m_model->rowSet();
    if (ShowMessageBox(QStringLiteral("您确信要移除“") + rows.text(row, u"FullName") + QStringLiteral("”的打印格式文件吗？"),
                       kPromptCaptionColon, mb::Question)
        != IdYes)
        return;
    try {
        // The database goes first; if it refuses, the row on screen keeps its file name.
        RemoveFormatFile(*m_db, m_registry, static_cast<int>(rows.integer(row, u"ID")));
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("移除失败！"), e.message());
        return;
    }
    // The other rows' unsaved edits stay.
    m_model->rowSet().setValue(row, u"FileName", QString());
    m_model->rowSet().setValue(row, u"AddDate", QVariant());
    // setValue wrote to the row set behind the model's back, so the model must be told to refresh
    // the row.
    m_model->rowChanged(row);
}

void TFormPrintFormatBase::closeEvent(QCloseEvent *event)
{
    postEdit();
    // Tested after postEdit, so a value still in an open editor also brings up the question.
    // Declining keeps the window open.
    if (m_model->isModified() && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFormPrintFormatBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through close(), so Esc meets the same question about unsaved rows as the exit
        // button.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
