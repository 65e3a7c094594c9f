/*
 * Shows one fixed asset in a three-tab dialog and lets the user add, reduce, modify or delete it
 * and make its voucher. The row in m_card is the working copy: loadCode() fills it, showCard()
 * copies it to the controls, gatherCard() copies them back, and btSaveClick() hands it to the
 * asset services. Controls are found through m_controls, keyed by card column name, so one loop
 * can serve them all. The control factories must therefore run before anything that looks a
 * control up. Which boxes may be edited follows from side() and from whether the asset has been
 * depreciated since entry.
 */
#include "ui/assets/FA_ChangeForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/assets/AssetWidgets.h"
#include "ui/assets/FA_TypeForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/ledger/ZW_JzpzForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace meddesk {

namespace {

// The numbers of the card shown with two places; the others as stored.
const QStringList kMoneyColumns = {QStringLiteral("OrgValue"),     QStringLiteral("LastDepValue"),
                                   QStringLiteral("AccDepValue"),  QStringLiteral("RemainderValue"),
                                   QStringLiteral("NetRate"),      QStringLiteral("NetValue"),
                                   QStringLiteral("PerRate"),      QStringLiteral("PerValue")};
// Columns whose boxes hold a Decimal: showCard() formats them through numberText() and
// gatherCard() parses them back. A numeric column left out of here would be stored as plain text.
// It is built from kMoneyColumns, so it has to stay below that list in this file.
const QStringList kNumberColumns = kMoneyColumns + QStringList{QStringLiteral("LifeSpan"), QStringLiteral("LastDepPerid")};
// Computed columns: shown, never read back.
const QStringList kDerivedColumns = {QStringLiteral("AccDepValue"), QStringLiteral("RemainderValue"),
                                     QStringLiteral("PerRate"), QStringLiteral("PerValue"), QStringLiteral("InState")};
// What an edit may recompute: the computed columns and the residual value and rate, each of
// which follows the other.
const QStringList kRecomputedColumns = kDerivedColumns + QStringList{QStringLiteral("NetValue"), QStringLiteral("NetRate")};
// Describing and value controls of the two editability levels.
const QStringList kDescribing = {QStringLiteral("Name"),  QStringLiteral("Specs"),    QStringLiteral("Remark"),
                                 QStringLiteral("ProductionDate"), QStringLiteral("Locat"), QStringLiteral("Uses"),
                                 QStringLiteral("TypeCode"), QStringLiteral("Unit"),  QStringLiteral("Factory"),
                                 QStringLiteral("UseState"), QStringLiteral("UseDept")};
// Locked as soon as the asset has been depreciated since its entry, while kDescribing stays open
// for the whole addition side. Each name in either list must have a control, because
// applyEditability() uses the result of control() without a null check.
const QStringList kValues = {QStringLiteral("AddMode"),      QStringLiteral("InDate"),   QStringLiteral("OrgValue"),
                             QStringLiteral("LastDepValue"), QStringLiteral("LastDepPerid"), QStringLiteral("DepMode"),
                             QStringLiteral("LifeSpan"),     QStringLiteral("NetValue"), QStringLiteral("NetRate"),
                             QStringLiteral("WorkUnit")};

// Text of a card number for its box. A null stays an empty box and does not turn into a zero,
// which matches gatherCard() storing an empty box as null. An OrgValue of 1200 reads "1200.00",
// while a LifeSpan keeps the decimals it has.
QString numberText(const QString &column, const QVariant &v)
{
    if (v.isNull())
        return {};
    const Decimal d = Decimal::fromVariant(v);
    return kMoneyColumns.contains(column) ? d.toFixed(2) : d.toString();
}

} // namespace

