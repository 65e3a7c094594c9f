/*
 * Builds the dialogs that propose order lines from a sales and stock formula, recent sales or
 * stock limits. The base class lays out the department and category choices, a read-only grid and
 * the three buttons, while each derived class adds its own inputs and supplies generate().
 * Generating packs the choices into a filter, runs that virtual query and puts the rows into the
 * grid model, from which result() hands them to the caller. Inputs worth remembering are read from
 * the ini file at construction and written back when the dialog finishes.
 */
#include "ui/purchase/CG_DHD_ReferForms.h"

#include "base/ProgramFolder.h"
#include "base/IniFile.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("DHD");

// Builds the grid columns for one kind: shared device columns first, then the figures behind the
// proposal, then quantity and price. Sales adds no figures of its own, so its quantity directly
// follows the unit.
QList<GridColumn> columnsOf(SuggestionKind kind)
{
    QList<std::pair<QString, QString>> shown = {
        {QStringLiteral("SPBM"), QStringLiteral("器械编码")}, {QStringLiteral("SPMC"), QStringLiteral("器械名称")},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号")}, {QStringLiteral("CLMC"), QStringLiteral("材料名称")},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业")}, {QStringLiteral("ZCZH"), QStringLiteral("注册证号")},
        {QStringLiteral("JLDW"), QStringLiteral("单位")}};
    if (kind == SuggestionKind::Model)
        shown += {{QStringLiteral("XSDHSL"), QStringLiteral("期间销售订货数量")},
                  {QStringLiteral("XSCKSL"), QStringLiteral("期间销售出库数量")},
                  {QStringLiteral("SJKCSL"), QStringLiteral("当前实际库存数量")},
                  {QStringLiteral("CGDHSL"), QStringLiteral("在途采购订货数量")}};
    if (kind == SuggestionKind::StockLimits)
        shown += {{QStringLiteral("MAXSL"), QStringLiteral("库存数量|最高")},
                  {QStringLiteral("MINSL"), QStringLiteral("库存数量|最低")},
                  {QStringLiteral("KCSL"), QStringLiteral("库存数量|当前")}};
    shown += {{QStringLiteral("DHSL"), QStringLiteral("建议订货|数量")}};
    // A login with HideCost gets no price column. This affects only what the grid displays;
    // result() still returns the model's row set as it stands.
    if (!CurrentLogin().HideCost)
        shown += {{QStringLiteral("DHDJ"), QStringLiteral("建议订货|单价")}};
    QList<GridColumn> columns;
    for (const auto &[field, caption] : shown) {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.readOnly = true;
        c.width = field == u"SPBM" ? (kind == SuggestionKind::Sales ? 110 : 80) : 90;
        columns.append(c);
    }
    return columns;
}

// The button is owned by its parent widget; the layout only positions it. Connecting it is left to
// the caller.
QToolButton *button(QWidget *parent, QLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    layout->addWidget(b);
    return b;
}

} // namespace

