/*
 * Edits voucher templates in two linked grids: making a template current loads its lines, and one
 * save writes both lists. Typed values pass through the models' edit filters, which store most of
 * them in the row set themselves and then refuse the model's own write. m_linesOf remembers which
 * code the shown lines were loaded for, and m_loadedCodes the codes as of the last load or save;
 * both go to SaveTemplates. Two change flags record unsaved work, and closing asks about it when
 * either is set.
 */
#include "ui/ledger/ZW_JzpzMBForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/DocumentRows.h"
#include "ledger/Vouchers.h"
#include "services/Codes.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/VoucherEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

GridColumn col(const char *field, const QString &caption, int width, bool editable)
{
    GridColumn g;
    g.field = QString::fromLatin1(field);
    g.caption = caption;
    g.width = width;
    g.readOnly = !editable;
    return g;
}

// The account column's drop-down: every account, names indented by level; the chosen code goes
// into the cell as if typed.
class AccountListDelegate : public QStyledItemDelegate {
public:
    // Keeps its own copy of the accounts, read once when the window is built, so an account
    // created later is not offered until the window is opened again.
    AccountListDelegate(RowSet accounts, QObject *parent) : QStyledItemDelegate(parent), m_accounts(std::move(accounts)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("KMBM_List"));
        // The item shows code and name, but its data is the code alone; that is what findData
        // matches and what goes into the cell.
        for (int r = 0; r < m_accounts.rowCount(); ++r)
            box->addItem(m_accounts.text(r, u"BM") + QStringLiteral("  ") + m_accounts.text(r, u"MC"),
                         m_accounts.text(r, u"BM"));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // A code that is not in the list gives index -1, so the box opens with nothing selected
        // and setModelData then leaves the cell as it was.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData());
    }

private:
    RowSet m_accounts;
};

} // namespace

TFormZW_JzpzMB::TFormZW_JzpzMB(QWidget *owner, Connection *db) : QDialog(owner), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("TFormZW_JzpzMB"));
    setWindowTitle(QStringLiteral("记帐凭证模板管理"));
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    // Makes one button and connects its click with the dialog as context, so the connection ends
    // with the dialog. The references it captures are used only while the constructor runs.
    auto tool = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        tools->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
    };
    tool("tbSave", QStringLiteral("保存[&S]"), [this] { saveTemplates(); });
    tool("tbADD", QStringLiteral("增加[&A]"), [this] { addTemplate(); });
    tool("tbDelete", QStringLiteral("删除[&D]"), [this] { deleteTemplate(); });
    tool("tbExit", QStringLiteral("退出[&E]"), [this] { reject(); });
    tools->addStretch();
    main->addLayout(tools);

    auto *grids = new QHBoxLayout();
    m_tplModel = new GridModel(this);
    GridColumn zy = col("ZY", QStringLiteral("摘要"), 140, true);
    zy.editButton = true;
    GridColumn inUse = col("QY_FLAG", QStringLiteral("启用"), 40, true);
    inUse.checkBox = true;
    m_tplModel->setColumns({col("BM", QStringLiteral("模板编码"), 60, true), col("MC", QStringLiteral("模板名称"), 120, true),
                            zy, inUse});
    m_tplModel->setEditFilter([this](int r, int c, const QVariant &v) { return templateEdited(r, c, v); });
    m_tplModel->setRowSet(ListTemplates(*m_db));
    // The codes as read from the database are the baseline for the next save, kept apart from the
    // row set because BM can be edited.
    for (int r = 0; r < m_tplModel->rowSet().rowCount(); ++r)
        m_loadedCodes << m_tplModel->rowSet().text(r, u"BM");
    m_tplGrid = new DataGrid(this);
    m_tplGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_tplGrid->setGridModel(m_tplModel);
    grids->addWidget(m_tplGrid, 1);

    m_lineModel = new GridModel(this);
    GridColumn km = col("KMBM", QStringLiteral("科目编码"), 100, true);
    GridColumn jf = col("JFJE", QStringLiteral("借方金额"), 90, true);
    GridColumn df = col("DFJE", QStringLiteral("贷方金额"), 90, true);
    // Both amounts show two decimals, the same scale lineEdited passes to SetBcdText.
    for (GridColumn *g : {&jf, &df}) {
        g->displayFormat = QStringLiteral("0.00");
        g->decimals = 2;
    }
    m_lineModel->setColumns({km, col("KMQC", QStringLiteral("科目全称"), 200, false), jf, df});
    m_lineModel->setEditFilter([this](int r, int c, const QVariant &v) { return lineEdited(r, c, v); });
    m_lineGrid = new DataGrid(this);
    m_lineGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_lineGrid->setToolTip(QStringLiteral("双击 = > 选择科目"));
    m_lineGrid->setGridModel(m_lineModel);
    grids->addWidget(m_lineGrid, 2);
    main->addLayout(grids, 1);
    ApplyGridLayout(m_lineGrid, QStringLiteral("TFormZW_JzpzMB"));
    // Set after setColumns, because the column is looked up by its field name. A view does not
    // take ownership of its delegate, so the grid is given as parent.
    m_lineGrid->setItemDelegateForColumn(m_lineModel->columnOf(QStringLiteral("KMBM")),
                                         new AccountListDelegate(TemplateAccountList(*m_db), m_lineGrid));

    // Connected after the grid has its model, since a Qt view gets its selection model along with
    // the model.
    connect(m_tplGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadLines(); });
    // The column is ignored because ZY is the only template column with an edit button. The name
    // goes straight into the row set, past templateEdited, so the change flag is set here.
    connect(m_tplGrid, &DataGrid::editButtonClicked, this, [this](int row, int) {
        QString code;
        QString name;
        const int r = m_tplModel->sourceRow(row);
        if (r >= 0 && ChooseCode(QStringLiteral("BM_ZY"), QStringLiteral("摘要"), QString(), code, name)) {
            m_tplModel->rowSet().setValue(r, u"ZY", name);
            m_tplChanged = true;
        }
    });
    connect(m_lineGrid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { pickLineAccount(m_lineModel->sourceRow(i.row())); });
    if (m_tplModel->rowCount() > 0)
        m_tplGrid->setCurrentIndex(m_tplModel->index(0, 0));
    // Also covers an empty template list, where no row becomes current and no signal would load
    // anything.
    loadLines();
}