// Builds all pages, then wires the signals, then fills the lists and clears the card; a given
// asset code is loaded last. Without a db the dialog works on AccountConnection(). The connection
// is held by reference and must outlive the dialog.
TFormFA_Change::TFormFA_Change(QWidget *owner, const QString &assetCode, const QString &action, Connection *db)
    : QDialog(owner), m_db(db ? *db : *AccountConnection()), m_action(action), m_card(EmptyAssetCard())
{
    setObjectName(QStringLiteral("FormFA_Change"));
    setWindowTitle(QStringLiteral("固定资产") + action);
    resize(760, 520);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 基本信息
    auto *basic = new QWidget;
    auto *bg = new QGridLayout(basic);
    int row = 0;
    // Puts a label in column c and its control in c + 1, so a line of the grid takes two pairs, at
    // columns 0 and 2. In the calls below the first pair passes row and the second row++, which
    // moves on to the next line. The control needs its parent beforehand, since the label takes
    // the same one.
    auto put = [&](QGridLayout *g, int r, int c, const QString &label, QWidget *w) {
        g->addWidget(new QLabel(label, w->parentWidget()), r, c);
        g->addWidget(w, r, c + 1);
    };
    QLineEdit *code = lineEdit(QStringLiteral("Code"), basic);
    code->setMaxLength(20);
    put(bg, row, 0, QStringLiteral("资产编号："), code);
    put(bg, row++, 2, QStringLiteral("资产名称："), lineEdit(QStringLiteral("Name"), basic));
    put(bg, row, 0, QStringLiteral("规格型号："), lineEdit(QStringLiteral("Specs"), basic));
    put(bg, row++, 2, QStringLiteral("生产厂家："), lineEdit(QStringLiteral("Factory"), basic));
    put(bg, row, 0, QStringLiteral("出厂日期："), lineEdit(QStringLiteral("ProductionDate"), basic));
    put(bg, row++, 2, QStringLiteral("单位："),
        combo(QStringLiteral("Unit"), basic, {QStringLiteral("台"), QStringLiteral("辆"), QStringLiteral("间")}, true));
    put(bg, row, 0, QStringLiteral("经济用途："), lineEdit(QStringLiteral("Uses"), basic));
    put(bg, row++, 2, QStringLiteral("存放地点："), lineEdit(QStringLiteral("Locat"), basic));
    {
        auto *typeRow = new QWidget(basic);
        auto *h = new QHBoxLayout(typeRow);
        h->setContentsMargins(0, 0, 0, 0);
        // Shows the category name and carries the category code as item data. That is why
        // showCard() and gatherCard() treat this combo apart from the others, which store their
        // text.
        m_type = combo(QStringLiteral("TypeCode"), typeRow, {}, false);
        btType = new QToolButton(typeRow);
        btType->setObjectName(QStringLiteral("btType"));
        btType->setText(QStringLiteral("＋"));
        h->addWidget(m_type, 1);
        h->addWidget(btType);
        // The categories may have been changed in the dialog, so the list is read again once it
        // closes; loadCategories() keeps the current choice if its code is still there.
        connect(btType, &QToolButton::clicked, this, [this] {
            CodeTableDialog dlg(new TFormFA_Type(&m_db), this);
            dlg.exec();
            loadCategories();
        });
        put(bg, row, 0, QStringLiteral("资产类别："), typeRow);
        put(bg, row++, 2, QStringLiteral("在册状态："), lineEdit(QStringLiteral("InState"), basic, true));
    }
    put(bg, row, 0, QStringLiteral("固定资产科目："),
        accountBox(QStringLiteral("FaSubCode"), QStringLiteral("FaSubName"), QStringLiteral("1"), QStringLiteral("固定资产"),
                   basic));
    put(bg, row++, 2, QStringLiteral("累计折旧科目："),
        accountBox(QStringLiteral("AccDepSubCode"), QStringLiteral("AccDepSubName"), QStringLiteral("1"),
                   QStringLiteral("累计折旧"), basic));
    put(bg, row, 0, QStringLiteral("折旧费用科目："),
        accountBox(QStringLiteral("DepExpSubCode"), QStringLiteral("DepExpSubName"), QStringLiteral("5"),
                   QStringLiteral("营业费用"), basic));
    put(bg, row++, 2, QStringLiteral("备注："), lineEdit(QStringLiteral("Remark"), basic));
    PageControl2 = new QTabWidget(basic);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    {
        auto *in = new QWidget;
        auto *f = new QFormLayout(in);
        f->addRow(QStringLiteral("增加方式："), combo(QStringLiteral("AddMode"), in, AssetAddModes(), false));
        f->addRow(kAssetInDateName + QStringLiteral("："), dateBox(QStringLiteral("InDate"), in));
        PageControl2->addTab(in, QStringLiteral("入账日期"));
        auto *out = new QWidget;
        auto *g = new QFormLayout(out);
        g->addRow(kAssetCutDateName + QStringLiteral("："), dateBox(QStringLiteral("CutDate"), out));
        QComboBox *cut = combo(QStringLiteral("CutMode"), out, AssetCutModes(), false);
        // The user cannot bring a non-editable combo back to "nothing selected", so the blank
        // first entry gives a way to take a chosen reduction method off again.
        cut->insertItem(0, QString());
        cut->setCurrentIndex(0);
        g->addRow(QStringLiteral("减少方式："), cut);
        PageControl2->addTab(out, QStringLiteral("减少日期"));
    }
    bg->addWidget(PageControl2, row++, 0, 1, 4);
    PageControl1->addTab(basic, QStringLiteral("基本信息"));

    // 折旧信息
    auto *dep = new QWidget;
    auto *dv = new QVBoxLayout(dep);
    auto *use = new QHBoxLayout;
    use->addWidget(new QLabel(QStringLiteral("使用情况："), dep));
    use->addWidget(combo(QStringLiteral("UseState"), dep, AssetUseStates(), false));
    use->addWidget(new QLabel(QStringLiteral("使用部门："), dep));
    use->addWidget(combo(QStringLiteral("UseDept"), dep, {}, false), 1);
    dv->addLayout(use);
    auto *entry = new QGroupBox(QStringLiteral("入账信息"), dep);
    entry->setObjectName(QStringLiteral("GroupBox_In"));
    auto *eg = new QGridLayout(entry);
    // Kept as a member, like the life span, rate, amount and work unit labels, because
    // applyLabels() rewords or hides them when the depreciation method changes.
    Label_LastDepPerid = new QLabel(QStringLiteral("入账前已提折旧期间数："), entry);
    Label_LastDepPerid->setObjectName(QStringLiteral("Label_LastDepPerid"));
    put(eg, 0, 0, QStringLiteral("原值："), lineEdit(QStringLiteral("OrgValue"), entry));
    put(eg, 0, 2, QStringLiteral("入账前已提折旧："), lineEdit(QStringLiteral("LastDepValue"), entry));
    eg->addWidget(Label_LastDepPerid, 1, 0);
    eg->addWidget(lineEdit(QStringLiteral("LastDepPerid"), entry), 1, 1);
    // OrgValue less AccDepValue, for example 10000 and 2500 give "7500.00". It is no card column
    // and is not in m_controls, so the loops over the controls pass it by; clearCard(), showCard()
    // and numberEdited() each have to set it themselves.
    Edit_InNet = new QLineEdit(entry);
    Edit_InNet->setObjectName(QStringLiteral("Edit_InNet"));
    Edit_InNet->setReadOnly(true);
    put(eg, 1, 2, QStringLiteral("入账净值："), Edit_InNet);
    put(eg, 2, 0, QStringLiteral("开始使用日期："), dateBox(QStringLiteral("UseDate"), entry));
    dv->addWidget(entry);
    auto *depg = new QGroupBox(QStringLiteral("折旧信息"), dep);
    depg->setObjectName(QStringLiteral("GroupBox_Dep"));
    auto *dg = new QGridLayout(depg);
    put(dg, 0, 0, QStringLiteral("折旧方法："), combo(QStringLiteral("DepMode"), depg, AssetDepModes(), false));
    Label_LifeSpan = new QLabel(QStringLiteral("从入账日期起预计使用期间数："), depg);
    Label_LifeSpan->setObjectName(QStringLiteral("Label_LifeSpan"));
    dg->addWidget(Label_LifeSpan, 1, 0);
    dg->addWidget(lineEdit(QStringLiteral("LifeSpan"), depg), 1, 1);
    Label_WorkUnit = new QLabel(QStringLiteral("工作量单位："), depg);
    dg->addWidget(Label_WorkUnit, 1, 2);
    dg->addWidget(combo(QStringLiteral("WorkUnit"), depg, {QStringLiteral("公里")}, true), 1, 3);
    put(dg, 2, 0, QStringLiteral("预计净残值："), lineEdit(QStringLiteral("NetValue"), depg));
    put(dg, 2, 2, QStringLiteral("预计净残值率(%)："), lineEdit(QStringLiteral("NetRate"), depg));
    Label_PerRate = new QLabel(QStringLiteral("每期折旧率："), depg);
    Label_PerValue = new QLabel(QStringLiteral("每期折旧额："), depg);
    Label_PerRate->setObjectName(QStringLiteral("Label_PerRate"));
    Label_PerValue->setObjectName(QStringLiteral("Label_PerValue"));
    dg->addWidget(Label_PerRate, 3, 0);
    dg->addWidget(lineEdit(QStringLiteral("PerRate"), depg, true), 3, 1);
    dg->addWidget(Label_PerValue, 3, 2);
    dg->addWidget(lineEdit(QStringLiteral("PerValue"), depg, true), 3, 3);
    dv->addWidget(depg);
    GroupBox_Cut = new QGroupBox(QStringLiteral("减少信息"), dep);
    GroupBox_Cut->setObjectName(QStringLiteral("GroupBox_Cut"));
    auto *cg = new QGridLayout(GroupBox_Cut);
    put(cg, 0, 0, QStringLiteral("累计折旧："), lineEdit(QStringLiteral("AccDepValue"), GroupBox_Cut, true));
    put(cg, 0, 2, QStringLiteral("净值："), lineEdit(QStringLiteral("RemainderValue"), GroupBox_Cut, true));
    dv->addWidget(GroupBox_Cut);
    dv->addStretch(1);
    PageControl1->addTab(dep, QStringLiteral("折旧信息"));

    // 附属设备
    auto *accPage = new QWidget;
    auto *av = new QVBoxLayout(accPage);
    auto *nav = new QToolBar(accPage);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    // Held so that applyEditability() can hide the add and delete actions away from the
    // accessories page and on the reduction side.
    m_navigator = nav;
    connect(nav->addAction(QStringLiteral("增加")), &QAction::triggered, this, &TFormFA_Change::addAccessory);
    connect(nav->addAction(QStringLiteral("删除")), &QAction::triggered, this, &TFormFA_Change::removeAccessory);
    DBGridEh1 = new DataGrid(accPage);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_accessoryModel = new GridModel(DBGridEh1);
    // New rows come through addAccessory(), which gives them the asset code and a serial number.
    m_accessoryModel->setInsertAllowed(false);
    m_accessoryModel->setColumns({AssetColumn("SN", QStringLiteral("序号"), 50, true),
                                  AssetColumn("Name", QStringLiteral("设备名称"), 150),
                                  AssetColumn("Specs", QStringLiteral("型号规格"), 120),
                                  AssetColumn("Unit", QStringLiteral("单位"), 50),
                                  AssetColumn("Amount", QStringLiteral("数量"), 70),
                                  AssetColumn("Moneys", QStringLiteral("金额"), 80),
                                  AssetColumn("Remark", QStringLiteral("备注"), 150)});
    m_accessoryModel->setRowSet(EmptyAttachments());
    DBGridEh1->setGridModel(m_accessoryModel);
    av->addWidget(nav);
    av->addWidget(DBGridEh1, 1);
    PageControl1->addTab(accPage, QStringLiteral("附属设备"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // QDialog would otherwise let Enter press one of these buttons, while in this window Enter
        // moves on to the next box (InstallEnterAsTab below).
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btSave = button("btSave", QStringLiteral("保存[&S]"));
    btVoucher = button("btVoucher", QStringLiteral("记账凭证[&P]"));
    btDelete = button("btDelete", QStringLiteral("删除[&D]"));
    btExit = button("btExit", QStringLiteral("退出[&E]"));
    // The lambda drops the checked flag that clicked carries; connected directly, it would arrive
    // as the silent parameter.
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btVoucher, &QPushButton::clicked, this, &TFormFA_Change::btVoucherClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormFA_Change::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // editingFinished comes on Enter and again when the box loses the focus, also to a message
    // box. Comparing with m_loadedCode loads a code once; a second load would overwrite what was
    // typed into the card meanwhile.
    connect(code, &QLineEdit::editingFinished, this, [this, code] {
        if (code->text() != m_loadedCode)
            loadCode();
    });
    // While showCard() fills the boxes the change is ignored, since it calls applyLabels() itself
    // once all of them are set.
    connect(qobject_cast<QComboBox *>(control(QStringLiteral("DepMode"))), &QComboBox::currentIndexChanged, this,
            [this] {
                if (!m_showing)
                    applyLabels();
            });
    // The accessory toolbar depends on the current page, so a page change has to run the
    // editability rules again. The connection is made after the tabs were added: addTab() on an
    // empty tab widget already emits currentChanged, at a time when the controls do not yet exist.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { applyEditability(); });
    // The boxes whose typing recomputes other figures, each with the field that tells
    // RecalcAsset() which value the user changed.
    const std::pair<const char *, AssetField> numbers[] = {{"LastDepPerid", AssetField::LastDepPerid},
                                                           {"LastDepValue", AssetField::LastDepValue},
                                                           {"OrgValue", AssetField::OrgValue},
                                                           {"LifeSpan", AssetField::LifeSpan},
                                                           {"NetValue", AssetField::NetValue},
                                                           {"NetRate", AssetField::NetRate}};
    for (const auto &[column, field] : numbers) {
        const QString name = QString::fromLatin1(column);
        auto *edit = qobject_cast<QLineEdit *>(control(name));
        // textEdited is emitted for typing but not for setText(), so the boxes refreshed by
        // numberEdited() do not set off further recalculations. The name and field are captured by
        // copy because the lambda outlives the loop.
        connect(edit, &QLineEdit::textEdited, this, [this, name, f = field] { numberEdited(name, f); });
    }

    InstallEnterAsTab(this);
    // A database failure here is reported and the window still opens, with the lists filled as far
    // as the reading got.
    try {
        loadCategories();
        loadDepartments();
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e));
    }
    clearCard();
    PageControl1->setCurrentIndex(0);
    code->setFocus();
    // setText() does not emit editingFinished, so the load has to be called explicitly.
    if (!assetCode.isEmpty()) {
        code->setText(assetCode);
        loadCode();
    }
}

