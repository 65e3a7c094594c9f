/*
 * Builds the filter widgets of a report window from its definition and turns their state into a
 * request for the run. buildPanel comes first, because buildBoxes connects to the department and
 * grouping boxes it creates; a widget the definition does not ask for stays null, and the methods
 * test for that. fill reads the widgets into a request, takeFilters puts some of a request's
 * filters back, and runTexts gives the texts for printing. Choices that concern the window, such
 * as a new grouping or ranking, are passed on through the hooks.
 */
#include "ui/kit/ReportRequestBox.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/ReportColumns.h"
#include "services/ListRoutines.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "services/SettlementMethods.h"
#include "sql/Connection.h"
#include "ui/kit/CX_TJForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PagedListKit.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ReportWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {


// Start of the default range: for the working date 2024-05-17, MonthStart gives 2024-05-01 and
// YearStart 2024-01-01; other kinds start on the working date itself.
QDate startDate(ReportDates dates, const QDate &working)
{
    switch (dates) {
    case ReportDates::MonthStart: return QDate(working.year(), working.month(), 1);
    case ReportDates::YearStart: return QDate(working.year(), 1, 1);
    default: return working;
    }
}

} // namespace

// Appends to what the box already holds, showing MC and keeping BM as the item data. The entry
// with kAllCode becomes current; without one findData gives -1, which qMax turns into the first
// entry.
void FillCodeBox(QComboBox *box, const RowSet &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        box->addItem(rows.text(r, u"MC"), rows.text(r, u"BM"));
    box->setCurrentIndex(qMax(0, box->findData(kAllCode)));
}
// The box is added to the row even without a connection or after a database error; it is then
// empty, and fill leaves the request's department untouched.
QComboBox *AddDepartmentBox(QWidget *owner, QBoxLayout *row, Connection *db)
{
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("部门："), owner));
    auto *box = new QComboBox(owner);
    box->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    box->setMinimumContentsLength(12);
    box->setMaxVisibleItems(20);
    row->addWidget(box);
    if (db) {
        try {
            FillCodeBox(box, OpenDepartmentList(*db, CurrentLogin(), false, true, true));
        } catch (const DbError &e) {
            ShowMessageBox(FailureText(e));
        }
    }
    box->setCurrentIndex(qMax(0, box->findData(kAllCode)));
    return box;
}
// The window becomes the QObject parent and so deletes this object. No widget exists until the
// build methods run.
ReportRequestBox::ReportRequestBox(QWidget &window, const ReportDefinition &def, Connection *db, const ReportEnv &env,
                                   ReportRequestHooks &hooks)
    : QObject(&window), m_w(window), m_def(def), m_db(db), m_env(env), m_hooks(hooks)
{
}

