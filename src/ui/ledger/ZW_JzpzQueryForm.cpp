/*
 * Lists vouchers by word and audit state, opens one from its ID cell and prints them one after
 * another. The report frame does the querying: addOwnRequest adds the two filters to its request,
 * and afterRun sets up the result columns. The print format is resolved when the window opens and
 * again after the format setup, and tbPrintClick uses the stored result. The print call itself
 * sits in a slot shared by all windows of this class.
 */
#include "ui/ledger/ZW_JzpzQueryForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "ledger/LedgerReports.h"
#include "services/FailureReason.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/OpenDJForm.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

namespace meddesk {

namespace {

// The function-local static is created on first use and holds the default call to PrintDocument
// until setVoucherPrint replaces it.
TFormZW_JzpzQuery::VoucherPrintCall &PrintSlot()
{
    static TFormZW_JzpzQuery::VoucherPrintCall call = [](QWidget *parent, Connection &db, const ResolvedPrintFormat &format,
                                                         const RowSet &header, const RowSet &lines, const Decimal &total,
                                                         const PrintContext &ctx) {
        return PrintDocument(parent, db, format, header, lines, QStringLiteral("记帐凭证"), total, ctx);
    };
    return call;
}

} // namespace

// Returns the call that was in place so that the caller can restore it. The new one must hold a
// target, since invoking an empty std::function throws.
TFormZW_JzpzQuery::VoucherPrintCall TFormZW_JzpzQuery::setVoucherPrint(VoucherPrintCall call)
{
    VoucherPrintCall previous = PrintSlot();
    PrintSlot() = std::move(call);
    return previous;
}

TFormZW_JzpzQuery::TFormZW_JzpzQuery(Connection *db, QWidget *parent) : ReportWindow(VoucherQueryReport(), db, parent)
{
    // The voucher print replaces the frame's table print.
    if (auto *print = toolBar()->findChild<QToolButton *>(QStringLiteral("tbPrint"))) {
        // Removes every receiver of the click, so it has to come before the connect below;
        // otherwise one click would also start the frame's table print.
        disconnect(print, &QToolButton::clicked, nullptr, nullptr);
        connect(print, &QToolButton::clicked, this, &TFormZW_JzpzQuery::tbPrintClick);
    }
    connect(InsertBarButton(toolBar(), QStringLiteral("tbPrint"), QStringLiteral("tbPrintFormat"), QStringLiteral("格式[&G]")),
            &QToolButton::clicked, this, &TFormZW_JzpzQuery::tbPrintFormatClick);

    auto *boxes = new QWidget(this);
    auto *row = new QHBoxLayout(boxes);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("凭证字："), boxes));
    m_word = new QComboBox(boxes);
    m_word->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a word outside the list can be typed as well; the blank first entry leaves
    // voucherWord empty.
    m_word->setEditable(true);
    m_word->addItems({QString(), QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    m_word->setCurrentIndex(0);
    row->addWidget(m_word);
    auto *states = new QGroupBox(QStringLiteral("凭证状态"), boxes);
    states->setObjectName(QStringLiteral("RadioGroup1"));
    auto *stateRow = new QHBoxLayout(states);
    m_state = new QButtonGroup(states);
    const QString captions[] = {QStringLiteral("全部"), QStringLiteral("已审核"), QStringLiteral("未审核")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(captions[i], states);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The button ids 0, 1 and 2 are the values addOwnRequest sends as auditState, so the order
        // of the captions matters.
        m_state->addButton(b, i);
        stateRow->addWidget(b);
    }
    m_state->button(0)->setChecked(true);
    row->addWidget(states);
    row->addStretch(1);
    // Position 2 counts the items the frame has already put into its layout, so a change there
    // moves this row.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(2, boxes);

    connect(grid(), &DataGrid::editButtonClicked, this, [this](int r, int) { openVoucher(r); });
    // A virtual call made while the base class is being constructed cannot reach this override, so
    // the columns are set up once here.
    afterRun();
    LoadPrintFormat();
}

// Clears the old format first. Without a connection it stays empty, and tbPrintClick then does
// nothing.
void TFormZW_JzpzQuery::LoadPrintFormat()
{
    m_voucherFormat = {};
    if (env().db)
        m_voucherFormat = DocPrintFormatFile(*env().db, QStringLiteral("JZPZ"), PrintUserFromLogin(CurrentLogin()));
}

void TFormZW_JzpzQuery::addOwnRequest(ReportRequest &r) const
{
    r.voucherWord = m_word ? m_word->currentText().trimmed() : QString();
    // checkedId is -1 when no button is checked; qMax turns that into 0, the id of the first
    // button.
    r.auditState = m_state ? qMax(0, m_state->checkedId()) : 0;
}

// Finds columns by field name, so their order does not matter and an absent one is skipped. The ID
// button is what leads to openVoucher.
void TFormZW_JzpzQuery::afterRun()
{
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QString field = model()->column(c).field;
        if (field == u"ID")
            model()->updateColumn(c, [](GridColumn &col) {
                col.editButton = true;
                col.editButtonAlways = true;
            });
        else if (field == u"SH")
            model()->updateColumn(c, [](GridColumn &col) { col.checkBox = true; });
        else if (field == u"RQ")
            model()->updateColumn(c, [](GridColumn &col) { col.displayFormat = QStringLiteral("YYYY/MM/DD"); });
    }
    // The columns were changed in the model, so the grid is brought into line once after the loop.
    grid()->syncColumns();
}

