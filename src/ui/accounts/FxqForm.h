#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The mini analyser ("迷你分析器"): the administrator runs SQL statements on the open account set
// and reads a select's rows in the grid and in the results log; any user who may open it
// evaluates arithmetic expressions (evaluated by the program, never sent to the database).
class TFormFxq : public QWidget {
    Q_OBJECT
public:
    // On the account connection when `db` is null.
    explicit TFormFxq(Connection *db = nullptr, QWidget *parent = nullptr);

    // "执行[&R]" (and Enter anywhere in the window).
    void tbJSClick();
    // "删除[&D]": clears the statement when it has the focus, else the results log.
    void tbDeleteClick();
    // "打开[&O]" and "保存[&S]" through their file choosers.
    void tbOpenClick();
    void tbSaveClick();
    // What the choosers' files do.
    bool loadFile(const QString &path);
    bool saveFile(const QString &path);
    QString fileName() const { return m_fileName; }

    QPlainTextEdit *statement() const { return Memo1; }
    QPlainTextEdit *results() const { return Memo2; }
    GridModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void appendResult(const QString &text);

    Connection *m_db = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QString m_fileName;
};

} // namespace meddesk
