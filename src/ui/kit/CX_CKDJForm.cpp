/*
 * Lets the user pick one source document from a list and hands its number back to the caller. Two
 * queries fill the same candidates model: listDocuments by dates, department and boxes,
 * listByNumber by the typed number alone. Each replaces the row set, then applies the decimal
 * formats, the hidden totals and a current row again. choose() copies the result into members
 * before the dialog closes, and done() remembers the partner box.
 */
#include "ui/kit/CX_CKDJForm.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/SourceDocuments.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace meddesk {

namespace {
const QString kPublic = QStringLiteral("Public");
const QString kLimitKey = QStringLiteral("LIMIT_WLDW");
} // namespace

// Mode 3 empties m_partner at once, so the partner box, the query and done() all behave as for a
// caller without a partner. The modes otherwise only show, hide or tick controls.
TFormCX_CKDJ::TFormCX_CKDJ(QWidget *owner, Connection &db, int mode, GridModel *candidates, const QString &kindCaption,
                           const QString &table, const QString &partner, const QString &dept)
    : QDialog(owner), m_db(db), m_table(table), m_partner(mode == 3 ? QString() : partner), m_model(candidates)
{
    setObjectName(QStringLiteral("FormCX_CKDJ"));
    setWindowTitle(QStringLiteral("参考单据") + (kindCaption.isEmpty() ? QString() : QStringLiteral(" - ") + kindCaption));
    LoginContext &ctx = CurrentLogin();

    // Top row: the number, the partner box, the unreferenced box.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnTop"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(QStringLiteral("单据编号："), top));
    m_number = new QLineEdit(top);
    m_number->setObjectName(QStringLiteral("edID"));
    m_number->setToolTip(QStringLiteral("输入单据编号后，系统仅以单据编号为查询条件"));
    topLayout->addWidget(m_number);
    m_limitPartner = new QCheckBox(QStringLiteral("限制往来单位"), top);
    m_limitPartner->setObjectName(QStringLiteral("cbLimitWLDW"));
    topLayout->addWidget(m_limitPartner);
    m_unreferenced = new QCheckBox(QStringLiteral("仅显示未引用单据"), top);
    m_unreferenced->setObjectName(QStringLiteral("cbUnreferenced"));
    topLayout->addWidget(m_unreferenced);
    topLayout->addStretch();

    // Second row: the range, the period, the department and the tool buttons.
    auto *second = new QWidget(this);
    second->setObjectName(QStringLiteral("pnQuery"));
    auto *secondLayout = new QHBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    secondLayout->addWidget(new QLabel(QStringLiteral("日期从："), second));
    m_from = new QDateEdit(second);
    m_from->setObjectName(QStringLiteral("deFrom"));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    secondLayout->addWidget(m_from);
    secondLayout->addWidget(new QLabel(QStringLiteral("至："), second));
    m_to = new QDateEdit(second);
    m_to->setObjectName(QStringLiteral("deTo"));
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    secondLayout->addWidget(m_to);
    m_period = new QComboBox(second);
    m_period->setObjectName(QStringLiteral("cbPeriod"));
    secondLayout->addWidget(m_period);
    auto *deptLabel = new QLabel(SourceDeptColumn(table) == u"DCBMBM" ? QStringLiteral("调出部门：") : QStringLiteral("部门："),
                                 second);
    deptLabel->setObjectName(QStringLiteral("lbDept"));
    secondLayout->addWidget(deptLabel);
    m_dept = new QComboBox(second);
    m_dept->setObjectName(QStringLiteral("cbDept"));
    secondLayout->addWidget(m_dept);
    auto *query = new QPushButton(QStringLiteral("汇总[&H]"), second);
    query->setObjectName(QStringLiteral("btQuery"));
    auto *ok = new QPushButton(QStringLiteral("选中[&O]"), second);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), second);
    exit->setObjectName(QStringLiteral("btExit"));
    for (QPushButton *b : {query, ok, exit}) {
        // Push buttons in a QDialog are auto-default; without this, Enter typed in a field could
        // press one of them.
        b->setAutoDefault(false);
        secondLayout->addWidget(b);
    }
    secondLayout->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    // These settings are made on the caller's own model, and nothing here takes them back when the
    // dialog closes.
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(second);
    layout->addWidget(m_grid);
    resize(760, 420);

    // Both ends of the range start on the same day, so the first list covers the working date
    // only, or today when the login has no valid one.
    const QDate working = ctx.WorkingDate.isValid() ? ctx.WorkingDate : QDate::currentDate();
    m_from->setDate(working);
    m_to->setDate(working);
    FillPeriodCombo(m_period);
    const RowSet depts = OpenDepartmentList(m_db, ctx, false, true, true);
    for (int r = 0; r < depts.rowCount(); ++r)
        m_dept->addItem(depts.text(r, u"MC"), depts.text(r, u"BM"));
    // findData gives -1 for a department that is not in the list; the first entry is taken then,
    // so the query has a department code whenever the list has entries.
    const int at = m_dept->findData(dept.isEmpty() ? kAllCode : dept);
    m_dept->setCurrentIndex(at >= 0 ? at : 0);

    const bool withPartner = !m_partner.isEmpty();
    m_limitPartner->setVisible(withPartner);
    if (withPartner)
        m_limitPartner->setChecked(DefaultIni().readBool(kPublic, kLimitKey, false));
    m_unreferenced->setChecked(mode == 4);
    // Hiding a row does not switch off its controls, as listDocuments still reads them. In mode 1
    // with a partner, a remembered tick of the partner box narrows the list although the box
    // cannot be seen.
    if (mode == 1 || mode == 3)
        top->setVisible(false);
    if (mode == 2) {
        m_limitPartner->setVisible(false);
        second->setVisible(false);
    }

    connect(query, &QPushButton::clicked, this, &TFormCX_CKDJ::listDocuments);
    connect(ok, &QPushButton::clicked, this, &TFormCX_CKDJ::choose);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormCX_CKDJ::choose);
    // editingFinished comes on Enter and also when the box loses the focus; the test for empty
    // text keeps tabbing through an unused box from replacing the list.
    connect(m_number, &QLineEdit::editingFinished, this, [this] {
        if (!m_number->text().isEmpty())
            listByNumber();
    });
    // activated comes only from the user's choice, even of the entry already shown, so a period
    // can be applied again after the dates were changed by hand. The list itself waits for the
    // query button.
    connect(m_period, &QComboBox::activated, this, [this](int) { ApplyPeriod(m_period->currentText(), m_from, m_to); });
    // Qt reports the main Return key and the keypad Enter as different keys, so each needs its own
    // shortcut.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &TFormCX_CKDJ::choose);
    }
    InstallEnterAsTab(this);
    // The first listing comes last because it reads the dates, the department and the boxes set
    // above.
    listDocuments();
}