QWidget *ReportRequestBox::buildPanel()
{
    const ReportDefinition &def = m_def;
    const FrameConfig &f = def.frame;

    auto *panel = new QWidget(&m_w);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *top = new QHBoxLayout(panel);
    m_top = top;
    top->setContentsMargins(0, 0, 0, 0);
    const QDate working = m_env.workingDate;
    // Only the first picker is created here; fill then uses its date for both ends of the range.
    if (f.dates == ReportDates::OneDate) {
        // One cut-off date: both ends of the run's range.
        top->addWidget(new QLabel(QStringLiteral("截止日期："), panel));
        DateTimePicker1 = new QDateEdit(working, panel);
        DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
        DateTimePicker1->setCalendarPopup(true);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        top->addWidget(DateTimePicker1);
    } else if (f.dates != ReportDates::None) {
        // The range ends on the working date; only its start depends on the kind of report.
        const PeriodBoxes period = AddPeriodBoxes(panel, top, QStringLiteral("日期范围："), startDate(f.dates, working), working);
        DateTimePicker1 = period.from;
        DateTimePicker2 = period.to;
        ComboBox_sd = period.period;
        // The period box is hidden rather than left out, so applyGroupingPeriod and applyPeriod
        // can still set it.
        ComboBox_sd->setVisible(f.periodBox);
    }
    if (f.deptBox)
        DBLookupComboboxEh_BM = AddDepartmentBox(panel, top, m_db);
    if (f.categoryBox) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("器械类别："), panel));
        DBLookupComboboxEh_LB = new QComboBox(panel);
        DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
        DBLookupComboboxEh_LB->setMinimumContentsLength(12);
        DBLookupComboboxEh_LB->setMaxVisibleItems(20);
        top->addWidget(DBLookupComboboxEh_LB);
    }
    if (def.hasGroupings()) {
        top->addSpacing(12);
        auto *label = new QLabel(def.groupingLabel, panel);
        top->addWidget(label);
        ComboBox1 = new QComboBox(panel);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        for (const ReportGrouping &g : def.groupings)
            ComboBox1->addItem(g.item);
        top->addWidget(ComboBox1);
        // Radio buttons in place of the box, which stays hidden behind them.
        if (def.groupingButtons.size() == def.groupings.size()) {
            label->hide();
            ComboBox1->hide();
            auto *buttons = new QButtonGroup(panel);
            for (int i = 0; i < def.groupings.size(); ++i) {
                auto *b = new QRadioButton(def.groupings[i].item, panel);
                b->setObjectName(def.groupingButtons[i]);
                buttons->addButton(b, i);
                top->addWidget(b);
            }
            // Carries a change of the box over to the buttons. setChecked does not emit idClicked,
            // so this cannot run back into the handler below.
            connect(ComboBox1, &QComboBox::currentIndexChanged, buttons, [buttons](int i) {
                if (QAbstractButton *b = buttons->button(i))
                    b->setChecked(true);
            });
            // Setting the index from code does not emit the box's activated signal, which
            // chooseOpeningGrouping listens to, so the hook has to be called here.
            connect(buttons, &QButtonGroup::idClicked, this, [this](int i) {
                ComboBox1->setCurrentIndex(i);
                m_hooks.groupingChosen();
            });
        }
    }
    if (f.markBox) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("器械标记："), panel));
        Edit_BJ = new QLineEdit(panel);
        Edit_BJ->setObjectName(QStringLiteral("Edit_BJ"));
        // Room for about six characters plus 12 pixels: at an average width of 7 pixels the limit
        // is 54.
        Edit_BJ->setMaximumWidth(6 * m_w.fontMetrics().averageCharWidth() + 12);
        top->addWidget(Edit_BJ);
    }
    top->addStretch();
    return panel;
}

void ReportRequestBox::addPanelButton(QWidget *button)
{
    // buildPanel leaves a stretch as the last item, and the button goes just before it. With 5
    // items the index is 4 and the stretch moves to 5, so several buttons keep the order in which
    // they were added. buildPanel must have run, because it sets m_top.
    m_top->insertWidget(m_top->count() - 1, button);
}

