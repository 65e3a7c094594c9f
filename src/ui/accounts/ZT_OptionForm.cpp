/*
 * Edits the options of an account set on seven tabs, drawing on two stores: database tables (one
 * row of options plus two grids) and a settings file. load() fills the widgets and keeps, for each
 * bound column, a getter and the value it gave at that moment. tbSaveClick() calls the getters
 * again and changes just the columns whose value differs, while settings travel through gather()
 * and are compared with m_shown. The settings file is handled before the database tables, and a
 * successful save ends in load(), so the next one starts from fresh values.
 */
#include "ui/accounts/ZT_OptionForm.h"

#include "accounts/OptionsSave.h"
#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "services/SettlementMethods.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"
#include "ui/kit/BarButtons.h"
#include "ui/kit/ChoiceJyfwForm.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/ShowListForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

// Blank or non-numeric text becomes a null QVariant rather than 0, so a cleared page size is told
// apart from a typed zero. The text " 20 " gives 20.
QVariant intOrNull(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

QString flagOf(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

// Rounds to two places and formats. Text that is no decimal comes back unchanged, which lets
// tbSaveClick() see and reject what was really typed.
QString decimalText(const QVariant &v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const Decimal d = Decimal::fromVariant(v, &ok);
    return ok ? d.rounded(2).toString() : v.toString();
}

// The layout moves the widgets under the new container, so they may be created with another
// parent. The closing stretch keeps them packed to the left.
QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : widgets)
        l->addWidget(x);
    l->addStretch(1);
    return w;
}

} // namespace

