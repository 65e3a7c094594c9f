/*
 * Shared behaviour of two purchase windows, receiving and acceptance, followed by the receiving
 * window itself. PurchaseChainWindow adds the supplier button, bound drop-down lists and the
 * rejection-report button to DocumentWindow, and handles supplier and person entry. A document
 * load runs afterLoad, which fixes the supplier scope; devices then pass acceptGoods, and
 * afterGoodsFilled gives the accepted line its defaults. m_appliedSupplier and m_appliedPerson
 * hold the last accepted codes, and m_busy marks writes made by the program so that the edit
 * handlers ignore them. TFormCG_SHD supplies the columns and header fields, the order copy and the
 * temperature boxes.
 */
#include "ui/purchase/CG_SHDForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/purchase/AcceptanceKind.h"
#include "documents/purchase/ReceivingKind.h"
#include "documents/purchase/StockInEntry.h"
#include "master/CodeLookups.h"
#include "services/GspChecks.h"
#include "services/ListRoutines.h"
#include "services/LineArithmetic.h"
#include "services/TextLookups.h"
#include "sql/Connection.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"
#include "ui/purchase/PurchaseWindowParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace meddesk {

// ---- The shared part of receiving and acceptance -----------------------------------------------

DocumentHeaderField ChainDepartmentField()
{
    DocumentHeaderField f{QStringLiteral("BMBM"), QStringLiteral("部门："), QStringLiteral("DBLookupComboboxEh_BM"), DocumentAction::FocusDepartment};
    // Sections included, within the user's departments; the base names the department.
    f.choices = [](DocumentWindow &w) { return OpenDepartmentList(w.connection(), CurrentLogin(), false, true, false); };
    return f;
}

// The post is captured by value because the lambda outlives this call. The list is built each time
// it is asked for, so it follows the department that stands in the header at that moment.
DocumentHeaderField ChainPersonField(const QString &caption, const QString &post)
{
    DocumentHeaderField f{QStringLiteral("JBRBM"), caption, QStringLiteral("DBLookupComboboxEh_JBR"), DocumentAction::FocusPerson};
    f.choices = [post](DocumentWindow &w) { return ChainPersonList(w, post); };
    f.nameColumn = QStringLiteral("JBRMC");
    return f;
}

RowSet ChainPersonList(DocumentWindow &w, const QString &post)
{
    return OpenEmployeeList(w.connection(), CurrentLogin(), w.document().header.text(0, u"BMBM"), post, false);
}

// The declaration is handed on to the base, which builds the standard header, grid and buttons
// first; the body then looks up its header boxes and layouts, so these additions cannot move ahead
// of the base constructor.
PurchaseChainWindow::PurchaseChainWindow(DocumentWindowDeclaration declaration, QString personPost, QWidget *parent)
    : DocumentWindow(std::move(declaration), parent), m_personPost(std::move(personPost))
{
    m_extra = new QWidget(this);
    m_extra->setObjectName(QStringLiteral("ExtraPanel"));
    auto *row = new QHBoxLayout(m_extra);
    row->setContentsMargins(0, 0, 0, 0);
    m_btTS = new QPushButton(QStringLiteral("供货商..."), m_extra);
    m_btTS->setObjectName(QStringLiteral("btTS"));
    m_btTS->setProperty("Tag", 9);
    row->addWidget(m_btTS, 0, Qt::AlignLeft);
    connect(m_btTS, &QPushButton::clicked, this, [this] { pickSupplier(); });
    // Index 2 puts the panel behind the first two items of the main layout.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        main->insertWidget(2, m_extra);

    m_btJSBGD = new QPushButton(QStringLiteral("登记<<器械拒收报告单>>(&B)"), this);
    m_btJSBGD->setObjectName(QStringLiteral("btJSBGD"));
    // The last item of the main layout is taken as the bottom button row. When that item is a
    // widget and not a layout, the cast gives null and the button is not placed in a row.
    if (auto *main = qobject_cast<QVBoxLayout *>(layout()))
        if (auto *bottom = qobject_cast<QHBoxLayout *>(main->itemAt(main->count() - 1)->layout()))
            bottom->addWidget(m_btJSBGD);
    connect(m_btJSBGD, &QPushButton::clicked, this, [this] { openRejectionReport(); });

    // editingFinished also fires when the focus leaves an unchanged box. Comparing with
    // m_appliedSupplier stops that from applying the supplier again, which would overwrite a
    // department and person chosen since.
    if (QLineEdit *e = headerEdit(QStringLiteral("DWBM")))
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!m_busy && document().isOpen() && !document().isAudited() && e->text().trimmed() != m_appliedSupplier)
                applySupplier(e->text().trimmed(), SupplierSource::Typed);
        });
    // applyPerson does its own tests for a busy, closed or audited document, so this handler needs
    // none.
    if (QLineEdit *e = headerEdit(QStringLiteral("JBRBM")))
        connect(e, &QLineEdit::editingFinished, this, [this] { applyPerson(headerCode(QStringLiteral("JBRBM"))); });
    connect(this, &DocumentWindow::documentLoaded, this, [this] { refreshHeaderLists(); });
    connect(this, &DocumentWindow::documentClosed, this, [this] { refreshHeaderLists(); });
}

