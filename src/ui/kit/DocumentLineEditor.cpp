#include "ui/kit/DocumentLineEditor.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "base/Rounding.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/PriceLookups.h"
#include "barcodes/BarcodeRules.h"
#include "master/CodeLookups.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/DocumentHeaderPanel.h"
#include "ui/kit/DocumentWindow.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace meddesk {

namespace {

// The goods columns a new line takes from BM_SP under the same name.
const QStringList kGoodsColumns = {
    QStringLiteral("XHGG"), QStringLiteral("CLMC"), QStringLiteral("SCCJ"), QStringLiteral("ZCZH"),
    QStringLiteral("YXQX"), QStringLiteral("JLDW"), QStringLiteral("MJSL"), QStringLiteral("RT"),
    QStringLiteral("HWBH"), QStringLiteral("CCTJ"), QStringLiteral("YSTJ"),
};

// A goods column of a line; empty for lines without goods (the settled documents of a receipt).
QString goodsText(const DocumentRows &lines, int row, QStringView column)
{
    return lines.hasColumn(column) ? lines.text(row, column) : QString();
}

} // namespace

DocumentLineEditor::DocumentLineEditor(DocumentWindow &window, LineEditorHooks &hooks)
    : QObject(&window), m_w(window), m_hooks(hooks)
{
}

DataGrid *DocumentLineEditor::buildGrid(QWidget *parent)
{
    m_model = new GridModel(parent);
    QList<GridColumn> columns;
    for (const DocumentColumn &c : m_w.m_decl.columns) {
        GridColumn g;
        g.field = c.field;
        g.caption = c.caption;
        g.width = c.width;
        g.readOnly = !c.editable;
        if (c.editable)
            g.titleColor = QColor(Qt::blue);
        g.editButton = c.editButton;
        g.visible = !c.hidden;
        if (c.field.compare(u"SPBM", Qt::CaseInsensitive) == 0)
            g.footer = GridFooterCell{GridFooterCell::Text, QStringLiteral("合  计")};
        else if (!m_w.m_decl.footerTextColumn.isEmpty()
                 && c.field.compare(m_w.m_decl.footerTextColumn, Qt::CaseInsensitive) == 0)
            g.footer = GridFooterCell{GridFooterCell::Text, m_w.m_decl.footerText};
        else
            g.footer.kind = c.footer;
        columns.append(g);
    }
    m_model->setColumns(columns);
    m_model->setClientDataSet(true);
    // The model shows the document's own lines; a typed value goes to the document.
    m_model->setRowView(&m_w.m_doc.lines.rows());
    m_model->setEditFilter([this](int row, int column, const QVariant &value) { return editFilter(row, column, value); });
    m_model->setRefusedText([this](int row, int column, const QString &text) {
        const int r = m_model->sourceRow(row);
        if (m_w.isEditable() && r >= 0 && r < m_w.m_doc.lines.rowCount())
            m_hooks.typedTextRefused(r, m_model->column(column).field, text);
    });
    m_grid = new DataGrid(parent);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setToolTip(kGridHintText);
    m_grid->setGridModel(m_model);
    m_grid->setFooterVisible(true);
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int, int column) {
        if (m_model->column(column).field.compare(u"SPBM", Qt::CaseInsensitive) == 0)
            pickGoods();
    });
    // A double click on a cell that can be edited opens its editor; elsewhere it shows the
    // device's pictures.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!(index.flags() & Qt::ItemIsEditable))
            showGoodsPicture(m_model->sourceRow(index.row()));
    });
    // Enter and Tab past the last editable cell of a filled last line add a line, as Down does.
    m_grid->setPastLastCell([this]() -> QModelIndex {
        const DocumentRows &lines = m_w.m_doc.lines;
        const int r = currentLine();
        if (!m_w.isEditable() || r < 0 || r != lines.rowCount() - 1 || goodsText(lines, r, u"SPBM").isEmpty())
            return {};
        if (appendLine() < 0)
            return {};
        return m_grid->currentIndex();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        const DocumentRows &lines = m_w.m_doc.lines;
        const int r = m_model->sourceRow(current.row());
        m_goodsName->setText(r >= 0 && r < lines.rowCount() ? goodsText(lines, r, u"SPMC") : QString());
    });
    return m_grid;
}

