/*
 * Edits the tips in memory and saves the changed ones together. load() reads the rows into the
 * GridModel and adds an OLD_ID column with each row's number as stored; the grid edits number and
 * question, while the memo edits the current row's answer in the same model. Post() collects the
 * modified rows, saves them and reloads; Cancel() and Refresh() reload without saving, and
 * Delete() goes to the database at once. Grid rows are turned into row-set rows with sourceRow()
 * where OLD_ID is needed.
 */
#include "ui/shell/RjylForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/Tips.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// The number a row had when it was read. It still identifies the stored record after the user
// changes ID, and it is empty for a row inserted since the last load.
const QString kOldId = QStringLiteral("OLD_ID");

GridColumn column(const QString &field, const QString &caption, int width, bool visible = true)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.visible = visible;
    return c;
}
} // namespace

TFormRjyl::TFormRjyl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRjyl"));
    setWindowTitle(QStringLiteral("日积月累"));

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct NavButton {
        const char *name;
        const char *glyph;
        const char *hint;
        // Null for nbPost: Post() returns bool and does not fit this pointer type, so it is
        // connected through a lambda that drops the result.
        void (TFormRjyl::*run)();
    };
    const NavButton buttons[] = {
        {"nbFirst", "|◀", "首行", &TFormRjyl::First},  {"nbPrior", "◀", "上行", &TFormRjyl::Prior},
        {"nbNext", "▶", "下行", &TFormRjyl::Next},     {"nbLast", "▶|", "尾行", &TFormRjyl::Last},
        {"nbInsert", "+", "插入", &TFormRjyl::Insert}, {"nbDelete", "−", "删除", &TFormRjyl::Delete},
        {"nbEdit", "▲", "编辑", &TFormRjyl::Edit},     {"nbPost", "✓", "保存", nullptr},
        {"nbCancel", "✕", "恢愎", &TFormRjyl::Cancel}, {"nbRefresh", "↻", "刷新", &TFormRjyl::Refresh},
    };
    for (const NavButton &b : buttons) {
        QAction *a = DBNavigator1->addAction(QString::fromUtf8(b.glyph));
        a->setObjectName(QLatin1String(b.name));
        a->setToolTip(QString::fromUtf8(b.hint));
        if (b.run)
            connect(a, &QAction::triggered, this, b.run);
        else
            connect(a, &QAction::triggered, this, [this]() { Post(); });
    }
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);

    m_model = new GridModel(this);
    // The code below uses these positions as plain numbers: 0 is ID, 1 is QUESTION and 2 is the
    // hidden ANSWER, which the memo shows.
    m_model->setColumns({column(QStringLiteral("ID"), QStringLiteral("序号"), 60),
                         column(QStringLiteral("QUESTION"), QStringLiteral("常见问题"), 320),
                         column(QStringLiteral("ANSWER"), QStringLiteral("回答"), 80, false)});
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGridEh1 = new DataGrid(Splitter1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setGridModel(m_model);
    DBMemo1 = new QPlainTextEdit(Splitter1);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    Splitter1->addWidget(DBGridEh1);
    Splitter1->addWidget(DBMemo1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, &TFormRjyl::answerEdited);

    auto *top = new QHBoxLayout;
    top->addWidget(DBNavigator1);
    top->addStretch();
    top->addWidget(btExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Splitter1, 1);

    load();
}

// Replaces the whole content of the model, so unsaved edits are lost. The row whose number equals
// keepId becomes current, or the first row when keepId is empty or not found.
void TFormRjyl::load(const QString &keepId)
{
    RowSet rows;
    try {
        if (Connection *db = AccountConnection(); db && db->isOpen())
            rows = ReadTips(*db);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    // Without an open connection, or after a failed read, there are no columns; this empty set
    // supplies them so that the lookups by name and position still work.
    if (rows.columnCount() == 0)
        rows = RowSet({{QStringLiteral("ID"), FieldType::Text},
                       {QStringLiteral("QUESTION"), FieldType::Text},
                       {QStringLiteral("ANSWER"), FieldType::Text}});
    const int old = rows.addColumn(kOldId, FieldType::Text);
    for (int r = 0; r < rows.rowCount(); ++r)
        rows.setValue(r, old, rows.text(r, u"ID"));
    m_model->setRowSet(rows);
    // load() runs again after a save or cancel; without the disconnect, showAnswer could be
    // connected several times to the same selection model.
    disconnect(DBGridEh1->selectionModel(), nullptr, this, nullptr);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFormRjyl::showAnswer);
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_model->rowCount() && !keepId.isEmpty(); ++r)
        if (m_model->value(r, 0).toString() == keepId)
            row = r;
    setCurrentRow(row);
    // Called directly because no signal comes when there is no row to select, and the memo must
    // then be emptied and disabled.
    showAnswer();
}

