/*
 * Finds business documents of one kind by date, department, goods, partner, category and state.
 * Selecting a kind in the left grid runs SQL_DJAfterScroll(), which picks the layout, enables the
 * boxes that kind supports and empties the result. tbHZClick() then turns the boxes into a
 * FinderRequest through request(), runs the statement and fills the right grid, whose rows open
 * their document on a double click. The layout pointer m_layout is shared by nearly all handlers
 * and is null when no known kind is selected, so each tests it before use.
 */
#include "ui/reports/CX_FindDJForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintTable.h"
#include "ui/kit/ReportWindow.h"
#include "ui/kit/SaveAsExcel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// The entries come later from FillCodeBox(); request() reads the code from the item data, not from
// the text shown.
QComboBox *codeBox(QWidget *owner, const char *name)
{
    auto *box = new QComboBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumContentsLength(12);
    box->setMaxVisibleItems(20);
    return box;
}

} // namespace

// m_env is built from m_db, so m_db has to be initialised first, which depends on the order of the
// members in the class. m_db may stay null; the window then opens with empty lists.
TFormCX_FindDJ::TFormCX_FindDJ(Connection *db, QWidget *parent)
    : QWidget(parent), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin()))
{
    setObjectName(QStringLiteral("FormCX_FindDJ"));
    setWindowTitle(QStringLiteral("业务单据查找"));
    resize(1000, 600);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto button = [&](const char *name, const QString &caption, void (TFormCX_FindDJ::*handler)()) {
        connect(AddBarButton(bar, QString::fromLatin1(name), caption), &QToolButton::clicked, this, handler);
    };
    button("tbHZ", QStringLiteral("汇总[&H]"), &TFormCX_FindDJ::tbHZClick);
    button("tbTJ", QStringLiteral("条件[&T]"), &TFormCX_FindDJ::tbTJClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &TFormCX_FindDJ::tbPrintClick);
    button("tbDC", QStringLiteral("导出[&O]"), &TFormCX_FindDJ::tbDCClick);
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QWidget::close);

    auto *panel = new QWidget(this);
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *first = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(second);
    // The period starts and ends on the working date, so the first search covers that one day.
    const QDate working = m_env.workingDate;
    const PeriodBoxes period = AddPeriodBoxes(panel, first, QStringLiteral("开单日期："), working, working);
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    ComboBox_sd = period.period;
    // Builds one group of label, code box, pick button and name label. The last three parameters
    // are references to the member pointers, which the lambda sets.
    auto lookupBox = [&](QHBoxLayout *row, const QString &label, const char *edit, const char *pick, const char *name,
                         QLineEdit *&e, QToolButton *&b, QLabel *&l) {
        row->addSpacing(12);
        row->addWidget(new QLabel(label, panel));
        e = new QLineEdit(panel);
        e->setObjectName(QString::fromLatin1(edit));
        row->addWidget(e);
        b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(pick));
        b->setText(QStringLiteral("..."));
        row->addWidget(b);
        l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(name));
        // A minimum width keeps the row from jumping when a short name appears or is cleared.
        l->setMinimumWidth(14 * fontMetrics().averageCharWidth());
        row->addWidget(l);
    };
    lookupBox(first, QStringLiteral("器械名称："), "Edit_SPBM", "btCode", "stSPMC", Edit_SPBM, btCode, stSPMC);
    lookupBox(first, QStringLiteral("往来单位："), "Edit_WLDW", "btWLDW", "stWLDW", Edit_WLDW, btWLDW, stWLDW);
    first->addStretch();
    lbBM1 = new QLabel(QStringLiteral("部    门："), panel);
    lbBM1->setObjectName(QStringLiteral("lbBM1"));
    DBLookupComboboxEh_BM1 = codeBox(panel, "DBLookupComboboxEh_BM1");
    lbBM2 = new QLabel(QStringLiteral("调入部门："), panel);
    lbBM2->setObjectName(QStringLiteral("lbBM2"));
    DBLookupComboboxEh_BM2 = codeBox(panel, "DBLookupComboboxEh_BM2");
    DBLookupComboboxEh_LB = codeBox(panel, "DBLookupComboboxEh_LB");
    second->addWidget(lbBM1);
    second->addWidget(DBLookupComboboxEh_BM1);
    second->addWidget(lbBM2);
    second->addWidget(DBLookupComboboxEh_BM2);
    second->addSpacing(12);
    second->addWidget(new QLabel(QStringLiteral("器械类别："), panel));
    second->addWidget(DBLookupComboboxEh_LB);
    auto *state = new QGroupBox(QStringLiteral("单据状态"), panel);
    state->setObjectName(QStringLiteral("RadioGroup1"));
    auto *stateRow = new QHBoxLayout(state);
    stateRow->setContentsMargins(4, 0, 4, 0);
    RadioGroup1 = new QButtonGroup(state);
    const char *items[] = {"全部", "已审核", "待审核"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(items[i]), state);
        b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        // The button id is the state number that request() passes on: 0 all, 1 audited, 2 awaiting
        // audit.
        RadioGroup1->addButton(b, i);
        stateRow->addWidget(b);
    }
    RadioGroup1->button(0)->setChecked(true);
    second->addSpacing(12);
    second->addWidget(state);
    second->addStretch();

    // AddResultGrid() also sets the model pointer, so it must run before the columns are given to
    // m_kindModel.
    DBGridEh1 = AddResultGrid(this, m_kindModel);
    DBGridEh1->setToolTip(QStringLiteral("双击 － 汇总"));
    GridColumn kind;
    kind.field = QStringLiteral("BillName");
    kind.caption = QStringLiteral("单据类型");
    // Room for 16 characters of at least 6 pixels plus a margin: an average width of 7 gives 120,
    // and the least is 104.
    kind.width = 16 * qMax(6, fontMetrics().averageCharWidth()) + 8;
    kind.readOnly = true;
    m_kindModel->setColumns({kind});
    DBGridEh2 = AddResultGrid(this, m_resultModel);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setToolTip(QStringLiteral("双击 － 打开单据"));
    auto *splitter = new QSplitter(this);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    splitter->setStretchFactor(1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(splitter, 1);

    // textEdited fires for typing only, not for setText(). Typing therefore drops the old name,
    // while a code filled in by the program keeps the name found for it.
    connect(Edit_SPBM, &QLineEdit::textEdited, stSPMC, &QLabel::clear);
    connect(Edit_SPBM, &QLineEdit::editingFinished, this, [this] { Edit_SPBMExit(true); });
    connect(btCode, &QToolButton::clicked, this, [this] {
        QStringList codes;
        // A code from the picker is exact, so it is looked up as a code only; only the first of
        // several picked codes is used.
        if (ChooseGoods(codes) && !codes.isEmpty()) {
            Edit_SPBM->setText(codes.first());
            Edit_SPBMExit(false);
        }
    });
    connect(Edit_WLDW, &QLineEdit::textEdited, stWLDW, &QLabel::clear);
    connect(Edit_WLDW, &QLineEdit::editingFinished, this, &TFormCX_FindDJ::Edit_WLDWExit);
    connect(btWLDW, &QToolButton::clicked, this, [this] {
        QString code, name;
        // The picker delivers both code and name, so no second lookup is needed.
        if (ChoosePartner(QStringLiteral("GHS"), code, name)) {
            Edit_WLDW->setText(code);
            stWLDW->setText(name);
        }
    });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { tbHZClick(); });
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The grid row is translated to the row of the underlying set, as the two need not agree.
        const int row = index.isValid() ? m_resultModel->sourceRow(index.row()) : -1;
        if (row < 0 || !m_layout)
            return;
        const QString number = m_resultModel->rowSet().text(row, u"ID");
        if (!number.isEmpty())
            guarded([&] {
                // The wait cursor is lifted while the document opens and is set again afterwards,
                // so that the calls around this action stay balanced.
                QApplication::restoreOverrideCursor();
                OpenDJ(m_layout->table, number);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            });
    });

    // Runs under the guard so that a failing list is handled there and the window is still built;
    // lists after the failing one stay empty.
    guarded([this] {
        if (!m_db)
            return;
        FillCodeBox(DBLookupComboboxEh_BM1, OpenDepartmentList(*m_db, CurrentLogin(), false, true, true));
        FillCodeBox(DBLookupComboboxEh_BM2, OpenDepartmentList(*m_db, CurrentLogin(), false, true, true));
        FillCodeBox(DBLookupComboboxEh_LB, OpenReportCategoryList(*m_db));
        m_kindModel->setRowSet(OpenFinderKinds(*m_db));
    });
    // Connected only after the kinds are loaded, so that filling the model does not run the
    // handler on a half-built window.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { SQL_DJAfterScroll(); });
    // Selecting the first kind triggers the handler through the signal. With no kinds no signal
    // comes, so it is called directly to disable the boxes.
    if (m_kindModel->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_kindModel->index(0, 0));
    else
        SQL_DJAfterScroll();
}

