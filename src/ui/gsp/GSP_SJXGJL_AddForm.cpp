/*
 * Edits one request to change stored data, held in m_request, which the input handlers write to
 * directly while they set m_modified. In the other direction showRequest copies the request into
 * the widgets, with m_showing raised so that this filling does not count as an edit. Loading,
 * choosing a type, a successful lookup and saving all end in showRequest, which keeps the boxes
 * and the request in step. The date is the exception: its handler only marks the request as
 * modified, and btSaveClick reads the picker. Rows of the dialog, m_types and ChangeTargets()
 * share one index, which typeIndex derives from the request's type.
 */
#include "ui/gsp/GSP_SJXGJL_AddForm.h"

#include "base/DateText.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

// The login's working date, or the computer's date when the login carries no valid one.
QDate workingDate()
{
    const QDate d = CurrentLogin().WorkingDate;
    return d.isValid() ? d : QDate::currentDate();
}

} // namespace

std::unique_ptr<TFormGSP_SJXGJL_Add> TFormGSP_SJXGJL_Add::CreateForRecord(QWidget *owner, DataGrid *list)
{
    Connection *db = AccountConnection();
    // The constructor binds the connection to a reference, so a missing one has to stop here.
    if (!db)
        throw std::logic_error("request editor without an account connection");
    return std::make_unique<TFormGSP_SJXGJL_Add>(*db, list, owner);
}