int TFormRjyl::currentRow() const
{
    return DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : -1;
}

void TFormRjyl::setCurrentRow(int row)
{
    // Prior on the first row (-1), Next on the last row and Last in an empty grid (-1) end here
    // without effect.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int col = qMax(DBGridEh1->currentIndex().column(), 0);
    // Column 2 is hidden, so the cursor goes to column 1 instead.
    DBGridEh1->setCurrentIndex(m_model->index(row, col == 2 ? 1 : col));
}

void TFormRjyl::showAnswer()
{
    const int row = currentRow();
    // setPlainText emits textChanged at once, which calls answerEdited(). Without the flag, merely
    // showing a row could change it: an answer stored with CR LF line ends comes back from the
    // memo with LF and would count as different.
    m_showing = true;
    DBMemo1->setPlainText(row >= 0 ? m_model->value(row, 2).toString() : QString());
    DBMemo1->setEnabled(row >= 0);
    m_showing = false;
}

void TFormRjyl::answerEdited()
{
    const int row = currentRow();
    if (m_showing || row < 0)
        return;
    if (DBMemo1->toPlainText() != m_model->value(row, 2).toString())
        m_model->setData(m_model->index(row, 2), DBMemo1->toPlainText());
}

void TFormRjyl::First()
{
    setCurrentRow(0);
}

void TFormRjyl::Prior()
{
    setCurrentRow(currentRow() - 1);
}

void TFormRjyl::Next()
{
    setCurrentRow(currentRow() + 1);
}

void TFormRjyl::Last()
{
    setCurrentRow(m_model->rowCount() - 1);
}

void TFormRjyl::Insert()
{
    // The new row goes before the current one, or to position 0 in an empty grid.
    const int row = qMax(currentRow(), 0);
    if (!m_model->insertRows(row, 1))
        return;
    DBGridEh1->setCurrentIndex(m_model->index(row, 0));
    showAnswer();
    DBGridEh1->edit(DBGridEh1->currentIndex());
}

void TFormRjyl::Delete()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // Empty means the row was never saved, so it is removed from the grid alone. The ID on display
    // will not do here, as it may have been edited.
    const QString oldId = m_model->rowSet().text(m_model->sourceRow(row), kOldId);
    if (!oldId.isEmpty()) {
        try {
            if (Connection *db = AccountConnection())
                DeleteTip(*db, oldId);
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
            return;
        }
    }
    m_model->removeRows(row, 1);
    // The following row moves up into the freed position. After deleting the last of 5 rows (row
    // 4), min(4, 3) selects row 3; with no rows left the result is -1 and nothing is selected.
    setCurrentRow(qMin(row, m_model->rowCount() - 1));
    showAnswer();
}

void TFormRjyl::Edit()
{
    if (currentRow() >= 0)
        DBGridEh1->edit(DBGridEh1->currentIndex());
}

bool TFormRjyl::Post()
{
    QList<TipChange> changes;
    const RowSet &rows = m_model->rowSet();
    for (int r : m_model->modifiedRows()) {
        TipChange c;
        c.originalId = rows.text(r, kOldId);
        c.id = rows.text(r, u"ID").trimmed();
        c.question = rows.text(r, u"QUESTION");
        c.answer = rows.text(r, u"ANSWER");
        // One row that fails the check stops the whole save before anything is written.
        if (CheckRequired(c.id, QStringLiteral("序号")))
            return false;
        changes.append(c);
    }
    if (changes.isEmpty())
        return true;
    const int row = currentRow();
    // The edited number is kept, because the reload finds the saved record under it: a tip changed
    // from 5 to 7 is looked up as 7. Cancel() drops the edit and therefore looks for 5.
    const QString keep = row >= 0 ? m_model->value(row, 0).toString() : QString();
    try {
        Connection *db = AccountConnection();
        if (!db)
            return false;
        SaveTips(*db, changes);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    load(keep);
    return true;
}

void TFormRjyl::Cancel()
{
    const int row = currentRow();
    load(row >= 0 ? m_model->rowSet().text(m_model->sourceRow(row), kOldId) : QString());
}

void TFormRjyl::Refresh()
{
    Cancel();
}

} // namespace meddesk