// Creates a box and registers it under its card column, as combo() and dateBox() do. A column can
// have one control: inserting the same key again would replace the earlier entry, which the loops
// would then no longer reach.
QLineEdit *TFormFA_Change::lineEdit(const QString &column, QWidget *parent, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edit_") + column);
    e->setReadOnly(readOnly);
    m_controls.insert(column, e);
    return e;
}

QComboBox *TFormFA_Change::combo(const QString &column, QWidget *parent, const QStringList &items, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("Combo_") + column);
    c->setEditable(editable);
    c->addItems(items);
    // addItems() selects the first entry of an empty combo. Undoing that keeps a value nobody
    // chose from being gathered into the card.
    c->setCurrentIndex(-1);
    m_controls.insert(column, c);
    return c;
}

QDateEdit *TFormFA_Change::dateBox(const QString &column, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QStringLiteral("Date_") + column);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_controls.insert(column, d);
    return d;
}

// A read-only account name with a button that opens the account chooser. The button is registered
// under the code column and the box under the name column. The code itself is never displayed: it
// lives in m_card alone, and showCard() and gatherCard() pass over the button since it is no edit,
// combo or date box.
QWidget *TFormFA_Change::accountBox(const QString &column, const QString &nameColumn, const QString &mode,
                                    const QString &filter, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLineEdit(box);
    name->setObjectName(QStringLiteral("Edit_") + nameColumn);
    name->setReadOnly(true);
    auto *button = new QToolButton(box);
    button->setObjectName(QStringLiteral("bt") + column);
    button->setText(QStringLiteral("..."));
    h->addWidget(name, 1);
    h->addWidget(button);
    m_controls.insert(column, button);
    m_controls.insert(nameColumn, name);
    m_accountButtons << button;
    // Writes code and name straight into the card, because gatherCard() skips read-only boxes and
    // would not pick them up. Without a loaded card there is no row 0 to write to, and a cancelled
    // choice changes nothing.
    connect(button, &QToolButton::clicked, this, [this, column, nameColumn, mode, filter, name] {
        if (m_card.isEmpty())
            return;
        QString code, fullName;
        if (!ChooseAccount(mode, filter, code, fullName))
            return;
        m_card.setValue(0, column, code);
        m_card.setValue(0, nameColumn, fullName);
        name->setText(fullName);
    });
    return box;
}