void DocumentLineEditor::buildBarcodeRow(QWidget *parent, QBoxLayout *row)
{
    m_codebar = new QLineEdit(parent);
    m_codebar->setObjectName(QStringLiteral("Edit_Codebar"));
    m_codebar->setProperty("Tag", 8);
    m_goodsName = new QLabel(parent);
    m_goodsName->setObjectName(QStringLiteral("DBEdit_SPMC"));
    if (m_w.m_decl.barcodeBox) {
        // The label and the box on a panel of their own, which a window may tag.
        auto *panel = new QWidget(parent);
        panel->setObjectName(QStringLiteral("BarcodePanel"));
        auto *inner = new QHBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new QLabel(QStringLiteral("器械条码："), panel));
        m_codebar->setParent(panel);
        inner->addWidget(m_codebar);
        row->addWidget(panel);
        connect(m_codebar, &QLineEdit::returnPressed, this, &DocumentLineEditor::barcodeEntered);
    } else {
        m_codebar->hide();
    }
    row->addWidget(m_goodsName, 1);
}

LineSettings DocumentLineEditor::settings() const
{
    LineSettings s = LineSettingsOf(CurrentLogin());
    s.stockPackages = m_w.m_decl.stockPackages;
    return s;
}

// ---- What the grid shows ----------------------------------------------------------------------

void DocumentLineEditor::reload(int row, const QString &field)
{
    // A value taken from an open cell editor may change the lines (a quantity spread over
    // batches): they are shown in place, so the editor closes normally and the cursor moves on
    // inside the grid instead of the reset throwing the focus out of it.
    if (m_grid->isEditing()) {
        m_model->rowsUpdated();
        return;
    }
    const QModelIndex current = m_grid->currentIndex();
    m_model->rowsReset();
    if (m_model->rowCount() == 0)
        return;
    int r = row >= 0 ? row : current.row();
    r = std::clamp(r, 0, m_model->rowCount() - 1);
    int c = field.isEmpty() ? std::max(current.column(), 0) : m_model->columnOf(field);
    if (c < 0)
        c = 0;
    m_grid->setCurrentIndex(m_model->index(r, c));
}

void DocumentLineEditor::showLine(int row)
{
    const DocumentRows &lines = m_w.m_doc.lines;
    if (row < 0 || row >= lines.rowCount() || row >= m_model->rowCount())
        return;
    m_model->rowChanged(row);
    if (row == currentLine())
        m_goodsName->setText(goodsText(lines, row, u"SPMC"));
}

void DocumentLineEditor::showLines()
{
    const DocumentRows &lines = m_w.m_doc.lines;
    m_model->rowsChanged();
    m_model->footersChanged();
    const int r = currentLine();
    m_goodsName->setText(r >= 0 && r < lines.rowCount() ? lines.text(r, u"SPMC") : QString());
}

void DocumentLineEditor::clear()
{
    m_model->rowsReset();
    m_goodsName->clear();
}

void DocumentLineEditor::setEditable(bool editable)
{
    m_codebar->setEnabled(editable);
    SetBlueColumnsReadOnly(m_grid, !editable);
}

int DocumentLineEditor::currentLine() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_model->sourceRow(i.row()) : -1;
}

void DocumentLineEditor::focusLine(int row, const QString &field)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    int c = m_model->columnOf(field);
    if (c < 0)
        c = std::max(m_grid->currentIndex().column(), 0);
    m_grid->setCurrentIndex(m_model->index(row, c));
    m_grid->setFocus();
}

bool DocumentLineEditor::editKey(const QKeyEvent *key) const
{
    // F2 is also the goods picker's hot key: on the goods code the picker opens, on any other
    // cell that can be edited its editor.
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier
        || m_grid->isEditing())
        return false;
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() && (at.flags() & Qt::ItemIsEditable)
           && m_model->column(at.column()).field.compare(u"SPBM", Qt::CaseInsensitive) != 0;
}

bool DocumentLineEditor::gridKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
        return true;
    if (key->key() == Qt::Key_Down && m_w.isEditable()) {
        const DocumentRows &lines = m_w.m_doc.lines;
        const int r = currentLine();
        if (r >= 0 && r == lines.rowCount() - 1 && !goodsText(lines, r, u"SPBM").isEmpty()) {
            appendLine();
            return true;
        }
    }
    return false;
}