bool TFormCX_FindDJ::guarded(const std::function<void()> &action)
{
    return RunGuarded(action);
}

// Adapts the window to the selected kind. A box the kind does not support is reset as well as
// disabled, so no stale value remains visible.
void TFormCX_FindDJ::SQL_DJAfterScroll()
{
    // The extra condition was built from the columns of the previous kind and may not fit the new
    // one.
    m_condition = {};
    const int row = m_kindModel->sourceRow(DBGridEh1->currentIndex().row());
    // No selection or an unknown table both give a null layout, and every test below then comes
    // out false.
    m_layout = row >= 0 && row < m_kindModel->rowSet().rowCount()
                   ? FindFinderLayout(m_kindModel->rowSet().text(row, u"TableName"))
                   : nullptr;
    // A transfer has two departments, so the first box is relabelled as the sending one and the
    // second is shown.
    const bool transfer = m_layout && m_layout->transfer();
    lbBM1->setText(transfer ? QStringLiteral("调出部门：") : QStringLiteral("部    门："));
    lbBM2->setVisible(transfer);
    DBLookupComboboxEh_BM2->setVisible(transfer);
    const bool dept = m_layout && m_layout->deptBox();
    // Falls back to the entry for all departments; findData() gives -1 when there is none, which
    // qMax turns into the first entry.
    if (!dept)
        DBLookupComboboxEh_BM1->setCurrentIndex(qMax(0, DBLookupComboboxEh_BM1->findData(kAllCode)));
    DBLookupComboboxEh_BM1->setEnabled(dept);
    const bool goods = m_layout && !m_layout->settlement;
    // clear() does not emit textEdited, so the name label has to be emptied separately.
    if (!goods) {
        Edit_SPBM->clear();
        stSPMC->clear();
    }
    Edit_SPBM->setEnabled(goods);
    btCode->setEnabled(goods);
    DBLookupComboboxEh_LB->setEnabled(goods);
    const bool partner = m_layout && m_layout->partnerBox();
    if (!partner) {
        Edit_WLDW->clear();
        stWLDW->clear();
    }
    Edit_WLDW->setEnabled(partner);
    btWLDW->setEnabled(partner);

    // Columns are set before the rows, so that the new row set meets the columns of its own kind.
    SetReportColumns(m_resultModel, m_layout ? m_layout->columns : QList<ReportColumn>(),
                     m_layout ? m_layout->displayFormats : QHash<QString, QString>(), m_env,
                     qMax(6, fontMetrics().averageCharWidth()));
    guarded([this] {
        // Replaces the rows of the previous kind; without a layout or connection an empty row set
        // does the same.
        m_resultModel->setRowSet(m_layout && m_db ? m_db->select(FinderEmptyStatement(m_layout->table).sql) : RowSet());
    });
    // The footer sums belong to the rows just removed.
    SetGridFooter(DBGridEh2, QString(), QString());
    showColumns(false);
}