// Refills the category list and selects the former code again by its item data, not by its
// position, which may have shifted. A code that is gone from the list leaves nothing selected.
void TFormFA_Change::loadCategories()
{
    const QString current = m_type->currentData().toString();
    m_type->clear();
    const RowSet types = AssetTypesInUse(m_db);
    for (int r = 0; r < types.rowCount(); ++r)
        m_type->addItem(types.text(r, u"MC"), types.text(r, u"BM"));
    m_type->setCurrentIndex(m_type->findData(current));
}

void TFormFA_Change::loadDepartments()
{
    auto *dept = qobject_cast<QComboBox *>(control(QStringLiteral("UseDept")));
    dept->clear();
    dept->addItems(AssetDepartmentNames(m_db));
    dept->setCurrentIndex(-1);
}

// Returns to the state without a card: an empty row set, empty boxes and no accessories. m_showing
// is set meanwhile so that the change handlers do not take the emptying for user input.
void TFormFA_Change::clearCard()
{
    m_card = EmptyAssetCard();
    m_showing = true;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        // The code box is left as it is; callers that want it empty, such as loadCode() on a
        // refusal and btDeleteClick(), clear it themselves together with m_loadedCode.
        if (it.key() == u"Code")
            continue;
        // Tries the three kinds of control in turn; the account buttons match none and stay
        // untouched. A date box cannot be empty, so it goes to the working date, or to today when
        // the login has no valid one.
        if (auto *e = qobject_cast<QLineEdit *>(*it))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(*it))
            c->setCurrentIndex(-1);
        else if (auto *d = qobject_cast<QDateEdit *>(*it))
            d->setDate(CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate());
    }
    Edit_InNet->clear();
    m_accessoryModel->setRowSet(EmptyAttachments());
    m_showing = false;
    // The editable boxes depend on the card through side() and DepreciatedSinceEntry(), so they
    // are settled after the card was replaced.
    applyEditability();
}