bool DocumentLineEditor::showGoodsPicture(int row)
{
    const Document &doc = m_w.m_doc;
    if (!doc.isOpen() || row < 0 || row >= doc.lines.rowCount() || !doc.lines.hasColumn(u"SPBM"))
        return false;
    const QString stockDept = m_w.m_decl.pictureWithStock
                                  ? StockDeptOf(m_w.connection(), doc.header.text(0, u"BMBM"))
                                  : QString();
    ShowGoodsPicture(doc.lines.text(row, u"SPBM"), stockDept);
    return true;
}

// ---- Editing the lines ------------------------------------------------------------------------

int DocumentLineEditor::appendLine()
{
    if (!m_w.isEditable() || m_w.m_decl.fixedLines)
        return -1;
    Document &doc = m_w.m_doc;
    const int r = doc.lines.appendRow();
    doc.lines.setValue(r, u"ID", doc.number);
    doc.lines.setValue(r, u"XH", static_cast<long long>(doc.lines.rowCount()));
    m_hooks.afterLineAppended(r);
    reload(r, QStringLiteral("SPBM"));
    return r;
}

bool DocumentLineEditor::deleteCurrentLine()
{
    if (!m_w.isEditable() || m_w.m_decl.fixedLines)
        return false;
    DocumentRows &lines = m_w.m_doc.lines;
    int r = currentLine();
    if (r < 0 || r >= lines.rowCount())
        return false;
    m_hooks.beforeLineDeleted(r);
    // The hook may have removed other lines (the line's gifts) and put the cursor back on it.
    r = currentLine();
    if (r < 0 || r >= lines.rowCount())
        return false;
    lines.removeRow(r);
    reload(std::min(r, lines.rowCount() - 1));
    refreshTotals();
    return true;
}

void DocumentLineEditor::recalcLine(int row, const QString &field)
{
    LineFieldEdited(m_w.m_decl.lineKind, field, m_w.m_doc.lines.line(row), m_guards, settings());
}

bool DocumentLineEditor::setLineValue(int row, const QString &field, const QVariant &value)
{
    DocumentRows &lines = m_w.m_doc.lines;
    if (!m_w.isEditable() || row < 0 || row >= lines.rowCount())
        return false;
    if (!lines.hasColumn(field))
        return false;
    if (field.compare(u"SPBM", Qt::CaseInsensitive) == 0) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return false;
        if (fillGoodsFromText(row, text, 2) >= 0)
            return true;
        // A refused or cancelled code: the cursor goes back to the code cell, which keeps the
        // typed text (Enter offers it again) and moves on to no other cell on the way.
        m_model->holdText(row, m_model->columnOf(QStringLiteral("SPBM")), text);
        m_grid->stayOnCell();
        QTimer::singleShot(0, this, [this, row] {
            if (m_w.m_doc.isOpen() && row < m_w.m_doc.lines.rowCount())
                focusLine(row, QStringLiteral("SPBM"));
        });
        return false;
    }
    // Expiry dates only for goods with a shelf life, packages only for goods with a package size.
    if (field.compare(u"YXQZ", Qt::CaseInsensitive) == 0 && lines.hasColumn(u"YXQX") && lines.integer(row, u"YXQX") <= 0)
        return false;
    if (field.compare(u"JS", Qt::CaseInsensitive) == 0 && lines.hasColumn(u"MJSL")
        && !(lines.decimal(row, u"MJSL") > Decimal()))
        return false;
    if (m_w.m_decl.takeBatchesOnQuantity && field.compare(u"SL", Qt::CaseInsensitive) == 0
        && lines.text(row, u"CB") == u"A")
        return m_w.takeBatches(row, DocumentCellText(value));
    QVariant accepted = value;
    if (!m_hooks.lineValueAccepted(row, field, accepted)) {
        showLine(row);
        return false;
    }
    lines.setValue(row, field, accepted);
    recalcLine(row, field.toUpper());
    showLine(row);
    refreshTotals(TotalsMode::Line, row);
    return true;
}

bool DocumentLineEditor::editFilter(int row, int column, const QVariant &value)
{
    // The document holds the lines; the grid shows them. The model never stores a typed value
    // itself: the value goes to the document line and the grid shows the recalculated line.
    const int r = m_model->sourceRow(row);
    const QString field = m_model->column(column).field;
    if (!field.isEmpty())
        setLineValue(r, field, value);
    return false;
}

