/*
 * Fills in opening balances account by account, with a tree for jumping to an account and four
 * read-only boxes for the trial sums. Typed amounts, the extraction and tree clicks work on the
 * lines of the open document through the ledger routines, and the grid is reloaded from those
 * lines where rows may have been added. The current grid line sets m_extraction, which shows or
 * hides the extraction button and tells the extraction what to fetch. Loading a document clears
 * the sums, because they belong to a check of the lines shown before.
 */
#include "ui/ledger/QC_KMDForm.h"

#include "base/MessageRoutines.h"
#include "documents/DocumentRows.h"
#include "ledger/Accounts.h"
#include "ledger/OpeningDocuments.h"
#include "services/LineArithmetic.h"
#include "ui/ledger/VoucherEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

constexpr int kCodeRole = Qt::UserRole;
// Set once the children of a node have been asked for, so that an account without children is not
// queried again on each click.
constexpr int kFilledRole = Qt::UserRole + 1;

QList<GridColumn> AccountLineColumns()
{
    QList<GridColumn> columns{OpeningGridColumn("KMBM", QStringLiteral("科目编码"), 100, false),
                              OpeningGridColumn("KMMC", QStringLiteral("科目名称"), 200, false)};
    const std::pair<const char *, QString> amounts[] = {
        {"NC_JF", QStringLiteral("本年年初|借方")}, {"NC_DF", QStringLiteral("本年年初|贷方")},
        {"LJ_JF", QStringLiteral("本年累计|借方")}, {"LJ_DF", QStringLiteral("本年累计|贷方")},
        {"YE_JF", QStringLiteral("期初余额|借方")}, {"YE_DF", QStringLiteral("期初余额|贷方")}};
    // The prefix decides the fourth argument: NC_JF, NC_DF, LJ_JF and LJ_DF pass true, YE_JF and
    // YE_DF pass false.
    for (const auto &[field, caption] : amounts)
        columns << OpeningGridColumn(field, caption, 100, QLatin1String(field).startsWith(QLatin1String("NC"))
                                                          || QLatin1String(field).startsWith(QLatin1String("LJ")),
                                 true);
    // Index 2 puts FX behind KMMC, so the order becomes KMBM, KMMC, FX and then the six amounts.
    columns.insert(2, OpeningGridColumn("FX", QStringLiteral("余额方向"), 50, false));
    return columns;
}

} // namespace

TFormQC_KMD::TFormQC_KMD(QWidget *parent, Connection *db)
    : OpeningDocumentWindow(OpeningAccountKind(), QStringLiteral("TFormQC_KMD"), AccountLineColumns(), parent, db)
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tv_km"));
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(240);
    bodyRow()->addWidget(m_tree);
    buildTree();
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { treeClicked(item); });

    auto *sums = new QHBoxLayout();
    const QString captions[] = {QStringLiteral("资产合计："), QStringLiteral("负债合计："), QStringLiteral("权益合计："),
                                QStringLiteral("资产－负债－权益：")};
    for (int i = 0; i < 4; ++i) {
        sums->addWidget(new QLabel(captions[i], this));
        m_sums[i] = new QLineEdit(this);
        m_sums[i]->setObjectName(QStringLiteral("LabeledEdit%1").arg(i + 1));
        m_sums[i]->setReadOnly(true);
        sums->addWidget(m_sums[i]);
    }
    // The cast holds only while the base window's layout is a QVBoxLayout. Index 3 counts the
    // items already in it, so a change to the base layout moves this row.
    static_cast<QVBoxLayout *>(layout())->insertLayout(3, sums);

    m_btGetData = new QPushButton(this);
    m_btGetData->setObjectName(QStringLiteral("btGetData"));
    m_btGetData->setAutoDefault(false);
    m_btGetData->hide();
    // Goes in front of the last two items the row has at this moment. ButtonTest is appended
    // afterwards; adding it first would shift this button by one place.
    buttonRow()->insertWidget(buttonRow()->count() - 2, m_btGetData);
    connect(m_btGetData, &QPushButton::clicked, this, [this] { extractForCurrentLine(); });
    m_btTest = new QPushButton(QStringLiteral("试算平衡(&P)"), this);
    m_btTest->setObjectName(QStringLiteral("ButtonTest"));
    m_btTest->setAutoDefault(false);
    buttonRow()->addWidget(m_btTest);
    connect(m_btTest, &QPushButton::clicked, this, [this] { trialCheck(true); });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { currentLineChanged(); });
    // A model reset clears the selection model without sending currentChanged, so the extraction
    // button needs this second signal to follow a reload.
    connect(lineModel(), &QAbstractItemModel::modelReset, this, [this] { currentLineChanged(); });
    // Comes last, because the load hooks write to the sum boxes and buttons made above.
    if (numberList()->count() > 0)
        openNumber(numberList()->itemText(numberList()->count() - 1));
}