// A null db falls back to the account connection, and the constructor throws if that is missing
// too. Since generate() is virtual and the derived part does not exist yet, no query for proposals
// runs here; the grid starts on the EmptySuggestions set.
CG_DHD_ReferForm::CG_DHD_ReferForm(QWidget *owner, SuggestionKind kind, const QString &supplier, const QString &dept,
                                   Connection *db)
    : QDialog(owner), m_db(db ? db : AccountConnection()), m_supplier(supplier)
{
    if (!m_db)
        throw std::logic_error("suggestion dialog without an account connection");
    auto *main = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout();
    connect(button(this, tools, QStringLiteral("tbGenerate"), QStringLiteral("生成[&G]")), &QToolButton::clicked, this,
            &CG_DHD_ReferForm::tbGenerateClick);
    connect(button(this, tools, QStringLiteral("tbOK"), QStringLiteral("确定[&O]")), &QToolButton::clicked, this,
            &QDialog::accept);
    connect(button(this, tools, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);
    tools->addStretch();
    main->addLayout(tools);

    m_selection = new QWidget(this);
    auto *sel = new QHBoxLayout(m_selection);
    sel->setContentsMargins(0, 0, 0, 0);
    sel->addWidget(new QLabel(QStringLiteral("部门："), m_selection));
    m_dept = new QComboBox(m_selection);
    m_dept->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    // Departments in use without sections, within the user's scope, "全部" first; categories in
    // use indented by level, "全部" first.
    const RowSet depts = OpenDepartmentList(*m_db, CurrentLogin(), true, true, true);
    // The name is shown and the code travels as item data, which is what the filter reads later.
    for (int r = 0; r < depts.rowCount(); ++r)
        m_dept->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
    // An empty department selects the "全部" entry by its code. A code absent from the list, for
    // instance one outside the user's scope, makes findData return -1 and falls back to the first
    // entry.
    const int at = m_dept->findData(dept.isEmpty() ? kAllCode : dept);
    m_dept->setCurrentIndex(at >= 0 ? at : 0);
    sel->addWidget(m_dept);
    sel->addWidget(new QLabel(QStringLiteral("器械类别："), m_selection));
    m_category = new QComboBox(m_selection);
    m_category->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    RowSet cats = SuggestionCategories(*m_db);
    IndentByLevel(cats, true);
    for (int r = 0; r < cats.rowCount(); ++r)
        m_category->addItem(cats.text(r, u"MC"), cats.text(r, u"BM"));
    sel->addWidget(m_category);
    // This stretch must stay the last item of the panel: derived constructors insert their inputs
    // at count() - 1, just before it.
    sel->addStretch();
    main->addWidget(m_selection);

    m_model = new GridModel(this);
    m_model->setColumns(columnsOf(kind));
    m_model->setReadOnly(true);
    m_model->setRowSet(EmptySuggestions(kind));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    main->addWidget(m_grid, 1);
    resize(900, 520);
}

// Returns the whole row set of the last successful generation, not a selection. The model belongs
// to the dialog, so the rows must be taken before the dialog is destroyed.
const RowSet &CG_DHD_ReferForm::result() const
{
    return m_model->rowSet();
}

void CG_DHD_ReferForm::tbGenerateClick()
{
    SuggestionFilter f;
    f.supplier = m_supplier;
    f.dept = m_dept->currentData().toString();
    f.category = m_category->currentData().toString();
    // Override cursors stack, so each set needs exactly one restore; the catch block covers the
    // failing path before passing the error on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowSet rows;
    try {
        rows = generate(f);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Reached only when generate() succeeded, so a failed run leaves the previous rows in the
    // grid.
    m_model->setRowSet(std::move(rows));
    try {
        ApplyGridLayout(m_grid, QString(), QString());
    } catch (const std::exception &) {
        // The designed layout stays.
    }
}

// Both accept() and reject() end here, so the inputs are remembered even when the user leaves
// without taking the rows.
void CG_DHD_ReferForm::done(int r)
{
    writeChoices();
    QDialog::done(r);
}

TFormCG_DHD_ReferMX::TFormCG_DHD_ReferMX(QWidget *owner, const QString &supplier, const QString &dept, Connection *db)
    : CG_DHD_ReferForm(owner, SuggestionKind::Model, supplier, dept, db)
{
    setObjectName(QStringLiteral("TFormCG_DHD_ReferMX"));
    setWindowTitle(QStringLiteral("根据数学模型生成订单"));
    // The cast relies on the base constructor having given the selection panel a QHBoxLayout.
    auto *sel = static_cast<QHBoxLayout *>(selectionPanel()->layout());
    const QDate working = CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate();
    auto *period = new QComboBox(selectionPanel());
    period->setObjectName(QStringLiteral("ComboBox_sd"));
    FillPeriodCombo(period);
    // The default range runs from the first of the working month to the working date: the 1st to
    // the 15th when working on the 15th.
    m_from = new QDateEdit(QDate(working.year(), working.month(), 1), selectionPanel());
    m_from->setObjectName(QStringLiteral("DateTimePicker1"));
    m_to = new QDateEdit(working, selectionPanel());
    m_to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit *e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    // Connected after the combo is filled, so filling it cannot overwrite the default dates set
    // above.
    connect(period, &QComboBox::currentTextChanged, this,
            [this](const QString &p) { ApplyPeriod(p, m_from, m_to); });
    m_factor = new QLineEdit(DefaultIni().readString(QStringLiteral("DHD"), QStringLiteral("XS"), QStringLiteral("0.75")),
                             selectionPanel());
    m_factor->setObjectName(QStringLiteral("Edit_XS"));
    // The panel holds two labels, two combos and the stretch, so at is 4. The seven inserts take
    // positions 4 to 10 and push the stretch to 11.
    const int at = sel->count() - 1;
    sel->insertWidget(at, new QLabel(QStringLiteral("日期范围："), selectionPanel()));
    sel->insertWidget(at + 1, period);
    sel->insertWidget(at + 2, m_from);
    sel->insertWidget(at + 3, new QLabel(QStringLiteral("至"), selectionPanel()));
    sel->insertWidget(at + 4, m_to);
    sel->insertWidget(at + 5, new QLabel(QStringLiteral("系数："), selectionPanel()));
    sel->insertWidget(at + 6, m_factor);
    // By this formula, 30 ordered and 10 delivered with factor 0.75, 12 in stock and 8 on order
    // give 40 × 0.75 - 12 - 8 = 10.
    auto *status = new QLabel(QStringLiteral("数学模型：建议订货数量=(期间销售订货数量+期间销售出库数量)×系数-当前实际库存数量-在途采购订货数量"),
                              this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    layout()->addWidget(status);
}

RowSet TFormCG_DHD_ReferMX::generate(const SuggestionFilter &filter)
{
    // The factor goes on as typed text; nothing in this dialog checks or converts it.
    return SuggestByModel(db(), CurrentLogin(), filter, m_from->date(), m_to->date(), m_factor->text());
}

void TFormCG_DHD_ReferMX::writeChoices()
{
    DefaultIni().writeString(kSection, QStringLiteral("XS"), m_factor->text());
}

TFormCG_DHD_ReferXS::TFormCG_DHD_ReferXS(QWidget *owner, const QString &supplier, const QString &dept, Connection *db)
    : CG_DHD_ReferForm(owner, SuggestionKind::Sales, supplier, dept, db)
{
    setObjectName(QStringLiteral("TFormCG_DHD_ReferXS"));
    setWindowTitle(QStringLiteral("根据期间销售数量生成订单"));
    auto *sel = static_cast<QHBoxLayout *>(selectionPanel()->layout());
    m_days = new QLineEdit(DefaultIni().readString(kSection, QStringLiteral("Days2"), QStringLiteral("30")), selectionPanel());
    m_days->setObjectName(QStringLiteral("Edit_Days"));
    m_days->setMaximumWidth(60);
    const int at = sel->count() - 1;
    sel->insertWidget(at, new QLabel(QStringLiteral("根据近"), selectionPanel()));
    sel->insertWidget(at + 1, m_days);
    sel->insertWidget(at + 2, new QLabel(QStringLiteral("天销售数量生成"), selectionPanel()));
}

// Works on a copy of the day count. If the query changes that copy, the box takes the new text, so
// the user sees the value used and writeChoices() stores it.
RowSet TFormCG_DHD_ReferXS::generate(const SuggestionFilter &filter)
{
    QString days = m_days->text();
    RowSet rows = SuggestBySales(db(), CurrentLogin(), filter, days);
    if (days != m_days->text())
        m_days->setText(days);
    return rows;
}

void TFormCG_DHD_ReferXS::writeChoices()
{
    DefaultIni().writeString(kSection, QStringLiteral("Days2"), m_days->text());
}

// Needs no inputs beyond department and category, so the selection panel stays as the base built
// it and nothing is added to the ini file.
TFormCG_DHD_ReferKC::TFormCG_DHD_ReferKC(QWidget *owner, const QString &supplier, const QString &dept, Connection *db)
    : CG_DHD_ReferForm(owner, SuggestionKind::StockLimits, supplier, dept, db)
{
    setObjectName(QStringLiteral("TFormCG_DHD_ReferKC"));
    setWindowTitle(QStringLiteral("根据最高与最低库存设置生成订单"));
}

RowSet TFormCG_DHD_ReferKC::generate(const SuggestionFilter &filter)
{
    return SuggestByStockLimits(db(), CurrentLogin(), filter);
}

} // namespace meddesk
