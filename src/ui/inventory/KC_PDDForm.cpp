/*
 * Runs the stocktake window, whose lines hold a book quantity, a counted quantity and the
 * difference. Lines are generated from the preparation table or from book stock, or entered one by
 * one; the goods, batch and serial paths read StocktakeStockRows and pass the result to
 * FillCountFromStockRow. Code that replaces or adds lines edits document().lines directly, then
 * reloads the grid and refreshes the totals. The extra panel's edit buttons follow isEditable(),
 * and its verify box is mirrored in document().state. The difference footers sum the selected
 * lines only.
 */
#include "ui/inventory/KC_PDDForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "documents/inventory/Stocktake.h"
#include "services/FailureReason.h"
#include "services/GspChecks.h"
#include "services/LineArithmetic.h"
#include "services/ListRoutines.h"
#include "ui/inventory/KC_LPMXForm.h"
#include "ui/inventory/KC_PdzbbForm.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentLineEditor.h"
#include "ui/kit/InputPSID2Form.h"
#include "ui/kit/PickerOpeners.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("PDD");

StockWindowTerms StocktakeTerms()
{
    StockWindowTerms t;
    t.objectName = QStringLiteral("TFormKC_PDD");
    t.personCaption = QStringLiteral("库管员：");
    return t;
}

RowSet DepartmentsWithoutSections(DocumentWindow &w)
{
    return OpenDepartmentList(w.connection(), CurrentLogin(), true, true, false);
}

