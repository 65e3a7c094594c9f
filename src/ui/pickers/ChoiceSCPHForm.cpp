/*
 * Shows the stock batches of one device and hands back the one the user takes. The list is queried
 * once in the constructor and is read-only; each row is coloured by its expiry against the
 * reference date given by the caller. The button, a double click and the Enter and plus keys all
 * lead to choose(), which leaves the decision to TakeBatchRow. The dialog closes with a result
 * only when the row is taken, and the caller then reads choice().
 */
#include "ui/pickers/ChoiceSCPHForm.h"
#include "ui/kit/DialogKeys.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DialogColumns.h"
#include "ui/kit/GridRoutines.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

QColor colourOf(ExpiryColour c)
{
    switch (c) {
    case ExpiryColour::Red:
        return Qt::red;
    case ExpiryColour::Lime:
        return QColor(0, 255, 0);
    case ExpiryColour::Green:
        return QColor(0, 128, 0);
    case ExpiryColour::Blue:
        return Qt::blue;
    case ExpiryColour::None:
        break;
    }
    // None ends up here and yields an invalid QColor, which stands for no colour of its own.
    return {};
}

QLabel *swatch(QWidget *parent, const QColor &colour, const QString &text)
{
    auto *l = new QLabel(text, parent);
    // A child label does not paint its own background by default, so without this the Window
    // colour set below would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    l->setPalette(p);
    return l;
}

} // namespace

TFormChoiceSCPH::TFormChoiceSCPH(QWidget *owner, Connection &db, const QString &dept, const QString &store,
                                 const QString &device, const QString &docKind, const QDate &reference)
    : QDialog(owner), m_db(db), m_device(device), m_docKind(docKind), m_reference(reference)
{
    // Enter chooses the batch (keyPressEvent), it does not move on.
    setProperty(kOwnEnterProperty, true);
    // The name must be set before ApplyGridLayout and the column settings, because both receive
    // objectName().
    setObjectName(QStringLiteral("FormChoiceSCPH"));
    setWindowTitle(QStringLiteral("<<生产批号>>选择"));
    m_model = new GridModel(this);
    m_model->setReadOnly(true);
    m_model->setInsertAllowed(false);
    m_model->setRowSet(OpenBatchList(db, dept, store, device));
    auto date = [](const QString &f, const QString &c) {
        GridColumn g = MakeColumn(f, c, 80, true);
        g.displayFormat = QStringLiteral("YYYY/MM/DD");
        return g;
    };
    GridColumn scph = MakeColumn(QStringLiteral("SCPH"), QStringLiteral("生产批号"), 100, true);
    // The footer counts the batches in this column and adds up the quantities under KCSL; it
    // appears because setFooterVisible is switched on below.
    scph.footer.kind = GridFooterCell::Count;
    GridColumn kcsl = MakeColumn(QStringLiteral("KCSL"), QStringLiteral("数量"), 70, true);
    kcsl.footer.kind = GridFooterCell::Sum;
    m_model->setColumns({scph, date(QStringLiteral("SCRQ"), QStringLiteral("生产日期")),
                         date(QStringLiteral("YXQZ"), QStringLiteral("有效期至")),
                         MakeColumn(QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 90, true),
                         MakeColumn(QStringLiteral("PSID"), QStringLiteral("产品序列号"), 100, true),
                         MakeColumn(QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 110, true), kcsl,
                         MakeColumn(QStringLiteral("CKMC"), QStringLiteral("仓库"), 90, true)});
    // The row style keeps running after the constructor has returned, so it holds its own copy of
    // the date rather than a reference to the caller's.
    const QDate ref = reference;
    m_model->setRowStyle([ref](const RowSet &rows, int r) {
        GridRowStyle s;
        // Nearness of expiry is worked out from the shelf life YXQX, the expiry date YXQZ and the
        // reference date, not from today's date.
        s.foreground = colourOf(BatchExpiryColour(static_cast<int>(rows.integer(r, u"YXQX")),
                                                  RowDate(rows, r, QStringLiteral("YXQZ")), ref));
        return s;
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFooterVisible(true);
    m_grid->installEventFilter(this);
    ApplyGridLayout(m_grid, objectName());
    // Starting on the first row lets Enter choose at once, since choose() does nothing without a
    // valid current index. An empty list has no current row.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));

    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("近效期警示色："), this));
    // The three swatches repeat the Lime, Green and Blue values of colourOf, so a colour changed
    // there must be changed here too. Red has no swatch.
    legend->addWidget(swatch(this, QColor(0, 255, 0), QStringLiteral("< 60天")));
    legend->addWidget(swatch(this, QColor(0, 128, 0), QStringLiteral("<90天")));
    legend->addWidget(swatch(this, Qt::blue, QStringLiteral("<180天")));
    legend->addStretch();
    auto *ok = new QPushButton(QStringLiteral("选中(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto *columns = new QPushButton(QStringLiteral("表栏[&B]"), this);
    columns->setObjectName(QStringLiteral("btColumns"));
    auto *exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    for (QPushButton *b : {ok, columns, exit}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // click one of them instead of choosing the batch.
        b->setAutoDefault(false);
        legend->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(legend);
    resize(760, 360);

    connect(ok, &QPushButton::clicked, this, &TFormChoiceSCPH::choose);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(columns, &QPushButton::clicked, this, [this] { ShowColumnSettings(m_grid, objectName()); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceSCPH::choose);
}

void TFormChoiceSCPH::choose()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    QString refusal;
    BatchChoice c;
    // The grid row is mapped to its row in the RowSet first, as TakeBatchRow reads the RowSet
    // directly. The result goes into the local c, so a row that is not taken leaves m_choice
    // alone.
    const BatchTake take = TakeBatchRow(m_db, m_model->rowSet(), m_model->sourceRow(current.row()), m_device, m_docKind,
                                        m_reference, CurrentLogin().AllowNegativeStock, c, refusal);
    if (take == BatchTake::Refused) {
        ShowMessageBox(refusal, kPromptCaptionColon, mb::Warning);
        return;
    }
    // Any other outcome short of Taken keeps the dialog open without a message.
    if (take != BatchTake::Taken)
        return;
    // The choice is stored before accept(), so it is ready when the caller regains control.
    m_choice = c;
    accept();
}

bool TFormChoiceSCPH::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // Returning true ends the event here. Otherwise the grid could pass the key on to the
            // dialog's keyPressEvent, and choose() would run a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormChoiceSCPH::keyPressEvent(QKeyEvent *event)
{
    // Serves the same keys when the focus is outside the grid. The rest goes to QDialog, which
    // keeps Escape working as cancel.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Plus:
        choose();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace meddesk
