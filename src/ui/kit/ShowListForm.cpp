/*
 * Lets the user pick one row of a RowSet from a small modal list. ShowListDialog builds the
 * dialog, runs it and reads the row back; a double-click, the button and the grid's key filter all
 * end in accept(). The grid's displayed order can differ from the RowSet's, so both row accessors
 * translate between displayed and source rows.
 */
#include "ui/kit/ShowListForm.h"

#include "ui/kit/DataGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormShowList::TFormShowList(QWidget *owner, const QString &objectName, const QString &caption, const RowSet &rows,
                             const QList<GridColumn> &columns, int row)
    : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    m_model = new GridModel(this);
    m_model->setRowSet(rows);
    m_model->setColumns(columns);
    m_model->setReadOnly(true);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);
    auto *choose = new QPushButton(QStringLiteral("选中(&O)"), this);
    choose->setObjectName(QStringLiteral("btOK"));
    // Enter belongs to the key filter on the grid, so the button does not act as the dialog's
    // default.
    choose->setAutoDefault(false);
    auto *hint = new QLabel(QStringLiteral(" 双击.回车或+ =>选中  Esc=>退出"), this);
    hint->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(hint, 1);
    bottom->addWidget(choose);
    layout->addLayout(bottom);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // The visible columns' widths are added to 40 and then clamped: widths of 110, 160 and 60 give
    // 370, which becomes 400.
    int width = 40;
    for (const GridColumn &c : columns)
        if (c.visible)
            width += c.width;
    resize(qBound(400, width, 1000), 360);
    setCurrentRow(row);
}

int TFormShowList::currentRow() const
{
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? m_model->sourceRow(at.row()) : -1;
}

void TFormShowList::setCurrentRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    int shown = static_cast<int>(m_model->rowOrder().indexOf(row));
    // A row that is not displayed falls back to the first one, so Enter has a row to choose.
    if (shown < 0)
        shown = 0;
    int column = 0;
    while (column < m_model->columnCount() && !m_model->column(column).visible)
        ++column;
    // The qMin keeps the index on the last column when every column is hidden.
    m_grid->setCurrentIndex(m_model->index(shown, qMin(column, m_model->columnCount() - 1)));
}

bool TFormShowList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Plus) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowListDialog(const QString &objectName, const QString &caption, const RowSet &rows,
                    const QList<GridColumn> &columns, int &row, QWidget *owner)
{
    TFormShowList dialog(owner ? owner : QApplication::activeWindow(), objectName, caption, rows, columns, row);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Written on cancel too, and -1 for an empty list, so callers test the result before they use
    // the row.
    row = dialog.currentRow();
    return ok;
}

} // namespace meddesk