// Gives null when the definition asks for none of these boxes, so the caller must test the result
// before placing it.
QWidget *ReportRequestBox::buildBoxes()
{
    const FrameConfig &f = m_def.frame;

    QWidget *boxes = nullptr;
    if (f.partnerBox || f.codeBoxes || f.settleBoxes || f.thresholdBox || f.methodBox || !f.positiveFilterColumn.isEmpty() ||
        f.batchBox || f.personBoxes || !f.kindItems.isEmpty() || f.overdueBox) {
        boxes = new QWidget(&m_w);
        boxes->setObjectName(QStringLiteral("Panel2"));
        auto *row = new QHBoxLayout(boxes);
        row->setContentsMargins(0, 0, 0, 0);
        auto edit = [&](const QString &label, const char *name) {
            row->addWidget(new QLabel(label, boxes));
            auto *e = new QLineEdit(boxes);
            e->setObjectName(QString::fromLatin1(name));
            row->addWidget(e);
            return e;
        };
        if (f.partnerBox) {
            Edit_WLDW = edit(f.partnerLabel, "Edit_WLDW");
            auto *pick = new QToolButton(boxes);
            pick->setObjectName(QStringLiteral("btWLDW"));
            pick->setText(QStringLiteral("..."));
            row->addWidget(pick);
            stWLDW = new QLabel(boxes);
            stWLDW->setObjectName(QStringLiteral("stWLDW"));
            stWLDW->setMinimumWidth(12 * m_w.fontMetrics().averageCharWidth());
            row->addWidget(stWLDW);
            // textEdited comes only from the user's typing, so a code set by the program keeps the
            // name shown beside it. Typing clears the name, which lets Edit_WLDWExit look the
            // partner up again.
            connect(Edit_WLDW, &QLineEdit::textEdited, stWLDW, &QLabel::clear);
            // textChanged also comes from setText, so address, phone and contact never outlast the
            // code they were read for.
            connect(Edit_WLDW, &QLineEdit::textChanged, this, [this] { m_partnerData.clear(); });
            connect(Edit_WLDW, &QLineEdit::editingFinished, this, &ReportRequestBox::Edit_WLDWExit);
            connect(pick, &QToolButton::clicked, this, &ReportRequestBox::btWLDWClick);
        }
        if (f.batchBox) {
            row->addWidget(new QLabel(QStringLiteral("生产批号："), boxes));
            ComboBox_SCPH = new QComboBox(boxes);
            ComboBox_SCPH->setObjectName(QStringLiteral("ComboBox_SCPH"));
            ComboBox_SCPH->setEditable(true);
            ComboBox_SCPH->setMinimumContentsLength(12);
            row->addWidget(ComboBox_SCPH);
        }
        if (f.codeBoxes) {
            Edit_JGBM = edit(QStringLiteral("电子监管码："), "Edit_JGBM");
            Edit_PSID = edit(QStringLiteral("产品序列号："), "Edit_PSID");
        }
        if (f.methodBox) {
            row->addWidget(new QLabel(QStringLiteral("结算方式："), boxes));
            DBLookupComboBox_JSFS = new QComboBox(boxes);
            DBLookupComboBox_JSFS->setObjectName(QStringLiteral("DBLookupComboBox_JSFS"));
            // Added before the query, so the box offers this choice even without a connection or
            // after a database error.
            DBLookupComboBox_JSFS->addItem(QStringLiteral("全部"), kAllCode);
            if (m_db) {
                try {
                    const RowSet methods = SettlementMethodsInUse(*m_db);
                    for (int r = 0; r < methods.rowCount(); ++r)
                        DBLookupComboBox_JSFS->addItem(methods.text(r, u"MC"), methods.text(r, u"BM"));
                } catch (const DbError &e) {
                    ShowMessageBox(FailureText(e));
                }
            }
            row->addWidget(DBLookupComboBox_JSFS);
        }
        if (f.overdueBox) {
            m_overdue = new QCheckBox(QStringLiteral("仅汇总已过结算期单据"), boxes);
            m_overdue->setObjectName(QStringLiteral("CheckBox1"));
            row->addWidget(m_overdue);
            if (ComboBox1) {
                // The check box applies to the first two groupings only, indexes 0 and 1. It is
                // unchecked as well as hidden, because fill reads its state without looking at its
                // visibility.
                connect(ComboBox1, &QComboBox::currentIndexChanged, m_overdue, [this](int i) {
                    m_overdue->setVisible(i < 2);
                    if (i >= 2)
                        m_overdue->setChecked(false);
                });
            }
        }
        if (!f.kindItems.isEmpty()) {
            row->addWidget(new QLabel(QStringLiteral("单据类型："), boxes));
            ComboBox_DJLX = new QComboBox(boxes);
            ComboBox_DJLX->setObjectName(QStringLiteral("ComboBox_DJLX"));
            ComboBox_DJLX->setMaxVisibleItems(20);
            // The first entry stands for no restriction; fill passes on the shown text, not an
            // index or a code.
            ComboBox_DJLX->addItem(QStringLiteral("全部"));
            ComboBox_DJLX->addItems(f.kindItems);
            row->addWidget(ComboBox_DJLX);
        }
        if (f.personBoxes) {
            auto person = [&](const QString &label, const char *name) {
                row->addWidget(new QLabel(label, boxes));
                auto *box = new QComboBox(boxes);
                box->setObjectName(QString::fromLatin1(name));
                box->setMaxVisibleItems(20);
                box->setMinimumContentsLength(8);
                row->addWidget(box);
                return box;
            };
            DBLookupComboBox_ZDR = person(QStringLiteral("制单人："), "DBLookupComboBox_ZDR");
            DBLookupComboBox_SHR = person(QStringLiteral("审核人："), "DBLookupComboBox_SHR");
            DBLookupComboBox_JBR = person(QStringLiteral("经办人："), "DBLookupComboBox_JBR");
            // The first filling reads the department box, so buildPanel has to come before. Each
            // later change of department fills the three boxes again.
            fillPersonBoxes();
            if (DBLookupComboboxEh_BM)
                connect(DBLookupComboboxEh_BM, &QComboBox::currentIndexChanged, this, [this] { fillPersonBoxes(); });
        }
        if (!f.positiveFilterColumn.isEmpty()) {
            m_positiveFilter = new QCheckBox(f.positiveFilterCaption, boxes);
            m_positiveFilter->setObjectName(QStringLiteral("CheckBox1"));
            row->addWidget(m_positiveFilter);
            connect(m_positiveFilter, &QCheckBox::toggled, this, [this] { m_hooks.positiveFilterToggled(); });
        }
        if (f.thresholdBox) {
            row->addWidget(new QLabel(QStringLiteral("销量："), boxes));
            m_threshold = new QButtonGroup(boxes);
            const char *names[] = {"rb1", "rb2", "rb3"};
            const char *signs[] = {"=", "<", "<="};
            // The button ids are the positions in signs: 0 is "=", 1 is "<" and 2 is "<=". fill
            // hands the id over as thresholdMode, so the order must not change without its
            // readers.
            for (int i = 0; i < 3; ++i) {
                auto *b = new QRadioButton(QString::fromLatin1(signs[i]), boxes);
                b->setObjectName(QString::fromLatin1(names[i]));
                m_threshold->addButton(b, i);
                row->addWidget(b);
            }
            // The opening state is mode 2 with the text 0, that is "<= 0".
            m_threshold->button(2)->setChecked(true);
            Edit_XL = new QLineEdit(QStringLiteral("0"), boxes);
            Edit_XL->setObjectName(QStringLiteral("Edit_XL"));
            Edit_XL->setMaximumWidth(8 * m_w.fontMetrics().averageCharWidth() + 12);
            row->addWidget(Edit_XL);
        }
        if (f.settleBoxes) {
            CheckBox1 = new QCheckBox(QStringLiteral("未结清(未结算>0)"), boxes);
            CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
            CheckBox2 = new QCheckBox(QStringLiteral("已结清(未结算=0)"), boxes);
            CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
            row->addWidget(CheckBox1);
            row->addWidget(CheckBox2);
            if (f.exclusiveSettleBoxes) {
                // clicked is emitted for the user's clicks and not by setChecked, so clearing the
                // other box does not set off its handler. Both boxes may be off, but clicking
                // cannot leave both on.
                connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { if (on) CheckBox2->setChecked(false); });
                connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { if (on) CheckBox1->setChecked(false); });
            }
        }
        row->addStretch();
    }
    return boxes;
}

