/*
 * Sets up the purchase acceptance window: one declaration gives the base window its columns,
 * header fields and source documents, and a panel beside the grid edits the inspection values of
 * the current line. User input in the panel goes through setPanelValue into the document lines,
 * and showPanel copies the lines back into the widgets. While showPanel fills them it holds
 * m_showing, so that the change handlers do not write the same values back. Loading a document
 * takes a snapshot of the arrived quantities and switches m_following on; from then on
 * totalsRefreshed compares the lines with that snapshot, until closing the document clears both.
 */
#include "ui/purchase/CG_YSDForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/purchase/AcceptanceKind.h"
#include "documents/purchase/ReceivingKind.h"
#include "sql/Connection.h"
#include "ui/kit/ShowPicForm.h"
#include "ui/kit/SignForm.h"
#include "ui/pictures/Capture.h"
#include "ui/purchase/PurchaseWindowParts.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Column order here is the order given to the window: the shared price and sterile columns are
// appended between SL and JS, so moving those lines moves the columns.
DocumentWindowDeclaration AcceptanceDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = AcceptanceKind();
    d.objectName = QStringLiteral("TFormCG_YSD");
    d.caption = QStringLiteral("采购验收单");
    const auto sum = GridFooterCell::Sum;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 80},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 100},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80, true},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("DHRQ"), QStringLiteral("到货日期"), 80, true},
        {QStringLiteral("SL"), QStringLiteral("到货数量"), 60, true, false, sum},
    };
    d.columns += ChainPriceColumns();
    d.columns += ChainSterileColumns();
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("JS"), QStringLiteral("整件数"), 50, true, false, sum},
        {QStringLiteral("SS"), QStringLiteral("散装数"), 50, true, false, sum},
        {QStringLiteral("CCTJ"), QStringLiteral("存储条件"), 70},
        {QStringLiteral("YSTJ"), QStringLiteral("运输条件"), 70},
    };
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        ChainDepartmentField(),
        ChainPersonField(QStringLiteral("验收人："), QStringLiteral("验收岗")),
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("ID_DHD"), QStringLiteral("订单号："), {}, DocumentAction::None, true},
    };
    d.totals = PurchaseLineTotals();
    d.barcodeBox = true;
    d.goodsPickerNeeds = {{QStringLiteral("DWBM"), QStringLiteral("供货商")}};
    d.printAmountColumn = QStringLiteral("ZJE");
    d.importButton = true;
    // Both candidate lists show the same columns.
    QList<std::pair<QString, QString>> listed;
    // Only the first entry spells out std::pair. It fixes the element type of the braced list, and
    // the other entries convert to it. Captions are UTF-8 literals, hence fromUtf8 beside
    // fromLatin1 for the field names.
    for (const auto &[field, caption] :
         {std::pair{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"}, {"DWMC", "供货商"}, {"ZSL", "总数量"},
          {"ZJE", "总金额"}, {"ZSE", "总税额"}, {"ZHJ", "总合计"}, {"JBRMC", "收货人"}, {"ZDR", "制单人"},
          {"SHR", "审核人"}, {"BZ", "备注"}})
        listed.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    // The table name is more than a label: referenceChosen cuts it at the underscore to get the
    // source kind, so "DHD_ZB" gives "DHD" and "SHD_ZB" gives "SHD". A new source must follow the
    // same naming.
    d.references = {
        {QStringLiteral("采购订货单(&D)"), QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), 4, QStringLiteral("SL"), listed},
        {QStringLiteral("采购收货单(&S)"), QStringLiteral("采购收货单"), QStringLiteral("SHD_ZB"), 4, QStringLiteral("SL"), listed},
    };
    return d;
}

// Quantities typed as numbers. Each first member is a column of the document lines and also ends
// the widget's object name, for example "DBEdit_CY_SL".
const std::pair<const char *, const char *> kPanelEdits[] = {
    {"CY_SL", "抽样数量："}, {"CY_HG", "抽样合格数量："}, {"HGSL", "验收合格数量："}};

// One choice field of the panel. CY_SMS has pass false and so offers "有" and "无", while CY_WG has
// it true and offers "合格" and "不合格".
struct PanelList {
    const char *column;
    const char *caption;
    bool pass; // "合格"/"不合格", else "有"/"无"
};
const PanelList kPanelLists[] = {{"CY_WG", "抽样外观：", true},    {"CY_BZ", "抽样包装：", true},
                                 {"CY_BQ", "抽样标签：", true},    {"CY_SMS", "抽样说明书：", false},
                                 {"CY_HGZ", "合格证：", false},    {"JYBGS", "检验报告书：", false},
                                 {"YSJL", "验收结论：", true}};