// Builds one row per change target, then the common fields and buttons, and loads the first record
// last, when every widget that showRequest fills exists.
TFormGSP_SJXGJL_Add::TFormGSP_SJXGJL_Add(Connection &db, DataGrid *list, QWidget *owner)
    : QDialog(owner), m_db(db), m_list(list)
{
    setObjectName(QStringLiteral("TFormGSP_SJXGJL_Add"));
    setWindowTitle(QStringLiteral("数据修改申请") + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto *main = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    main->addLayout(grid);

    // Object names by row, in the order of ChangeTargets(); the loop indexes this table with the
    // target's position, so a sixth target would need a sixth row here. The null in the last row
    // means that row gets no pick button.
    const char *names[5][4] = {{"DBEdit_YPBM1", "DBEdit_YPMC1", "DBComboBox_YPXM1", "btChoiceYPZL1"},
                               {"DBEdit_YPBM2", "DBEdit_YPMC2", "DBComboBox_YPXM2", "btChoiceYPZL2"},
                               {"DBEdit_DWBM1", "DBEdit_DWMC1", "DBComboBox_DWXM1", "btChoiceWLDW1"},
                               {"DBEdit_DWBM2", "DBEdit_DWMC2", "DBComboBox_DWXM2", "btChoiceWLDW2"},
                               {"DBEdit_DJBH", "DBEdit_DJRQ", "DBComboBox_DJLX", nullptr}};
    const QList<ChangeTargetDef> &targets = ChangeTargets();
    for (int i = 0; i < targets.size(); ++i) {
        const ChangeTargetDef &t = targets[i];
        TypeBoxes b;
        b.radio = new QRadioButton(t.radioCaption, this);
        b.radio->setObjectName(QStringLiteral("RB%1").arg(i + 1));
        // The clicked signal comes from the user's click and not from setChecked, so showRequest
        // can set the buttons without emptying the request.
        connect(b.radio, &QRadioButton::clicked, this, [this, i] { RB1Click(i, true); });
        b.code = new QLineEdit(this);
        b.code->setObjectName(QString::fromLatin1(names[i][0]));
        b.name = new QLineEdit(this);
        b.name->setObjectName(QString::fromLatin1(names[i][1]));
        SetEditable(b.name, false);
        b.item = new QComboBox(this);
        b.item->setObjectName(QString::fromLatin1(names[i][2]));
        b.item->setMinimumContentsLength(14);
        // A failed read of the change items leaves this row's box empty, and the dialog still
        // opens.
        try {
            if (t.kind == ChangeTargetKind::Business) {
                for (const ChangeDocumentKind &k : ChangeDocumentKinds())
                    b.item->addItem(k.name);
            } else {
                b.item->addItems(ChangeItems(m_db, t.itemsTable));
            }
        } catch (const DbError &) {
            b.item->clear();
        }
        // Adding items to an empty combo box selects the first one; this takes the choice back.
        // The handler is connected further down, so it does not see this change.
        b.item->setCurrentIndex(-1);
        grid->addWidget(b.radio, i, 0);
        grid->addWidget(b.code, i, 1);
        if (names[i][3]) {
            b.pick = new QPushButton(QStringLiteral("..."), this);
            b.pick->setObjectName(QString::fromLatin1(names[i][3]));
            b.pick->setMaximumWidth(28);
            // Without focus of its own the button leaves the cursor in the code box, so a click on
            // it does not first end the editing there and start a typed lookup.
            b.pick->setFocusPolicy(Qt::NoFocus);
            // Keeps Enter in the dialog from pressing this button.
            b.pick->setAutoDefault(false);
            connect(b.pick, &QPushButton::clicked, this, &TFormGSP_SJXGJL_Add::pick);
            grid->addWidget(b.pick, i, 2);
        }
        grid->addWidget(b.name, i, 3);
        grid->addWidget(new QLabel(t.kind == ChangeTargetKind::Business ? QStringLiteral("单据类型：")
                                                                        : QStringLiteral("变更项目："),
                                   this),
                        i, 4);
        grid->addWidget(b.item, i, 5);
        // The raw text goes into the request at each keystroke; the matching name follows only
        // once LookupRequestTarget has found the target.
        connect(b.code, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (m_showing)
                return;
            m_request.bm = text;
            m_modified = true;
        });
        // editingFinished also fires when the box is left unchanged, so only text the user has
        // modified is looked up.
        connect(b.code, &QLineEdit::editingFinished, this, [this, code = b.code] {
            if (m_showing || !code->isModified())
                return;
            // Cleared before the lookup, because a message box or pick list opened there takes the
            // focus and can end the editing a second time.
            code->setModified(false);
            LookupRequestTarget(code->text().trimmed(), true);
        });
        connect(b.item, &QComboBox::currentIndexChanged, this, [this, combo = b.item] {
            if (m_showing)
                return;
            m_request.xm = combo->currentText();
            m_modified = true;
        });
        // Appended in target order, so m_types[i] belongs to ChangeTargets()[i]; the other methods
        // rely on this.
        m_types << b;
    }
    auto *note = new QLabel(QStringLiteral("(业务数据的审批执行仅保留记录，单据的修改需审批人手工处理。)"), this);
    grid->addWidget(note, targets.size(), 0, 1, 6);

    auto *common = new QGridLayout;
    main->addLayout(common);
    DBLookupComboboxEh_CK = AddEntryDepartmentBox(this, m_db, QStringLiteral("DBLookupComboboxEh_CK"));
    // Code and name are taken from the same entry, so the two cannot drift apart in the request.
    connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing)
            return;
        m_request.bmbm = DBLookupComboboxEh_CK->itemData(index).toString();
        m_request.bmmc = DBLookupComboboxEh_CK->itemText(index).trimmed();
        m_modified = true;
    });
    DateTimePicker_RQ = new QDateEdit(workingDate(), this);
    DateTimePicker_RQ->setObjectName(QStringLiteral("DateTimePicker_RQ"));
    DateTimePicker_RQ->setDisplayFormat(kDateFormat);
    DateTimePicker_RQ->setCalendarPopup(true);
    DateTimePicker_RQ->setEnabled(!CurrentLogin().LockDocDate);
    // Only marks the change; the date enters the request in btSaveClick.
    connect(DateTimePicker_RQ, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            m_modified = true;
    });
    // Makes a line edit tied to one text field of the request through a member pointer, so one
    // handler serves all three fields.
    auto textBox = [this](const char *name, QString ChangeRequest::*field) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
            if (m_showing)
                return;
            m_request.*field = text;
            m_modified = true;
        });
        return edit;
    };
    DBEdit_YNR = textBox("DBEdit_YNR", &ChangeRequest::ynr);
    DBEdit_XNR = textBox("DBEdit_XNR", &ChangeRequest::xnr);
    DBEdit_BGYY = textBox("DBEdit_BGYY", &ChangeRequest::bgyy);
    // Not made with textBox, since this box only shows the request's value and never writes to it.
    DBEdit_SQR = new QLineEdit(this);
    DBEdit_SQR->setObjectName(QStringLiteral("DBEdit_SQR"));
    SetEditable(DBEdit_SQR, false);
    DBCheckBox1 = new QCheckBox(QStringLiteral("在基础数据审批通过的同时修改历史记录"), this);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // toggled also fires on setChecked, so without the m_showing test merely showing a request
    // would mark it as modified.
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        m_request.bs = on;
        m_modified = true;
    });
    const QList<std::pair<QString, QWidget *>> rows{{QStringLiteral("部门"), DBLookupComboboxEh_CK},
                                                    {QStringLiteral("申请日期"), DateTimePicker_RQ},
                                                    {QStringLiteral("原内容"), DBEdit_YNR},
                                                    {QStringLiteral("新内容"), DBEdit_XNR},
                                                    {QStringLiteral("变更原因"), DBEdit_BGYY},
                                                    {QStringLiteral("申请人"), DBEdit_SQR}};
    for (int r = 0; r < rows.size(); ++r) {
        common->addWidget(new QLabel(rows[r].first + QStringLiteral("："), this), r / 2, (r % 2) * 2);
        common->addWidget(rows[r].second, r / 2, (r % 2) * 2 + 1);
    }
    common->addWidget(DBCheckBox1, 3, 0, 1, 4);

    const EntryButtons buttons = AddEntryButtons(this, main);
    m_prior = buttons.prior;
    m_next = buttons.next;
    m_save = buttons.save;
    connect(m_prior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(m_save, &QPushButton::clicked, this, [this] { btSaveClick(); });

    StepRecord(m_prior, m_next, m_list, QString());
    // Without a list the id is 0, which asks for a new request.
    LoadRecord(m_list ? listId() : 0);
}