// Gives null for a definition without rankings. The button ids are the positions in def.rankings,
// and ranking() and fill report them as they are.
QGroupBox *ReportRequestBox::buildRankings(QWidget *panel)
{
    const ReportDefinition &def = m_def;

    if (def.hasRankings()) {
        RadioGroup1 = new QGroupBox(def.rankingLabel, panel);
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        auto *box = new QHBoxLayout(RadioGroup1);
        box->setContentsMargins(4, 0, 4, 0);
        m_rankings = new QButtonGroup(RadioGroup1);
        for (int i = 0; i < def.rankings.size(); ++i) {
            auto *b = new QRadioButton(def.rankings[i].item, RadioGroup1);
            b->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
            m_rankings->addButton(b, i);
            box->addWidget(b);
        }
        // A default outside the list finds no button; nothing is checked then, and checkedId gives
        // -1.
        if (QAbstractButton *b = m_rankings->button(def.defaultRanking))
            b->setChecked(true);
        connect(m_rankings, &QButtonGroup::idClicked, this, [this] { m_hooks.rankingChosen(); });
    }
    return RadioGroup1;
}

// Gives back the grid itself, or a splitter that has taken it in beside the goods list. The caller
// must place the returned widget, not the grid it passed.
QWidget *ReportRequestBox::wrapWithGoodsList(DataGrid *grid)
{
    const FrameConfig &f = m_def.frame;
    const int charWidth = qMax(6, m_w.fontMetrics().averageCharWidth());
    QWidget *results = grid;

    if (f.goodsList) {
        grid->setObjectName(QStringLiteral("DBGridEh2"));
        auto *left = new QWidget(&m_w);
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        auto *search = new QHBoxLayout;
        search->addWidget(new QLabel(QStringLiteral("器械过滤："), left));
        ComboBox_FilterItems = new QComboBox(left);
        ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
        // Filled before the signals are connected, so building the list runs no query;
        // startGoodsList does the first load.
        FillGoodsFilterItems(ComboBox_FilterItems);
        Edit_FilterContent = new QLineEdit(left);
        Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
        search->addWidget(ComboBox_FilterItems);
        search->addWidget(Edit_FilterContent);
        leftLayout->addLayout(search);
        if (f.nameMatchBox) {
            m_byName = new QCheckBox(QStringLiteral("按[器械名称]分析"), left);
            m_byName->setObjectName(QStringLiteral("CheckBox1"));
            leftLayout->addWidget(m_byName);
        }
        m_goodsGrid = AddResultGrid(left, m_goodsModel);
        m_goodsGrid->setToolTip(QStringLiteral("双击查询"));
        QList<GridColumn> goodsColumns;
        for (const ReportColumn &rc : GoodsColumns(100)) {
            GridColumn c;
            // The two columns are renamed to the fields of the goods rows: currentGoods reads BM
            // and fill reads MC from the same row set.
            c.field = rc.field == u"SPBM" ? QStringLiteral("BM") : rc.field == u"SPMC" ? QStringLiteral("MC") : rc.field;
            c.caption = rc.caption;
            // Column widths are given in characters: 10 characters at 7 pixels make 78 with the
            // margin of 8.
            c.width = rc.width * charWidth + 8;
            c.readOnly = true;
            goodsColumns << c;
        }
        m_goodsModel->setColumns(goodsColumns);
        leftLayout->addWidget(m_goodsGrid, 1);
        auto *splitter = new QSplitter(&m_w);
        splitter->addWidget(left);
        splitter->addWidget(grid);
        splitter->setStretchFactor(1, 2);
        results = splitter;
        // clear() emits textChanged, and so reloads, only when there was text. The direct call
        // covers a field that was already empty.
        connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, Edit_FilterContent, [this] {
            Edit_FilterContent->clear();
            openGoodsList();
        });
        connect(Edit_FilterContent, &QLineEdit::textChanged, this, [this] { openGoodsList(); });
        connect(m_goodsGrid, &QAbstractItemView::doubleClicked, this, [this] { m_hooks.goodsChosen(); });
    }
    return results;
}