// Reads the code from the row set, so it follows a code just edited but not yet saved. Without a
// current row the result is an empty string.
QString TFormZW_JzpzMB::currentCode() const
{
    const int r = m_tplModel->sourceRow(m_tplGrid->currentIndex().row());
    return r >= 0 ? m_tplModel->rowSet().text(r, u"BM") : QString();
}

// Sets m_linesOf and the lines together, so the code handed to SaveTemplates is the one these
// lines were read under. What was shown before is replaced, and the line flag starts again at
// false.
void TFormZW_JzpzMB::loadLines()
{
    m_linesOf = currentCode();
    m_lineModel->setRowSet(TemplateLines(*m_db, m_linesOf));
    m_lineModel->clearPending();
    m_linesChanged = false;
}

// Edit filter of the template grid. True leaves the write to the model; false means the value was
// either refused or already stored here. MC, QY_FLAG and an emptied ZY take the plain way at the
// end.
bool TFormZW_JzpzMB::templateEdited(int row, int column, const QVariant &value)
{
    const int r = m_tplModel->sourceRow(row);
    const QString field = m_tplModel->column(column).field;
    const QString text = TypedCellText(value).trimmed();
    // The row's own unchanged code skips the check, because a saved template would otherwise be
    // reported as a duplicate of itself.
    if (field == u"BM") {
        // CodeExists warns "该编码已存在!" itself.
        if (text != m_tplModel->rowSet().text(r, u"BM") && CodeExists(*m_db, QStringLiteral("BM_PZMB"), text))
            return false;
        // The new code must be stored before loadLines, which asks currentCode for it.
        m_tplModel->rowSet().setValue(r, u"BM", text);
        m_tplChanged = true;
        loadLines();
        return false;
    }
    // A typed summary is resolved by LookUpSummary, and the cell gets the chosen text instead of
    // the typed one. If nothing is chosen, the old summary stays.
    if (field == u"ZY" && !text.isEmpty()) {
        QString chosen;
        if (!LookUpSummary(*m_db, text, chosen))
            return false;
        m_tplModel->rowSet().setValue(r, u"ZY", chosen);
        m_tplChanged = true;
        emit m_tplModel->dataChanged(m_tplModel->index(row, 0), m_tplModel->index(row, m_tplModel->columnCount() - 1));
        return false;
    }
    m_tplChanged = true;
    return true;
}

// Puts an account into one line. FillVoucherAccount works on DocumentRows, so the lines are copied
// into one, filled and set back as a whole; the cursor is then placed on the line again. The row
// counts in the row set, not in the grid.
void TFormZW_JzpzMB::setLineAccount(int row, const QStringList &path, const QString &fullName)
{
    DocumentRows one(m_lineModel->rowSet());
    FillVoucherAccount(one, row, path, fullName, QString(), std::nullopt, VoucherEditor::View);
    m_lineModel->setRowSet(one.snapshot());
    m_lineGrid->setCurrentIndex(m_lineModel->index(row, 0));
    m_linesChanged = true;
}

// Edit filter of the line grid. It returns false in each case, because accepted values are written
// here and the model must not store the raw text on top of them.
bool TFormZW_JzpzMB::lineEdited(int row, int column, const QVariant &value)
{
    const int r = m_lineModel->sourceRow(row);
    const QString field = m_lineModel->column(column).field;
    const QString text = TypedCellText(value).trimmed();
    if (field == u"KMBM") {
        // Exactly one match fills the line at once: an ID such as "3,17,42" becomes a path of
        // three entries. With no match or several, typed text opens the picker, while empty text
        // changes nothing.
        const RowSet found = AccountsByCode(*m_db, text);
        if (found.rowCount() == 1)
            setLineAccount(r, found.text(0, u"ID").split(u','), found.text(0, u"QC"));
        else if (!text.isEmpty())
            pickLineAccount(r);
        return false;
    }
    RowSet &rows = m_lineModel->rowSet();
    // Text that SetBcdText rejects leaves both the amount and the change flag untouched.
    if (!SetBcdText(rows, r, field, 2, text))
        return false;
    m_linesChanged = true;
    // The value went into the row set behind the model's back, so the view has to be told to
    // repaint the row.
    emit m_lineModel->dataChanged(m_lineModel->index(row, 0), m_lineModel->index(row, m_lineModel->columnCount() - 1));
    return false;
}