// Gives the panel text of a line value. Null and invalid values become an empty string, and a
// Decimal is unpacked by type so that its own toString formats it.
QString cellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

} // namespace

// buildPanel has to run first, because showPanel uses the buttons and editors created there
// without checking them for null.
TFormCG_YSD::TFormCG_YSD(QWidget *parent) : PurchaseChainWindow(AcceptanceDeclaration(), QStringLiteral("验收岗"), parent)
{
    buildPanel();
    // This binds to the selection model the grid holds now. Giving the grid another model later
    // would install a new selection model and leave this connection behind.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showPanel(); });
    // A model reset clears the selection without emitting currentRowChanged, so the panel needs
    // this second trigger to avoid showing a line that is gone.
    connect(lineModel(), &QAbstractItemModel::modelReset, this, [this] { showPanel(); });
    connect(this, &DocumentWindow::documentLoaded, this, [this] { showPanel(); });
    // Following stops before the snapshot is emptied, so a later totals refresh cannot compare new
    // lines with the arrived quantities of the closed document.
    connect(this, &DocumentWindow::documentClosed, this, [this] {
        m_following = false;
        m_arrived.clear();
        showPanel();
    });
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        if (lineModel()->column(column).field == u"PSID")
            chooseLineSerials();
    });
    showPanel();
}

// Creates the editors, registers them with their column names in m_panelEdits and m_panelLists for
// showPanel to fill, and then puts the panel next to the grid.
void TFormCG_YSD::buildPanel()
{
    auto *box = new QGroupBox(QStringLiteral("当前行器械验收情况："), this);
    box->setObjectName(QStringLiteral("GroupBox_YS"));
    auto *form = new QFormLayout(box);
    for (const auto &[column, caption] : kPanelEdits) {
        auto *edit = new QLineEdit(box);
        const QString c = QString::fromLatin1(column);
        edit->setObjectName(QStringLiteral("DBEdit_") + c);
        form->addRow(QString::fromUtf8(caption), edit);
        m_panelEdits.append({c, edit});
        // editingFinished also fires when focus merely leaves the field. isModified limits the
        // write to text the user really typed, so tabbing through the panel changes nothing.
        connect(edit, &QLineEdit::editingFinished, this, [this, c, edit] {
            if (m_showing || !edit->isModified())
                return;
            // Cleared before the check, so a second editingFinished for the same text, such as
            // Enter followed by loss of focus, finds nothing to do.
            edit->setModified(false);
            Decimal v;
            // Text that is not a number is thrown away by showing the stored value again. An
            // emptied field skips the check and stores a null value, not zero.
            if (!edit->text().trimmed().isEmpty() && !CheckDecimal(edit->text().trimmed(), QString(), v)) {
                showPanel();
                return;
            }
            setPanelValue(c, edit->text().trimmed().isEmpty() ? QVariant() : QVariant::fromValue(v));
        });
    }
    for (const PanelList &l : kPanelLists) {
        auto *list = new QComboBox(box);
        const QString c = QString::fromLatin1(l.column);
        list->setObjectName(QStringLiteral("DBComboBoxEh_") + c);
        // Editable, so a line may hold wording outside the two offered choices and showPanel can
        // still display it.
        list->setEditable(true);
        if (l.pass)
            list->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
        else
            list->addItems({QStringLiteral("有"), QStringLiteral("无")});
        form->addRow(QString::fromUtf8(l.caption), list);
        m_panelLists.append({c, list});
        // Connected after the items are added, because the first item added to an empty combo box
        // becomes current and emits currentTextChanged. The signal also comes with each typed
        // character, so the line follows the text as it is entered.
        connect(list, &QComboBox::currentTextChanged, this, [this, c](const QString &text) {
            if (!m_showing)
                setPanelValue(c, text.isEmpty() ? QVariant() : QVariant(text));
        });
    }
    // The signer's name is registered like the other editors so that showPanel fills it, but it
    // has no change handler and stays read-only. Only signSecondInspector writes this column.
    auto *signer = new QLineEdit(box);
    signer->setObjectName(QStringLiteral("DBEdit_YSR2"));
    signer->setReadOnly(true);
    m_panelEdits.append({QStringLiteral("YSR2"), signer});
    m_btSign = new QPushButton(QStringLiteral("签字"), box);
    m_btSign->setObjectName(QStringLiteral("btSign"));
    auto *signRow = new QHBoxLayout();
    signRow->addWidget(signer);
    signRow->addWidget(m_btSign);
    form->addRow(QStringLiteral("验收人二："), signRow);
    connect(m_btSign, &QPushButton::clicked, this, [this] { signSecondInspector(); });

    auto *pictures = new QHBoxLayout();
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), box);
        b->setObjectName(QString::fromLatin1(name));
        pictures->addWidget(b);
        return b;
    };
    m_btCapture = button("btCapture1", "拍照");
    m_btChoice = button("btChoice1", "选择");
    m_btBrowse = button("btBrowse1", "预览");
    m_btDelete = button("btDelete1", "删除");
    form->addRow(QStringLiteral("图片："), pictures);
    connect(m_btCapture, &QPushButton::clicked, this, [this] { capturePicture(); });
    connect(m_btChoice, &QPushButton::clicked, this, [this] { choosePicture(); });
    connect(m_btBrowse, &QPushButton::clicked, this, [this] { previewPicture(); });
    connect(m_btDelete, &QPushButton::clicked, this, [this] { deletePicture(); });

    // The panel sits right of the grid.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    // The rearrangement works only when the window's layout is a QVBoxLayout that holds the grid
    // as a direct item; otherwise the grid stays where it was.
    if (!main)
        return;
    // The position is read before the grid is taken out. If the grid was item 2, the row holding
    // grid and panel becomes item 2, and the widgets above and below keep their places.
    const int at = main->indexOf(grid());
    if (at < 0)
        return;
    main->removeWidget(grid());
    auto *row = new QHBoxLayout();
    row->addWidget(grid(), 1);
    row->addWidget(box);
    main->insertLayout(at, row, 1);
}

