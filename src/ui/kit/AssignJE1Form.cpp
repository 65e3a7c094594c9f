/*
 * Lets the user split a settlement amount over payment methods in a grid dialog. The allocation
 * m_alloc works on the lines and header passed in, while the model has its own row set that is
 * brought into step after changes. A typed amount goes from AmountDelegate through typeAmount to
 * setAmount, and showAmounts then displays the header's totals. The dialog ends through confirm or
 * reject, with m_closing keeping an allocation that is already finished from being confirmed or
 * cancelled again. TFormAssignJE2 is the same dialog for one fixed kind.
 */
#include "ui/kit/AssignJE1Form.h"

#include "context/LoginContext.h"
#include "services/LineArithmetic.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {
// Pads to two decimals, so 12.5 is shown as 12.50.
QString money(const Decimal &value)
{
    return value.toFixed(2);
}

// Hands the typed text of the amount column to the dialog, so that it goes through the decimal
// input check with its messages rather than being converted by the grid.
class AmountDelegate : public GridDelegate {
public:
    AmountDelegate(DataGrid *grid, TFormAssignJE1 *form) : GridDelegate(grid), m_form(form) {}
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The model is not written here, as typeAmount does that once the amount is accepted.
        // Editors other than a line edit take the usual path.
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            m_form->typeAmount(index.row(), edit->text());
            return;
        }
        GridDelegate::setModelData(editor, model, index);
    }

private:
    TFormAssignJE1 *m_form;
};
} // namespace

TFormAssignJE1::TFormAssignJE1(QWidget *owner, const QString &kind, const RowSet &methods, RowSet &lines,
                               RowSet &header)
    : QDialog(owner), m_lines(lines), m_header(header),
      m_alloc(kind, methods, lines, header, CurrentLogin().DefaultJSFS)
{
    setObjectName(QStringLiteral("FormAssignJE1"));
    setWindowTitle(QStringLiteral("结算金额分配"));
    // Kept from before the allocation opens, for the comparison with the settled total in
    // eventFilter. open() must come before the grid is set up, since the read-only state, the
    // amount column and the current line are asked of the allocation afterwards.
    m_due = m_header.decimal(0, u"YJS");
    m_alloc.open();

    m_model = new GridModel(this);
    m_model->setClientDataSet(true);
    m_model->setInsertAllowed(false);
    m_model->setReadOnly(m_alloc.isReadOnly());
    m_amountField = m_alloc.amountColumn();
    const bool tendered = m_amountField == u"SK";
    QList<GridColumn> columns;
    columns << MakeColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40, true)
            << MakeColumn(QStringLiteral("MC"), QStringLiteral("结算方式"), 120, true);
    auto amountColumn = [](const char *field, const char *caption, bool readOnly) {
        GridColumn c = MakeColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100, readOnly);
        c.displayFormat = QStringLiteral("0.00");
        c.decimals = 2;
        if (!readOnly)
            c.titleColor = Qt::blue;
        c.footer = {GridFooterCell::Text, {}};
        return c;
    };
    // When tendering, the user types what is handed over, and change and settled amount are only
    // shown: 100 handed over for 85 leaves 15 change. showAmounts addresses these columns by the
    // numbers 2 to 4, so their order must match there.
    if (tendered)
        columns << amountColumn("SK", "收款(*)", false) << amountColumn("ZL", "找零", true)
                << amountColumn("JSJE", "实收", true);
    else
        columns << amountColumn("JSJE", "结算金额", false);
    GridColumn bill = MakeColumn(QStringLiteral("PH"), QStringLiteral("票据号码"), 120);
    bill.titleColor = Qt::blue;
    columns << bill;
    columns[1].footer = {GridFooterCell::Text, QStringLiteral("合计")};
    m_model->setRowSet(m_lines);
    m_model->setColumns(columns);
    // Returning false refuses the edit. Amounts go to the allocation as text, with a null value as
    // empty text, a bill number is written straight into m_lines, and other columns are refused.
    m_model->setEditFilter([this](int row, int column, const QVariant &value) {
        const int src = m_model->sourceRow(row);
        if (src < 0 || src >= m_lines.rowCount())
            return false;
        const QString field = m_model->column(column).field;
        if (field == m_amountField) {
            const QString text = value.isNull() ? QString() : Decimal::fromVariant(value).toString();
            if (!m_alloc.setAmount(src, text))
                return false;
            showAmounts();
            return true;
        }
        if (field == u"PH") {
            m_lines.setValue(src, u"PH", value);
            return true;
        }
        return false;
    });
    // The cell shows the amount as the decimal check stored it.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &) {
        const int src = m_model->sourceRow(from.row());
        // Written into the row set directly; going through setData would emit dataChanged again
        // and lead back into this slot.
        if (src >= 0 && src < m_lines.rowCount())
            m_model->rowSet().setValue(src, m_amountField, m_lines.value(src, m_amountField));
    });

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    m_grid->installEventFilter(this);
    m_grid->setItemDelegateForColumn(m_amountColumn, new AmountDelegate(m_grid, this));

    m_openLabel = new QLabel(this);
    m_openLabel->setObjectName(QStringLiteral("lbWJS"));
    auto *ok = new QPushButton(QStringLiteral("确定(F1或+)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    m_ok = ok;
    m_reset = new QPushButton(QStringLiteral("重置(F2)"), this);
    m_reset->setObjectName(QStringLiteral("btReset"));
    m_reset->setVisible(!m_alloc.isReadOnly());
    // Buttons in a QDialog are auto-default, so Enter could press one of them; here Enter is meant
    // to move through the grid.
    ok->setAutoDefault(false);
    m_reset->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_openLabel);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(m_reset);
    layout->addLayout(bottom);
    resize(460, 300);

    connect(ok, &QPushButton::clicked, this, &TFormAssignJE1::confirm);
    connect(m_reset, &QPushButton::clicked, this, &TFormAssignJE1::resetLines);
    showLines(m_alloc.currentLine());
}