// A key that is empty or not a number gives 0.
long long TFormGSP_SJXGJL_Add::listId() const
{
    return ListCurrentKey(m_list).toLongLong();
}

// Position of the request's type in ChangeTargets(). An unknown type gives 0, so callers can index
// the targets and m_types without a check of their own.
int TFormGSP_SJXGJL_Add::typeIndex() const
{
    const QList<ChangeTargetDef> &targets = ChangeTargets();
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].type == m_request.lx)
            return i;
    return 0;
}

// The request is replaced only when the read succeeds; after a failure the former request, its
// modified mark and the boxes stay as they were.
void TFormGSP_SJXGJL_Add::LoadRecord(long long id)
{
    try {
        m_request = LoadChangeRequest(m_db, CurrentLogin(), id);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("读取失败！"), e.message());
        return;
    }
    m_modified = false;
    showRequest();
}

// Fills every widget from m_request. Only the chosen type's row gets the code, name and change
// item; the other rows are emptied and disabled.
void TFormGSP_SJXGJL_Add::showRequest()
{
    // Must stay raised until the last widget is set, because several of the setters below fire the
    // same signals as a user's input.
    m_showing = true;
    const int chosen = typeIndex();
    for (int i = 0; i < m_types.size(); ++i) {
        const TypeBoxes &b = m_types[i];
        const bool bound = i == chosen;
        b.radio->setChecked(bound);
        b.code->setEnabled(bound);
        b.item->setEnabled(bound);
        if (b.pick)
            b.pick->setEnabled(bound);
        b.code->setText(bound ? m_request.bm : QString());
        b.code->setModified(false);
        b.name->setText(bound ? m_request.mc : QString());
        // A change item that the box does not list gives -1, so nothing is selected, while the
        // request keeps its value.
        b.item->setCurrentIndex(bound ? b.item->findText(m_request.xm) : -1);
    }
    DBLookupComboboxEh_CK->setCurrentIndex(qMax(0, DBLookupComboboxEh_CK->findData(m_request.bmbm)));
    DateTimePicker_RQ->setDate(m_request.rq.isValid() ? m_request.rq.date() : workingDate());
    DBEdit_YNR->setText(m_request.ynr);
    DBEdit_XNR->setText(m_request.xnr);
    DBEdit_BGYY->setText(m_request.bgyy);
    DBEdit_SQR->setText(m_request.sqr);
    DBCheckBox1->setChecked(m_request.bs);
    // An agreed request cannot be saved again.
    m_save->setVisible(!m_request.agreed());
    m_showing = false;
}

// Switches the request to another target type. A user's click empties the fields that belonged to
// the former target, and does so even on the type already chosen. With `byUser` false they are
// kept and the request is not marked as modified.
void TFormGSP_SJXGJL_Add::RB1Click(int type, bool byUser)
{
    if (m_showing || type < 0 || type >= ChangeTargets().size())
        return;
    if (byUser) {
        m_request.bm.clear();
        m_request.mc.clear();
        m_request.xm.clear();
        m_modified = true;
    }
    m_request.lx = ChangeTargets()[type].type;
    showRequest();
}