// A maxLength of zero or below leaves the line edit at Qt's default limit.
QLineEdit *TFormZT_Option::edit(const char *name, int maxLength)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QCheckBox *TFormZT_Option::check(const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// An empty items list is fine here: the combos for price tracking and settlement methods get their
// entries in load().
QComboBox *TFormZT_Option::combo(const char *name, const QStringList &items)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Builds the widgets and connections first and loads data last, since load() writes to nearly all
// of them. When db is null the reference binds to AccountConnection(), which must then return a
// connection.
TFormZT_Option::TFormZT_Option(QWidget *owner, Connection *db) : QDialog(owner), m_db(db ? *db : *AccountConnection())
{
    setObjectName(QStringLiteral("FormZT_Option"));
    setWindowTitle(QStringLiteral("帐套选项"));
    resize(640, 520);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(AddBarButton(bar, QStringLiteral("tbSave"), QStringLiteral("保存[&S]")), &QToolButton::clicked, this,
            [this] { tbSaveClick(); });
    connect(AddBarButton(bar, QStringLiteral("tbExit"), QStringLiteral("退出[&E]")), &QToolButton::clicked, this,
            &QDialog::reject);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 常规
    auto *general = new QWidget(PageControl1);
    general->setObjectName(QStringLiteral("TabSheet1"));
    auto *gf = new QFormLayout(general);
    Edit_DWMC = edit("Edit_DWMC", 60);
    Edit_DWJC = edit("Edit_DWJC", 30);
    Edit_DZ = edit("Edit_DZ", 60);
    Edit_DH = edit("Edit_DH", 50);
    Edit_KHYH = edit("Edit_KHYH", 50);
    Edit_YHZH = edit("Edit_YHZH", 50);
    gf->addRow(QStringLiteral("全称"), Edit_DWMC);
    gf->addRow(QStringLiteral("简称"), Edit_DWJC);
    gf->addRow(QStringLiteral("地址"), Edit_DZ);
    gf->addRow(QStringLiteral("电话"), Edit_DH);
    gf->addRow(QStringLiteral("开户银行"), Edit_KHYH);
    gf->addRow(QStringLiteral("银行帐号"), Edit_YHZH);
    Memo_JYFW = new QPlainTextEdit(this);
    Memo_JYFW->setObjectName(QStringLiteral("Memo_JYFW"));
    Memo_JYFW->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    Memo_JYFW->setProperty("Tag", 8);
    Memo_JYFW->setMaximumHeight(60);
    auto *btChoiceJyfw = new QToolButton(this);
    btChoiceJyfw->setObjectName(QStringLiteral("btChoiceJyfw"));
    btChoiceJyfw->setText(QStringLiteral("..."));
    gf->addRow(QStringLiteral("经营范围"), row(general, {Memo_JYFW, btChoiceJyfw}));
    ComboBox_SRF = combo("ComboBox_SRF", {QString()});
    gf->addRow(QStringLiteral("汉字输入法"), ComboBox_SRF);
    DBLookupComboboxEh_JSFS = combo("DBLookupComboboxEh_JSFS", {});
    Label_JSFSMC = new QLabel(this);
    Label_JSFSMC->setObjectName(QStringLiteral("Label_JSFSMC"));
    gf->addRow(QStringLiteral("结算方式"), row(general, {DBLookupComboboxEh_JSFS, Label_JSFSMC}));
    Edit_KH = edit("Edit_KH", 15);
    auto *btKH = new QToolButton(this);
    btKH->setObjectName(QStringLiteral("btKH"));
    btKH->setText(QStringLiteral("..."));
    Label_KHMC = new QLabel(this);
    Label_KHMC->setObjectName(QStringLiteral("Label_KHMC"));
    gf->addRow(QStringLiteral("客  户"), row(general, {Edit_KH, btKH, Label_KHMC}));
    Edit_GHS = edit("Edit_GHS", 15);
    auto *btGHS = new QToolButton(this);
    btGHS->setObjectName(QStringLiteral("btGHS"));
    btGHS->setText(QStringLiteral("..."));
    Label_GHSMC = new QLabel(this);
    Label_GHSMC->setObjectName(QStringLiteral("Label_GHSMC"));
    gf->addRow(QStringLiteral("供货商"), row(general, {Edit_GHS, btGHS, Label_GHSMC}));
    Edit_CodeBarStorage = edit("Edit_CodeBarStorage");
    auto *Image1 = new QToolButton(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setText(QStringLiteral("..."));
    gf->addRow(QStringLiteral("器械条码库文件"), row(general, {Edit_CodeBarStorage, Image1}));
    PageControl1->addTab(general, QStringLiteral("常规"));

    // 会计科目
    auto *accounts = new QWidget(PageControl1);
    accounts->setObjectName(QStringLiteral("TabSheet2"));
    DBGridEh2 = new DataGrid(accounts);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    m_kmModel = new GridModel(DBGridEh2);
    // Rows cannot be added here; the grid just assigns account codes to the rows that were loaded.
    m_kmModel->setInsertAllowed(false);
    GridColumn kmmc;
    kmmc.field = QStringLiteral("KMMC");
    kmmc.caption = QStringLiteral("科目名称");
    kmmc.width = 200;
    kmmc.readOnly = true;
    GridColumn kmbm;
    kmbm.field = QStringLiteral("KMBM");
    kmbm.caption = QStringLiteral("科目编码");
    kmbm.width = 140;
    kmbm.editButton = true;
    m_kmModel->setColumns({kmmc, kmbm});
    DBGridEh2->setGridModel(m_kmModel);
    (new QVBoxLayout(accounts))->addWidget(DBGridEh2);
    // The button column does not edit text itself; it hands the row to chooseAccountForRow(),
    // which opens the account picker.
    connect(DBGridEh2, &DataGrid::editButtonClicked, this, [this](int r, int) { chooseAccountForRow(r); });
    PageControl1->addTab(accounts, QStringLiteral("会计科目"));

    // 小数位
    auto *decimals = new QWidget(PageControl1);
    decimals->setObjectName(QStringLiteral("TabSheet3"));
    DBGridEh1 = new DataGrid(decimals);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_xsModel = new GridModel(DBGridEh1);
    m_xsModel->setInsertAllowed(false);
    GridColumn xm;
    xm.field = QStringLiteral("XM");
    xm.caption = QStringLiteral("项目");
    xm.width = 120;
    xm.readOnly = true;
    GridColumn xsw;
    xsw.field = QStringLiteral("XSW");
    xsw.caption = QStringLiteral("保留小数位位数");
    xsw.width = 100;
    xsw.kind = ColumnKind::Text;
    GridColumn fw;
    fw.field = QStringLiteral("FW");
    fw.caption = QStringLiteral("范围");
    fw.width = 300;
    fw.readOnly = true;
    m_xsModel->setColumns({xm, xsw, fw});
    // Checks edits of XSW and lets other columns pass. An empty message means the text is
    // acceptable. The converted value in taken is dropped, because tbSaveClick() converts the
    // cells again before writing.
    m_xsModel->setEditFilter([this](int, int column, const QVariant &value) {
        if (m_xsModel->column(column).field != u"XSW")
            return true;
        QVariant taken;
        const QString message = CheckDecimalPlacesText(value.toString(), taken);
        if (!message.isEmpty()) {
            ShowMessageBox(message, kPromptCaptionColon, mb::Warning);
            return false;
        }
        return true;
    });
    DBGridEh1->setGridModel(m_xsModel);
    (new QVBoxLayout(decimals))->addWidget(DBGridEh1);
    PageControl1->addTab(decimals, QStringLiteral("小数位"));

    // 分页
    auto *paging = new QWidget(PageControl1);
    paging->setObjectName(QStringLiteral("TabSheet4"));
    auto *pf = new QFormLayout(paging);
    const QString pageCaptions[4] = {QStringLiteral("商品资料输入窗口"), QStringLiteral("商品资料选择窗口"),
                                     QStringLiteral("往来单位输入窗口"), QStringLiteral("往来单位选择窗口")};
    for (int i = 0; i < 4; ++i) {
        // The temporary Latin-1 buffer lives until the end of this statement, which is enough
        // because edit() copies the name into a QString. The names run from Edit_PageSize1 to
        // Edit_PageSize4.
        Edit_PageSize[i] = edit(QStringLiteral("Edit_PageSize%1").arg(i + 1).toLatin1().constData(), 5);
        pf->addRow(pageCaptions[i], Edit_PageSize[i]);
    }
    CheckBox_ForcePage = check("CheckBox_ForcePage", QStringLiteral("强制分页"));
    pf->addRow(CheckBox_ForcePage);
    PageControl1->addTab(paging, QStringLiteral("分页"));

    // GSP
    auto *gsp = new QWidget(PageControl1);
    gsp->setObjectName(QStringLiteral("TabSheet5"));
    auto *sf = new QFormLayout(gsp);
    CheckBox_QR_DBD = check("CheckBox_QR_DBD", QStringLiteral("调拨单需走收货和验收流程"));
    CheckBox_GspCheck = check("CheckBox_GspCheck", QStringLiteral("严格按照GSP标准流程操作"));
    CheckBox_GenerateDHD = check("CheckBox_GenerateDHD", QStringLiteral("采购订货单"));
    CheckBox_GenerateSHD = check("CheckBox_GenerateSHD", QStringLiteral("采购收货单"));
    CheckBox_GenerateYSD = check("CheckBox_GenerateYSD", QStringLiteral("采购验收单"));
    Edit_GenerateDHD_Days = edit("Edit_GenerateDHD_Days", 3);
    CheckBox_ExecutePlan = check("CheckBox_ExecutePlan", QStringLiteral("每月"));
    Edit_Plan_Alert_Days = edit("Edit_Plan_Alert_Days", 2);
    CheckBox_ExecuteRepair = check("CheckBox_ExecuteRepair", QStringLiteral("每月"));
    Edit_Repair_Alert_Days = edit("Edit_Repair_Alert_Days", 2);
    sf->addRow(CheckBox_QR_DBD);
    sf->addRow(CheckBox_GspCheck);
    sf->addRow(new QLabel(QStringLiteral("根据采购入库单自动生成相关GSP单据:"), gsp));
    sf->addRow(row(gsp, {CheckBox_GenerateDHD, CheckBox_GenerateSHD, CheckBox_GenerateYSD}));
    sf->addRow(QStringLiteral("生成采购订货单的日期提前"), row(gsp, {Edit_GenerateDHD_Days, new QLabel(QStringLiteral("天"), gsp)}));
    sf->addRow(new QLabel(QStringLiteral("养护提醒:"), gsp));
    sf->addRow(row(gsp, {CheckBox_ExecutePlan, Edit_Plan_Alert_Days, new QLabel(QStringLiteral("号提醒制作养护计划"), gsp)}));
    sf->addRow(row(gsp, {CheckBox_ExecuteRepair, Edit_Repair_Alert_Days,
                         new QLabel(QStringLiteral("号提醒进行器械养护(执行养护计划)"), gsp)}));
    PageControl1->addTab(gsp, QStringLiteral("GSP"));

    // 微信模版消息
    auto *wx = new QWidget(PageControl1);
    wx->setObjectName(QStringLiteral("TabSheet6"));
    auto *wf = new QFormLayout(wx);
    Edit_msgCodeId = edit("Edit_msgCodeId");
    Edit_msgFirst = edit("Edit_msgFirst");
    Edit_msgRemark = edit("Edit_msgRemark");
    CheckBox_msgCz = check("CheckBox_msgCz", QStringLiteral("充值完成后发送通知消息"));
    // Hidden and added to no layout, yet load() and gather() still carry its state, so the stored
    // value survives a save.
    CheckBox_msgCz->hide();
    CheckBox_msgXf = check("CheckBox_msgXf", QStringLiteral("消费完成后发送通知消息"));
    wf->addRow(QStringLiteral("微信账号(WID)"), Edit_msgCodeId);
    wf->addRow(QStringLiteral("模版消息抬头"), Edit_msgFirst);
    wf->addRow(QStringLiteral("模版消息备注"), Edit_msgRemark);
    wf->addRow(CheckBox_msgXf);
    PageControl1->addTab(wx, QStringLiteral("微信模版消息"));

    // 其它
    auto *other = new QWidget(PageControl1);
    other->setObjectName(QStringLiteral("TabSheet7"));
    auto *of = new QFormLayout(other);
    ComboBox_RT = combo("ComboBox_RT", {QString(), QStringLiteral("4"), QStringLiteral("17")});
    // The listed rates are suggestions; other rates can be typed, which is why tbSaveClick() has
    // to check the text.
    ComboBox_RT->setEditable(true);
    of->addRow(QStringLiteral("税率(%)"), ComboBox_RT);
    ComboBox_JJ_GZFS = combo("ComboBox_JJ_GZFS", {});
    ComboBox_SJ_GZFS = combo("ComboBox_SJ_GZFS", {});
    of->addRow(QStringLiteral("进价跟踪方式"), ComboBox_JJ_GZFS);
    of->addRow(QStringLiteral("售价跟踪方式"), ComboBox_SJ_GZFS);
    // The position of the chosen item is the stored value, here and in RadioGroup_FS,
    // RadioGroup_JD and RadioGroup_IDLX. Reordering or inserting items would change the meaning of
    // values already saved.
    RadioGroup_TC = combo("RadioGroup_TC", {QStringLiteral("根据员工资料中设置的提成比率计算"),
                                            QStringLiteral("根据器械资料中设置的提成比率计算")});
    of->addRow(QStringLiteral("员工提成计算方法"), RadioGroup_TC);
    RadioGroup_FS = combo("RadioGroup_FS", {QStringLiteral("数据库(二进制形式)"), QStringLiteral("硬  盘(文件形式)")});
    of->addRow(QStringLiteral("器械图例(片)存放方式"), RadioGroup_FS);
    RadioGroup_JD = combo("RadioGroup_JD", {QStringLiteral("元"), QStringLiteral("角"), QStringLiteral("分")});
    of->addRow(QStringLiteral("销售额精度"), RadioGroup_JD);
    CheckBox_ALLOW_FKC = check("CheckBox_ALLOW_FKC", QStringLiteral("允许负库存"));
    CheckBox_TS_AUTO = check("CheckBox_TS_AUTO", QStringLiteral("低于成本均价销售时提示"));
    CheckBox_LIMIT_GHS = check("CheckBox_LIMIT_GHS", QStringLiteral("通过供货商限制订货时器械的选择"));
    CheckBox_JG_AUTO = check("CheckBox_JG_AUTO", QStringLiteral("入库时根据进价跟踪方式自动生成售价"));
    for (QCheckBox *c : {CheckBox_ALLOW_FKC, CheckBox_TS_AUTO, CheckBox_LIMIT_GHS, CheckBox_JG_AUTO})
        of->addRow(c);
    RadioGroup_IDLX = combo("RadioGroup_IDLX", {QStringLiteral("年+月+日+操作员编码+帐套序号+流水号"),
                                                QStringLiteral("年+月   +操作员编码+帐套序号+流水号"),
                                                QStringLiteral("年      +操作员编码+帐套序号+流水号")});
    of->addRow(QStringLiteral("单号生成规则"), RadioGroup_IDLX);
    QStringList devices = {QStringLiteral("普通摄像头")};
    for (int i = 1; i <= 5; ++i)
        devices << QStringLiteral("远程审方专用高拍仪(%1)").arg(i);
    // Unlike the position-based choices, the device is stored and looked up by its caption, so
    // changing a caption stops saved settings from matching.
    ComboBox_CaptureDevice = combo("ComboBox_CaptureDevice", devices);
    of->addRow(QStringLiteral("拍照设备"), ComboBox_CaptureDevice);
    CheckBox_LIMIT_GW = check("CheckBox_LIMIT_GW", QStringLiteral("根据员工岗位限制其在业务单据中是否显示"));
    CheckBox_LIMIT_YG = check("CheckBox_LIMIT_YG", QStringLiteral("根据员工部门限制其在业务单据中是否显示"));
    of->addRow(CheckBox_LIMIT_GW);
    of->addRow(CheckBox_LIMIT_YG);
    PageControl1->addTab(other, QStringLiteral("其它"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(PageControl1, 1);

    // Each settlement item carries its code under the default user role and its name under the
    // next one. Index -1, as after clear(), empties the label.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this, [this](int i) {
        Label_JSFSMC->setText(i >= 0 ? DBLookupComboboxEh_JSFS->itemData(i, Qt::UserRole + 1).toString() : QString());
    });
    // editingFinished also fires when the field merely loses focus. The modified flag is set by
    // typing and reset by setText(), so codes that were loaded or picked are not looked up again.
    connect(Edit_GHS, &QLineEdit::editingFinished, this, [this] {
        if (Edit_GHS->isModified())
            takePartnerText(QStringLiteral("GHS"));
    });
    connect(Edit_KH, &QLineEdit::editingFinished, this, [this] {
        if (Edit_KH->isModified())
            takePartnerText(QStringLiteral("KH"));
    });
    // Cancelling the picker leaves code and label as they were. The connections below capture this
    // lambda by copy, because they outlive the constructor that holds it.
    auto pick = [this](const QString &kind, QLineEdit *code, QLabel *name) {
        QString c, n;
        if (!ChoosePartner(kind, c, n))
            return;
        code->setText(c);
        name->setText(n);
    };
    connect(btGHS, &QToolButton::clicked, this, [this, pick] { pick(QStringLiteral("GHS"), Edit_GHS, Label_GHSMC); });
    connect(btKH, &QToolButton::clicked, this, [this, pick] { pick(QStringLiteral("KH"), Edit_KH, Label_KHMC); });
    connect(btChoiceJyfw, &QToolButton::clicked, this, [this] {
        TFormChoiceJyfw dlg(this, m_db, Memo_JYFW->toPlainText());
        // An empty scope is treated like a cancel, so the dialog cannot wipe the text; clearing it
        // is done in the memo itself.
        if (dlg.exec() == QDialog::Accepted && !dlg.scopeText().isEmpty())
            Memo_JYFW->setPlainText(dlg.scopeText());
    });
    connect(Image1, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择条码库文件"), ProgramPath(QStringLiteral("data")),
                                                          QStringLiteral("条码库文件 (*.db)"));
        if (!file.isEmpty())
            Edit_CodeBarStorage->setText(file);
    });

    // Has to follow the creation of the widgets and the connections, as it fills the former and
    // its index changes trigger the settlement label's handler.
    load();
    PageControl1->setCurrentIndex(0);
    // The indexes follow the order of the addTab() calls: 1 is the account grid and 4 the GSP tab.
    // Inserting a tab before them means adjusting these numbers. Hidden tabs are still loaded and
    // saved with the rest.
    PageControl1->setTabVisible(1, CurrentLogin().ZTEnabled);
    PageControl1->setTabVisible(4, CurrentLogin().UserLoginName.toLower() == kAdminLoginName);
    InstallEnterAsTab(this);
}

