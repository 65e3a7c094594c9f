/*
 * Lists the documents of one approval kind for a period and department and opens them for review.
 * CreateForKind looks up the kind, whose column list shapes the grid, and the constructor ends by
 * loading the list. The review button and a double-click both go through btCheckClick, which opens
 * the review window for the current document and then reads the list again.
 */
#include "ui/reports/CheckCenterForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ListRoutines.h"
#include "services/ReviewWindowRegistry.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ReportWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

// An unknown kind throws before any widget is made, so a window cannot exist without its kind. The
// caller has to be ready for std::invalid_argument.
TFormCheckCenter *TFormCheckCenter::CreateForKind(QWidget *owner, const QString &reviewCaption, const QString &title,
                                                  const QString &kind, Connection *db)
{
    const CheckKind *k = FindCheckKind(kind);
    if (!k)
        throw std::invalid_argument("no approval kind " + kind.toStdString());
    return new TFormCheckCenter(owner, *k, reviewCaption, title, db);
}

TFormCheckCenter::TFormCheckCenter(QWidget *owner, const CheckKind &kind, const QString &reviewCaption,
                                   const QString &title, Connection *db)
    : QWidget(owner), m_kind(kind), m_db(db ? db : AccountConnection()), m_env(ReportEnvFromLogin(m_db, CurrentLogin()))
{
    setObjectName(QStringLiteral("FormCheckCenter"));
    setWindowTitle(title);
    resize(1000, 600);

    auto *top = new QHBoxLayout;
    const QDate working = m_env.workingDate;
    // The period starts on 1 January of the working year: a working date of 17 May 2024 gives 1
    // January to 17 May 2024.
    const PeriodBoxes period = AddPeriodBoxes(this, top, QStringLiteral("日期范围："), QDate(working.year(), 1, 1), working);
    DateTimePicker1 = period.from;
    DateTimePicker2 = period.to;
    ComboBox_sd = period.period;
    DBLookupComboboxEh_BM = AddDepartmentBox(this, top, m_db);
    auto addButton = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        top->addWidget(b);
        return b;
    };
    connect(addButton("btRetrieve", QStringLiteral("汇总[&S]")), &QPushButton::clicked, this,
            &TFormCheckCenter::btRetrieveClick);
    btCheck = addButton("btCheck", QStringLiteral("审核[&A]"));
    // The caller's caption replaces the one given at creation, so the button can name the step of
    // its kind.
    btCheck->setText(reviewCaption);
    connect(btCheck, &QPushButton::clicked, this, &TFormCheckCenter::btCheckClick);
    connect(addButton("btExit", QStringLiteral("退出[&E]")), &QPushButton::clicked, this, &QWidget::close);
    top->addStretch();

    m_grid = AddResultGrid(this, m_model);
    const int charWidth = qMax(6, fontMetrics().averageCharWidth());
    QList<GridColumn> columns;
    for (const CheckColumn &cc : kind.columns) {
        GridColumn c;
        c.field = cc.field;
        c.caption = cc.caption;
        c.readOnly = true;
        if (cc.amount) {
            c.kind = ColumnKind::Decimal;
            c.decimals = 2;
            c.displayFormat = QStringLiteral("0.00");
        } else if (cc.field == u"RQ") {
            c.kind = cc.withTime ? ColumnKind::DateTime : ColumnKind::Date;
        }
        c.visible = !(m_env.hideCost && kind.costColumns.contains(cc.field));
        // A Chinese character is about two average characters wide, so the caption length is
        // doubled, plus 2, with a minimum of 8. A caption of four characters gives 10 units, one
        // of two gives 6 and is raised to 8.
        c.width = qMax(8, static_cast<int>(cc.caption.size()) * 2 + 2) * charWidth;
        columns << c;
    }
    m_model->setColumns(columns);
    m_grid->syncColumns();
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { btCheckClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);

    btRetrieveClick();
}

// Reads the list for the dates and department in the boxes. If the read fails with a DbError, the
// rows already shown stay, because setRowSet is not reached.
void TFormCheckCenter::btRetrieveClick()
{
    if (!m_db)
        return;
    QString dept = DBLookupComboboxEh_BM->currentData().toString();
    // An empty department code means no choice and is sent as kAllCode.
    if (dept.isEmpty())
        dept = kAllCode;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->setRowSet(ReadCheckList(*m_db, m_kind, m_env, DateTimePicker1->date(), DateTimePicker2->date(), dept));
        ApplyGridLayout(m_grid);
        // The constructor hid the cost columns already; it is repeated after ApplyGridLayout so
        // that the layout cannot leave them visible.
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (m_env.hideCost && m_kind.costColumns.contains(m_model->column(c).field))
                m_grid->setColumnVisible(c, false);
    } catch (const DbError &e) {
        // The wait cursor is removed before the message, so the user does not face a box with a
        // busy pointer. The return keeps it from being restored a second time below.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(FailureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFormCheckCenter::btCheckClick()
{
    if (m_model->rowCount() == 0)
        return;
    QModelIndex current = m_grid->currentIndex();
    // With rows but no current cell, the first row is taken.
    const int row = current.isValid() ? current.row() : 0;
    const QString number = m_model->value(row, m_model->columnOf(QStringLiteral("ID"))).toString();
    if (number.isEmpty())
        return;
    OpenReviewWindow(m_kind.kind, number);
    // The review may have changed which documents belong in the list, so it is read again whatever
    // the outcome.
    btRetrieveClick();
}

void TFormCheckCenter::keyPressEvent(QKeyEvent *event)
{
    // Enter moves the focus on like Tab; a key not used for that goes to the base class.
    if (EnterAsTab(this, event))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace meddesk