DocumentWindowDeclaration StocktakeDeclaration()
{
    // Starts from the declaration shared by the stock windows and overrides what a count needs
    // differently, so a change to the shared one reaches this window too, except where it is
    // overwritten below.
    DocumentWindowDeclaration d = StockWindowDeclaration(StocktakeKind(), StocktakeTerms());
    using F = GridFooterCell;
    // The assignment drops the shared column list; the count's own columns are then appended after
    // the device columns.
    d.columns = DeviceLineColumns(true);
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true, true},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80, true, false, F::None, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("ZMSL"), QStringLiteral("帐面数量"), 70},
        {QStringLiteral("SPSL"), QStringLiteral("实盘数量"), 70, true},
        {QStringLiteral("SL"), QStringLiteral("盈亏数量"), 70, false, false, F::Text},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 60, true},
        {QStringLiteral("JE"), QStringLiteral("盈亏金额"), 70, true, false, F::Text},
        {QStringLiteral("KCJE"), QStringLiteral("库存金额"), 70},
        {QStringLiteral("MJPH"), QStringLiteral("灭菌批号"), 80},
        {QStringLiteral("MJRQ"), QStringLiteral("灭菌日期"), 80, true},
        {QStringLiteral("MJXQ"), QStringLiteral("灭菌效期"), 80, false, false, F::None, true},
        {QStringLiteral("PSID"), QStringLiteral("产品序列号"), 90, false, true},
        {QStringLiteral("JGBM"), QStringLiteral("电子监管码"), 90, false, false, F::None, true},
        {QStringLiteral("HWBH"), QStringLiteral("货位编号"), 70, true},
        {QStringLiteral("FLAG"), QStringLiteral("选择"), 40, true},
    };
    // Only the department field gets this narrower list; the other header fields keep their
    // choices.
    for (DocumentHeaderField &f : d.headerFields)
        if (f.column == u"BMBM")
            f.choices = DepartmentsWithoutSections;
    d.barcodeBox = false;
    d.goodsPickerInStock = false;
    d.takeBatchesOnQuantity = false;
    d.batchPickerIncoming = true;
    d.totals = {{QStringLiteral("SL"), QStringLiteral("ZSL"), QStringLiteral("总数量")},
                {QStringLiteral("JE"), QStringLiteral("ZJE"), QStringLiteral("总金额")}};
    return d;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter from pressing the button when the window sits in a dialog, where push buttons
    // are auto-default from the start.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFormKC_PDD::TFormKC_PDD(QWidget *parent) : StockDocumentWindow(StocktakeDeclaration(), StocktakeTerms(), parent)
{
    // The selection column ticks; the difference footers show the selected lines' sums.
    if (const int flag = lineModel()->columnOf(QStringLiteral("FLAG")); flag >= 0)
        lineModel()->updateColumn(flag, [](GridColumn &c) { c.checkBox = true; });

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("StocktakePanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    auto *way1 = new QGroupBox(QStringLiteral("盘点方式一"), panel);
    way1->setObjectName(QStringLiteral("GroupBox1"));
    auto *way1Row = new QHBoxLayout(way1);
    QPushButton *pdzbb = Button(way1, "btPdzbb", QStringLiteral("<1> 登记盘点准备表"));
    QPushButton *gen1 = Button(way1, "btGenerate1", QStringLiteral("<2> 根据盘点准备表生成盘点单明细"));
    way1Row->addWidget(pdzbb);
    way1Row->addWidget(gen1);
    row->addWidget(way1);

    auto *way2 = new QGroupBox(QStringLiteral("盘点方式二"), panel);
    way2->setObjectName(QStringLiteral("GroupBox2"));
    auto *way2Row = new QHBoxLayout(way2);
    way2Row->addWidget(new QLabel(QStringLiteral("<1> 器械类别："), way2));
    m_category = new QComboBox(way2);
    m_category->setObjectName(QStringLiteral("cbLB"));
    FillStocktakeCategoryBox(m_category, connection());
    way2Row->addWidget(m_category);
    way2Row->addWidget(new QLabel(QStringLiteral("货位编号："), way2));
    m_location = new QLineEdit(way2);
    m_location->setObjectName(QStringLiteral("Edit_HWBH"));
    way2Row->addWidget(m_location);
    m_withNegative = new QCheckBox(QStringLiteral("含负库存器械"), way2);
    m_withNegative->setObjectName(QStringLiteral("CheckBox_FKC"));
    way2Row->addWidget(m_withNegative);
    QPushButton *gen2 = Button(way2, "btGenerate2", QStringLiteral("<2> 根据库存帐面数据生成盘点单明细"));
    way2Row->addWidget(gen2);
    row->addWidget(way2);

    auto *others = new QVBoxLayout;
    m_verify = new QCheckBox(QStringLiteral("[审核通过]时先验证[帐面数量]是否变化"), panel);
    m_verify->setObjectName(QStringLiteral("CheckBox_Veryfy"));
    // Checked before toggled is connected below, so this default does not reach document().state
    // from here; afterLoad puts it there.
    m_verify->setChecked(true);
    others->addWidget(m_verify);
    auto *selection = new QHBoxLayout;
    QPushButton *all = Button(panel, "btSelectAll", QStringLiteral("全选"));
    QPushButton *none = Button(panel, "btSelectNone", QStringLiteral("全撤"));
    QPushButton *missed = Button(panel, "sbLPSP", QStringLiteral("漏盘器械[&L]"));
    selection->addWidget(all);
    selection->addWidget(none);
    selection->addWidget(missed);
    others->addLayout(selection);
    row->addLayout(others);
    row->addStretch();
    // Inserted just before the last item, which therefore stays at the bottom: with four items the
    // panel takes index 3 and the old last one moves to 4.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(main->count() - 1, panel);

    // The missed-goods button is left out because it depends on an open document, not on an
    // editable one.
    m_editButtons = {pdzbb, gen1, gen2, all, none};
    connect(pdzbb, &QPushButton::clicked, this, [this] { btPdzbbClick(); });
    connect(gen1, &QPushButton::clicked, this, [this] { btGenerate1Click(); });
    connect(gen2, &QPushButton::clicked, this, [this] { btGenerate2Click(); });
    connect(all, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(missed, &QPushButton::clicked, this, [this] { sbLPSPClick(); });
    // A change of the box reaches the open document at once, without waiting for the next load.
    connect(m_verify, &QCheckBox::toggled, this,
            [this](bool on) { document().state.insert(kStocktakeVerifyState, on); });
    connect(this, &DocumentWindow::documentClosed, this, [this] { docStateRefreshed(); });
    // The stored choice is read first; docStateRefreshed then sets the buttons for the state the
    // window starts in.
    readChoices();
    docStateRefreshed();
}

void TFormKC_PDD::readChoices()
{
    m_withNegative->setChecked(DefaultIni().readBool(kSection, QStringLiteral("Show_FKC"), false));
}

// Only the negative-stock choice is stored. The verify box is not, so it starts ticked in every
// new window.
void TFormKC_PDD::writeChoices()
{
    DefaultIni().writeBool(kSection, QStringLiteral("Show_FKC"), m_withNegative->isChecked());
}

void TFormKC_PDD::afterLoad(LoadResult result)
{
    StockDocumentWindow::afterLoad(result);
    // Written after the base has handled the load, whatever its result, so the box's present
    // setting carries over from one document to the next.
    document().state.insert(kStocktakeVerifyState, m_verify->isChecked());
}

void TFormKC_PDD::docStateRefreshed()
{
    const bool editable = isEditable();
    for (QPushButton *b : std::as_const(m_editButtons))
        b->setEnabled(editable);
    // Looked up by object name, since no member keeps this button; renaming it in the constructor
    // would silently stop it from being enabled and disabled here. It needs only an open document,
    // so it also works on one that can no longer be edited.
    if (auto *missed = findChild<QPushButton *>(QStringLiteral("sbLPSP")))
        missed->setEnabled(document().isOpen());
    showSelectedFooters();
}

void TFormKC_PDD::totalsRefreshed()
{
    // Sets the two footers again after a totals refresh, so an edited count or a changed tick
    // shows in them.
    showSelectedFooters();
}

void TFormKC_PDD::showSelectedFooters()
{
    // The difference footers: the sums of the selected lines.
    const StocktakeTotals t = SelectedTotals(document().lines);
    // Both columns are declared with a text footer, so the sums are formatted and set here.
    // Unselected lines still belong to the document but add nothing: with differences of 5 and -2
    // and only the first ticked, the quantity footer shows 5.
    const std::pair<const char *, Decimal> footers[] = {{"SL", t.quantity}, {"JE", t.amount}};
    for (const auto &[field, sum] : footers) {
        const int c = lineModel()->columnOf(QString::fromLatin1(field));
        if (c >= 0) {
            const QString text = lineModel()->footerNumber(c, sum);
            lineModel()->updateColumn(c, [&](GridColumn &g) { g.footer.text = text; });
        }
    }
    // Announced once, after both texts are in place.
    lineModel()->footersChanged();
}

void TFormKC_PDD::filterGoodsMatches(int, RowSet &found)
{
    // Only devices costed by moving average or by batch are counted.
    RowSet kept(found.columns());
    for (int r = 0; r < found.rowCount(); ++r) {
        const QString cb = found.text(r, u"CB_FLAG");
        // A result without the CB_FLAG column cannot be judged here, so its rows are all kept and
        // acceptGoods makes the decision on the chosen device.
        if (!found.hasColumn(u"CB_FLAG") || cb == u"M" || cb == u"A")
            kept.appendRow(found.row(r));
    }
    found = kept;
}

bool TFormKC_PDD::acceptGoods(int, const RowSet &goods)
{
    // Repeats the test of filterGoodsMatches on the device actually chosen, and is the one that
    // tells the user why it is refused.
    const QString cb = goods.text(0, u"CB_FLAG");
    if (cb == u"M" || cb == u"A")
        return true;
    ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
    return false;
}

QString TFormKC_PDD::priceNewLine(int, const RowSet &)
{
    return QString();
}

void TFormKC_PDD::afterGoodsFilled(int row, const RowSet &goods)
{
    DocumentRows &lines = document().lines;
    // A new line starts selected, so its difference counts in the footers straight away.
    lines.setValue(row, u"FLAG", QStringLiteral("T"));
    const QString device = lines.text(row, u"SPBM");
    const QString cb = goods.text(0, u"CB_FLAG");
    const RowSet stock = StocktakeStockRows(connection(), place(), device);
    // With at most one stock row there is nothing to choose: a single row is used as index 0, and
    // with none a null pointer goes in, so the line is filled without book stock.
    if (stock.rowCount() <= 1) {
        FillCountFromStockRow(lines, row, stock.isEmpty() ? nullptr : &stock, 0, QString());
        return;
    }
    // Fills the line without a stock row first. Cancelling the chooser changes nothing, so this is
    // what the line then keeps.
    FillCountFromStockRow(lines, row, nullptr, -1, QString());
    // Several rows: the batch chooser ("A") or the serial chooser ("M") once the fill is done.
    QTimer::singleShot(0, this, [this, row, cb] {
        // Runs later from the event loop, when the document may have been closed or its lines
        // removed, so the captured row is checked again.
        if (!isEditable() || row >= document().lines.rowCount())
            return;
        // The focus must move before a chooser opens, because both choosers work on currentLine()
        // and not on the captured row.
        lineEditor().focusLine(row, cb == u"A" ? QStringLiteral("SCPH") : QStringLiteral("PSID"));
        if (cb == u"A")
            chooseLineBatch();
        else
            chooseLineSerials();
    });
}

// Returning false refuses the typed value. The value comes by reference, so a branch can also
// store a corrected form of it, as the batch and selection branches do. Fields without a branch
// are accepted as typed.
bool TFormKC_PDD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    DocumentRows &lines = document().lines;
    const QString f = field.toUpper();
    if (f == u"SCPH") {
        // CheckRequired returns true when the text is missing. A batch cannot be looked up without
        // a device, so the focus goes back to the device code.
        if (CheckRequired(lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码"))) {
            lineEditor().focusLine(row, QStringLiteral("SPBM"));
            return false;
        }
        // Only a batch-costed line takes a batch number.
        if (lines.text(row, u"CB") != u"A")
            return false;
        const QString batch = value.toString().trimmed();
        const RowSet stock = StocktakeStockRows(connection(), place(), lines.text(row, u"SPBM"), batch);
        // One batch number can stand on several stock rows, differing for instance in MJPH. The
        // typed text is then refused and the chooser fills the line instead; it is deferred so
        // that this edit can finish before a dialog opens.
        if (stock.rowCount() > 1) {
            QTimer::singleShot(0, this, [this] { chooseLineBatch(); });
            return false;
        }
        // With no matching row the line is filled without book stock but keeps the typed batch, so
        // goods found on the shelf and absent from the books can be counted.
        FillCountFromStockRow(lines, row, stock.isEmpty() ? nullptr : &stock, 0, batch);
        value = batch;
        return true;
    }
    if (f == u"SPSL") {
        // Stored before the call, since StocktakeCountTyped receives only the lines and the row
        // and can see the new count nowhere else.
        lines.setValue(row, u"SPSL", value);
        StocktakeCountTyped(lines, row);
        return true;
    }
    if (f == u"DJ") {
        // Same order as for the count: the price must be on the line before StocktakeCostTyped
        // works from it.
        lines.setValue(row, u"DJ", value);
        StocktakeCostTyped(lines, row);
        return true;
    }
    if (f == u"HWBH") {
        // The device's own storage location only for a holder of the device window's right.
        if (HasMenuRight(CurrentLogin(), QStringLiteral("ZL_SPZL")) && !lines.text(row, u"SPBM").isEmpty()) {
            // The device's record is written as soon as the cell is accepted, not when the
            // stocktake is saved. A failure is reported, but the line still takes the location.
            try {
                WriteDeviceLocation(connection(), lines.text(row, u"SPBM"), value.toString().trimmed());
            } catch (const std::exception &e) {
                ShowErrorBox(QStringLiteral("器械资料的货位编号保存失败！"), FailureReason(e));
            }
        }
        return true;
    }
    if (f == u"FLAG") {
        // The column holds T or F and nothing else; whatever is not exactly T becomes F.
        value = value.toString() == u"T" ? QStringLiteral("T") : QStringLiteral("F");
        return true;
    }
    return true;
}

void TFormKC_PDD::typedTextRefused(int, const QString &field, const QString &text)
{
    // Counted quantities follow the login's quantity decimals and other fields use two: with
    // QtyDecimals at 3, SPSL is checked against three decimals and DJ against two.
    const int decimals = field.compare(u"SPSL", Qt::CaseInsensitive) == 0 ? CurrentLogin().QtyDecimals : 2;
    CheckBcdText(decimals, text, field);
}

void TFormKC_PDD::headerEdited(const QString &column)
{
    if (column != u"CKBM" || !isEditable())
        return;
    // Another warehouse: every line goes.
    DocumentRows &lines = document().lines;
    for (int r = lines.rowCount() - 1; r >= 0; --r)
        lines.removeRow(r);
    // Leaves one blank line, so that entry can go on in the new warehouse.
    appendLine();
    reloadLines(0);
    refreshTotals();
}

// The common gate of both choosers: gives the current line's index, or -1 when the document is not
// editable, no line is current or the line has no device, in which case the user is also told.
int TFormKC_PDD::editableLineWithGoods()
{
    const int row = currentLine();
    if (!isEditable() || row < 0)
        return -1;
    if (CheckRequired(document().lines.text(row, u"SPBM").trimmed(), QStringLiteral("器械编码")))
        return -1;
    return row;
}

// Returns false when the line cannot take a batch, and true once the chooser has been opened, even
// if the user cancels and the line stays unchanged.
bool TFormKC_PDD::chooseLineBatch()
{
    const int row = editableLineWithGoods();
    if (row < 0)
        return false;
    DocumentRows &lines = document().lines;
    if (lines.text(row, u"CB") != u"A")
        return false;
    TChoiceSCPH choice;
    choice.CKBM = document().header.text(0, u"CKBM");
    if (!ChooseBatch(choice, stockDept(), lines.text(row, u"SPBM"), DateText(headerPanel().dateBox()->date()),
                     kind().kind))
        return true;
    // The stock is read again for the chosen batch, because the chooser returns identifying values
    // and not book figures. MatchingStockRow then finds the row with the same MJPH, PSID and JGBM,
    // as the batch number alone may fit several.
    const RowSet stock = StocktakeStockRows(connection(), place(), lines.text(row, u"SPBM"), choice.SCPH);
    FillCountFromStockRow(lines, row, &stock, MatchingStockRow(stock, choice.MJPH, choice.PSID, choice.JGBM),
                          choice.SCPH);
    showLine(row);
    refreshTotals();
    lineEditor().focusLine(row, QStringLiteral("SCPH"));
    return true;
}

// Turns one line into one line per chosen serial. Cancelling still returns true, and accepting
// with nothing chosen leaves the line as it was.
bool TFormKC_PDD::chooseLineSerials()
{
    const int row = editableLineWithGoods();
    if (row < 0)
        return false;
    DocumentRows &lines = document().lines;
    TFormInputPSID2 dialog(this, connection(), false, stockDept(), document().header.text(0, u"CKBM"),
                           lines.snapshot(), row);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    const RowSet chosen = dialog.chosenRows();
    // Copied before the loop, since the first pass overwrites this very line and later passes
    // append to the same rows.
    const QList<QVariant> original = lines.rows().row(row);
    const QString device = lines.text(row, u"SPBM");
    for (int s = 0; s < chosen.rowCount(); ++s) {
        int line = row;
        if (s > 0) {
            line = appendLine();
            for (int c = 0; c < lines.columnCount(); ++c) {
                const QString &name = lines.columns()[c].name;
                // ID and XH belong to the new line itself; copying them would give two lines the
                // same values.
                if (name != u"ID" && name != u"XH")
                    lines.setValue(line, c, original[c]);
            }
        }
        const RowSet stock = StocktakeStockRows(connection(), place(), device, chosen.text(s, u"SCPH"));
        FillCountFromStockRow(lines, line, &stock,
                              MatchingStockRow(stock, chosen.text(s, u"MJPH"), chosen.text(s, u"PSID"),
                                               chosen.text(s, u"JGBM")),
                              chosen.text(s, u"SCPH"));
    }
    // The grid is reloaded as a whole because lines may have been added, and the cursor returns to
    // the line the choice began on.
    reloadLines(row);
    refreshTotals();
    return true;
}

bool TFormKC_PDD::printAllowed()
{
    // CheckCompanyInfo returns true when something is wrong, hence the negation; generationAllowed
    // applies the same test.
    return !CheckCompanyInfo(ReadCompanyInfo(connection()));
}

bool TFormKC_PDD::hotKeyAllowed(DocumentAction action)
{
    // 409 on an unaudited stocktake: the search that also takes the found line's count.
    if (action == DocumentAction::SearchGoods && isEditable()) {
        // Does the search here and then moves to the counted quantity, so the user can find a
        // device and type its count without the mouse. Returning false keeps the ordinary search
        // from running as well.
        SearchGoods(grid(), 1);
        if (currentLine() >= 0)
            lineEditor().focusLine(currentLine(), QStringLiteral("SPSL"));
        return false;
    }
    return true;
}

// The checks run in this order and stop at the first failure. The header's place comes last
// because both generators and the preparation window need it.
bool TFormKC_PDD::generationAllowed()
{
    if (CheckCompanyInfo(ReadCompanyInfo(connection())))
        return false;
    if (!isEditable())
        return false;
    return headerPlaceGiven();
}

bool TFormKC_PDD::replaceLinesAsked()
{
    const DocumentRows &lines = document().lines;
    // One line with a device is enough to ask; blank lines hold nothing to lose, so a fresh
    // stocktake is filled without a question.
    for (int r = 0; r < lines.rowCount(); ++r)
        if (!lines.text(r, u"SPBM").trimmed().isEmpty())
            return ShowMessageBox(kRegenerateQuestion, kPromptCaptionColon, mb::Question) == IdYes;
    return true;
}

void TFormKC_PDD::linesReplaced()
{
    // The grid must show the new lines before totals and button states are refreshed from them.
    reloadLines(0);
    refreshTotals();
    docStateRefreshed();
}

// Common frame of both generators: checks, question, wait cursor, generation, refresh. Returns
// false when refused, declined or failed, and sets made only on success.
bool TFormKC_PDD::generateLines(const std::function<int()> &generate, int *made)
{
    if (!generationAllowed() || !replaceLinesAsked())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const int n = generate();
        if (made)
            *made = n;
    } catch (const std::exception &e) {
        // The cursor is restored before the error box appears. The grid is reloaded on failure
        // too, because the generator works directly on document().lines and may have changed them
        // before it threw.
        QApplication::restoreOverrideCursor();
        linesReplaced();
        ShowErrorBox(QStringLiteral("生成失败！"), FailureReason(e));
        return false;
    }
    QApplication::restoreOverrideCursor();
    linesReplaced();
    return true;
}

bool TFormKC_PDD::btGenerate1Click()
{
    int differing = 0;
    if (!generateLines([this] { return GenerateFromPreparation(connection(), place(), document().number, document().lines); },
                       &differing))
        return false;
    // Zero is a valid result, not a failure: the user is told that nothing differs, and the method
    // still returns true.
    if (differing == 0)
        ShowMessageBox(kNothingDiffersText, kPromptCaptionColon, mb::Information);
    return true;
}

bool TFormKC_PDD::btGenerate2Click()
{
    BookStockFilter filter;
    filter.category = m_category->currentData().toString();
    filter.location = m_location->text().trimmed();
    filter.withNegative = m_withNegative->isChecked();
    // Capturing the filter by reference is sound because generateLines calls the function before
    // it returns and does not keep it.
    return generateLines(
        [&] { return GenerateFromBookStock(connection(), place(), filter, document().number, document().lines); });
}

bool TFormKC_PDD::btPdzbbClick()
{
    if (!generationAllowed())
        return false;
    const DocumentRows &h = document().header;
    // The unique_ptr deletes the dialog on return; as a mere child of this window, each one opened
    // would live on until the window closed. The stocktake's lines are not touched here: the
    // second button of this way generates them.
    std::unique_ptr<TFormKC_Pdzbb> dialog(TFormKC_Pdzbb::CreateForCK(this, connection(), stockDept(),
                                                                     h.text(0, u"BMMC"), h.text(0, u"CKBM"),
                                                                     h.text(0, u"CKMC")));
    dialog->exec();
    return true;
}

bool TFormKC_PDD::sbLPSPClick()
{
    const Document &doc = document();
    if (!doc.isOpen())
        return false;
    // The list compares stock with the saved document by its number, so an unsaved stocktake has
    // nothing to compare with.
    if (doc.isNew) {
        ShowMessageBox(kSaveStocktakeFirstText, kPromptCaptionColon, mb::Warning);
        return false;
    }
    std::unique_ptr<TFormKC_LPMX2> list(TFormKC_LPMX2::CreateForDJ(this, connection(), doc.number, stockDept(),
                                                                   doc.header.text(0, u"CKBM")));
    list->exec();
    return true;
}

void TFormKC_PDD::selectAll(bool selected)
{
    if (!isEditable())
        return;
    // Changes the FLAG of the lines in the document, so the grid has to be told and the footers,
    // which sum selected lines, worked out again.
    SelectAllLines(document().lines, selected);
    linesChanged();
    refreshTotals();
    docStateRefreshed();
}

} // namespace meddesk