// The column is both the end of the object name and the key under which refreshHeaderLists finds
// the value. The change handler is connected after the items are filled in, so building the list
// writes nothing to the header.
QComboBox *PurchaseChainWindow::addHeaderList(const QString &column, const QString &caption, const QStringList &items)
{
    auto *box = new QComboBox(m_extra);
    box->setObjectName(QStringLiteral("DBComboBoxEh_") + column);
    box->setProperty("Tag", 9);
    box->setEditable(true);
    box->addItems(items);
    // Filling an empty combo box selects its first item; -1 takes that back, so the list starts
    // blank instead of suggesting a value nobody chose.
    box->setCurrentIndex(-1);
    m_extra->layout()->addWidget(new QLabel(caption, m_extra));
    m_extra->layout()->addWidget(box);
    m_lists.append({column, box});
    connect(box, &QComboBox::currentTextChanged, this, [this, column](const QString &text) {
        // Text is stored as it is typed, and an emptied box becomes a null value, not an empty
        // string.
        if (!m_busy && document().isOpen() && !document().isAudited())
            setHeaderValue(column, text.isEmpty() ? QVariant() : QVariant(text));
    });
    return box;
}

// Copies the header into the lists and locks them unless an open, unaudited document is shown.
// m_busy is a plain flag that ends false here, so this must not be called from inside another
// section that relies on it.
void PurchaseChainWindow::refreshHeaderLists()
{
    // Without the flag, setCurrentText would fire the change handler and write each value straight
    // back into the header.
    m_busy = true;
    const Document &doc = document();
    const bool editable = doc.isOpen() && !doc.isAudited();
    for (const auto &[column, box] : m_lists) {
        box->setCurrentText(doc.isOpen() ? doc.header.text(0, column) : QString());
        box->setEnabled(editable);
    }
    m_btTS->setEnabled(editable);
    m_busy = false;
}

void PurchaseChainWindow::afterLoad(LoadResult result)
{
    // The scope of the previous document must not judge devices of this one. If no supplier is
    // found below, it stays empty.
    m_scope.clear();
    // The loaded codes are remembered before the default supplier is tried, because applySupplier
    // puts m_appliedSupplier back into the box when it has to restore.
    m_appliedSupplier = document().header.text(0, u"DWBM");
    m_appliedPerson = document().header.text(0, u"JBRBM");
    // Only a new document takes the login's default supplier. A stored one keeps its header
    // untouched and reads the partner row just for JYFW, which acceptGoods needs.
    if (result == LoadResult::New && !CurrentLogin().DefaultSupplier.isEmpty())
        applySupplier(CurrentLogin().DefaultSupplier, SupplierSource::Default);
    else if (const RowSet partner = m_appliedSupplier.isEmpty() ? RowSet() : PartnerRow(connection(), m_appliedSupplier);
             !partner.isEmpty())
        m_scope = partner.text(0, u"JYFW");
    refreshHeaderLists();
}