// Fields whose widget does not exist are mostly left as the caller set them, so the request's own
// defaults stand. The dates, the grouping and the chosen conditions are written in every case.
void ReportRequestBox::fill(ReportRequest &r) const
{
    r.from = DateTimePicker1 ? DateTimePicker1->date() : m_env.workingDate;
    // Without a second picker the range is one day; without any picker it is the working date.
    r.to = DateTimePicker2 ? DateTimePicker2->date() : r.from;
    // An empty code, as from a box that was never filled, does not overwrite the department.
    if (DBLookupComboboxEh_BM && !DBLookupComboboxEh_BM->currentData().toString().isEmpty())
        r.dept = DBLookupComboboxEh_BM->currentData().toString();
    if (DBLookupComboboxEh_LB && !DBLookupComboboxEh_LB->currentData().toString().isEmpty())
        r.category = DBLookupComboboxEh_LB->currentData().toString();
    // No grouping box counts as grouping 0 here, whereas groupingIndex() gives -1 for it.
    r.grouping = ComboBox1 ? ComboBox1->currentIndex() : 0;
    r.condition = m_condition;
    if (m_rankings)
        r.ranking = m_rankings->checkedId();
    if (Edit_BJ)
        r.mark = Edit_BJ->text().trimmed();
    if (Edit_WLDW)
        r.partner = Edit_WLDW->text().trimmed();
    // Both edits are created together in buildBoxes, so testing one is enough; the same holds for
    // the two settlement boxes below.
    if (Edit_JGBM) {
        r.supervision = Edit_JGBM->text().trimmed();
        r.serial = Edit_PSID->text().trimmed();
    }
    if (CheckBox1) {
        r.openOnly = CheckBox1->isChecked();
        r.settledOnly = CheckBox2->isChecked();
    }
    if (m_goodsGrid) {
        r.goods = currentGoods();
        // The view's row is mapped to a row of the row set before reading, and the range check
        // covers a list without a current row.
        const int row = m_goodsModel->sourceRow(m_goodsGrid->currentIndex().row());
        if (row >= 0 && row < m_goodsModel->rowSet().rowCount())
            r.goodsName = m_goodsModel->rowSet().text(row, u"MC");
        r.byGoodsName = m_byName && m_byName->isChecked();
    }
    if (ComboBox_SCPH)
        r.batch = ComboBox_SCPH->currentText().trimmed();
    if (DBLookupComboBox_JSFS)
        r.method = DBLookupComboBox_JSFS->currentData().toString();
    if (DBLookupComboBox_JBR) {
        r.handler = DBLookupComboBox_JBR->currentData().toString();
        // Maker and auditor are passed by name and the handler by code. The choice of all gives an
        // empty name, but for the handler it passes kAllCode.
        auto name = [](const QComboBox *box) {
            return box->currentData().toString() == kAllCode ? QString() : box->currentText().trimmed();
        };
        r.maker = name(DBLookupComboBox_ZDR);
        r.auditor = name(DBLookupComboBox_SHR);
    }
    if (ComboBox_DJLX)
        r.kind = ComboBox_DJLX->currentText();
    if (m_overdue)
        r.overdueOnly = m_overdue->isChecked();
    if (m_threshold) {
        r.thresholdMode = m_threshold->checkedId();
        r.threshold = Edit_XL->text().trimmed();
    }
    r.conditionItems = m_conditionItems;
    r.conditionRows = m_conditionRows;
}
// Call it after wrapWithGoodsList, which creates the grid. The signal is connected after the first
// load because openGoodsList fills the batch box itself, which would otherwise happen twice.
void ReportRequestBox::startGoodsList()
{
    if (m_goodsGrid) {
        openGoodsList();
        connect(m_goodsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { fillBatchBox(); });
    }
}