// Sets the visibility of each column. The searched flag distinguishes the empty grid after a
// change of kind from one filled by a search, and FinderColumnShown() decides by it.
void TFormCX_FindDJ::showColumns(bool searched)
{
    if (!m_layout)
        return;
    for (int i = 0; i < m_layout->columns.size(); ++i) {
        // Index i is used for both the layout and the model, which holds because the model's
        // columns were set from the same list.
        const bool shown = FinderColumnShown(*m_layout, m_layout->columns[i], m_env, searched);
        m_resultModel->updateColumn(i, [&](GridColumn &c) { c.visible = shown; });
    }
    DBGridEh2->syncColumns();
}

// Collects the search values. A box that is disabled or hidden is left out, so its field keeps the
// default of FinderRequest.
FinderRequest TFormCX_FindDJ::request() const
{
    FinderRequest r;
    r.table = currentTable();
    r.from = DateTimePicker1->date();
    r.to = DateTimePicker2->date();
    if (DBLookupComboboxEh_BM1->isEnabled())
        r.dept = DBLookupComboboxEh_BM1->currentData().toString();
    // isVisibleTo() asks whether the box itself was hidden, so the answer is right even while the
    // window is not on screen.
    if (DBLookupComboboxEh_BM2->isVisibleTo(this))
        r.dept2 = DBLookupComboboxEh_BM2->currentData().toString();
    if (Edit_SPBM->isEnabled())
        r.goods = Edit_SPBM->text().trimmed();
    if (DBLookupComboboxEh_LB->isEnabled() && !DBLookupComboboxEh_LB->currentData().toString().isEmpty())
        r.category = DBLookupComboboxEh_LB->currentData().toString();
    if (Edit_WLDW->isEnabled())
        r.partner = Edit_WLDW->text().trimmed();
    // checkedId() is -1 when nothing is checked, which then counts as all.
    r.state = qMax(0, RadioGroup1->checkedId());
    r.condition = m_condition;
    return r;
}

