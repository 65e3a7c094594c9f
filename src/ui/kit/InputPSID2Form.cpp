/*
 * Lets the user pick units from stock for one document line. The constructor loads the rows of
 * SerialChoiceTable into a grid model, and a choice is recorded there as "T" in the XZ column,
 * which chosenRows reads back once the dialog is accepted. With m_retail set, one unit is taken
 * and the dialog closes at once; otherwise several rows can be ticked before OK. The filter
 * narrows only what the grid shows, so a grid row has to be mapped to its source row before
 * anything is written.
 */
#include "ui/kit/InputPSID2Form.h"

#include "context/LoginContext.h"
#include "services/SerialNumbers.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormInputPSID2::TFormInputPSID2(QWidget *owner, Connection &db, bool retail, const QString &dept,
                                 const QString &warehouse, const RowSet &lines, int lineRow)
    : QDialog(owner), m_retail(retail)
{
    setObjectName(QStringLiteral("FormInputPSID2"));
    setWindowTitle(QStringLiteral("[产品序列号]选择窗口"));
    m_model = new GridModel(this);
    m_model->setRowSet(SerialChoiceTable(db, dept, warehouse, lines.text(lineRow, u"SPBM"), lines.text(lineRow, u"SCPH"), retail));
    m_model->setInsertAllowed(false);
    QList<GridColumn> columns;
    const auto shown = [&](const char *field, const char *caption, int width) {
        GridColumn c = MakeColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
        c.readOnly = true;
        columns << c;
    };
    shown("CKMC", "仓库", 100);
    shown("PSID", "产品序列号", 160);
    shown("SCPH", "生产批号", 100);
    shown("JGBM", "电子监管码", 140);
    shown("KCSL", "库存数量", 80);
    // The footers go by position: 0 is CKMC and 4 is KCSL. A column inserted before them would
    // move the total to the wrong column; XZ is appended afterwards and shifts nothing.
    columns[0].footer = {GridFooterCell::Text, QStringLiteral("合计")};
    columns[4].footer = {GridFooterCell::Sum, {}};
    columns[4].decimals = CurrentLogin().QtyDecimals;
    // Retail gets no tick column, because there the current row itself is the choice.
    if (!retail) {
        GridColumn xz = MakeColumn(QStringLiteral("XZ"), QStringLiteral("选择"), 40);
        xz.checkBox = true;
        xz.titleColor = Qt::blue;
        columns << xz;
    }
    m_model->setColumns(columns);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edFilter"));
    // Lets the arrow keys, Enter and "+" work on the grid while the focus stays in the filter box.
    m_filter->installEventFilter(this);
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this));
    top->addWidget(m_filter);
    top->addWidget(ok);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    connect(m_filter, &QLineEdit::textChanged, this, &TFormInputPSID2::applyFilter);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormInputPSID2::chooseCurrent);
    // OK takes the current row in retail, but otherwise accepts the ticks as they stand and adds
    // none for the current row.
    connect(ok, &QPushButton::clicked, this, [this] { m_retail ? chooseCurrent() : confirm(); });
}

void TFormInputPSID2::applyFilter(const QString &text)
{
    // Each change filters the full row set afresh, so deleting characters brings rows back.
    if (text.isEmpty())
        m_model->setRowFilter(std::nullopt);
    else
        m_model->setRowFilter(FilterSerialRows(m_model->rowSet(), text));
    // The first match becomes current, so that Enter can take it without an arrow key.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TFormInputPSID2::chooseCurrent()
{
    if (m_model->rowSet().isEmpty())
        return;
    const int src = m_model->sourceRow(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0);
    if (src < 0)
        return;
    // Retail keeps a single tick: if row 2 was ticked and row 5 is chosen now, only row 5 stays
    // "T". Outside retail the row joins those already ticked.
    if (m_retail)
        for (int r = 0; r < m_model->rowSet().rowCount(); ++r)
            m_model->rowSet().setValue(r, u"XZ", QStringLiteral("F"));
    m_model->rowSet().setValue(src, u"XZ", QStringLiteral("T"));
    accept();
}

void TFormInputPSID2::confirm()
{
    // With no stock rows OK does nothing and the dialog stays open.
    if (m_model->rowSet().isEmpty())
        return;
    accept();
}

RowSet TFormInputPSID2::chosenRows() const
{
    // Walks the whole row set, not the filtered view, so a unit ticked before the filter hid it is
    // still returned. The result keeps the same columns and is empty when nothing is ticked.
    const RowSet &all = m_model->rowSet();
    RowSet out(all.columns());
    for (int r = 0; r < all.rowCount(); ++r)
        if (all.flag(r, u"XZ"))
            out.appendRow(all.row(r));
    return out;
}

bool TFormInputPSID2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_grid->currentIndex().row();
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            // Clamped to the shown rows: with 8 rows, Down on row 7 gives 8, which is held at 7.
            const int next = qBound(0, row + (key->key() == Qt::Key_Down ? 1 : -1), m_model->rowCount() - 1);
            m_grid->setCurrentIndex(m_model->index(next, 0));
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in an empty box only moves the focus on; a row is taken only after some filter
            // text was typed.
            if (m_filter->text().isEmpty())
                focusNextChild();
            else
                chooseCurrent();
            return true;
        }
        // Taken here before the line edit sees it, so "+" cannot become part of the filter text.
        if (key->text() == u"+") {
            chooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormInputPSID2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        m_filter->setFocus();
        return;
    }
    if (event->text() == u"+") {
        chooseCurrent();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
