/*
 * Edits one table in memory and hands all its rows back for saving, with everything specific to
 * the table supplied as functions in a Declaration. The constructor loads the rows into the model;
 * adding and deleting change a copy of the row set and put it back. Saving posts the open cell,
 * checks, stores and then reloads. Changes are tracked in m_changed together with the model's own
 * flag, and leaving asks the user when either is set. The two concrete dialogs at the end supply
 * only a Declaration, and one of them also a hint.
 */
#include "ui/payroll/GZ_TableDialog.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "payroll/PayrollItems.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/SaveAsExcel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

GridColumn Column(const char *field, const QString &caption, int width)
{
    GridColumn g;
    g.field = QString::fromLatin1(field);
    g.caption = caption;
    g.width = width;
    g.titleColor = Qt::blue;
    return g;
}

// Display, editing and storage all use two decimals. Change them together, or the grid may show a
// different figure from the one kept.
GridColumn Amount(const char *field, const QString &caption, int width)
{
    GridColumn g = Column(field, caption, width);
    g.displayFormat = QStringLiteral("0.00");
    g.decimals = 2;
    g.storeDecimals = 2;
    return g;
}

} // namespace

int RemoveCurrentRow(DataGrid *grid)
{
    GridModel *model = grid->gridModel();
    // The current index is a grid position, while the row set is addressed by source row, so the
    // position is translated first. The value returned is the source row too.
    const int r = model->sourceRow(grid->currentIndex().row());
    if (r < 0)
        return -1;
    // Works on a copy, because the model takes new rows only through setRowSet here. Recording the
    // change is left to the caller, as deleteRow does with m_changed.
    RowSet rows = model->rowSet();
    rows.removeRow(r);
    model->setRowSet(rows);
    return r;
}

bool ConfirmPayrollLeave()
{
    return ShowMessageBox(QStringLiteral("数据没有保存，您确信要退出吗"), kPromptCaptionColon, mb::Question) == IdYes;
}