// Runs the search after checking the right to see this kind of document. The steps depend on each
// other: rows, then grid layout, then column visibility, then footer.
void TFormCX_FindDJ::tbHZClick()
{
    if (!m_layout || !m_db || ReportDocRightDenied(m_env, m_layout->table, QStringLiteral("See"), true))
        return;
    guarded([this] {
        // The statement is built once and copied into the fetcher. Changing a box afterwards does
        // not affect rows fetched later, which still match the count.
        const ReportStatement statement = FinderStatement(m_env, request());
        SetGridFooter(DBGridEh2, QString(), QString());
        // The layout's own field names go along with the sort column that the grid requests.
        QStringList allowed;
        for (const ReportColumn &c : m_layout->columns)
            allowed << c.field;
        Connection *db = m_db;
        m_resultModel->setFetcher(
            [db, statement, allowed](int offset, int limit, const QString &order, bool descending) {
                return FetchStatementRows(*db, statement, allowed, order, descending, QStringLiteral("ID"), offset, limit);
            },
            CountStatementRows(*m_db, statement));
        // Loads all pages at once, so that the footer, the print and the export work on the whole
        // result and not only on the first page.
        while (m_resultModel->canFetchMore())
            m_resultModel->fetchMore();
        QStringList costs;
        for (const ReportColumn &c : m_layout->columns)
            if (c.cost)
                costs << u'[' + c.field + u']';
        ApplyGridLayout(DBGridEh2, QString(), costs.join(QString()));
        // Comes after the grid layout is applied, so that the finder's own rule has the last word
        // on which columns are visible.
        showColumns(true);
        SetGridFooter(DBGridEh2, QStringLiteral("ID"), m_layout->footerSums);
        if (m_resultModel->rowCount() > 0)
            DBGridEh2->setCurrentIndex(m_resultModel->index(0, 0));
    });
}