// Hides the three total columns when both the table and the login ask for it. The caller declares
// the columns, so a field that is missing gives a negative index and is skipped.
void TFormCX_CKDJ::hideTotals()
{
    if (!HidesTotals(m_table) || !CurrentLogin().HideCost)
        return;
    for (const char *field : {"ZJE", "ZSE", "ZHJ"}) {
        const int c = m_model->columnOf(QString::fromLatin1(field));
        if (c >= 0)
            m_grid->setColumnVisible(c, false);
    }
}

void TFormCX_CKDJ::listDocuments()
{
    // This list ignores the number, so the box is emptied to keep it from showing a condition that
    // does not apply.
    m_number->clear();
    SourceQuery q;
    q.table = m_table;
    q.from = m_from->date();
    q.to = m_to->date();
    // The combo's item data holds the department's code (BM); its text is only the name.
    q.dept = m_dept->currentData().toString();
    q.partner = m_partner;
    // The partner is passed in any case and this flag says whether it limits the list; it stays
    // false for an empty partner.
    q.limitPartner = !m_partner.isEmpty() && m_limitPartner->isChecked();
    q.unreferencedOnly = m_unreferenced->isChecked();
    m_model->setRowSet(ListSourceDocuments(m_db, CurrentLogin(), q));
    ApplyDecimalFormats(m_model, DecimalFormats::load(m_db));
    hideTotals();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

// Dates, department and boxes take no part here and keep their values, so the query button
// afterwards returns to the list they describe.
void TFormCX_CKDJ::listByNumber()
{
    m_model->setRowSet(ListSourceByNumber(m_db, CurrentLogin(), m_table, m_number->text()));
    ApplyDecimalFormats(m_model, DecimalFormats::load(m_db));
    hideTotals();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

// The grid row is translated into a row of the row set before the ID is read, as the two need not
// be the same number. Without a current row src is -1 and the dialog stays open. The members are
// set before accept(), so they are ready when the caller's exec() returns.
void TFormCX_CKDJ::choose()
{
    const QModelIndex at = m_grid->currentIndex();
    const int src = at.isValid() ? m_model->sourceRow(at.row()) : -1;
    if (src < 0)
        return;
    m_chosen = m_model->rowSet().text(src, u"ID");
    m_marks = m_unreferenced->isChecked();
    accept();
}

// accept() and reject() both end here, so the box is remembered after a choice and after leaving
// alike. Without a partner the box was never loaded from the ini file, and writing it would
// replace the remembered setting with an unticked box.
void TFormCX_CKDJ::done(int result)
{
    if (!m_partner.isEmpty())
        DefaultIni().writeBool(kPublic, kLimitKey, m_limitPartner->isChecked());
    QDialog::done(result);
}

} // namespace meddesk