// Looks the code up in the post's list and writes code and name together, or empties both when it
// is not there. An empty code therefore clears the person and returns false, but without the
// warning.
bool PurchaseChainWindow::applyPerson(const QString &code)
{
    if (m_busy || !document().isOpen() || document().isAudited())
        return false;
    // The shortcut needs the code to be the one last applied and still in the header. After a
    // department change m_appliedPerson is empty, so the same code goes through the list again.
    if (!code.isEmpty() && code == m_appliedPerson && code == document().header.text(0, u"JBRBM"))
        return true;
    // Only the department's employees of the post (the list of the box) receive or inspect.
    const RowSet people = ChainPersonList(*this, m_personPost);
    int found = -1;
    for (int r = 0; r < people.rowCount() && found < 0; ++r)
        if (people.text(r, u"BM") == code)
            found = r;
    m_busy = true;
    setHeaderValue(QStringLiteral("JBRBM"), found < 0 ? QVariant() : QVariant(code));
    setHeaderValue(QStringLiteral("JBRMC"), found < 0 ? QVariant() : people.value(found, u"MC"));
    m_busy = false;
    m_appliedPerson = found < 0 ? QString() : code;
    // The fields are already cleared when the warning shows; the focus returns to the box so that
    // another code can be typed.
    if (found < 0 && !code.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的") + personCaption() + QStringLiteral("！"), kPromptCaptionColon,
                       mb::Warning);
        if (QLineEdit *e = headerEdit(QStringLiteral("JBRBM")))
            e->setFocus();
        return false;
    }
    return found >= 0;
}

void PurchaseChainWindow::departmentChanged()
{
    // The base emptied the person: the next one is checked against the new department's list.
    m_appliedPerson.clear();
}

// A cancelled picker and a choice without a code both return false and leave the supplier as it
// was.
bool PurchaseChainWindow::pickSupplier()
{
    if (!document().isOpen() || document().isAudited())
        return false;
    QString code;
    QString name;
    if (!ChoosePartner(QStringLiteral("GHS"), code, name) || code.isEmpty())
        return false;
    return applySupplier(code, SupplierSource::Picked);
}

// Takes a supplier with its scope, department and person, in that order. Nothing in the header is
// replaced until TakeStockInSupplier has returned a partner row.
bool PurchaseChainWindow::applySupplier(const QString &code, SupplierSource source)
{
    Document &doc = document();
    if (!doc.isOpen() || doc.isAudited() || code.isEmpty())
        return false;
    Connection &db = connection();
    const LoginContext &login = CurrentLogin();
    // Puts the last accepted code back in place of a refused one; with none accepted yet, the box
    // becomes empty. It is handed to TakeStockInSupplier as a callback.
    auto restore = [&] {
        m_busy = true;
        setHeaderValue(QStringLiteral("DWBM"), m_appliedSupplier.isEmpty() ? QVariant() : QVariant(m_appliedSupplier));
        m_busy = false;
    };
    // The supplier is tested against the document's own date, so a document dated earlier is
    // judged by that day; the working date stands in when RQ holds no valid date.
    const QDate date = doc.header.dateTime(0, u"RQ").isValid() ? doc.header.dateTime(0, u"RQ").date() : login.WorkingDate;
    // The two flags tell the sources apart: Default passes true, false; Typed passes false, true;
    // Picked passes false for both.
    const RowSet partner = TakeStockInSupplier(db, code, source == SupplierSource::Default, source == SupplierSource::Typed,
                                               date, login.GspCheckEnabled, restore, headerEdit(QStringLiteral("DWBM")));
    if (partner.isEmpty())
        return false;
    const int row = 0;
    m_busy = true;
    m_scope = partner.text(row, u"JYFW");
    m_appliedSupplier = partner.text(row, u"BM");
    setHeaderValue(QStringLiteral("DWBM"), m_appliedSupplier);
    setHeaderValue(QStringLiteral("DWMC"), partner.value(row, u"MC"));
    // The department goes before the person: a department change empties the person and
    // m_appliedPerson, so a person written earlier would be lost. A partner without LLBM gives the
    // user's own department.
    applyDepartment(partner.text(row, u"LLBM").isEmpty() ? login.UserDept : partner.text(row, u"LLBM"));
    const QString person = partner.text(row, u"LLR").isEmpty() ? login.UserCode : partner.text(row, u"LLR");
    setHeaderValue(QStringLiteral("JBRBM"), person);
    const QVariant name = EmployeeName(db, person);
    setHeaderValue(QStringLiteral("JBRMC"), name.isValid() ? name : QVariant());
    // The partner's LLR, or the user when it is empty, is taken without a look at the post's list.
    // Remembering it here lets applyPerson accept the unchanged box when the focus leaves it.
    m_appliedPerson = person;
    m_busy = false;
    return true;
}