// Lets the user build an extra condition on the columns of the current kind. It is only stored
// here and takes effect with the next search; cancelling keeps the previous one.
void TFormCX_FindDJ::tbTJClick()
{
    if (!m_layout || !m_db)
        return;
    guarded([this] {
        QList<ResultColumn> columns;
        for (const ReportColumn &c : m_layout->columns)
            columns << ResultColumn{c.caption, c.field};
        TFormCX_TJ dialog(this, *m_db, QString(), columns);
        // The dialog waits for the user, so the wait cursor is taken off for that time and then
        // restored for the surrounding guard.
        QApplication::restoreOverrideCursor();
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (accepted)
            m_condition = dialog.condition();
    });
}

// Prints the result grid as it stands, without searching again, and needs the print right for the
// kind of document.
void TFormCX_FindDJ::tbPrintClick()
{
    if (!m_layout || ReportDocRightDenied(m_env, m_layout->table, QStringLiteral("Print"), true))
        return;
    PrintTableSpec spec;
    spec.title = windowTitle();
    spec.titleAlign = 0;
    spec.landscape = true;
    spec.pageFooter = QStringLiteral("制表日期：") + DateText(m_env.workingDate);
    PrintTable(this, spec, *DBGridEh2);
}

// Exports the grid as it stands; this has a right of its own, separate from seeing and printing.
void TFormCX_FindDJ::tbDCClick()
{
    if (!m_layout || ReportDocRightDenied(m_env, m_layout->table, QStringLiteral("Export"), true))
        return;
    ExportToExcel(DBGridEh2, windowTitle(), QStringLiteral("黑体"), 18);
}

// Resolves the text in the goods box to a code and name. Typed text may be a barcode or a name,
// while a picked value is matched as a code only.
void TFormCX_FindDJ::Edit_SPBMExit(bool byUser)
{
    const QString text = Edit_SPBM->text().trimmed();
    // editingFinished comes on Enter and again when the focus leaves. A name already shown means
    // the text is resolved, so the second call does nothing; a picked code is looked up
    // regardless.
    if (text.isEmpty() || !m_db || (byUser && !stSPMC->text().isEmpty()))
        return;
    guarded([&] {
        GoodsTextMatch match;
        // Goods no longer active are found too, since old documents may still contain them.
        match.activeOnly = false;
        match.barcode = byUser;
        match.name = byUser;
        match.codeOnly = !byUser;
        RowSet goods;
        int row = 0;
        // The lookup runs without the wait cursor, which is put back before the result is used.
        QApplication::restoreOverrideCursor();
        const TextLookup found = LookupGoodsByText(*m_db, text, goods, row, match);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // When nothing is taken the text stays as typed and the label stays empty, so the next
        // exit tries again.
        if (found != TextLookup::Found || row < 0 || row >= goods.rowCount())
            return;
        Edit_SPBM->setText(goods.text(row, u"BM"));
        stSPMC->setText(goods.text(row, u"MC"));
    });
}

// Looks up a typed partner. As with goods, a name in the label means it is already resolved, and
// typing clears that label.
void TFormCX_FindDJ::Edit_WLDWExit()
{
    if (!m_db || Edit_WLDW->text().trimmed().isEmpty() || !stWLDW->text().isEmpty())
        return;
    guarded([this] {
        RowSet partner;
        FillPartnerFromText(*m_db, Edit_WLDW, stWLDW, partner, true, true);
    });
}

void TFormCX_FindDJ::keyPressEvent(QKeyEvent *event)
{
    // When Enter has been used to move to the next box the event ends here; other keys go to the
    // base class.
    if (EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