// Finds the target for the code and, if one is settled on, puts its code and name into the
// request. Each way out before that returns false.
bool TFormGSP_SJXGJL_Add::LookupRequestTarget(const QString &text, bool typed)
{
    if (text.isEmpty())
        return false;
    const int i = typeIndex();
    const ChangeTargetDef &target = ChangeTargets()[i];
    const TypeBoxes &b = m_types[i];
    // The search receives the change item, which for a business document is the document type, so
    // it has to be chosen first.
    if (target.kind == ChangeTargetKind::Business && CheckChosen(m_request.xm, QStringLiteral("单据类型"))) {
        b.item->setFocus();
        return false;
    }
    RowSet found;
    try {
        found = FindChangeTargets(m_db, target, text, typed, m_request.xm);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    if (found.isEmpty()) {
        ShowMessageBox(target.noneText, kPromptCaptionColon, mb::Warning);
        showRequest();
        // Focus is set after showRequest, which has just set the enabled state of the boxes.
        b.code->setFocus();
        return false;
    }
    // A single hit is taken without asking. With several, a pick list sets `row`, and its result
    // is true when the user cancelled.
    int row = 0;
    if (found.rowCount() > 1) {
        const bool cancelled = target.isDevice() ? PickGoodsFromList(found, row) : PickPartnerFromList(m_db, found, row);
        if (cancelled) {
            showRequest();
            return false;
        }
    }
    m_request.bm = found.text(row, u"BM");
    m_request.mc = found.text(row, u"MC");
    m_modified = true;
    showRequest();
    return true;
}

// Lets the user choose a device or partner and sends the code through the same lookup as typed
// text, with `typed` false. Other kinds of target have no picker.
void TFormGSP_SJXGJL_Add::pick()
{
    const ChangeTargetDef &target = ChangeTargets()[typeIndex()];
    if (target.isDevice()) {
        QStringList codes{QString(), QStringLiteral("0")};
        if (ChooseGoods(codes) && !codes.isEmpty() && !codes.first().isEmpty())
            LookupRequestTarget(codes.first(), false);
    } else if (target.isPartner()) {
        QString code;
        QString name;
        if (ChoosePartner(QStringLiteral("GHS"), code, name))
            LookupRequestTarget(code, false);
    }
}

// Checks and stores the request; false means that nothing was saved. An agreed request is turned
// away first, since step and other callers do not depend on the hidden button.
bool TFormGSP_SJXGJL_Add::btSaveClick()
{
    if (m_request.agreed())
        return false;
    // Taken from the picker here because its handler does not write the date. The time is set to
    // midnight.
    m_request.rq = QDateTime(DateTimePicker_RQ->date(), QTime(0, 0));
    const QString failed = FailingChangeRequestCheck(m_request);
    if (!failed.isEmpty()) {
        const TypeBoxes &b = m_types[typeIndex()];
        // The reason box gets the focus for any failing field not named below.
        QWidget *focus = DBEdit_BGYY;
        if (failed == u"BMBM")
            focus = DBLookupComboboxEh_CK;
        else if (failed == u"BM")
            focus = b.code;
        else if (failed == u"XM")
            focus = b.item;
        else if (failed == u"YNR")
            focus = DBEdit_YNR;
        else if (failed == u"XNR")
            focus = DBEdit_XNR;
        focus->setFocus();
        return false;
    }
    // Saving works on a copy, so a failed attempt cannot leave half-changed values in the request
    // being edited.
    ChangeRequest attempt = m_request;
    try {
        SaveChangeRequest(m_db, attempt);
    } catch (const ServiceError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
        return false;
    }
    // Takes over whatever the save wrote into the copy, the id included.
    m_request = attempt;
    m_savedId = m_request.id;
    m_modified = false;
    showRequest();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

// Moves through the list and loads the record reached. Changes count as unsaved only while the
// request is not agreed, because btSaveClick would refuse an agreed one.
void TFormGSP_SJXGJL_Add::step(const QString &direction)
{
    if (StepEntryRecord(m_prior, m_next, m_list, direction, m_modified && !m_request.agreed(),
                        [this] { return btSaveClick(); }))
        LoadRecord(listId());
}

// Asks before unsaved changes are lost; ignoring the event keeps the dialog open. An agreed
// request closes without the question.
void TFormGSP_SJXGJL_Add::closeEvent(QCloseEvent *event)
{
    if (m_modified && !m_request.agreed() && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormGSP_SJXGJL_Add::keyPressEvent(QKeyEvent *event)
{
    // QDialog gets only the keys the entry handling did not take, as it would close on Esc.
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace meddesk