void TFormQC_KMD::buildTree()
{
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("会计科目快速定位")});
    // The percent sign marks the root as no account of its own; treeClicked stops on it.
    root->setData(0, kCodeRole, QStringLiteral("%"));
    for (const AccountCategory &c : AccountCategories()) {
        auto *node = new QTreeWidgetItem(root, {c.number + u'.' + c.name});
        node->setData(0, kCodeRole, c.number);
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
}

void TFormQC_KMD::treeClicked(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString code = item->data(0, kCodeRole).toString();
    if (code == u"%")
        return;
    // The children once, on the first click of a node without them.
    if (item->childCount() == 0 && !item->data(0, kFilledRole).toBool()) {
        item->setData(0, kFilledRole, true);
        const RowSet children = ListAccountChildren(connection(), code);
        for (int r = 0; r < children.rowCount(); ++r) {
            auto *child = new QTreeWidgetItem(item, {children.text(r, u"BM") + u'.' + children.text(r, u"MC")});
            // The node shows BM but carries ID, which the query for the next level takes and which
            // is compared with KMID of the lines.
            child->setData(0, kCodeRole, children.text(r, u"ID"));
        }
        item->setExpanded(true);
    }
    Document &doc = document();
    if (!doc.isOpen())
        return;
    const int before = doc.lines.rowCount();
    // An editable document goes through LocateOpeningAccountLine, which may change the number of
    // lines; otherwise the lines are searched by KMID and left as they are. With 40 lines before
    // and 41 after, the grid is reloaded at the row found; with 40 and 40 just the focus moves.
    const int row = isEditable() ? LocateOpeningAccountLine(connection(), doc.lines, code) : [&] {
        for (int r = 0; r < doc.lines.rowCount(); ++r)
            if (doc.lines.text(r, u"KMID") == code)
                return r;
        return -1;
    }();
    if (row < 0)
        return;
    if (doc.lines.rowCount() != before)
        reloadGrid(row);
    focusLine(row, QStringLiteral("NC_JF"));
}

void TFormQC_KMD::afterLoad(LoadResult)
{
    reloadGrid(0, QStringLiteral("NC_JF"));
    for (QLineEdit *e : m_sums)
        e->clear();
    currentLineChanged();
}

void TFormQC_KMD::stateRefreshed()
{
    m_btTest->setEnabled(isEditable());
    currentLineChanged();
}

void TFormQC_KMD::currentLineChanged()
{
    // A call that comes before the button exists is ignored.
    if (!m_btGetData)
        return;
    const int row = currentLine();
    const Document &doc = document();
    // A grid row outside the document's lines counts as no line. The empty name then hides the
    // button and makes extractForCurrentLine refuse.
    m_extraction = doc.isOpen() && row >= 0 && row < doc.lines.rowCount()
                       ? OpeningExtractionName(doc.lines.text(row, u"KMMC"))
                       : QString();
    m_btGetData->setVisible(!m_extraction.isEmpty());
    if (!m_extraction.isEmpty())
        m_btGetData->setText(OpeningExtractionCaption(m_extraction));
}

bool TFormQC_KMD::extractForCurrentLine()
{
    if (!isEditable() || m_extraction.isEmpty())
        return false;
    // The grid is reloaded whatever row comes back; a negative one is reported to the caller as
    // false.
    const int row = ExtractOpeningByName(connection(), document().lines, m_extraction);
    reloadGrid(row, QStringLiteral("NC_JF"));
    return row >= 0;
}

bool TFormQC_KMD::lineValueTyped(int row, const QString &field, const QVariant &value)
{
    // A column outside the entered ones is refused. The match ignores case, and the list's own
    // spelling is what goes on to the ledger routine.
    for (const OpeningColumn &c : OpeningEnteredColumns())
        if (c.column.compare(field, Qt::CaseInsensitive) == 0)
            return TypeOpeningAmount(connection(), document().lines, row, c.column, TypedCellText(value));
    return false;
}

bool TFormQC_KMD::lineAppended(int)
{
    return false;
}

void TFormQC_KMD::removeLine(int row)
{
    RemoveOpeningAccountLine(document().lines, row);
}

bool TFormQC_KMD::trialCheck(bool tell)
{
    if (!isEditable())
        return false;
    const OpeningTrial t = OpeningTrialBalance(document().lines);
    // Same order as the captions in the constructor, since box i takes value i.
    const Decimal values[] = {t.assets, t.liabilities, t.equity, t.difference};
    for (int i = 0; i < 4; ++i)
        m_sums[i]->setText(FormatNumber(12, 2, false, values[i]));
    if (tell)
        ShowMessageBox(t.balanced() ? kTrialBalancedText : kTrialUnbalancedText, kPromptCaptionColon, mb::Warning);
    return t.balanced();
}

bool TFormQC_KMD::beforeAudit()
{
    // Fills the four boxes without a message; the audit goes on with either result.
    trialCheck(false);
    return true;
}

bool TFormQC_KMD::runHotKeyAction(int action)
{
    // The account lines are the chart's: no line is deleted by key.
    return action != 801 && OpeningDocumentWindow::runHotKeyAction(action);
}

} // namespace meddesk
