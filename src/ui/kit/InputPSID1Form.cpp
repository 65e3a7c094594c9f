/*
 * Lets the user enter serial numbers and supervision codes in a grid and hands the result back
 * through rows(). The model holds the entries: the edit filter checks new values against them,
 * while adding, deleting and confirming copy its row set, change the copy and set it back. The OK
 * button and the + key both end in confirm().
 */
#include "ui/kit/InputPSID1Form.h"

#include "base/MessageRoutines.h"
#include "services/SerialNumbers.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

TFormInputPSID1::TFormInputPSID1(QWidget *owner, const QString &serial, const QString &supervisionCode) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormInputPSID1"));
    setWindowTitle(QStringLiteral("[产品序列号]输入窗口"));
    m_model = new GridModel(this);
    m_model->setRowSet(SerialEntryTable(serial, supervisionCode));
    GridColumn xh = MakeColumn(QStringLiteral("XH"), QStringLiteral("序号"), 40);
    xh.readOnly = true;
    m_model->setColumns({xh, MakeColumn(QStringLiteral("PSID"), QStringLiteral("产品序列号"), 200),
                         MakeColumn(QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 160)});
    m_model->setEditFilter([this](int, int column, const QVariant &value) {
        const QString field = m_model->column(column).field;
        if (field != u"PSID" && field != u"JGBM")
            return true;
        const QString v = value.toString();
        // Any row holding the value refuses it, the edited row included.
        const int held = SerialHeldAt(m_model->rowSet(), field, v, -1);
        // held is the row number the message names; 0 or less lets the edit through. PSID and JGBM
        // are each checked within their own field.
        if (held > 0) {
            ShowMessageBox(SerialDuplicateMessage(field, v, held), kPromptCaptionColon, mb::Warning);
            return false;
        }
        return true;
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    auto *add = new QPushButton(QStringLiteral("增加"), this);
    add->setObjectName(QStringLiteral("btInsert"));
    add->setToolTip(QStringLiteral("增加"));
    auto *del = new QPushButton(QStringLiteral("删除"), this);
    del->setObjectName(QStringLiteral("btDelete"));
    del->setToolTip(QStringLiteral("删除"));
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *layout = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    nav->addWidget(add);
    nav->addWidget(del);
    nav->addStretch();
    nav->addWidget(ok);
    layout->addLayout(nav);
    layout->addWidget(m_grid);
    layout->addWidget(new QLabel(QStringLiteral("热键：[+] 确定"), this));
    connect(add, &QPushButton::clicked, this, &TFormInputPSID1::addRow);
    connect(del, &QPushButton::clicked, this, [this] { deleteRow(m_grid->currentIndex().row()); });
    connect(ok, &QPushButton::clicked, this, &TFormInputPSID1::confirm);
}

const RowSet &TFormInputPSID1::rows() const
{
    return m_model->rowSet();
}

void TFormInputPSID1::addRow()
{
    RowSet rows = m_model->rowSet();
    rows.appendRow({rows.rowCount() + 1, QString(), QString()});
    m_model->setRowSet(rows);
    // Column 1 is PSID, so entry goes on at the serial number of the new row.
    m_grid->setCurrentIndex(m_model->index(rows.rowCount() - 1, 1));
}

void TFormInputPSID1::deleteRow(int row)
{
    const int src = m_model->sourceRow(row);
    if (src < 0)
        return;
    RowSet rows = m_model->rowSet();
    rows.removeRow(src);
    // addRow numbers by count. If row 1 of 3 went without renumbering, 2 and 3 would remain and
    // the next added row would be 3 again.
    RenumberSerialRows(rows);
    m_model->setRowSet(rows);
}

void TFormInputPSID1::confirm()
{
    RowSet rows = m_model->rowSet();
    // Rows that addRow made and nobody filled in are dropped before accept(), so a caller reading
    // rows() afterwards does not get them.
    DropEmptySerialRows(rows);
    m_model->setRowSet(rows);
    accept();
}

void TFormInputPSID1::keyPressEvent(QKeyEvent *event)
{
    // The text is compared, so + works from the keypad and the main keys alike. The dialog sees
    // the key only when the focused child has not handled it.
    if (event->text() == u"+") {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