// Returns true only when an account was put into the line. The range check also catches a grid row
// that maps to no source row, and an empty path counts as nothing chosen.
bool TFormZW_JzpzMB::pickLineAccount(int row)
{
    if (row < 0 || row >= m_lineModel->rowSet().rowCount())
        return false;
    QStringList path;
    QString fullName;
    QString auxKind; // templates carry no items
    if (!ChooseAccountPath(QStringLiteral("1"), path, fullName, auxKind) || path.isEmpty())
        return false;
    setLineAccount(row, path, fullName);
    return true;
}

// Appends a template whose code NextCode derives from the last row's code, or from an empty string
// when the list is empty. Nothing reaches the database before the save.
void TFormZW_JzpzMB::addTemplate()
{
    RowSet &rows = m_tplModel->rowSet();
    const QString last = rows.isEmpty() ? QString() : rows.text(rows.rowCount() - 1, u"BM");
    const QString code = NextCode(*m_db, last, QString(), QStringLiteral("01"), QString(), QStringLiteral("BM_PZMB"));
    RowSet next = rows;
    // The values go in by position and must match the column order of the row set from
    // ListTemplates.
    next.appendRow({code, QString(), QString(), QStringLiteral("T")});
    m_tplModel->setRowSet(next);
    // Column 1 is MC, so the user can type the name straight away.
    m_tplGrid->setCurrentIndex(m_tplModel->index(m_tplModel->rowCount() - 1, 1));
    m_tplChanged = true;
}

// Returns false without touching anything when no row is current or the question is not answered
// with yes. Until the next save m_loadedCodes still holds a deleted template's loaded code, so
// SaveTemplates gets a loaded code that has no row.
bool TFormZW_JzpzMB::deleteTemplate()
{
    const int r = m_tplModel->sourceRow(m_tplGrid->currentIndex().row());
    if (r < 0)
        return false;
    if (ShowMessageBox(QStringLiteral("您确信要删除当前行模板吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return false;
    // The lines go at once; the header goes with the next save.
    DeleteTemplateLines(*m_db, m_tplModel->rowSet().text(r, u"BM"));
    RowSet rows = m_tplModel->rowSet();
    rows.removeRow(r);
    m_tplModel->setRowSet(rows);
    m_tplChanged = true;
    // The cursor stays at the same position or moves to the new last row: deleting row 4 of rows 0
    // to 4 leaves four rows, and min(4, 3) selects row 3.
    if (m_tplModel->rowCount() > 0)
        m_tplGrid->setCurrentIndex(m_tplModel->index(std::min(r, m_tplModel->rowCount() - 1), 0));
    loadLines();
    return true;
}

// Refuses to save while a template has no code and moves the cursor to that row. The flags and the
// loaded codes change only after SaveTemplates has returned without throwing.
bool TFormZW_JzpzMB::saveTemplates()
{
    const RowSet &rows = m_tplModel->rowSet();
    const int missing = TemplateWithoutCode(rows);
    if (missing >= 0) {
        m_tplGrid->setCurrentIndex(m_tplModel->index(missing, 0));
        ShowMessageBox(QStringLiteral("当前行[编码]还没有填呢！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // A copy, handed back to the model only on success, so a failed save leaves the shown lines as
    // they were.
    RowSet lines = m_lineModel->rowSet();
    try {
        SaveTemplates(*m_db, rows, m_loadedCodes, m_linesOf, lines);
    } catch (const std::exception &e) {
        // ServiceError and DbError carry their text in message(); other exceptions offer only
        // what().
        const auto *s = dynamic_cast<const ServiceError *>(&e);
        const auto *d = dynamic_cast<const DbError *>(&e);
        ShowErrorBox(QStringLiteral("保存失败！"),
                     s ? s->message() : d ? d->message() : QString::fromStdString(e.what()));
        return false;
    }
    m_loadedCodes.clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        m_loadedCodes << rows.text(r, u"BM");
    m_lineModel->setRowSet(lines);
    m_tplChanged = m_linesChanged = false;
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

bool TFormZW_JzpzMB::mayClose()
{
    return !(m_tplChanged || m_linesChanged) || ConfirmLeaveUnsaved();
}

// Besides the exit button, QDialog sends Esc and the window's close button here, so the question
// about unsaved changes covers each of these ways out.
void TFormZW_JzpzMB::reject()
{
    if (mayClose())
        QDialog::reject();
}

} // namespace meddesk