bool TFormCG_YSD::sourceReferenced() const
{
    return document().state.value(kSourceReferencedState).toBool();
}

// Refreshes the whole panel from the current line. With no open document or no valid line the
// fields are emptied and locked; an audited document still shows its values, but only the preview
// button can stay enabled.
void TFormCG_YSD::showPanel()
{
    const Document &doc = document();
    const int row = currentLine();
    const bool has = doc.isOpen() && row >= 0 && row < doc.lines.rowCount();
    const bool editable = has && !doc.isAudited();
    // setCurrentText emits currentTextChanged, whose handler would otherwise store each shown
    // value as if the user had entered it, turning empty values into writes on a line that was
    // only being viewed.
    m_showing = true;
    for (const auto &[column, edit] : m_panelEdits) {
        edit->setText(has ? cellText(doc.lines.value(row, column)) : QString());
        edit->setModified(false);
        if (column != u"YSR2")
            edit->setReadOnly(!editable);
    }
    for (const auto &[column, list] : m_panelLists) {
        list->setCurrentText(has ? doc.lines.text(row, column) : QString());
        list->setEnabled(editable);
    }
    m_showing = false;
    const bool picture = has && !doc.lines.value(row, u"PIC1").toByteArray().isEmpty();
    m_btBrowse->setEnabled(picture);
    m_btDelete->setEnabled(picture && !doc.isAudited());
    m_btChoice->setEnabled(editable);
    // The camera list is asked for at each refresh, so a camera plugged in or removed counts from
    // the next time the panel is shown.
    m_btCapture->setEnabled(editable && !QMediaDevices::videoInputs().isEmpty());
    m_btSign->setEnabled(editable);
}

// The single way from the panel into the document. It silently does nothing when the document is
// closed or audited or the line is out of range, and a null value clears the column. It redraws
// the grid line but not the panel, so callers that need new button states call showPanel
// themselves.
void TFormCG_YSD::setPanelValue(const QString &column, const QVariant &value)
{
    Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || row >= doc.lines.rowCount())
        return;
    doc.lines.setValue(row, column, value);
    showLine(row);
}

// Returning false refuses the reference, and the user has already been told why by the time it
// returns.
bool TFormCG_YSD::referenceAllows()
{
    if (AcceptanceTakesGoods(CurrentLogin(), document()))
        return true;
    ShowMessageBox(kGspAcceptanceRuleText, kPromptCaptionColon, mb::Warning);
    return false;
}

// The base class finishes its own loading first. Only a new document gets defaults, and only on
// its first line; stored lines are left as they were saved.
void TFormCG_YSD::afterLoad(LoadResult result)
{
    PurchaseChainWindow::afterLoad(result);
    Document &doc = document();
    if (result == LoadResult::New && doc.lines.rowCount() > 0)
        ApplyAcceptanceLineDefaults(doc.lines, 0);
    // Taken after the defaults are in place, so the snapshot describes the lines as the user first
    // sees them and only later changes count as changes.
    m_arrived = ArrivedQuantities(doc.lines);
    m_following = true;
    showPanel();
}

void TFormCG_YSD::afterGoodsFilled(int row, const RowSet &goods)
{
    PurchaseChainWindow::afterGoodsFilled(row, goods);
    DocumentRows &lines = document().lines;
    ApplyAcceptanceLineDefaults(lines, row);
}

