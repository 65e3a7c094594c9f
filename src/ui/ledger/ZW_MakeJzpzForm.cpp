/*
 * Shows the voucher kinds as a checklist, generates vouchers for the ticked ones up to a chosen
 * date, and takes a generation back. The constructor builds the widgets and ends with FormCreate,
 * which creates the VoucherGeneration object and fills the dates and the list from it. Row r of
 * the grid stands for entry r of m_kinds, and tickedKinds turns the check boxes back into flags on
 * a copy of that list. Both run buttons pass this copy and a progress callback to m_generation and
 * do nothing when it was never created.
 */
#include "ui/ledger/ZW_MakeJzpzForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "sql/Connection.h"
#include "ui/kit/PickerOpeners.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace meddesk {

// The connection is kept as a reference, so it must outlive the dialog. Without a `db` argument
// the dialog works on the connection of AccountConnection().
TFormZW_MakeJzpz::TFormZW_MakeJzpz(QWidget *owner, Connection *db)
    : QDialog(owner), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormZW_MakeJzpz"));
    setWindowTitle(QStringLiteral("编制记帐凭证"));
    DBGridEh1 = new QTableWidget(0, 2, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("单据名称"), QStringLiteral("选择")});
    DBGridEh1->horizontalHeaderItem(1)->setForeground(Qt::blue);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto date = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(kDateFormat);
        d->setCalendarPopup(true);
        // A QDateEdit takes no date below its minimum, so the floor is set to ZeroDate() for dates
        // that early to be shown.
        d->setMinimumDate(ZeroDate());
        return d;
    };
    DateTimePicker_rq1 = date("DateTimePicker_rq1");
    DateTimePicker_rq2 = date("DateTimePicker_rq2");
    // Display only: GetLastMakeDate fills it, and no run reads it.
    DateTimePicker_rq2->setEnabled(false);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter in a date field would click one of
        // them. With this off, Enter is left to InstallEnterAsTab.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("全选"));
    BitBtn2 = button("BitBtn2", QStringLiteral("全撤"));
    btJG = button("btJG", QStringLiteral("编制[&B]"));
    btFJG = button("btFJG", QStringLiteral("反编制[&F]"));
    btExit = button("btExit", QStringLiteral("退出[&E]"));
    lbTS = new QLabel(this);
    lbTS->setObjectName(QStringLiteral("lbTS"));
    // What the last run wrote that should be looked at: unbalanced vouchers, empty account codes.
    lstWarnings = new QTableWidget(0, 4, this);
    lstWarnings->setObjectName(QStringLiteral("lstWarnings"));
    lstWarnings->setHorizontalHeaderLabels(
        {QStringLiteral("单据名称"), QStringLiteral("单据号"), QStringLiteral("凭证号"), QStringLiteral("说明")});
    lstWarnings->horizontalHeader()->setStretchLastSection(true);
    lstWarnings->verticalHeader()->hide();
    lstWarnings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstWarnings->hide();

    auto *dates = new QFormLayout;
    dates->addRow(QStringLiteral("编制日期："), DateTimePicker_rq1);
    dates->addRow(QStringLiteral("上次编制日期："), DateTimePicker_rq2);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(BitBtn1);
    ticks->addWidget(BitBtn2);
    ticks->addStretch(1);
    auto *side = new QVBoxLayout;
    side->addLayout(dates);
    side->addLayout(ticks);
    side->addStretch(1);
    side->addWidget(btJG);
    side->addWidget(btFJG);
    side->addWidget(btExit);
    auto *top = new QHBoxLayout;
    top->addWidget(DBGridEh1, 1);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(lbTS);
    layout->addWidget(lstWarnings);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { SetAllMake(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { SetAllMake(false); });
    connect(btJG, &QPushButton::clicked, this, [this] { btJGClick(); });
    connect(btFJG, &QPushButton::clicked, this, [this] { btFJGClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    InstallEnterAsTab(this);
    resize(620, 460);
    // Comes last because it writes to the label, the date fields and the grid created above.
    FormCreate();
}

TFormZW_MakeJzpz::~TFormZW_MakeJzpz() = default;

// Loads the dates and kinds once, at the end of construction. A DbError is shown and the dialog
// still opens: if the VoucherGeneration could not be built, m_generation stays null and both run
// buttons return at once.
void TFormZW_MakeJzpz::FormCreate()
{
    try {
        m_generation = std::make_unique<VoucherGeneration>(m_db, CurrentLogin());
        lbTS->clear();
        DateTimePicker_rq1->setDate(m_generation->initialDate());
        // Needs m_generation, so it must follow the assignment above; without the object it leaves
        // the date as it is.
        GetLastMakeDate();
        m_kinds = m_generation->kinds();
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取单据类型失败！"), e.message());
    }
    // Runs after a failed load too: m_kinds is then still empty and the grid gets no rows.
    DBGridEh1->setRowCount(static_cast<int>(m_kinds.size()));
    for (int r = 0; r < m_kinds.size(); ++r) {
        auto *name = new QTableWidgetItem(m_kinds[r].fullName);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DBGridEh1->setItem(r, 0, name);
        auto *tick = new QTableWidgetItem;
        // The grid's NoEditTriggers stops text editing but not the toggling of check boxes, so
        // this flag alone lets the user tick a kind. The name cell goes without it.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(m_kinds[r].ticked ? Qt::Checked : Qt::Unchecked);
        DBGridEh1->setItem(r, 1, tick);
    }
}

void TFormZW_MakeJzpz::GetLastMakeDate()
{
    if (m_generation)
        DateTimePicker_rq2->setDate(m_generation->lastGenerationDate());
}

void TFormZW_MakeJzpz::SetAllMake(bool make)
{
    // Repainting is held back until all ticks are set, so the grid is redrawn once and not row by
    // row.
    DBGridEh1->setUpdatesEnabled(false);
    for (int r = DBGridEh1->rowCount() - 1; r >= 0; --r)
        DBGridEh1->item(r, 1)->setCheckState(make ? Qt::Checked : Qt::Unchecked);
    DBGridEh1->setUpdatesEnabled(true);
}

// Returns the whole list, not just the ticked entries: with three kinds and only row 1 ticked, the
// flags come back as false, true, false. m_kinds itself keeps the flags it was loaded with. Grid
// rows must stay in the order of m_kinds, since the match is by position alone.
QList<GenerationKind> TFormZW_MakeJzpz::tickedKinds() const
{
    QList<GenerationKind> kinds = m_kinds;
    for (int r = 0; r < kinds.size(); ++r)
        kinds[r].ticked = DBGridEh1->item(r, 1)->checkState() == Qt::Checked;
    return kinds;
}

void TFormZW_MakeJzpz::showProgress(const QString &text)
{
    lbTS->setText(text);
    // The run is synchronous and blocks the event loop, so without this the label would not be
    // repainted until the run had ended.
    QApplication::processEvents();
}

// Replaces the warnings of the previous run. The table takes ownership of the new items, and an
// empty list hides it again.
void TFormZW_MakeJzpz::showWarnings(const QList<VoucherWarning> &warnings)
{
    lstWarnings->setRowCount(static_cast<int>(warnings.size()));
    for (int r = 0; r < warnings.size(); ++r) {
        const VoucherWarning &w = warnings[r];
        const QStringList cells{w.kindName, w.document, w.voucher, w.text};
        for (int c = 0; c < cells.size(); ++c)
            lstWarnings->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    lstWarnings->setVisible(!warnings.isEmpty());
}

// Generates vouchers up to the date in DateTimePicker_rq1. Grid painting is off and the wait
// cursor is on only while run() works; both are reset before the result is looked at.
void TFormZW_MakeJzpz::btJGClick()
{
    if (!m_generation)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DBGridEh1->setUpdatesEnabled(false);
    const GenerationResult result = m_generation->run(DateTimePicker_rq1->date(), tickedKinds(),
                                                      [this](const QString &t) { showProgress(t); });
    DBGridEh1->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // A refused run leaves the last date and the warnings of the earlier run on screen.
    if (result.refused)
        return;
    // The run may have moved the last generation date, so it is read again instead of being copied
    // from the date field.
    GetLastMakeDate();
    showWarnings(result.warnings);
}

// Undoes a generation for the ticked kinds. No date is passed, so the one chosen in
// DateTimePicker_rq1 has no effect here; the last date is read again only when undo() reports
// success.
void TFormZW_MakeJzpz::btFJGClick()
{
    if (!m_generation)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DBGridEh1->setUpdatesEnabled(false);
    const bool done = m_generation->undo(tickedKinds(), [this](const QString &t) { showProgress(t); });
    DBGridEh1->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    if (done)
        GetLastMakeDate();
}

} // namespace meddesk