void DocumentLineEditor::refreshTotals(TotalsMode mode, int row)
{
    Document &doc = m_w.m_doc;
    if (!doc.isOpen() || doc.isAudited())
        return;
    m_hooks.beforeTotals(mode, row);
    // A kind with a totals routine computes its header totals as its saves do, in place of the
    // sums of `totals` (which then only name the footers).
    if (m_w.m_decl.kind.totalsRoutine) {
        m_w.m_decl.kind.totalsRoutine(m_w.service().login(), doc.header, doc.lines);
        // The header boxes show what the routine wrote.
        for (const DocumentTotal &t : m_w.m_decl.totals)
            m_w.headerPanel().showColumn(t.headerColumn);
        m_hooks.totalsRefreshed();
        // The routine's hooks may have added or removed lines (gifts, bundle components).
        if (m_model->rowCount() != doc.lines.rowCount())
            m_model->rowsUpdated();
        m_model->rowsChanged();
        m_model->footersChanged();
        return;
    }
    for (const DocumentTotal &t : m_w.m_decl.totals) {
        if (!doc.header.hasColumn(t.headerColumn) || !doc.lines.hasColumn(t.lineColumn))
            continue;
        Decimal sum;
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            sum += doc.lines.decimal(r, t.lineColumn);
        sum = CheckRange(t.caption, sum);
        if (doc.header.decimal(0, t.headerColumn) != sum || doc.header.value(0, t.headerColumn).isNull())
            m_w.setHeaderValue(t.headerColumn, QVariant::fromValue(sum));
    }
    m_hooks.totalsRefreshed();
    m_model->footersChanged();
}

// ---- Goods into lines -------------------------------------------------------------------------

int DocumentLineEditor::fillGoodsLine(int row, const QString &goodsCode, int mode)
{
    if (!m_w.isEditable())
        return -1;
    const RowSet goods = DeviceRow(m_w.connection(), goodsCode);
    if (goods.isEmpty() || !m_hooks.acceptGoods(row, goods))
        return -1;
    DocumentRows &lines = m_w.m_doc.lines;
    if (row < 0 || row >= lines.rowCount() || ((mode == 3 || mode == 4) && !lines.text(row, u"SPBM").isEmpty()))
        row = appendLine();
    if (row < 0)
        return -1;
    QString led;
    {
        RecalcGuard::Pause recalc(m_guards.recalc);
        RecalcGuard::Pause packages(m_guards.packages);
        RecalcGuard::Pause shelf(m_guards.shelfLife);
        lines.setValue(row, u"SPBM", goods.value(0, u"BM"));
        lines.setValue(row, u"SPMC", goods.value(0, u"MC"));
        for (const QString &c : kGoodsColumns)
            if (lines.hasColumn(c) && goods.hasColumn(c))
                lines.setValue(row, c, goods.value(0, c));
        if (lines.hasColumn(u"CB"))
            lines.setValue(row, u"CB", goods.value(0, u"CB_FLAG"));
        if (lines.hasColumn(u"SL"))
            lines.setValue(row, u"SL", QVariant::fromValue(Decimal(1)));
        led = m_hooks.priceNewLine(row, goods);
        m_hooks.afterGoodsFilled(row, goods);
    }
    if (!led.isEmpty() && lines.hasColumn(led))
        recalcLine(row, led);
    showLine(row);
    refreshTotals(TotalsMode::Line, row);
    return row;
}

void DocumentLineEditor::noGoodsFound()
{
    if (!m_w.m_decl.offerNewGoods) {
        ShowMessageBox(kNoGoodsText, kPromptCaptionColon, mb::Warning);
        return;
    }
    if (ShowMessageBox(kAddGoodsQuestion, kPromptCaption, mb::Question) != IdYes)
        return;
    QStringList codes{QStringLiteral("@@AddNewCode@@"), QStringLiteral("0")};
    if (!ChooseGoods(codes) || codes.isEmpty() || codes.first().startsWith(u'@'))
        return;
    fillGoodsLine(currentLine(), codes.first(), 2);
}

int DocumentLineEditor::fillGoodsFromText(int row, const QString &text, int mode)
{
    return lookupGoods(row, text, mode, false);
}