QString TFormZW_JzpzQuery::reportTitle() const
{
    return QStringLiteral("记帐凭证清单");
}

// Takes a grid row and maps it to the row set, as the two can differ. A row outside the set or an
// empty ID opens nothing.
void TFormZW_JzpzQuery::openVoucher(int row)
{
    const int source = model()->sourceRow(row);
    const RowSet &rows = model()->rowSet();
    if (source < 0 || source >= rows.rowCount())
        return;
    const QString id = rows.text(source, u"ID");
    if (!id.isEmpty())
        OpenDJ(QStringLiteral("记帐凭证"), id);
}

void TFormZW_JzpzQuery::tbPrintFormatClick()
{
    if (!env().db)
        return;
    ShowPrintFormatSetup(this, *env().db, QStringLiteral("DJ"), QStringLiteral("JZPZ"), PrintUserFromLogin(CurrentLogin()));
    LoadPrintFormat();
}

// Prints from the current row to the end of the list, asking before each voucher after the first.
// Without a connection, a format file or rows it returns silently.
void TFormZW_JzpzQuery::tbPrintClick()
{
    if (!env().db || m_voucherFormat.file.isEmpty() || model()->rowCount() == 0)
        return;
    if (IsDocRightDenied(QStringLiteral("JZPZ"), QStringLiteral("Print")))
        return;
    // Rows arrive in batches and rowCount covers only those fetched so far, so the rest is fetched
    // before the loop relies on it.
    while (model()->canFetchMore())
        model()->fetchMore();
    const PrintContext ctx = PrintContextFromLogin(CurrentLogin());
    // Without a current cell the row is -1, and printing starts at the first row.
    int row = qMax(0, grid()->currentIndex().row());
    int printed = 0;
    bool stopped = false;
    // Painting is held back while the cursor moves along; both ways out below must switch it on
    // again.
    grid()->setUpdatesEnabled(false);
    try {
        for (; row < model()->rowCount(); ++row) {
            if (printed > 0
                && ShowMessageBox(QStringLiteral("继续打印下一张凭证吗?"), kPromptCaptionColon, mb::QuestionYesDefault) != IdYes) {
                // Steps back to the last printed voucher: starting at row 3, row is 4 when the
                // question comes, and a refusal leaves the cursor on 3.
                --row;
                stopped = true;
                break;
            }
            grid()->setCurrentIndex(model()->index(row, 0));
            const VoucherPrint v = ReadVoucherForPrint(*env().db, model()->rowSet().text(model()->sourceRow(row), u"ID"));
            PrintSlot()(this, *env().db, m_voucherFormat, v.header, v.lines, v.total, ctx);
            ++printed;
        }
    } catch (const std::exception &e) {
        grid()->setUpdatesEnabled(true);
        ShowMessageBox(FailureText(e));
        return;
    }
    // After a full pass row equals rowCount, so with 10 rows the bound brings 10 back to 9, the
    // last row.
    grid()->setCurrentIndex(model()->index(qBound(0, row, model()->rowCount() - 1), 0));
    grid()->setUpdatesEnabled(true);
    // A single voucher ends without a message, and so does a run the user stopped.
    if (!stopped && printed >= 2)
        ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
}

} // namespace meddesk
