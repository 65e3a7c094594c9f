#pragma once

#include <QWidget>

class QAction;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolBar;

namespace meddesk {

class DataGrid;
class GridModel;

// The tips window "日积月累": a module window listing the questions of GG_RJYL (序号, 常见问题)
// with the answer of the current row beside them. Rows are edited in place; the record
// navigator moves, inserts, deletes (at once, without a question), edits, saves, cancels and
// refreshes.
class TFormRjyl : public QWidget {
    Q_OBJECT
public:
    explicit TFormRjyl(QWidget *parent = nullptr);

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return DBGridEh1; }

    // The record navigator.
    void First();
    void Prior();
    void Next();
    void Last();
    void Insert();
    void Delete();
    void Edit();
    bool Post();
    void Cancel();
    void Refresh();

private:
    void load(const QString &keepId = {});
    int currentRow() const;
    void setCurrentRow(int row);
    void showAnswer();
    void answerEdited();

    QToolBar *DBNavigator1;
    DataGrid *DBGridEh1;
    QPlainTextEdit *DBMemo1;
    QSplitter *Splitter1;
    QPushButton *btExit;
    GridModel *m_model;
    bool m_showing = false;
};

} // namespace meddesk