// Setting the rows again can lose the current cell, so it is set anew and kept within the rows: of
// 3 rows, 5 becomes 2 and -1 becomes 0. Without rows the step is skipped, as there is no cell to
// select.
void TFormAssignJE1::showLines(int current)
{
    m_model->setRowSet(m_lines);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qBound(0, current, m_model->rowCount() - 1), m_amountColumn));
    showAmounts();
}

// Copies the amounts by row number into the model's rows, skipping columns that either side lacks
// and stopping at the shorter set. These writes do not notify the grid, so rowsChanged does it
// once at the end.
void TFormAssignJE1::syncAmounts()
{
    RowSet &shown = m_model->rowSet();
    for (int r = 0; r < m_lines.rowCount() && r < shown.rowCount(); ++r)
        for (const char16_t *c : {u"SK", u"ZL", u"JSJE"})
            if (shown.hasColumn(QStringView(c)) && m_lines.hasColumn(QStringView(c)))
                shown.setValue(r, QStringView(c), m_lines.value(r, QStringView(c)));
    m_model->rowsChanged();
}

void TFormAssignJE1::showAmounts()
{
    const QString paid = money(m_header.decimal(0, u"XJS"));
    const QString open = money(m_header.decimal(0, u"WJS"));
    if (m_amountField == u"SK") {
        // When tendering, one entry also affects change and settled amount, so all three columns
        // are copied. In the other layout JSJE is itself the typed column.
        syncAmounts();
        const QString sk = FormatNumber(12, 2, true, m_header.decimal(0, u"SK"));
        const QString zl = FormatNumber(12, 2, true, m_header.decimal(0, u"ZL"));
        m_model->updateColumn(2, [&](GridColumn &c) { c.footer.text = sk; });
        m_model->updateColumn(3, [&](GridColumn &c) { c.footer.text = zl; });
        m_model->updateColumn(4, [&](GridColumn &c) { c.footer.text = FormatNumber(12, 2, true, m_header.decimal(0, u"XJS")); });
        m_openLabel->setText(QStringLiteral("欠款：") + open);
        if (m_grid->footer())
            m_grid->footer()->update();
        return;
    }
    m_model->updateColumn(2, [&](GridColumn &c) { c.footer.text = paid; });
    m_openLabel->setText(QStringLiteral("余款：") + open);
    if (m_grid->footer())
        m_grid->footer()->update();
}