int DocumentLineEditor::lookupGoods(int row, const QString &text, int mode, bool quiet)
{
    if (!m_w.isEditable())
        return -1;
    if (!m_hooks.beforeGoodsLookup(row))
        return -1;
    // Typed text matches literally; several devices go through the choice list.
    GoodsTextMatch match;
    match.codeOnly = mode == 1 || mode == 4;
    match.stockScan = m_scan;
    m_hooks.adjustGoodsMatch(mode, match);
    RowSet found = FindGoodsByText(m_w.connection(), text, match);
    m_hooks.filterGoodsMatches(row, found);
    if (found.isEmpty()) {
        if (!quiet)
            noGoodsFound();
        return -1;
    }
    int chosen = 0;
    if (PickGoodsFromList(found, chosen) || found.isEmpty())
        return -1;
    const QString code = found.text(chosen, u"BM");
    return fillGoodsLine(row, code, mode);
}

bool DocumentLineEditor::pickGoods()
{
    if (!m_w.isEditable())
        return false;
    const Document &doc = m_w.m_doc;
    for (const auto &need : m_w.m_decl.goodsPickerNeeds) {
        if (CheckRequired(doc.header.text(0, need.first).trimmed(), need.second)) {
            m_w.headerPanel().focusColumn(need.first);
            return false;
        }
    }
    QStringList codes;
    if (m_w.m_decl.goodsPickerInStock) {
        TChoiceSP_KC context;
        context.DeptCode = m_w.stockDept();
        // A header warehouse narrows the stock; without one every warehouse of the department.
        context.StoreCode = doc.header.hasColumn(u"CKBM") ? doc.header.text(0, u"CKBM") : QString();
        context.PriceField = m_w.m_decl.goodsPriceColumn;
        context.DocKind = m_w.kind().kind;
        if (!ChooseGoodsInStock(context, codes))
            return false;
    } else {
        if (m_w.m_decl.goodsPickerSupplier)
            codes << doc.header.text(0, u"DWBM");
        if (!ChooseGoods(codes))
            return false;
    }
    int row = currentLine();
    for (int i = 0; i < codes.size(); ++i) {
        const bool fillCurrent = i == 0 && row >= 0 && doc.lines.text(row, u"SPBM").isEmpty();
        row = fillGoodsLine(fillCurrent ? row : appendLine(), codes[i], 1);
    }
    return true;
}

// ---- The barcode box --------------------------------------------------------------------------

void DocumentLineEditor::barcodeEntered()
{
    const QString text = m_codebar->text().trimmed();
    if (!m_w.isEditable())
        return;
    if (text.isEmpty()) {
        m_w.focusNextChild();
        return;
    }
    const int row = currentLine();
    Decimal number;
    const bool rules = m_w.m_decl.scanAppliesRules;
    if (IsSignedText(text, &number)) {
        if (row >= 0 && rules)
            setLineValue(row, QStringLiteral("SL"), QVariant::fromValue(number));
        else if (row >= 0)
            storeLineValue(row, QStringLiteral("SL"), QVariant::fromValue(number));
    } else if (IsDecimalText(text, &number) && priceEditable()) {
        if (row >= 0)
            setLineValue(row, QStringLiteral("DJ"), QVariant::fromValue(number));
    } else if (text.size() <= 2 && m_hooks.barcodeShortCode(text)) {
        // Taken by the window.
    } else if (text.size() < 14) {
        fillGoodsFromText(row, text, 3);
    } else if (!rules) {
        if (m_hooks.beforeGoodsLookup(row))
            applyStockRowScan(row, text);
    } else {
        applyBarcodeRule(text);
    }
    m_codebar->clear();
}

bool DocumentLineEditor::priceEditable() const
{
    const int c = m_model->columnOf(QStringLiteral("DJ"));
    return c >= 0 && !m_model->column(c).readOnly;
}

namespace {

// The part of a scanned text between the 1-based positions of the rule's two columns; empty
// when the rule lacks it or the text is too short.
QString RulePart(const RowSet &rule, const QString &text, const char *from, const char *to)
{
    if (rule.isEmpty())
        return {};
    const long long a = rule.integer(0, QString::fromLatin1(from));
    const long long b = rule.integer(0, QString::fromLatin1(to));
    if (a <= 0 || b <= 0 || text.size() < b || b < a)
        return {};
    return text.mid(static_cast<int>(a - 1), static_cast<int>(b - a + 1));
}

// The conditions of a scan held while its lookup and fill run.
struct ScanScope {
    StockScanConditions &held;
    ScanScope(StockScanConditions &scan, StockScanConditions conditions) : held(scan) { held = std::move(conditions); }
    ~ScanScope() { held = {}; }
};

} // namespace