// Registers a column of the option row with the getter that reads its widget. The shown value
// starts as null and is filled at once for the whole list after load() has set the widgets.
void TFormZT_Option::bind(const QString &column, std::function<QVariant()> get)
{
    m_bindings.append({column, std::move(get), QVariant()});
}

// Runs at construction and again after a successful save, so it must cope with widgets and lists
// that are already filled.
void TFormZT_Option::load()
{
    // Without this a reload would append a second set of bindings behind the first.
    m_bindings.clear();
    m_tables = LoadOptionTables(m_db);
    const RowSet &x = m_tables.xtbl;
    const bool hasRow = !x.isEmpty();
    // A missing row or a missing column reads as empty text, so the widgets can be filled without
    // further checks.
    auto text = [&](const char *c) { return hasRow && x.hasColumn(QString::fromLatin1(c)) ? x.text(0, QString::fromLatin1(c)) : QString(); };
    auto flag = [&](const char *c) { return text(c) == u"T"; };

    const std::pair<QLineEdit *, const char *> edits[] = {{Edit_DWMC, "DWMC"}, {Edit_DWJC, "DWJC"}, {Edit_DZ, "DZ"},
                                                          {Edit_DH, "DH"},     {Edit_KHYH, "KHYH"}, {Edit_YHZH, "YHZH"},
                                                          {Edit_KH, "DEFAULT_KH"}, {Edit_GHS, "DEFAULT_GHS"}};
    for (const auto &[e, c] : edits) {
        e->setText(text(c));
        // A structured binding cannot be captured by a lambda in C++17, hence the plain pointer
        // copy, here and in the loops below.
        QLineEdit *w = e;
        bind(QString::fromLatin1(c), [w] { return QVariant(w->text()); });
    }
    Memo_JYFW->setPlainText(text("JYFW"));
    bind(QStringLiteral("JYFW"), [this] { return QVariant(Memo_JYFW->toPlainText()); });
    // The names are just an aid beside the codes, so a failed look-up does not stop the rest of
    // the options from loading.
    try {
        Label_KHMC->setText(PartnerNameOf(m_db, Edit_KH->text()));
        Label_GHSMC->setText(PartnerNameOf(m_db, Edit_GHS->text()));
    } catch (const DbError &) {
    }
    for (int i = 0; i < 4; ++i) {
        const QString c = QStringLiteral("PageSize%1").arg(i + 1);
        Edit_PageSize[i]->setText(hasRow && x.hasColumn(c) ? x.text(0, c) : QString());
        QLineEdit *w = Edit_PageSize[i];
        // The getter returns an int or null, never raw text: the field "50" reads as 50 and an
        // empty field as null.
        bind(c, [w] { return intOrNull(w->text()); });
    }
    const std::pair<QCheckBox *, const char *> flags[] = {
        {CheckBox_ForcePage, "ForcePage"}, {CheckBox_QR_DBD, "QR_DBD"},       {CheckBox_GspCheck, "GspCheck"},
        {CheckBox_ALLOW_FKC, "ALLOW_FKC"}, {CheckBox_TS_AUTO, "TS_AUTO"},     {CheckBox_LIMIT_GHS, "LIMIT_GHS"},
        {CheckBox_JG_AUTO, "JG_AUTO"},     {CheckBox_LIMIT_GW, "LIMIT_GW"},   {CheckBox_LIMIT_YG, "LIMIT_YG"}};
    // Anything but "T" shows as unticked, including a null column, while the getter answers "T" or
    // "F".
    for (const auto &[box, c] : flags) {
        box->setChecked(flag(c));
        QCheckBox *w = box;
        bind(QString::fromLatin1(c), [w] { return QVariant(flagOf(w->isChecked())); });
    }
    ComboBox_RT->setEditText(hasRow && x.hasColumn(QStringLiteral("RT")) ? decimalText(x.value(0, u"RT")) : QString());
    // Passes the typed rate through the same rounding and formatting as the stored one, so both
    // sides of the later comparison have the same form.
    bind(QStringLiteral("RT"), [this] { return QVariant(decimalText(ComboBox_RT->currentText().trimmed())); });
    // The lists are emptied before the queries, so a reload does not double the entries. If a
    // query fails, its combo may stay without a selection; the getters and gather() then fall back
    // to the stored value instead of overwriting it.
    for (QComboBox *box : {ComboBox_JJ_GZFS, ComboBox_SJ_GZFS})
        box->clear();
    DBLookupComboboxEh_JSFS->clear();
    try {
        const RowSet ways = PriceTrackingWays(m_db);
        // Both combos offer the same ways, with SM as the visible text and ZD as the stored code.
        for (int r = 0; r < ways.rowCount(); ++r)
            for (QComboBox *box : {ComboBox_JJ_GZFS, ComboBox_SJ_GZFS})
                box->addItem(ways.text(r, u"SM"), ways.text(r, u"ZD"));
        const RowSet methods = SettlementMethodsInUse(m_db);
        for (int r = 0; r < methods.rowCount(); ++r) {
            DBLookupComboboxEh_JSFS->addItem(methods.text(r, u"BM"), methods.text(r, u"BM"));
            DBLookupComboboxEh_JSFS->setItemData(r, methods.text(r, u"MC"), Qt::UserRole + 1);
        }
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取帐套选项失败！"), e.message());
    }
    const std::pair<QComboBox *, const char *> tracks[] = {{ComboBox_JJ_GZFS, "JJ_GZFS"}, {ComboBox_SJ_GZFS, "SJ_GZFS"}};
    for (const auto &[box, c] : tracks) {
        const QString stored = text(c);
        // findData() gives -1 when the stored code is not among the ways in use. The getter then
        // returns the stored code itself, so the column counts as unchanged until the user picks
        // something.
        box->setCurrentIndex(box->findData(stored));
        QComboBox *w = box;
        bind(QString::fromLatin1(c), [w, stored] {
            return QVariant(w->currentIndex() >= 0 ? w->currentData().toString() : stored);
        });
    }
    const QVariant idlx = hasRow && x.hasColumn(QStringLiteral("IDLX")) ? x.value(0, u"IDLX") : QVariant();
    // A null rule selects nothing, and the getter passes that null back, so an untouched field
    // does not turn into rule 0.
    RadioGroup_IDLX->setCurrentIndex(idlx.isNull() ? -1 : idlx.toInt());
    bind(QStringLiteral("IDLX"), [this, idlx] {
        return RadioGroup_IDLX->currentIndex() >= 0 ? QVariant(RadioGroup_IDLX->currentIndex()) : idlx;
    });
    // The baseline is taken from the getters and not from the row, so both sides of the comparison
    // go through the same conversion. A null ForcePage shows unticked and reads "F" now and again
    // at save time, and is therefore left alone; ticking it gives "T" against "F" and is written.
    for (Binding &b : m_bindings)
        b.shown = b.get();

    m_kmModel->setRowSet(m_tables.km);
    m_xsModel->setRowSet(m_tables.xs);

    // The settings file.
    m_shown = ReadOptionSettings(DefaultIni(), CurrentLogin());
    const OptionSettings &s = m_shown;
    RadioGroup_TC->setCurrentIndex(s.TC);
    RadioGroup_FS->setCurrentIndex(s.FS);
    RadioGroup_JD->setCurrentIndex(s.JD);
    Edit_CodeBarStorage->setText(s.CodeBarStorage);
    // The combo is not editable, so a stored input method missing from the list is added first.
    // Otherwise nothing would be selected and gather() would save an empty name. The test also
    // prevents duplicates on reload.
    if (ComboBox_SRF->findText(s.SRF) < 0)
        ComboBox_SRF->addItem(s.SRF);
    ComboBox_SRF->setCurrentIndex(ComboBox_SRF->findText(s.SRF));
    // Depends on the settlement methods having been added above; a code not found gives index -1,
    // which gather() treats as no change.
    DBLookupComboboxEh_JSFS->setCurrentIndex(DBLookupComboboxEh_JSFS->findData(s.JSFS));
    ComboBox_CaptureDevice->setCurrentIndex(ComboBox_CaptureDevice->findText(s.CaptureDevice));
    CheckBox_GenerateDHD->setChecked(s.GenerateDHD);
    CheckBox_GenerateSHD->setChecked(s.GenerateSHD);
    CheckBox_GenerateYSD->setChecked(s.GenerateYSD);
    Edit_GenerateDHD_Days->setText(s.GenerateDHD_Days);
    CheckBox_ExecutePlan->setChecked(s.ExecutePlan);
    CheckBox_ExecuteRepair->setChecked(s.ExecuteRepair);
    Edit_Plan_Alert_Days->setText(s.Plan_Alert_Days);
    Edit_Repair_Alert_Days->setText(s.Repair_Alert_Days);
    Edit_msgCodeId->setText(s.msgCodeId);
    Edit_msgFirst->setText(s.msgFirst);
    Edit_msgRemark->setText(s.msgRemark);
    CheckBox_msgCz->setChecked(s.msgCz);
    CheckBox_msgXf->setChecked(s.msgXf);
}