// A null db falls back to the account connection. The declaration is moved into m_decl, so the
// body must read m_decl and not the emptied parameter.
GZ_TableDialog::GZ_TableDialog(QWidget *owner, Connection *db, Declaration declaration)
    : QDialog(owner), m_db(db ? db : AccountConnection()), m_decl(std::move(declaration))
{
    setObjectName(m_decl.objectName);
    setWindowTitle(m_decl.caption);
    resize(560, 420);
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    // The helper captures local variables by reference and is used only inside this constructor.
    // The slots passed to it capture this and read m_grid and m_model when clicked, which is why
    // the buttons can be made before the grid exists.
    auto tool = [&](const char *name, const QString &text, auto slot) {
        connect(AddBarButton(this, tools, QString::fromLatin1(name), text), &QToolButton::clicked, this, slot);
    };
    tool("tbSave", QStringLiteral("保存[&S]"), [this] { tbSaveClick(); });
    tool("tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); });
    tool("tbPrint", QStringLiteral("打印[&P]"), [this] { tbPrintClick(); });
    tool("tbExit", QStringLiteral("退出[&E]"), [this] { reject(); });
    tools->addSpacing(20);
    tool("nvFirst", QStringLiteral("|<"), [this] { m_grid->setCurrentIndex(m_model->index(0, 0)); });
    // Both steps are clamped to the table. With three rows and row 2 current, next gives min(2, 3)
    // = 2 and stays there. With no current row, row() is -1, so prior gives max(0, -2) = 0 and
    // next gives min(2, 0) = 0, the first row either way.
    tool("nvPrior", QStringLiteral("<"), [this] {
        m_grid->setCurrentIndex(m_model->index(std::max(0, m_grid->currentIndex().row() - 1), 0));
    });
    tool("nvNext", QStringLiteral(">"), [this] {
        m_grid->setCurrentIndex(m_model->index(std::min(m_model->rowCount() - 1, m_grid->currentIndex().row() + 1), 0));
    });
    tool("nvLast", QStringLiteral(">|"), [this] { m_grid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0)); });
    tool("nvInsert", QStringLiteral("增加"), [this] { addRow(); });
    tool("nvDelete", QStringLiteral("删除"), [this] { deleteRow(); });
    tools->addStretch();
    main->addLayout(tools);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("lbHint"));
    // Hidden unless a concrete dialog sets a text and shows it, so the item dialog has no blank
    // line here.
    m_hint->setVisible(false);
    main->addWidget(m_hint);

    m_model = new GridModel(this);
    m_model->setColumns(m_decl.columns);
    m_model->setRowSet(m_decl.load(*m_db));
    // Returns true whatever the value, so it refuses nothing and serves to note that a cell was
    // edited.
    m_model->setEditFilter([this](int, int, const QVariant &) {
        m_changed = true;
        return true;
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    main->addWidget(m_grid, 1);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void GZ_TableDialog::addRow()
{
    // Posts the open cell editor before the row set is copied; otherwise a value still being typed
    // would be missing from the copy that replaces the model's rows.
    PostGridEdit(m_grid);
    RowSet rows = m_model->rowSet();
    const int r = rows.appendRow();
    m_decl.fillNew(rows, r);
    m_model->setRowSet(rows);
    m_changed = true;
    m_grid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
    m_grid->setFocus();
}

void GZ_TableDialog::deleteRow()
{
    const int r = RemoveCurrentRow(m_grid);
    if (r < 0)
        return;
    // Set by hand, since the removal goes through setRowSet and not through a cell edit.
    m_changed = true;
    // Removing index 4 of five rows leaves four, so min(4, 3) selects position 3. An emptied table
    // gets no selection.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::min(r, m_model->rowCount() - 1), 0));
}

bool GZ_TableDialog::isModified() const
{
    return m_changed || m_model->isModified();
}

bool GZ_TableDialog::tbSaveClick()
{
    PostGridEdit(m_grid);
    // Not to be read after the reload below, because setRowSet replaces the model's rows.
    const RowSet &rows = m_model->rowSet();
    // The check is optional. An empty std::function tests false here, whereas calling it would
    // throw.
    if (m_decl.check) {
        int row = -1;
        const QString warning = m_decl.check(rows, m_model->rowOrder(), row);
        if (!warning.isEmpty()) {
            // The check names a source row, and indexOf turns it into a grid position: with the
            // order 2, 0, 1, source row 0 is selected at position 1. A negative row leaves the
            // selection alone and only the warning is shown.
            if (row >= 0)
                m_grid->setCurrentIndex(m_model->index(m_model->rowOrder().indexOf(row), 0));
            ShowMessageBox(warning, kPromptCaptionColon, mb::Warning);
            return false;
        }
    }
    try {
        m_decl.save(*m_db, rows);
    } catch (const std::exception &e) {
        // Returns before the reload, so the rows and the changed flag stay as they are and the
        // user can correct and save again.
        ShowErrorBox(QStringLiteral("保存失败！"), FailureReason(e));
        return false;
    }
    // Reads the rows back so that the grid shows what was stored. The flag is cleared only after
    // that.
    m_model->setRowSet(m_decl.load(*m_db));
    m_changed = false;
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void GZ_TableDialog::tbDCClick()
{
    ExportToExcel(m_grid, windowTitle(), QStringLiteral("黑体"), 18);
}

void GZ_TableDialog::tbPrintClick()
{
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.landscape = true;
    PrintTable(this, spec, *m_grid);
}

// QDialog sends Escape and the close box through reject() as well, so the question covers those
// ways out and the exit button. The open cell is posted first so that isModified() can see it.
void GZ_TableDialog::reject()
{
    PostGridEdit(m_grid);
    if (isModified() && !ConfirmPayrollLeave())
        return;
    QDialog::reject();
}

void GZ_TableDialog::keyPressEvent(QKeyEvent *event)
{
    // Keys used up here must not reach QDialog, which has its own handling of Enter and Escape.
    if (EntryDialogKeys(this, event))
        return;
    QDialog::keyPressEvent(event);
}

// The lambda is called at once to build the declaration before the base constructor runs. It
// captures nothing, and must not use this, as the object does not exist yet.
TFormGZ_XM::TFormGZ_XM(QWidget *owner, Connection *db)
    : GZ_TableDialog(owner, db, [] {
          Declaration d;
          d.objectName = QStringLiteral("TFormGZ_XM");
          d.caption = QStringLiteral("工资项目");
          GridColumn kcxm = Column("KCXM", QStringLiteral("扣除项目"), 70);
          kcxm.checkBox = true;
          GridColumn show = Column("SHOW", QStringLiteral("显示"), 50);
          show.checkBox = true;
          d.columns = {Column("XH", QStringLiteral("序号"), 50), Column("XM", QStringLiteral("项目名称"), 160), kcxm,
                       show};
          d.load = [](Connection &c) { return LoadPayrollItems(c); };
          d.fillNew = [](RowSet &rows, int r) { FillNewPayrollItem(rows, r); };
          d.check = [](const RowSet &rows, const QList<int> &order, int &row) {
              const MissingItemField m = CheckPayrollItems(rows, order);
              row = m.row;
              if (m.row >= 0)
                  return QStringLiteral("当前行[") + m.field + QStringLiteral("]还没有填呢！");
              // The layout is built only to see whether it throws; the result is dropped. At this
              // point row is negative, so the dialog shows the message without moving the
              // selection.
              try {
                  PayrollLayoutOf(rows);
              } catch (const ServiceError &e) {
                  return e.message();
              }
              return QString();
          };
          d.save = [](Connection &c, const RowSet &rows) { SavePayrollItems(c, rows); };
          return d;
      }())
{
}

// No check is declared, so tbSaveClick goes straight from posting the edit to saving.
TFormGZ_SL::TFormGZ_SL(QWidget *owner, Connection *db)
    : GZ_TableDialog(owner, db, [] {
          Declaration d;
          d.objectName = QStringLiteral("TFormGZ_SL");
          d.caption = QStringLiteral("个人所得税税率");
          d.columns = {Column("JS", QStringLiteral("级数"), 50), Amount("SX", QStringLiteral("上限"), 90),
                       Amount("XX", QStringLiteral("下限"), 90), Amount("SL", QStringLiteral("税率"), 70),
                       Amount("SSKCS", QStringLiteral("速算扣除数"), 90)};
          d.load = [](Connection &c) { return LoadTaxBrackets(c); };
          d.fillNew = [](RowSet &rows, int r) { FillNewTaxBracket(rows, r); };
          d.save = [](Connection &c, const RowSet &rows) { SaveTaxBrackets(c, rows); };
          return d;
      }())
{
    // The captions stay; the bracket applies when 上限 ≤ the taxable amount ≤ 下限.
    hint()->setText(QStringLiteral("提示：[上限]填本级应纳税所得额的起点，[下限]填本级的终点（0表示以上不封顶）；"
                                   "应纳税所得额不小于[上限]且不大于[下限]时适用本级。"));
    // Without wrapping, the long hint would force the dialog to the width of its text.
    hint()->setWordWrap(true);
    hint()->setVisible(true);
    const QString sxTip = QStringLiteral("本级应纳税所得额的起点（含）");
    const QString xxTip = QStringLiteral("本级应纳税所得额的终点（含），0表示不封顶");
    grid()->setToolTip(sxTip + QStringLiteral("；") + xxTip);
}

} // namespace meddesk