// The allocation checks the text first, and only the amount it stored is passed on to the model.
// Takes a grid row, which sourceRow turns into a row of m_lines.
bool TFormAssignJE1::typeAmount(int row, const QString &text)
{
    const int src = m_model->sourceRow(row);
    if (m_alloc.isReadOnly() || src < 0 || src >= m_lines.rowCount())
        return false;
    if (!m_alloc.setAmount(src, text)) {
        // When tendering, this also copies the stored amounts back into the rows, so the refused
        // text does not stay in the cell.
        showAmounts();
        return false;
    }
    // The model takes the stored amount; its filter finds the same value again.
    return m_model->setData(m_model->index(row, m_amountColumn), m_lines.value(src, m_amountField));
}

// Text in an open cell editor has not reached m_lines yet. commitData is a protected slot of the
// item view, hence the call by name; the direct connection completes it before this method
// returns, so confirm works with the typed amount. With the focus on the grid itself or outside it
// there is nothing to commit.
void TFormAssignJE1::commitEditor()
{
    QWidget *editor = QApplication::focusWidget();
    if (editor && editor != m_grid && m_grid->isAncestorOf(editor))
        QMetaObject::invokeMethod(m_grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
}

void TFormAssignJE1::confirm()
{
    if (m_closing)
        return;
    // A read-only allocation has nothing to commit or check, so the dialog just closes.
    if (!m_alloc.isReadOnly()) {
        commitEditor();
        // A refused allocation keeps the dialog open with the focus in the grid. m_closing is set
        // only after success, so the user can correct the amounts and confirm again.
        if (!m_alloc.confirm()) {
            m_grid->setFocus();
            return;
        }
        m_model->setRowSet(m_lines);
        showAmounts();
    }
    m_closing = true;
    accept();
}

void TFormAssignJE1::resetLines()
{
    // The reset button is hidden in this case, but F2 still leads here.
    if (m_alloc.isReadOnly())
        return;
    m_alloc.reset();
    showLines(m_alloc.currentLine());
    m_grid->setFocus();
}

// Escape and closing the window both end here. The allocation is cancelled only once, and not at
// all after a successful confirm.
void TFormAssignJE1::reject()
{
    if (!m_closing) {
        m_closing = true;
        m_alloc.cancel();
        m_model->setRowSet(m_lines);
        showAmounts();
    }
    QDialog::reject();
}

bool TFormAssignJE1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_model->rowCount() > 0) {
            const QModelIndex at = m_grid->currentIndex();
            // Tendering: once the settled total is the due amount, Enter on the tendered column
            // goes on to the confirm button.
            if (m_amountField == u"SK" && at.isValid() && at.column() == m_amountColumn
                && m_header.decimal(0, u"XJS") == m_due) {
                m_ok->setFocus();
                return true;
            }
            // Enter goes down one row and wraps round: of 3 rows, row 2 leads to (2 + 1) % 3 = 0.
            // The row count test above keeps the divisor from being zero.
            const int next = at.isValid() ? (at.row() + 1) % m_model->rowCount() : 0;
            m_grid->setCurrentIndex(m_model->index(next, at.isValid() ? at.column() : 2));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Receives the keys that the focused widget did not use up. The plus sign is recognised by its
// text, so both plus keys work, while the asterisk counts only from the keypad and leads back to
// the amount column.
void TFormAssignJE1::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 || event->text() == u"+") {
        confirm();
        return;
    }
    if (event->key() == Qt::Key_F2) {
        resetLines();
        return;
    }
    if (event->text() == u"*" && (event->modifiers() & Qt::KeypadModifier) && m_model->rowCount() > 0) {
        const QModelIndex at = m_grid->currentIndex();
        m_grid->setCurrentIndex(m_model->index(at.isValid() ? at.row() : 0, m_amountColumn));
        m_grid->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFormAssignJE2::TFormAssignJE2(QWidget *owner, const RowSet &methods, RowSet &lines, RowSet &header)
    : TFormAssignJE1(owner, QStringLiteral("XSD"), methods, lines, header)
{
    // Runs after the base constructor and so replaces the object name set there.
    setObjectName(QStringLiteral("FormAssignJE2"));
}

} // namespace meddesk