// FillCodeBox only appends, so a second call would list the categories twice.
void ReportRequestBox::fillCategoryBox()
{
    if (m_db && DBLookupComboboxEh_LB)
        FillCodeBox(DBLookupComboboxEh_LB, OpenReportCategoryList(*m_db));
}

void ReportRequestBox::chooseOpeningGrouping()
{
    if (ComboBox1) {
        // The definition may turn its default grouping into another index through openingGrouping;
        // otherwise the default is used directly.
        ComboBox1->setCurrentIndex(m_def.openingGrouping ? m_def.openingGrouping(m_def.defaultGrouping) : m_def.defaultGrouping);
        // activated comes only from the user's choice, so setting the index from code, as above or
        // in the button handler, does not call the hook through this connection.
        connect(ComboBox1, &QComboBox::activated, this, [this] { m_hooks.groupingChosen(); });
    }
}

// Text that Decimal cannot read, such as "abc", becomes 0 in the edit itself, so the user sees the
// value used. It has to run before fill, which passes the text on without checking it.
void ReportRequestBox::normalizeThreshold()
{
    if (Edit_XL) {
        bool ok = false;
        Decimal::fromString(Edit_XL->text().trimmed(), &ok);
        if (!ok)
            Edit_XL->setText(QStringLiteral("0"));
    }
}

bool ReportRequestBox::groupingChosen() const
{
    return ComboBox1 && ComboBox1->currentIndex() >= 0;
}

// -1 means either no grouping box or a box without a current entry.
int ReportRequestBox::groupingIndex() const
{
    return ComboBox1 ? ComboBox1->currentIndex() : -1;
}

QString ReportRequestBox::groupingText() const
{
    return ComboBox1 ? ComboBox1->currentText() : QString();
}

void ReportRequestBox::applyGroupingPeriod()
{
    if (ComboBox1) {
        const int i = ComboBox1->currentIndex();
        // Only a grouping that names a period changes the dates, and only where a period box
        // exists, that is in a report with a date range.
        if (i >= 0 && i < m_def.groupings.size() && !m_def.groupings[i].period.isEmpty() && ComboBox_sd) {
            ComboBox_sd->setCurrentText(m_def.groupings[i].period);
            ApplyPeriod(m_def.groupings[i].period, DateTimePicker1, DateTimePicker2);
        }
    }
}

bool ReportRequestBox::positiveFilterOn() const
{
    return m_positiveFilter && m_positiveFilter->isChecked();
}

int ReportRequestBox::ranking() const
{
    return m_rankings ? m_rankings->checkedId() : -1;
}

QDate ReportRequestBox::firstDate() const
{
    return DateTimePicker1 ? DateTimePicker1->date() : QDate();
}

// The dates come from the caller, while the other texts are read from the widgets at the time of
// the call. Call it when the run starts if the print must match that run.
ReportRunTexts ReportRequestBox::runTexts(const QString &fromText, const QString &toText) const
{
    ReportRunTexts texts{fromText, toText, ComboBox1 ? ComboBox1->currentText() : QString(),
                         DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentText() : QString(), m_partnerData};
    // Here the dates now in the pickers replace the caller's; with a single picker both texts show
    // its date.
    if (m_def.frame.pickerPrintDates && DateTimePicker1) {
        texts.from = DateText(DateTimePicker1->date());
        texts.to = DateText(DateTimePicker2 ? DateTimePicker2->date() : DateTimePicker1->date());
    }
    // A variable is entered only when its widget exists. The calls below still need their own null
    // tests, because the text argument is evaluated before this check.
    auto box = [&](const char *variable, const QWidget *widget, const QString &text) {
        if (widget)
            texts.boxes.insert(QString::fromUtf8(variable), text);
    };
    box("单据类型", ComboBox_DJLX, ComboBox_DJLX ? ComboBox_DJLX->currentText() : QString());
    box("结算方式", DBLookupComboBox_JSFS, DBLookupComboBox_JSFS ? DBLookupComboBox_JSFS->currentText() : QString());
    box("经办人", DBLookupComboBox_JBR, DBLookupComboBox_JBR ? DBLookupComboBox_JBR->currentText() : QString());
    box("制单人", DBLookupComboBox_ZDR, DBLookupComboBox_ZDR ? DBLookupComboBox_ZDR->currentText() : QString());
    box("审核人", DBLookupComboBox_SHR, DBLookupComboBox_SHR ? DBLookupComboBox_SHR->currentText() : QString());
    box("往来单位", stWLDW, stWLDW ? stWLDW->text() : QString());
    return texts;
}