void DocumentLineEditor::applyBarcodeRule(const QString &text)
{
    const RowSet rule = BarcodeRuleRow(m_w.connection(), static_cast<int>(text.size()));
    const bool outgoing = m_w.kind().lineLeg().direction == StockDirection::Outgoing;
    auto part = [&](const char *from, const char *to) { return RulePart(rule, text, from, to); };
    if (outgoing && m_w.m_decl.scanTakesStockRow) {
        // The sales outbound takes the stock the scan names within its stock department: the
        // rule's batch and serial narrow the goods' stock; else the stock row whose serial or
        // supervision code is the whole text.
        if (!rule.isEmpty()) {
            ScanScope scope(m_scan, {part("SCPH1", "SCPH2"), part("PSID1", "PSID2"), {}});
            const QString code = part("CPDM1", "CPDM2");
            if (fillGoodsFromText(currentLine(), code.isEmpty() ? text : code, 3) >= 0)
                return;
        }
        const auto hit = FindStockRowByScan(m_w.connection(), text, m_w.stockDept());
        if (!hit) {
            fillGoodsFromText(currentLine(), text, 3);
            return;
        }
        ScanScope scope(m_scan, {hit->SCPH, hit->PSID, hit->JGBM});
        fillGoodsLine(currentLine(), hit->SPBM, 4);
        return;
    }
    if (outgoing) {
        applyOutgoingScan(text, rule);
        return;
    }
    if (rule.isEmpty()) {
        fillGoodsFromText(currentLine(), text, 3);
        return;
    }
    const QString code = part("CPDM1", "CPDM2");
    const int row = fillGoodsFromText(currentLine(), code.isEmpty() ? text : code, 3);
    if (row < 0)
        return;
    DocumentRows &lines = m_w.m_doc.lines;
    RecalcGuard::Pause shelf(m_guards.shelfLife);
    for (const auto &[column, from, to] : {std::tuple{"SCRQ", "SCRQ1", "SCRQ2"}, std::tuple{"YXQZ", "YXQZ1", "YXQZ2"}}) {
        const QString date = YYMMDDToDateText(part(from, to));
        if (!date.isEmpty() && lines.hasColumn(QString::fromLatin1(column)))
            lines.setValue(row, QString::fromLatin1(column), ParseDateTime(date));
    }
    if (const QString batch = part("SCPH1", "SCPH2"); !batch.isEmpty())
        lines.setValue(row, u"SCPH", batch);
    if (const QString serial = part("PSID1", "PSID2"); !serial.isEmpty() && lines.hasColumn(u"PSID"))
        lines.setValue(row, u"PSID", serial);
    showLine(row);
}

void DocumentLineEditor::applyOutgoingScan(const QString &text, const RowSet &rule)
{
    const int row = currentLine();
    // A missing department or warehouse is said once, before any of the lookups.
    if (!m_w.isEditable() || !m_hooks.beforeGoodsLookup(row))
        return;
    auto part = [&](const char *from, const char *to) { return RulePart(rule, text, from, to); };
    if (const QString code = part("CPDM1", "CPDM2"); !code.isEmpty()) {
        ScanScope scope(m_scan, {part("SCPH1", "SCPH2"), part("PSID1", "PSID2"), {}});
        if (lookupGoods(row, code, 3, true) >= 0)
            return;
    }
    applyStockRowScan(row, text);
}

void DocumentLineEditor::applyStockRowScan(int row, const QString &text)
{
    // The serial number or supervision code of a stock row of any department.
    if (const auto hit = FindStockRowByScan(m_w.connection(), text)) {
        ScanScope scope(m_scan, {hit->SCPH, hit->PSID, hit->JGBM});
        lookupGoods(row, hit->SPBM, 4, false);
        return;
    }
    fillGoodsFromText(row, text, 3);
}

void DocumentLineEditor::storeLineValue(int row, const QString &field, const QVariant &value)
{
    DocumentRows &lines = m_w.m_doc.lines;
    if (!m_w.isEditable() || row < 0 || row >= lines.rowCount() || !lines.hasColumn(field))
        return;
    lines.setValue(row, field, value);
    recalcLine(row, field.toUpper());
    showLine(row);
    refreshTotals(TotalsMode::Line, row);
}

} // namespace meddesk