// Three gates in order: the rule of the document kind, a supplier in the header, then the device
// against that supplier's scope. CheckRequired and PurchaseGoodsRefused return true for a failure,
// hence the opposite senses.
bool PurchaseChainWindow::acceptGoods(int, const RowSet &goods)
{
    if (!referenceAllows())
        return false;
    if (CheckRequired(document().header.text(0, u"DWBM"), QStringLiteral("供货商")))
        return false;
    return !PurchaseGoodsRefused(connection(), goods, m_scope);
}

void PurchaseChainWindow::afterGoodsFilled(int row, const RowSet &goods)
{
    DocumentRows &lines = document().lines;
    const LoginContext &login = CurrentLogin();
    // Batch, dates and original prices of a device entered earlier on this row must not stay with
    // the new one.
    for (const char *c : {"SCPH", "SCRQ", "YXQZ", "YJ", "YJ_HS"})
        lines.setValue(row, QString::fromLatin1(c), QVariant());
    lines.setValue(row, u"SS", QVariant::fromValue(Decimal(1)));
    // ZK is a percentage, so 100 means the full price without discount.
    lines.setValue(row, u"ZK", QVariant::fromValue(Decimal(100)));
    // Both sides are tested for the column because the windows sharing this base need not have the
    // same line columns.
    for (const char *c : {"PFJ", "LSJ", "CCTJ", "YSTJ"})
        if (lines.hasColumn(QString::fromLatin1(c)) && goods.hasColumn(QString::fromLatin1(c)))
            lines.setValue(row, QString::fromLatin1(c), goods.value(0, QString::fromLatin1(c)));
    // The login's rate stands in only for a zero rate: with a default of 13, a device at 0 gets
    // 13, while a device at 9 is left alone here.
    if (goods.decimal(0, u"RT").isZero() && login.DefaultTaxRate > Decimal())
        lines.setValue(row, u"RT", QVariant::fromValue(login.DefaultTaxRate));
    // JJTrackField names the line column that receives the purchase price, DJ when it is not set.
    // GZJ comes first and JJ replaces a zero: GZJ 0 with JJ 12.5 gives 12.5, GZJ 11 with JJ 12.5
    // gives 11.
    const QString track = login.JJTrackField.isEmpty() ? QStringLiteral("DJ") : login.JJTrackField;
    const Decimal gzj = goods.decimal(0, u"GZJ");
    lines.setValue(row, track, QVariant::fromValue(gzj.isZero() ? goods.decimal(0, u"JJ") : gzj));
}

bool PurchaseChainWindow::ownHotKeyAction(DocumentAction action)
{
    if (action == DocumentAction::PickPartner && document().isOpen() && !document().isAudited()) {
        pickSupplier();
        return true;
    }
    return false;
}

