/*
 * Edits settlement methods and keeps each row's account columns in step with its account code. An
 * account reaches a row in two ways: a code entered in KMBM raises dataChanged and
 * accountCodeChanged() looks it up in m_accounts, or a double click opens the picker and
 * chooseAccount() writes the picked path. Both end in ApplyAccountPath() and rowChanged(), and
 * m_filling keeps the signals raised meanwhile from starting the lookup again.
 */
#include "ui/master/ZL_JSFSForm.h"

#include "base/MessageRoutines.h"
#include "services/FailureReason.h"
#include "services/PriceLookups.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QAction>
#include <QComboBox>
#include <QStyledItemDelegate>

#include <exception>

namespace meddesk {

namespace {

const QString kLayoutKey = QStringLiteral("FormZL_JSFS");
const QColor kBlue(Qt::blue);

// A drop-down over a code list: shows "code name", stores the code.
class LookupDelegate : public QStyledItemDelegate {
public:
    // Keeps the pointer and copies nothing, so the rows must outlive the delegate; the form passes
    // its member m_accounts and a static list.
    LookupDelegate(const RowSet *rows, QObject *parent) : QStyledItemDelegate(parent), m_rows(rows) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setMaxVisibleItems(20);
        for (int r = 0; r < m_rows->rowCount(); ++r)
            box->addItem(m_rows->text(r, u"BM") + QStringLiteral("  ") + m_rows->text(r, u"MC"), m_rows->text(r, u"BM"));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findData() gives -1 for a code missing from the list, and the box then opens with
        // nothing selected. setModelData() writes nothing in that state, so the stored code
        // survives until an entry is picked.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData());
    }

private:
    const RowSet *m_rows;
};

GridColumn blue(GridColumn c)
{
    c.titleColor = kBlue;
    return c;
}

CodeTableForm::Setup settlementSetup()
{
    CodeTableForm::Setup s;
    s.table = CodeTable::SettlementMethod;
    s.objectName = QStringLiteral("FormZL_JSFS");
    s.caption = QStringLiteral("结算方式");
    GridColumn account = blue(CodeColumn(QStringLiteral("KMBM"), QStringLiteral("默认结算帐户(会计科目)|科目编码"), 100));
    account.visible = false;
    GridColumn fullName = blue(CodeColumn(QStringLiteral("KMQC"), QStringLiteral("默认结算帐户(会计科目)|科目全称"), 180));
    fullName.visible = false;
    fullName.readOnly = true;
    GridColumn kindName = blue(CodeColumn(QString(), QStringLiteral("结算方式类型|名称"), 100));
    kindName.readOnly = true;
    // The column has no field of its own: its text is derived from the row's LX, which is why it
    // is read-only.
    kindName.calculate = [](const RowSet &rows, int row) -> QVariant { return PaymentKindName(rows.text(row, u"LX")); };
    s.columns = {blue(CodeColumn(QStringLiteral("BM"), QStringLiteral("编码"), 60)),
                 blue(CodeColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160)),
                 account,
                 fullName,
                 blue(CodeColumn(QStringLiteral("LX"), QStringLiteral("结算方式类型|编码"), 80)),
                 kindName,
                 blue(CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 40, true))};
    return s;
}

} // namespace

TFormZL_JSFS::TFormZL_JSFS(Connection *db, QWidget *parent) : CodeTableForm(settlementSetup(), db, parent)
{
    QAction *columns = addToolButton("tbBL", QStringLiteral("表栏[&B]"));
    connect(columns, &QAction::triggered, this, [this]() { tbBLClick(); });

    // Static because the delegate holds a pointer to it; a plain local list would be gone once the
    // constructor returned.
    static const RowSet kinds = SettlementKindList();
    try {
        // "this->" is needed because the constructor's parameter db hides the base's db(). If the
        // read fails, m_accounts stays empty and construction goes on after the message.
        if (Connection *c = this->db())
            m_accounts = SettlementAccountList(*c);
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e));
    }
    grid()->setItemDelegateForColumn(model()->columnOf(QStringLiteral("KMBM")), new LookupDelegate(&m_accounts, grid()));
    grid()->setItemDelegateForColumn(model()->columnOf(QStringLiteral("LX")), new LookupDelegate(&kinds, grid()));
    connect(model(), &QAbstractItemModel::dataChanged, this, &TFormZL_JSFS::accountCodeChanged);
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this]() { chooseAccount(); });
    start();
    try {
        ApplyGridLayout(grid(), kLayoutKey);
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e));
    }
}

void TFormZL_JSFS::tbBLClick()
{
    ShowColumnSettings(grid(), kLayoutKey);
}

void TFormZL_JSFS::initNewRow(RowSet &rows, int row)
{
    rows.setValue(row, u"LX", 0);
}

void TFormZL_JSFS::accountCodeChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const int column = model()->columnOf(QStringLiteral("KMBM"));
    // A change can span several columns: with KMBM at column 2, a change of columns 1 to 3 is
    // handled and one of column 4 alone is passed over.
    if (m_filling || column < topLeft.column() || column > bottomRight.column())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int r = model()->sourceRow(row);
        if (r < 0)
            continue;
        const QString code = model()->rowSet().text(r, u"KMBM");
        // A code that matches no account leaves the loop without calling ApplyAccountPath(), so
        // the row's other account data is not touched here.
        for (int a = 0; a < m_accounts.rowCount(); ++a)
            if (m_accounts.text(a, u"BM") == code) {
                ApplyAccountPath(model()->rowSet(), r, SplitAccountPath(m_accounts.text(a, u"ID")), m_accounts.text(a, u"QC"));
                break;
            }
        m_filling = true;
        model()->rowChanged(r);
        m_filling = false;
    }
}

void TFormZL_JSFS::chooseAccount()
{
    const QModelIndex current = grid()->currentIndex();
    if (!current.isValid())
        return;
    QStringList path;
    QString fullName;
    QString auxKind;
    if (!ChooseAccountPath(QString(), path, fullName, auxKind) || path.isEmpty())
        return;
    // row is the position in the grid and r the row in the RowSet, and the two need not be equal:
    // model()->index() takes the first, ApplyAccountPath() and rowChanged() the second.
    const int row = current.row();
    const int r = model()->sourceRow(row);
    // The row goes into editing through the model, so that it is saved; the path is the
    // picker's, not the account list's.
    m_filling = true;
    model()->setData(model()->index(row, model()->columnOf(QStringLiteral("KMBM"))), path.last());
    ApplyAccountPath(model()->rowSet(), r, path, fullName);
    model()->rowChanged(r);
    m_filling = false;
}

} // namespace meddesk