void ReportRequestBox::chooseConditions()
{
    if (!m_db || m_def.frame.conditionCode.isEmpty())
        return;
    RunGuarded([this] {
        // A journal offers the common items of its own columns.
        QList<ResultColumn> columns;
        // The dialog gets either the report's own columns with an empty code, or the condition
        // code with no columns. The test at the top still requires a code in both cases.
        if (m_def.frame.resultConditions)
            for (const ReportColumn &c : m_def.columns)
                columns << ResultColumn{c.caption, c.field};
        TFormCX_TJ dialog(&m_w, *m_db, m_def.frame.resultConditions ? QString() : m_def.frame.conditionCode, columns);
        // The override cursor is lifted so that the dialog shows the normal pointer, and the wait
        // cursor is set again for the rest of the guarded call.
        QApplication::restoreOverrideCursor();
        const bool accepted = dialog.exec() == QDialog::Accepted;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Cancelling keeps the earlier conditions. The three values are replaced together because
        // fill passes them on as one set.
        if (accepted) {
            m_condition = dialog.condition();
            m_conditionItems = dialog.items();
            m_conditionRows = dialog.conditions();
        }
    });
}
// Entries are chosen only where the box has them: an empty, all or unknown value leaves the
// department and person boxes as they are. The dates are taken only by a window with both pickers.
void ReportRequestBox::takeFilters(const ReportRequest &filters)
{
    if (DateTimePicker1 && DateTimePicker2) {
        DateTimePicker1->setDate(filters.from);
        DateTimePicker2->setDate(filters.to);
    }
    auto choose = [](QComboBox *box, const QString &code) {
        if (box && !code.isEmpty() && code != kAllCode) {
            const int i = box->findData(code);
            if (i >= 0)
                box->setCurrentIndex(i);
        }
    };
    auto chooseText = [](QComboBox *box, const QString &text) {
        if (box && !text.isEmpty() && text != kAllCode) {
            const int i = box->findText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
        }
    };
    // The department has to come first: changing it refills the person boxes and sets them back to
    // all, which would undo the three choices below.
    choose(DBLookupComboboxEh_BM, filters.dept);
    choose(DBLookupComboBox_JBR, filters.handler);
    // Maker and auditor are looked up by text because fill passes their names, not their codes.
    chooseText(DBLookupComboBox_ZDR, filters.maker);
    chooseText(DBLookupComboBox_SHR, filters.auditor);
    if (DBLookupComboBox_JSFS) {
        // Unlike the boxes above, this one is always set: an empty or unknown method goes back to
        // the first entry, the choice of all.
        const int i = DBLookupComboBox_JSFS->findData(filters.method.isEmpty() ? kAllCode : filters.method);
        DBLookupComboBox_JSFS->setCurrentIndex(qMax(0, i));
    }
}
// Gives false when the report has no partner box. The name is set along with the code, so
// Edit_WLDWExit finds it filled and does no lookup.
bool ReportRequestBox::takePartner(const QString &code, const QString &name)
{
    if (!Edit_WLDW)
        return false;
    Edit_WLDW->setText(code);
    stWLDW->setText(name);
    return true;
}
void ReportRequestBox::applyPeriod(const QString &period)
{
    if (!DateTimePicker1 || !DateTimePicker2)
        return;
    if (ComboBox_sd) {
        // The box's signals are blocked so that nothing connected to it reacts; the dates are set
        // once, by the call below.
        const QSignalBlocker block(ComboBox_sd);
        ComboBox_sd->setCurrentText(period);
    }
    ApplyPeriod(period, DateTimePicker1, DateTimePicker2);
}
void ReportRequestBox::Edit_WLDWExit()
{
    // A name beside the edit means the code is already resolved. This keeps editingFinished, which
    // comes on Enter and again on leaving the field, from repeating the lookup.
    if (!Edit_WLDW || !m_db || Edit_WLDW->text().trimmed().isEmpty() || !stWLDW->text().isEmpty())
        return;
    RunGuarded([this] {
        RowSet partner;
        if (!FillPartnerFromText(*m_db, Edit_WLDW, stWLDW, partner, m_def.frame.partnerInUseOnly,
                                 m_def.frame.partnerByPhone, m_def.frame.partnerNotFound))
            return;
        // Assigned after the lookup, because any change to the edit's text during it clears this
        // data. The two numbers are joined with a space, and runTexts hands all three values to
        // the print.
        m_partnerData = {{QStringLiteral("地址"), partner.text(0, u"DZ")},
                         {QStringLiteral("电话"), partner.text(0, u"DH") + u' ' + partner.text(0, u"SJ")},
                         {QStringLiteral("联系人"), partner.text(0, u"LXR")}};
    });
}
void ReportRequestBox::btWLDWClick()
{
    QString code, name;
    if (Edit_WLDW && ChoosePartner(m_def.frame.partnerKind, code, name)) {
        // A changed code clears the partner data through textChanged. The name can be set
        // afterwards because setText does not emit textEdited, which would clear it.
        Edit_WLDW->setText(code);
        stWLDW->setText(name);
    }
}
void ReportRequestBox::fillPersonBoxes()
{
    if (!m_db)
        return;
    // Without a department box the list is not narrowed; the all code is turned into an empty
    // department for the query.
    const QString dept = DBLookupComboboxEh_BM ? DBLookupComboboxEh_BM->currentData().toString() : kAllCode;
    RowSet employees;
    try {
        employees = OpenEmployeeList(*m_db, CurrentLogin(), dept == kAllCode ? QString() : dept, QString(), true);
    } catch (const DbError &e) {
        // After the message the rows are still empty, so the boxes are rebuilt with only the
        // choice of all.
        ShowMessageBox(FailureText(e));
    }
    for (QComboBox *box : {DBLookupComboBox_ZDR, DBLookupComboBox_SHR, DBLookupComboBox_JBR}) {
        // Signals are held back while the box is emptied and refilled, so no handler sees the
        // states in between.
        const QSignalBlocker block(box);
        box->clear();
        FillCodeBox(box, employees);
        // Makes sure the all entry exists, so the lookup on the next line finds it. A refill
        // therefore drops the earlier choice of person.
        if (box->findData(kAllCode) < 0)
            box->insertItem(0, kAllName, kAllCode);
        box->setCurrentIndex(box->findData(kAllCode));
    }
}
void ReportRequestBox::openGoodsList()
{
    if (!m_goodsGrid || !m_db)
        return;
    RunGuarded([this] {
        m_goodsModel->setRowSet(OpenGoodsList(*m_db, ComboBox_FilterItems->currentText(), Edit_FilterContent->text(),
                                              m_env.maySeeAllGoods));
        // The first row becomes current, so that currentGoods has a result right after loading.
        if (m_goodsModel->rowCount() > 0)
            m_goodsGrid->setCurrentIndex(m_goodsModel->index(0, 0));
    });
    // Called directly because an empty goods list makes no row current and sends no signal; the
    // batches of the previous goods would otherwise remain.
    fillBatchBox();
}
// The code of the current goods, or an empty string without a goods list or a current row;
// fillBatchBox takes the empty string as nothing to list.
QString ReportRequestBox::currentGoods() const
{
    if (!m_goodsGrid)
        return {};
    const int row = m_goodsModel->sourceRow(m_goodsGrid->currentIndex().row());
    return row >= 0 && row < m_goodsModel->rowSet().rowCount() ? m_goodsModel->rowSet().text(row, u"BM") : QString();
}
void ReportRequestBox::fillBatchBox()
{
    if (!ComboBox_SCPH || !m_db)
        return;
    // Cleared before the goods are checked, so without current goods the box stays empty.
    ComboBox_SCPH->clear();
    const QString goods = currentGoods();
    if (goods.isEmpty())
        return;
    RunGuarded([&] {
        // A definition with its own batchItems supplies the whole list, so the entry for all is
        // added only in the other case.
        if (m_def.batchItems) {
            ComboBox_SCPH->addItems(m_def.batchItems(*m_db, goods));
        } else {
            ComboBox_SCPH->addItem(QStringLiteral("全部"));
            ComboBox_SCPH->addItems(SoldBatches(*m_db, goods));
        }
        // Adding items to an empty box makes the first one current. The choice and the text are
        // reset, so fill passes an empty batch until the user picks or types one.
        ComboBox_SCPH->setCurrentIndex(-1);
        ComboBox_SCPH->setEditText(QString());
    });
}
} // namespace meddesk