// The base dialog reports success but not which lines it wrote, so the state before and after is
// compared. New lines are expected at the end: with 3 lines before and 5 after, the current row
// and rows 3 and 4 are treated as written.
bool PurchaseChainWindow::chooseLineSerials()
{
    Document &doc = document();
    const int row = currentLine();
    if (!doc.isOpen() || doc.isAudited() || row < 0 || row >= doc.lines.rowCount())
        return false;
    const int before = doc.lines.rowCount();
    const QVariant psid = doc.lines.value(row, u"PSID");
    const QVariant quantity = doc.lines.value(row, u"SL");
    if (!DocumentWindow::chooseLineSerials())
        return false;
    QList<int> written;
    if (doc.lines.rowCount() > before || doc.lines.value(row, u"PSID") != psid || doc.lines.value(row, u"SL") != quantity)
        written << row;
    for (int r = before; r < doc.lines.rowCount(); ++r)
        written << r;
    // The dialog was accepted without changing anything, so JS and SS typed by hand are kept.
    if (written.isEmpty())
        return true;
    for (int r : written) {
        doc.lines.setValue(r, u"JS", QVariant::fromValue(Decimal(0)));
        doc.lines.setValue(r, u"SS", QVariant::fromValue(Decimal(1)));
    }
    reloadLines(row);
    refreshTotals();
    return true;
}

// A database error during completion is shown as a message and goes no further, so the caller
// carries on after it.
void PurchaseChainWindow::completeImport(bool withConditions)
{
    try {
        CompleteImportedLines(connection(), CurrentLogin(), document().lines, withConditions);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("导入失败！"), e.message(), kPromptCaptionColon);
    }
}

void PurchaseChainWindow::openRejectionReport()
{
    auto dialog = TFormGSP_QXJSBGD_Add::CreateForRecord(this);
    dialog->exec();
}

// ---- The receiving -------------------------------------------------------------------------

namespace {

// Columns are appended in the order in which the list holds them, so the shared price and sterile
// columns stand between the quantity and the temperatures.
DocumentWindowDeclaration ReceivingDeclaration()
{
    DocumentWindowDeclaration d;
    d.kind = ReceivingKind();
    d.objectName = QStringLiteral("TFormCG_SHD");
    d.caption = QStringLiteral("采购收货单");
    const auto sum = GridFooterCell::Sum;
    d.columns = {
        {QStringLiteral("XH"), QStringLiteral("序号"), 40},
        {QStringLiteral("SPBM"), QStringLiteral("器械编码"), 90, true, true},
        {QStringLiteral("SPMC"), QStringLiteral("器械名称"), 120},
        {QStringLiteral("XHGG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("CLMC"), QStringLiteral("材料名称"), 80},
        {QStringLiteral("SCCJ"), QStringLiteral("生产企业"), 100},
        {QStringLiteral("ZCZH"), QStringLiteral("注册证号"), 100},
        {QStringLiteral("SCPH"), QStringLiteral("生产批号"), 80, true},
        {QStringLiteral("SCRQ"), QStringLiteral("生产日期"), 80, true},
        {QStringLiteral("YXQZ"), QStringLiteral("有效期至"), 80, true},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 40},
        {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, false, sum},
    };
    d.columns += ChainPriceColumns();
    d.columns += ChainSterileColumns();
    d.columns += QList<DocumentColumn>{
        {QStringLiteral("QYWD"), QStringLiteral("起运温度"), 60, true},
        {QStringLiteral("DHWD"), QStringLiteral("到货温度"), 60, true},
        {QStringLiteral("JS"), QStringLiteral("整件数"), 50, true, false, sum},
        {QStringLiteral("SS"), QStringLiteral("散装数"), 50, true, false, sum},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 100, true},
    };
    d.headerFields = {
        {QStringLiteral("DWBM"), QStringLiteral("供货商："), {}, DocumentAction::FocusPartner},
        {QStringLiteral("DWMC"), QStringLiteral("名称："), {}, DocumentAction::None, true},
        ChainDepartmentField(),
        ChainPersonField(QStringLiteral("收货人："), QStringLiteral("收货岗")),
        {QStringLiteral("JBRMC"), QStringLiteral("姓名："), {}, DocumentAction::None, true},
        {QStringLiteral("YSDW"), QStringLiteral("运输单位："), {}, DocumentAction::None},
        {QStringLiteral("FHDD"), QStringLiteral("发货地点："), {}, DocumentAction::None},
        {QStringLiteral("QYSJ"), QStringLiteral("起运时间："), {}, DocumentAction::None, false, {}, {}, true},
        {QStringLiteral("DHSJ"), QStringLiteral("到货时间："), {}, DocumentAction::None, false, {}, {}, true},
        {QStringLiteral("SHTX_BZ"), QStringLiteral("随货同行备注："), {}, DocumentAction::None},
        {QStringLiteral("YSGJ_BZ"), QStringLiteral("运输工具备注："), {}, DocumentAction::None},
        {QStringLiteral("DHYP_BZ"), QStringLiteral("到货器械备注："), {}, DocumentAction::None},
        {QStringLiteral("ID_DHD"), QStringLiteral("订单号："), {}, DocumentAction::None, true},
    };
    d.totals = PurchaseLineTotals();
    // The picker asks for the supplier beforehand, the same condition acceptGoods tests, because
    // devices are judged by the supplier's scope.
    d.goodsPickerNeeds = {{QStringLiteral("DWBM"), QStringLiteral("供货商")}};
    d.printAmountColumn = QStringLiteral("ZJE");
    d.importButton = true;
    // The candidates as the order list shows them.
    QList<std::pair<QString, QString>> listed;
    // Naming std::pair in the first entry fixes the element type for the plain braces that follow.
    // Field names are Latin-1, but the captions are Chinese and need fromUtf8.
    for (const auto &[field, caption] :
         {std::pair{"ID", "单据编号"}, {"RQ", "单据日期"}, {"BMMC", "部门"}, {"DWMC", "供货商"}, {"ZSL", "总数量"},
          {"ZJE", "总金额"}, {"ZSE", "总税额"}, {"ZHJ", "总合计"}, {"JBRMC", "经办人"}, {"DHDD", "到货地点"},
          {"LXR", "联系人"}, {"LXDH", "联系电话"}, {"HTH", "合同号"}, {"ZDR", "制单人"}, {"SHR", "审核人"}, {"BZ", "备注"}})
        listed.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    d.references = {{QStringLiteral("采购订货单"), QStringLiteral("采购订货单"), QStringLiteral("DHD_ZB"), 4,
                     QStringLiteral("WDSL"), listed}};
    return d;
}

} // namespace