OptionSettings TFormZT_Option::gather() const
{
    // Starting from the values last read means that an unset choice needs no special handling
    // below: its field simply keeps what the copy holds.
    OptionSettings s = m_shown;
    // A choice left unset keeps the value shown.
    if (RadioGroup_TC->currentIndex() >= 0)
        s.TC = RadioGroup_TC->currentIndex();
    if (RadioGroup_FS->currentIndex() >= 0)
        s.FS = RadioGroup_FS->currentIndex();
    if (RadioGroup_JD->currentIndex() >= 0)
        s.JD = RadioGroup_JD->currentIndex();
    s.CodeBarStorage = Edit_CodeBarStorage->text();
    // Taken without an index test, because load() makes sure that the stored name is in the list
    // and selected.
    s.SRF = ComboBox_SRF->currentText();
    if (DBLookupComboboxEh_JSFS->currentIndex() >= 0)
        s.JSFS = DBLookupComboboxEh_JSFS->currentData().toString();
    if (ComboBox_CaptureDevice->currentIndex() >= 0)
        s.CaptureDevice = ComboBox_CaptureDevice->currentText();
    s.GenerateDHD = CheckBox_GenerateDHD->isChecked();
    s.GenerateSHD = CheckBox_GenerateSHD->isChecked();
    s.GenerateYSD = CheckBox_GenerateYSD->isChecked();
    s.GenerateDHD_Days = Edit_GenerateDHD_Days->text();
    s.ExecutePlan = CheckBox_ExecutePlan->isChecked();
    s.ExecuteRepair = CheckBox_ExecuteRepair->isChecked();
    s.Plan_Alert_Days = Edit_Plan_Alert_Days->text();
    s.Repair_Alert_Days = Edit_Repair_Alert_Days->text();
    s.msgCodeId = Edit_msgCodeId->text();
    s.msgFirst = Edit_msgFirst->text();
    s.msgRemark = Edit_msgRemark->text();
    s.msgCz = CheckBox_msgCz->isChecked();
    s.msgXf = CheckBox_msgXf->isChecked();
    return s;
}