// Copies row 0 of the card to the controls, looking up each value by the control's column name.
// With an empty card it falls back to clearCard(), which also empties the accessory grid.
void TFormFA_Change::showCard()
{
    if (m_card.isEmpty()) {
        clearCard();
        return;
    }
    m_showing = true;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QVariant v = m_card.value(0, it.key());
        if (auto *e = qobject_cast<QLineEdit *>(*it)) {
            e->setText(kNumberColumns.contains(it.key()) ? numberText(it.key(), v) : v.toString());
        } else if (auto *c = qobject_cast<QComboBox *>(*it)) {
            if (c == m_type) {
                // Looked up by code, since the combo's item data holds the codes. For a code
                // missing from the list an entry is appended with the card's own TypeName;
                // otherwise gatherCard() would find nothing selected and blank the category on the
                // next save.
                int i = c->findData(v.toString());
                // A category no longer in use stays on the card.
                if (i < 0 && !v.toString().isEmpty()) {
                    c->addItem(m_card.text(0, u"TypeName"), v.toString());
                    i = c->count() - 1;
                }
                c->setCurrentIndex(i);
            } else if (c->isEditable()) {
                // An editable combo takes text that is not among its entries, such as a unit other
                // than the three offered. A fixed list can only select an entry it has.
                c->setCurrentText(v.toString());
            } else {
                c->setCurrentIndex(c->findText(v.toString()));
            }
        } else if (auto *d = qobject_cast<QDateEdit *>(*it)) {
            const QDateTime dt = DateTimeFromVariant(v);
            if (dt.isValid())
                d->setDate(dt.date());
        }
    }
    Edit_InNet->setText((m_card.decimal(0, u"OrgValue") - m_card.decimal(0, u"AccDepValue")).toFixed(2));
    // Lowered before the labels and locks are settled, which need the finished state: the method
    // shown in DepMode and the card's side.
    m_showing = false;
    applyLabels();
    applyEditability();
}