// The post given to the base must equal the one in the declaration's person field: the first
// drives the check in applyPerson, the second the list offered in the box.
TFormCG_SHD::TFormCG_SHD(QWidget *parent) : PurchaseChainWindow(ReceivingDeclaration(), QStringLiteral("收货岗"), parent)
{
    addHeaderList(QStringLiteral("YSGJ"), QStringLiteral("运输工具："),
                  {QStringLiteral("厢式货车"), QStringLiteral("保温箱"), QStringLiteral("冷藏箱"), QStringLiteral("冷藏车")});
    addHeaderList(QStringLiteral("SHTX_JL"), QStringLiteral("随货同行："), {QStringLiteral("相符"), QStringLiteral("不相符")});
    addHeaderList(QStringLiteral("YSGJ_JL"), QStringLiteral("运输工具结论："), {QStringLiteral("合格"), QStringLiteral("不合格")});
    addHeaderList(QStringLiteral("DHYP_JL"), QStringLiteral("到货器械："), {QStringLiteral("合格"), QStringLiteral("不合格")});
    auto addTemperature = [this](const QString &name, const QString &hint, const QString &column) {
        auto *box = new QLineEdit(extraPanel());
        box->setObjectName(name);
        box->setPlaceholderText(hint);
        box->setToolTip(hint);
        box->setMaximumWidth(80);
        extraPanel()->layout()->addWidget(box);
        connect(box, &QLineEdit::editingFinished, this, [this, box, column] { applyTemperature(column, box->text()); });
        return box;
    };
    m_wd1 = addTemperature(QStringLiteral("Edit_WD1"), QStringLiteral("起运温度"), QStringLiteral("QYWD"));
    m_wd2 = addTemperature(QStringLiteral("Edit_WD2"), QStringLiteral("到货温度"), QStringLiteral("DHWD"));
    // A temperature typed for one document must not linger when another number is shown. clear()
    // does not emit editingFinished, so no line changes.
    connect(numberBox(), &QLineEdit::textChanged, this, [this] {
        m_wd1->clear();
        m_wd2->clear();
    });
    connect(grid(), &DataGrid::editButtonClicked, this, [this](int, int column) {
        if (lineModel()->column(column).field == u"PSID")
            chooseLineSerials();
    });
}

