/*
 * Exports the shown part of a grid to a workbook file. ExportToExcel() asks for the file through a
 * replaceable question, remembers its folder and hands the model to ExportModelToFile(), where
 * ModelExportSource feeds the writer row by row. The remembered folder and the question are static
 * and shared by all grids.
 */
#include "ui/kit/SaveAsExcel.h"

#include "base/Messages.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace meddesk {

namespace {

// The folder the last export went to; the user's documents folder before the first.
QString &lastExportFolder()
{
    static QString folder;
    return folder;
}

// A remembered folder that has since been deleted or unplugged is passed over. The home folder
// serves when the platform names no documents folder.
QString exportFolder()
{
    if (!lastExportFolder().isEmpty() && QDir(lastExportFolder()).exists())
        return lastExportFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

SaveFileQuestion &saveQuestion()
{
    static SaveFileQuestion question = [](QWidget *parent, const QString &caption, const QString &proposed,
                                          const QString &filter) {
        QFileDialog dialog(parent, caption, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without a suffix, such as "stock", becomes "stock.xlsx".
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    return question;
}

// Walks the model's rows in grid order without copying them.
class ModelExportSource : public ExportSource {
public:
    // Column numbers given to value() index this list, not the model: with model columns 0 and 2
    // exported, value(1) reads model column 2.
    ModelExportSource(const GridModel &model, QList<int> columns) : m_model(model), m_columns(std::move(columns))
    {
        for (int c : m_columns) {
            const GridColumn &g = model.column(c);
            ExportColumn e;
            // A caption broken over lines in the grid becomes one line in the sheet.
            e.caption = GridModel::titleText(g.caption).replace(u'\n', u' ');
            e.kind = model.kindOf(c);
            e.showTime = g.tag != 0;
            if (e.kind == ColumnKind::Binary)
                e.kind = ColumnKind::Text;
            m_export.append(e);
        }
    }
    QList<ExportColumn> columns() const override { return m_export; }
    // m_row starts at -1, so next() must be called before the first value(). With 3 rows it
    // returns true for rows 0, 1 and 2, then false. The source can be walked once only.
    bool next() override { return ++m_row < m_model.rowCount(); }
    // Tick boxes go out as their "T"/"F" text, calculated columns as calculated.
    QVariant value(int column) const override { return m_model.value(m_row, m_columns[column]); }

private:
    const GridModel &m_model;
    QList<int> m_columns;
    QList<ExportColumn> m_export;
    int m_row = -1;
};

} // namespace

// An empty function is accepted; ExportToExcel() then acts as if the user had cancelled.
SaveFileQuestion SetSaveFileQuestion(SaveFileQuestion question)
{
    SaveFileQuestion previous = std::move(saveQuestion());
    saveQuestion() = std::move(question);
    return previous;
}

QList<int> ExportedColumns(const GridModel &model)
{
    QList<int> out;
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.column(c).visible)
            out.append(c);
    return out;
}

void ExportModelToFile(const GridModel &model, const QString &fileName, const ExportTitle &title)
{
    ModelExportSource source(model, ExportedColumns(model));
    ExportDataSet(fileName, title, source);
}

// Only rows the model already holds are written, so a caller with a list loaded in slices must
// fetch the rest first. False covers a missing grid or model, a cancelled dialog and a failed
// write.
bool ExportToExcel(DataGrid *grid, const QString &title, const QString &titleFontName, double titleFontSize)
{
    GridModel *model = grid ? grid->gridModel() : nullptr;
    if (!model)
        return false;
    const QString proposed = QDir(exportFolder()).filePath(title.isEmpty() ? QStringLiteral("导出") : title);
    const QString file = saveQuestion() ? saveQuestion()(grid->window(), QStringLiteral("另存为"), proposed,
                                                         QStringLiteral("Excel files (*.xlsx)"))
                                        : QString();
    if (file.isEmpty())
        return false;
    // Remembered before writing, so the next dialog starts here even when this write fails.
    lastExportFolder() = QFileInfo(file).absolutePath();
    // Lets pending events, such as repainting where the dialog stood, run before the write blocks
    // the event loop.
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    grid->setUpdatesEnabled(false);
    bool written = false;
    try {
        ExportModelToFile(*model, file, {title, titleFontName, titleFontSize});
        written = true;
    } catch (const ExportError &e) {
        showMessage(MessageKind::Error, e.message(), QStringLiteral("提示："));
    }
    grid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    return written;
}

} // namespace meddesk