// Copies the controls back to the card before a save. The computed columns are skipped, as
// RecalcAsset() and the services supply them, and so are read-only boxes: their text is for
// display and may be rounded.
void TFormFA_Change::gatherCard()
{
    if (m_card.isEmpty())
        return;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QString &column = it.key();
        if (kDerivedColumns.contains(column))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(*it)) {
            if (e->isReadOnly())
                continue;
            // Text that does not parse as a number, an empty box included, is stored as null and
            // not as zero, so the two can still be told apart later.
            if (kNumberColumns.contains(column)) {
                bool ok = false;
                const Decimal d = Decimal::fromString(e->text().trimmed(), &ok);
                m_card.setValue(0, column, ok ? QVariant::fromValue(d) : QVariant());
            } else {
                m_card.setValue(0, column, e->text());
            }
        } else if (auto *c = qobject_cast<QComboBox *>(*it)) {
            if (c == m_type) {
                // The card holds the category's code and name side by side but has one control for
                // both, so they are written together to keep them in step.
                m_card.setValue(0, u"TypeCode", c->currentData().toString());
                m_card.setValue(0, u"TypeName", c->currentIndex() >= 0 ? c->currentText() : QString());
            } else {
                m_card.setValue(0, column, c->currentText());
            }
        } else if (auto *d = qobject_cast<QDateEdit *>(*it)) {
            // Stored as a date and time at midnight; a date box has no time part to give.
            m_card.setValue(0, column, QDateTime(d->date(), QTime(0, 0)));
        }
    }
}

// Runs on each keystroke in one of the number boxes: stores the typed value, lets RecalcAsset()
// derive the dependent figures in the card, then refreshes their boxes. When RecalcAsset() returns
// false the other boxes are left as they are.
void TFormFA_Change::numberEdited(const QString &column, AssetField field)
{
    if (m_showing || m_card.isEmpty())
        return;
    bool ok = false;
    const Decimal d = Decimal::fromString(qobject_cast<QLineEdit *>(control(column))->text().trimmed(), &ok);
    m_card.setValue(0, column, ok ? QVariant::fromValue(d) : QVariant());
    if (!RecalcAsset(m_card, field))
        return;
    m_showing = true;
    // The box being typed in keeps its text.
    for (const QString &c : kRecomputedColumns)
        if (auto *e = qobject_cast<QLineEdit *>(control(c)); e && c != u"InState" && c != column)
            e->setText(numberText(c, m_card.value(0, c)));
    Edit_InNet->setText((m_card.decimal(0, u"OrgValue") - m_card.decimal(0, u"AccDepValue")).toFixed(2));
    m_showing = false;
}