void TFormCG_YSD::afterImport(int firstNew)
{
    completeImport(true);
    DocumentRows &lines = document().lines;
    for (int r = std::max(firstNew, 0); r < lines.rowCount(); ++r)
        if (!lines.text(r, u"SPBM").isEmpty())
            ApplyAcceptanceLineDefaults(lines, r);
}

// Copies the chosen source document into this one. An empty number means there is nothing to copy,
// and a refused copy ends with a message before any refresh.
void TFormCG_YSD::referenceChosen(const DocumentReference &reference, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    const QString kind = reference.table.section(u'_', 0, 0);
    if (!CopySourceIntoAcceptance(connection(), CurrentLogin(), kind, sourceNumber, document())) {
        ShowMessageBox(kSourceNotAuditedText, kPromptCaptionColon, mb::Warning);
        return;
    }
    // The copy works on the document itself, so these three header values are sent once more
    // through setHeaderValue before the lines, totals and panel are refreshed.
    for (const char *c : {"DWBM", "DWMC", "ID_DHD"})
        setHeaderValue(QString::fromLatin1(c), document().header.value(0, QString::fromLatin1(c)));
    reloadLines(0);
    refreshTotals();
    showPanel();
}

void TFormCG_YSD::totalsRefreshed()
{
    // The accepted quantity follows every change of the arrived one.
    if (!m_following)
        return;
    // Returns the lines it changed, so just those are redrawn. The panel is refreshed too because
    // it shows the accepted quantity HGSL.
    const QList<int> changed = FollowArrivedQuantity(document().lines, m_arrived);
    for (int r : changed)
        showLine(r);
    if (!changed.isEmpty())
        showPanel();
}

// A new batch number is refused unless the line's CB is exactly "A"; an empty CB refuses it as
// well. Other fields pass without a check.
bool TFormCG_YSD::lineValueAccepted(int row, const QString &field, QVariant &)
{
    DocumentRows &lines = document().lines;
    if (field == u"SCPH" && lines.text(row, u"CB") != u"A")
        return false;
    return true;
}

// Storing and deleting share this path: empty data becomes a null value in PIC1. The panel is
// shown again because the preview and delete buttons depend on whether that column holds data.
void TFormCG_YSD::storePicture(const QByteArray &jpeg)
{
    setPanelValue(QStringLiteral("PIC1"), jpeg.isEmpty() ? QVariant() : QVariant(jpeg));
    showPanel();
}

bool TFormCG_YSD::capturePicture()
{
    const Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || QMediaDevices::videoInputs().isEmpty())
        return false;
    PictureTarget target;
    bool stored = false;
    // The callback holds a reference to the local variable stored, so it may run only while
    // CreateAndCapture has not returned. The result is read straight after that call.
    target.storeData = [this, &stored](const QString &, const QByteArray &jpeg, bool) {
        storePicture(jpeg);
        stored = true;
    };
    TCapture::CreateAndCapture(this, QStringLiteral("1"), 0, target);
    return stored;
}

// Cancelling the file choice returns false without a message; a file Qt cannot read as an image is
// reported.
bool TFormCG_YSD::choosePicture()
{
    const Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || row >= doc.lines.rowCount())
        return false;
    const QString path = ChoosePictureToOpen(this);
    if (path.isEmpty())
        return false;
    QImage image;
    if (!image.load(path)) {
        ShowMessageBox(QStringLiteral("无法读取图片文件！"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    // The image is encoded again as JPEG instead of storing the file's own bytes, so the column
    // has one format whatever kind of file was picked.
    storePicture(PictureJpeg(image));
    return true;
}

// Has no audit check, unlike the other picture methods, because it only reads the line.
bool TFormCG_YSD::previewPicture()
{
    const Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || row < 0 || row >= doc.lines.rowCount())
        return false;
    QByteArray jpeg = doc.lines.value(row, u"PIC1").toByteArray();
    if (jpeg.isEmpty())
        return false;
    // The buffer reads from the local array and does not copy it, so the array must live until the
    // dialog is finished. The blocking exec call ensures that.
    QBuffer stream(&jpeg);
    stream.open(QIODevice::ReadOnly);
    TFormShowPic dialog(this, stream);
    dialog.exec();
    return true;
}

bool TFormCG_YSD::deletePicture()
{
    const Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || row >= doc.lines.rowCount())
        return false;
    storePicture(QByteArray());
    return true;
}

bool TFormCG_YSD::signSecondInspector()
{
    const Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || row >= doc.lines.rowCount())
        return false;
    QString code;
    QString name;
    // A true result from RequestSignature means that no signature was given, so the line stays as
    // it is. Of the two outputs only the name is stored, not the code.
    if (RequestSignature(code, name, stockDept(), QStringLiteral("验收岗"), this))
        return false;
    setPanelValue(QStringLiteral("YSR2"), name);
    showPanel();
    return true;
}

} // namespace meddesk
