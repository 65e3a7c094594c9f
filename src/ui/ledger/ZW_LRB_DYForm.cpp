/*
 * Edits the definition lines of two financial statements in one shared dialog, where the statement
 * kind decides the columns, the size and which definition is loaded and saved. The constructor
 * reads the lines into the model, typing and the account picker change them there, and only
 * tbSaveClick writes them back. The two derived classes do no more than fix the kind.
 */
#include "ui/ledger/ZW_LRB_DYForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Copies the field name into a QString, so callers may pass a pointer to a temporary.
// accountButton also decides where chooseAccount will act.
GridColumn Column(const char *field, const QString &caption, int width, bool accountButton = false)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = caption;
    c.width = width;
    c.editButton = accountButton;
    return c;
}

} // namespace

StatementDefinitionDialog::StatementDefinitionDialog(QWidget *owner, Connection *db, StatementKind kind)
    : QDialog(owner), m_db(db ? db : AccountConnection()), m_kind(kind)
{
    const bool profit = kind == StatementKind::Profit;
    setObjectName(profit ? QStringLiteral("FormZW_LRB_DY") : QStringLiteral("FormZW_ZCFZB_DY"));
    setWindowTitle(profit ? QStringLiteral("利润表定义") : QStringLiteral("资产负债表定义"));
    resize(profit ? 620 : 1000, 560);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { tbSaveClick(); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_model = new GridModel(m_grid);
    // The set of lines is fixed by the stored definition, so the grid must not append any.
    m_model->setInsertAllowed(false);
    QList<GridColumn> columns;
    if (profit) {
        columns = {Column("KMBM", QStringLiteral("科目编码"), 100, true), Column("XM", QStringLiteral("项目"), 260),
                   Column("HC", QStringLiteral("行次"), 50), Column("YSF", QStringLiteral("运算符"), 60)};
        // The operator list belongs to YSF, which therefore has to stay the last column.
        columns.last().pickList = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("=")};
    } else {
        // Each side adds the same four columns with its digit as suffix: side "1" gives KMBM1,
        // KMMC1, HC1 and GS1, side "2" the same names ending in 2.
        for (const auto &[side, group] : {std::pair{"1", QStringLiteral("资产类")}, std::pair{"2", QStringLiteral("负债及所有者权益类")}}) {
            const QString s = QString::fromLatin1(side);
            columns << Column(("KMBM" + s).toLatin1().constData(), group + QStringLiteral("|科目编码"), 110, true)
                    << Column(("KMMC" + s).toLatin1().constData(), group + QStringLiteral("|科目名称"), 180)
                    << Column(("HC" + s).toLatin1().constData(), group + QStringLiteral("|行次"), 50)
                    << Column(("GS" + s).toLatin1().constData(), group + QStringLiteral("|计算公式"), 140);
        }
    }
    m_model->setColumns(columns);
    m_grid->setGridModel(m_model);
    // If reading fails with a DbError, the message appears and the dialog still opens, with its
    // columns but no lines.
    try {
        if (m_db)
            m_model->setRowSet(LoadStatementDefinition(*m_db, kind));
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int row, int column) { chooseAccount(row, column); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(m_grid, 1);
}

// Acts only on a column that has the edit button, so a call for another column or for a row
// outside the grid does nothing. Cancelling the picker keeps the old code.
void StatementDefinitionDialog::chooseAccount(int row, int column)
{
    const int source = m_model->sourceRow(row);
    if (source < 0 || column < 0 || column >= m_model->columnCount() || !m_model->column(column).editButton)
        return;
    QString code;
    QString fullName;
    if (!ChooseAccount(QString(), QString(), code, fullName))
        return;
    m_model->setData(m_model->index(row, column), code, Qt::EditRole);
}

// Returns true only after the definition has been written. After a failure the dialog stays open
// with the edits still in the model.
bool StatementDefinitionDialog::tbSaveClick()
{
    if (!m_db)
        return false;
    // A cell still being edited has not reached the row set yet; without this step its text would
    // be missing from the save.
    PostGridEdit(m_grid);
    try {
        SaveStatementDefinition(*m_db, m_kind, m_model->rowSet());
    } catch (const ServiceError &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), kPromptCaptionColon, mb::Warning);
        return false;
    } catch (const std::exception &e) {
        ShowMessageBox(QStringLiteral("保存失败！原因：") + QString::fromUtf8(e.what()), kPromptCaptionColon, mb::Warning);
        return false;
    }
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// EntryDialogKeys gets each key first; what it does not take goes on to QDialog, which closes on
// Esc.
void StatementDefinitionDialog::keyPressEvent(QKeyEvent *event)
{
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

TFormZW_LRB_DY::TFormZW_LRB_DY(QWidget *owner, Connection *db) : StatementDefinitionDialog(owner, db, StatementKind::Profit) {}

TFormZW_ZCFZB_DY::TFormZW_ZCFZB_DY(QWidget *owner, Connection *db)
    : StatementDefinitionDialog(owner, db, StatementKind::BalanceSheet)
{
}

} // namespace meddesk