// Fits the wording to the depreciation method: units of work counts and rates by work done and
// shows the work unit, straight line counts periods and hides it. With another method or none
// selected the labels keep their last wording.
void TFormFA_Change::applyLabels()
{
    const QString method = qobject_cast<QComboBox *>(control(QStringLiteral("DepMode")))->currentText();
    const bool work = method == kUnitsOfWork;
    if (method != kUnitsOfWork && method != kStraightLine)
        return;
    Label_LifeSpan->setText(AssetLifeLabel(method));
    Label_PerRate->setText(work ? QStringLiteral("单位工作量折旧率：") : QStringLiteral("每期折旧率："));
    Label_PerValue->setText(work ? QStringLiteral("单位工作量折旧额：") : QStringLiteral("每期折旧额："));
    Label_LastDepPerid->setText(work ? QStringLiteral("入账前已提折旧工作量：") : QStringLiteral("入账前已提折旧期间数："));
    Label_WorkUnit->setVisible(work);
    control(QStringLiteral("WorkUnit"))->setVisible(work);
}

// Applies the locks from three facts: the side, depreciation since entry, and the current page. An
// addition not yet depreciated opens everything but the reduction boxes. Once depreciated, the
// Name can still be changed but the OrgValue cannot. A reduction locks both groups and opens
// CutDate and CutMode. Call it whenever the card or the page changes.
void TFormFA_Change::applyEditability()
{
    const bool addition = side() == AssetSide::Addition;
    const bool values = addition && !DepreciatedSinceEntry(m_card);
    for (const QString &c : kDescribing)
        control(c)->setEnabled(addition);
    for (const QString &c : kValues)
        control(c)->setEnabled(values);
    for (QToolButton *b : m_accountButtons)
        b->setEnabled(values);
    btType->setEnabled(values);
    control(QStringLiteral("UseDate"))->setEnabled(addition);
    control(QStringLiteral("CutDate"))->setEnabled(!addition);
    control(QStringLiteral("CutMode"))->setEnabled(!addition);
    // Brings up the matching date tab: 0 holds the entry date, 1 the reduction date.
    PageControl2->setCurrentIndex(addition ? 0 : 1);
    GroupBox_Cut->setVisible(!addition);
    m_accessoryModel->setReadOnly(!addition);
    // Page 2 is the accessories page, the third one added to PageControl1; the number has to
    // follow if the pages are reordered.
    m_navigator->setVisible(addition && PageControl1->currentIndex() == 2);
}

void TFormFA_Change::loadCode()
{
    auto *code = qobject_cast<QLineEdit *>(control(QStringLiteral("Code")));
    // Noted before the load and its messages: a message box takes the focus from the code box,
    // which emits editingFinished again, and the equal text then stops a second load from
    // starting.
    m_loadedCode = code->text();
    if (m_loadedCode.trimmed().isEmpty()) {
        clearCard();
        return;
    }
    RowSet attachments;
    AssetLoadResult result;
    try {
        // Passes on the category of the last addition saved in this window, for the loader to use.
        // The card and its accessories come back through the last two arguments.
        result = LoadAssetForAction(m_db, m_action, m_loadedCode, m_lastTypeCode, m_lastTypeName,
                                    CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate
                                                                         : QDate::currentDate(),
                                    m_card, attachments);
    } catch (const std::exception &e) {
        ShowMessageBox(AssetErrorText(e));
        return;
    }
    // Any outcome but a new or a loaded card is a refusal: its message is shown, then the code box
    // and the card are emptied so that nothing can be saved under the refused code.
    if (result.outcome != AssetLoad::NewCard && result.outcome != AssetLoad::Loaded) {
        ShowMessageBox(result.message);
        code->clear();
        m_loadedCode.clear();
        clearCard();
        code->setFocus();
        return;
    }
    showCard();
    // Set after showCard(), since that empties the accessory grid when it ends up in clearCard().
    m_accessoryModel->setRowSet(attachments);
}

