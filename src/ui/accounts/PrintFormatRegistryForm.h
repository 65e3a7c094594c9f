#pragma once

#include "accounts/FormatRegistry.h"

#include <QWidget>

#include <functional>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The window of a print-format registry (documents, business reports or GSP records): each
// listed row points to a format file; "设计[&D]" opens the file in its editor, "保存[&S]" stores
// every row's file into the database, "移除[&R]" takes the current row's stored format away.
// Rows are neither added nor deleted here.
class TFormPrintFormatBase : public QWidget {
    Q_OBJECT
public:
    // Opens a format file in the editor of its kind; tests replace it.
    using EditorOpener = std::function<void(QWidget *owner, FormatEditorKind kind, const QString &path)>;
    static EditorOpener &FormatEditorOpener();

    const PrintRegistry &registry() const { return m_registry; }
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

    // Reads the registry's rows again; pending edits are dropped.
    void LoadRows();
    // The ellipsis of "打印格式文件": the open dialog over the row's custom folder.
    void chooseFile(int row);
    // What choosing `path` for a row does (the open dialog's result).
    void setChosenFile(int row, const QString &path);
    // "设计[&D]" and the double click: the current row's file in its editor.
    void tbDesignClick();
    // "保存[&S]".
    bool tbSaveClick();
    // "移除[&R]": asks, then clears the current row's file name and stored format.
    void tbRemoveClick();

    // The file the current row names, completed with its custom folder.
    QString currentFilePath() const;

protected:
    TFormPrintFormatBase(const QString &kind, const QString &objectName, const QString &caption, Connection *db,
                         QWidget *parent);
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void postEdit();
    int currentRow() const;

    const PrintRegistry &m_registry;
    Connection *m_db = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
};

} // namespace meddesk