// Returns true when both the settings and the tables were saved. A rejected entry puts the focus
// on its field and returns false with the window still open.
bool TFormZT_Option::tbSaveClick()
{
    // Passes the new settings along with those last read. A non-empty result names the rejected
    // field: the text compared below stands for the plan day, and any other result leads to the
    // repair day.
    const QString failed = SaveOptionSettings(DefaultIni(), gather(), m_shown);
    if (!failed.isEmpty()) {
        (failed == u"养护计划制作日期" ? Edit_Plan_Alert_Days : Edit_Repair_Alert_Days)->setFocus();
        return false;
    }
    // A tax rate that is no number would be stored as 0.
    Decimal rate;
    // The parsed rate itself is not used; the check just decides whether saving may go on. An
    // empty rate is allowed and is stored as null further down.
    const QString rateText = ComboBox_RT->currentText().trimmed();
    if (!rateText.isEmpty() && !CheckDecimal(rateText, QStringLiteral("税率(%)"), rate)) {
        ComboBox_RT->setFocus();
        return false;
    }
    const QString pageCaptions[4] = {QStringLiteral("商品资料输入窗口"), QStringLiteral("商品资料选择窗口"),
                                     QStringLiteral("往来单位输入窗口"), QStringLiteral("往来单位选择窗口")};
    for (int i = 0; i < 4; ++i) {
        const QString t = Edit_PageSize[i]->text().trimmed();
        // An empty page size passes unchecked, since it means null. Text such as "abc" has to be
        // stopped here, because intOrNull() would turn it into null as if the field had been
        // cleared.
        if (!t.isEmpty() && !CheckInteger(t, pageCaptions[i])) {
            Edit_PageSize[i]->setFocus();
            return false;
        }
    }
    // Edits go into a copy. m_tables keeps the rows as loaded, and SaveOptionTables() receives
    // both states.
    OptionTables now = m_tables;
    now.km = m_kmModel->rowSet();
    now.xs = m_xsModel->rowSet();
    for (int r = 0; r < now.xs.rowCount(); ++r) {
        QVariant v;
        // Replaces the cell content with the converted value. The returned message is ignored
        // because the grid's edit filter has already turned down unacceptable text.
        CheckDecimalPlacesText(now.xs.value(r, u"XSW").toString(), v);
        now.xs.setValue(r, u"XSW", v);
    }
    // Without an option row there is nothing to write the bound values into, so just the two grids
    // are carried over.
    if (!now.xtbl.isEmpty()) {
        for (const Binding &b : m_bindings) {
            const QVariant v = b.get();
            // Nullness is compared as well as text, because a null and an empty string both print
            // as "". A page size changed from 20 to blank differs on both counts and goes on to be
            // written.
            if (v.isNull() == b.shown.isNull() && v.toString() == b.shown.toString())
                continue;
            if (b.column == u"RT") {
                const QString t = v.toString();
                // The column takes a Decimal, not the text of the combo. Parsing is possible here
                // because the rate was checked before the tables were copied.
                now.xtbl.setValue(0, b.column, t.isEmpty() ? QVariant() : QVariant::fromValue(Decimal::fromString(t).rounded(2)));
            } else if (v.toString().isEmpty() && b.column.startsWith(u"PageSize")) {
                now.xtbl.setValue(0, b.column, QVariant());
            } else {
                now.xtbl.setValue(0, b.column, v);
            }
        }
    }
    try {
        SaveOptionTables(m_db, m_tables, now);
    } catch (const DbError &e) {
        // Nothing is reloaded after a failure, so the user's entries stay in the window and saving
        // can be tried again.
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    // Renews m_tables, m_shown and the bindings' shown values. Without it the next save would
    // compare against the state before this one.
    load();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormZT_Option::chooseAccountForRow(int r)
{
    if (r < 0 || r >= m_kmModel->rowCount())
        return;
    QStringList path;
    QString fullName, aux;
    // A cancelled picker and an empty path are treated alike, which also keeps path.last() from
    // being called on an empty list.
    if (!ChooseAccountPath(QStringLiteral("1"), path, fullName, aux) || path.isEmpty())
        return;
    // The last entry of the chosen path becomes the row's code. It is set in the grid model and
    // reaches the database when tbSaveClick() takes the model's rows.
    m_kmModel->setData(m_kmModel->index(r, m_kmModel->columnOf(QStringLiteral("KMBM"))), path.last(), Qt::EditRole);
}

// Resolves a typed supplier or customer text to a partner and fills in its code and name. The kind
// "GHS" means supplier, and other values select the customer fields.
void TFormZT_Option::takePartnerText(const QString &kind)
{
    const bool supplier = kind == u"GHS";
    QLineEdit *code = supplier ? Edit_GHS : Edit_KH;
    QLabel *name = supplier ? Label_GHSMC : Label_KHMC;
    // Cleared before any box can open: a message box takes the focus, which may fire
    // editingFinished again, and the flag then keeps the look-up from starting a second time.
    code->setModified(false);
    const QString text = code->text().trimmed();
    // Emptying the field is a valid way to have no default partner, so it drops the name without a
    // search or a message.
    if (text.isEmpty()) {
        name->clear();
        return;
    }
    RowSet found;
    try {
        found = FindOptionPartners(m_db, text);
    } catch (const DbError &e) {
        // The typed text is kept here, unlike in the case of no match, since a failed query says
        // nothing about whether the partner exists.
        ShowErrorBox(QStringLiteral("查找往来单位失败！"), e.message());
        return;
    }
    if (found.isEmpty()) {
        ShowMessageBox(supplier ? QStringLiteral("无符合条件的供货商！") : QStringLiteral("无符合条件的客户！"),
                       kPromptCaptionColon, mb::Warning);
        // Text that matches no partner is removed, so that it cannot be saved as the default code.
        code->clear();
        name->clear();
        return;
    }
    int row = 0;
    // A single match is taken without asking; with two or more the user chooses from a read-only
    // list.
    if (found.rowCount() > 1) {
        auto col = [](const char *f, const QString &c, int w) {
            GridColumn g;
            g.field = QString::fromLatin1(f);
            g.caption = c;
            g.width = w;
            g.readOnly = true;
            return g;
        };
        const QList<GridColumn> columns = {col("BM", QStringLiteral("编码"), 90), col("MC", QStringLiteral("名称"), 200),
                                           col("DZ", QStringLiteral("地址"), 200)};
        // An opener registered in Pickers() takes precedence over the built-in list dialog; both
        // report the chosen line through row.
        const bool ok = Pickers().partnerList ? Pickers().partnerList(found, columns, row)
                                              : ShowListDialog(QStringLiteral("FormShowWLDW"), QStringLiteral("往来单位列表"),
                                                               found, columns, row, this);
        // Cancelling the list takes the first match.
        if (!ok || row < 0 || row >= found.rowCount())
            row = 0;
    }
    // The typed text is replaced by the partner's code, and setText() leaves the field unmodified,
    // so leaving it does not search again.
    code->setText(found.text(row, u"BM"));
    name->setText(found.text(row, u"MC"));
}

} // namespace meddesk