// Returns true when the card was stored, which btVoucherClick() relies on. silent suppresses the
// success message alone; problems and errors are still shown.
bool TFormFA_Change::btSaveClick(bool silent)
{
    if (m_card.isEmpty()) {
        ShowMessageBox(QStringLiteral("还没有填写[固定资产编号]呢！"));
        control(QStringLiteral("Code"))->setFocus();
        return false;
    }
    gatherCard();
    // Remembered for the next loadCode(). The category is taken from the card, so this has to
    // follow gatherCard().
    if (m_action == kAssetAdd || side() == AssetSide::Addition) {
        m_lastTypeCode = m_card.text(0, u"TypeCode");
        m_lastTypeName = m_card.text(0, u"TypeName");
    }
    // The save works on a copy of the rows, and the grid receives it back after success; a failed
    // save leaves the grid as the user filled it.
    RowSet attachments = m_accessoryModel->rowSet();
    // Taken once before the save, because side() is worked out from m_card, which is handed to the
    // save; the catch block needs the side the save was started with.
    const AssetSide s = side();
    try {
        if (const auto problem = SaveAssetCard(m_db, m_card, s, attachments)) {
            ShowMessageBox(problem->message);
            // The problem's page number is used as the tab index, so its values have to match the
            // tab order. The page is brought up before the focus is set, so that the box is
            // visible when it gets it. A problem without a matching control just shows the page.
            PageControl1->setCurrentIndex(static_cast<int>(problem->page));
            if (QWidget *w = control(problem->column))
                w->setFocus();
            return false;
        }
    } catch (const std::exception &e) {
        // After a failed reduction the card in memory is marked as in the register again, so a
        // further attempt does not start from a state that was not stored.
        if (s == AssetSide::Reduction)
            m_card.setValue(0, u"InState", kInRegister);
        ShowErrorBox(QStringLiteral("保存失败！"), AssetErrorText(e));
        return false;
    }
    m_accessoryModel->setRowSet(attachments);
    if (!silent)
        ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    // Displays the card as the save left it and settles the locks anew.
    showCard();
    return true;
}

// Saves first without the success message, so the voucher is made from what is on the screen; a
// refused or failed save ends it here. If making the voucher fails, the save before it remains in
// place.
void TFormFA_Change::btVoucherClick()
{
    if (!btSaveClick(true))
        return;
    QString number;
    try {
        number = MakeAssetChangeVoucher(m_db, CurrentLogin(), m_card.text(0, u"Code"), side());
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("生成记账凭证失败！"), AssetErrorText(e));
        return;
    }
    // Set before exec(), which does not return until the voucher window is closed.
    m_lastVoucher = number;
    TFormZW_JzpzShow view(this, number, &m_db);
    view.exec();
}

// Deletes the asset, or for the action kAssetCut its reduction record. The refusal is checked
// before the question, so the user is not asked to confirm something that will be turned down.
void TFormFA_Change::btDeleteClick()
{
    if (m_card.isEmpty())
        return;
    const QString code = m_card.text(0, u"Code");
    try {
        const QString refusal = AssetDeleteRefusal(m_db, m_card, m_action);
        if (!refusal.isEmpty()) {
            ShowMessageBox(refusal);
            return;
        }
        const QString question = m_action == kAssetCut ? QStringLiteral("您确信要删除该固定资产的减少记录吗?")
                                                       : QStringLiteral("您确信要删除该固定资产吗?");
        if (ShowMessageBox(question, kPromptCaptionColon, mb::Question) != IdYes)
            return;
        DeleteAsset(m_db, code, m_action);
    } catch (const std::exception &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), AssetErrorText(e));
        return;
    }
    auto *box = qobject_cast<QLineEdit *>(control(QStringLiteral("Code")));
    // clearCard() leaves the code box alone, so it is emptied here. Resetting m_loadedCode with it
    // lets the same code be entered again and loaded, and keeps the message box below from
    // triggering a load when it takes the focus.
    box->clear();
    m_loadedCode.clear();
    clearCard();
    ShowMessageBox(QStringLiteral("删除成功！"), kPromptCaptionColon, mb::Information);
    box->setFocus();
}

// Takes the rows out of the model, appends one tied to the card's code and sets them back, so the
// grid shows the new row. It does nothing without a card or on the reduction side, where the grid
// is read-only.
void TFormFA_Change::addAccessory()
{
    if (m_accessoryModel->isReadOnly() || m_card.isEmpty())
        return;
    RowSet rows = m_accessoryModel->rowSet();
    const int r = rows.appendRow();
    rows.setValue(r, u"FaCode", m_card.text(0, u"Code"));
    rows.setValue(r, u"SN", r + 1);
    m_accessoryModel->setRowSet(rows);
    // Column 1 is the accessory's name, the first one to fill in; column 0 is the read-only serial
    // number.
    DBGridEh1->setCurrentIndex(m_accessoryModel->index(r, 1));
}

void TFormFA_Change::removeAccessory()
{
    // The grid's row is translated to the row in the underlying set, since the two can differ. A
    // negative result means there is no row to remove.
    const int row = m_accessoryModel->sourceRow(DBGridEh1->currentIndex().row());
    if (m_accessoryModel->isReadOnly() || row < 0)
        return;
    RowSet rows = m_accessoryModel->rowSet();
    rows.removeRow(row);
    m_accessoryModel->setRowSet(rows);
}

// Escape closes the window as btExit does, with no question about unsaved input. Other keys keep
// the QDialog handling.
void TFormFA_Change::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace meddesk