bool TFormCG_SHD::orderReferenced() const
{
    return document().state.value(kOrderReferencedState).toBool();
}

// acceptGoods asks this first, so the rule's message appears before any complaint about a missing
// supplier.
bool TFormCG_SHD::referenceAllows()
{
    if (ReceivingTakesGoods(CurrentLogin(), document()))
        return true;
    ShowMessageBox(kGspReceivingRuleText, kPromptCaptionColon, mb::Warning);
    return false;
}

void TFormCG_SHD::afterLoad(LoadResult result)
{
    PurchaseChainWindow::afterLoad(result);
}

void TFormCG_SHD::referenceChosen(const DocumentReference &, const QString &sourceNumber)
{
    if (sourceNumber.isEmpty())
        return;
    // False leaves the window as it is, with just the message; header boxes and lines are
    // refreshed after a successful copy only.
    if (!CopyOrderIntoReceiving(connection(), CurrentLogin(), sourceNumber, document())) {
        ShowMessageBox(kSourceNotAuditedText, kPromptCaptionColon, mb::Warning);
        return;
    }
    // The copy wrote into the document directly. Setting the same values once more through
    // setHeaderValue brings them to the header boxes.
    setHeaderValue(QStringLiteral("DWBM"), document().header.value(0, u"DWBM"));
    setHeaderValue(QStringLiteral("DWMC"), document().header.value(0, u"DWMC"));
    setHeaderValue(QStringLiteral("ID_DHD"), document().header.value(0, u"ID_DHD"));
    reloadLines(0);
    refreshTotals();
}

// A batch number is taken only on lines whose CB is A. Temperatures are replaced by their parsed
// Decimal, while an emptied temperature passes unchanged. ParseBcdText returns true on failure.
bool TFormCG_SHD::lineValueAccepted(int row, const QString &field, QVariant &value)
{
    const DocumentRows &lines = document().lines;
    if (field == u"SCPH" && lines.text(row, u"CB") != u"A")
        return false;
    if ((field == u"QYWD" || field == u"DHWD") && !value.toString().trimmed().isEmpty()) {
        Decimal d;
        if (ParseBcdText(4, value.toString().trimmed(), field == u"QYWD" ? QStringLiteral("起运温度")
                                                                         : QStringLiteral("到货温度"), d))
            return false;
        value = QVariant::fromValue(d);
    }
    return true;
}

// Receiving lines are completed without CCTJ and YSTJ, hence false.
void TFormCG_SHD::afterImport(int)
{
    completeImport(false);
}

// Writes one temperature into all lines, over values typed singly: 2.5 with four lines sets four
// times 2.5. An empty box changes nothing, so it cannot be used to clear the column. CheckDecimal
// returns true on success, unlike ParseBcdText.
bool TFormCG_SHD::applyTemperature(const QString &column, const QString &text)
{
    Document &doc = document();
    const QString t = text.trimmed();
    if (t.isEmpty() || !doc.isOpen() || doc.isAudited())
        return false;
    const QString caption = column == u"QYWD" ? QStringLiteral("起运温度") : QStringLiteral("到货温度");
    Decimal v;
    if (!CheckDecimal(t, caption, v)) {
        (column == u"QYWD" ? m_wd1 : m_wd2)->setFocus();
        return false;
    }
    for (int r = doc.lines.rowCount() - 1; r >= 0; --r)
        doc.lines.setValue(r, column, QVariant::fromValue(v));
    reloadLines();
    return true;
}

} // namespace meddesk
