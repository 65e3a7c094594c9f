/*
 * Builds the dialog that edits one approval record beside its master row, laid out from an
 * ApprovalDef. A typed or picked code goes through loadCode, which fills m_record; showRecord then
 * copies the record into the widgets and showState decides what may be used. Edits travel the
 * other way, from the widgets' signals into m_record, and raise m_modified until a save is
 * written. m_showing mutes those signals while showRecord fills the boxes, and m_tag tells
 * codeLeft whether the code box still has something to load. Code that changes a shown value in
 * m_record has to call showRecord afterwards.
 */
#include "ui/gsp/GSP_ApprovalForm.h"

#include "base/DateText.h"
#include "base/Decimal.h"
#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/PrintVariables.h"
#include "sql/Catalogue.h"
#include "sql/Connection.h"
#include "ui/gsp/GSP_CertificatesPicForm.h"
#include "ui/kit/ChoiceJyfwForm.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridRoutines.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/PrintFormatChooser.h"
#include "ui/kit/PrintRenderer.h"
#include "ui/kit/ScrollBody.h"
#include "ui/kit/SignForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

inline const QString kLeaveQuestion = QStringLiteral("数据没有保存，您确信要退出吗");

// Reads row 0 for a box. An empty row set, a column it lacks and a null all give an empty string,
// so the window can be painted before a record is loaded.
QString shownText(const RowSet &rows, const QString &column)
{
    if (rows.isEmpty() || !rows.hasColumn(column))
        return {};
    const QVariant v = rows.value(0, column);
    if (v.isNull() || !v.isValid())
        return {};
    // Decimal is a custom metatype, so it is recognised by its registered id and formatted by its
    // own toString.
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    // A value with a time of day loses it here; the box shows the day alone.
    if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate)
        return DateText(DateTimeFromVariant(v).date());
    return rows.text(0, column);
}

// A table or column the built-in catalogue does not know counts as not numeric, and boxEdited then
// stores the typed text unchanged.
bool isNumeric(const QString &table, const QString &column)
{
    const TableDef *t = Catalogue::builtIn().table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c && c->type == u"numeric";
}

} // namespace

// Keeps def by reference, so the definition must outlive the window. The widgets are built first,
// because showRecord at the end fills them without checking that they exist.
TFormGSP_Approval::TFormGSP_Approval(const ApprovalDef &def, QWidget *owner, const QString &code, Connection *db)
    : QDialog(owner), m_def(def), m_db(db ? db : AccountConnection())
{
    setObjectName(def.windowObjectName());
    setWindowTitle(def.caption);
    auto *main = new QVBoxLayout(this);

    // The code box, its picker and the state.
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(def.codeLabel, this));
    Edit_BM = new QLineEdit(this);
    Edit_BM->setObjectName(QStringLiteral("Edit_BM"));
    // Qt applies this limit to setText as well as to typing.
    Edit_BM->setMaxLength(15);
    top->addWidget(Edit_BM);
    auto *btTS = new QPushButton(QStringLiteral("..."), this);
    btTS->setObjectName(QStringLiteral("btTS"));
    // Push buttons in a QDialog are auto-default, so Enter in the code box would press one of
    // them. With this off on the window's buttons, Enter just finishes the edit and codeLeft runs.
    btTS->setAutoDefault(false);
    top->addWidget(btTS);
    connect(btTS, &QPushButton::clicked, this, &TFormGSP_Approval::btTSClick);
    connect(Edit_BM, &QLineEdit::textEdited, this, &TFormGSP_Approval::codeEdited);
    connect(Edit_BM, &QLineEdit::editingFinished, this, &TFormGSP_Approval::codeLeft);
    if (def.enterpriseType) {
        top->addSpacing(12);
        top->addWidget(new QLabel(QStringLiteral("企业类型："), this));
        ComboBox_QYLX = new QComboBox(this);
        ComboBox_QYLX->setObjectName(QStringLiteral("ComboBox_QYLX"));
        ComboBox_QYLX->setProperty("Tag", 9);
        top->addWidget(ComboBox_QYLX);
        // showRecord's clear, addItems and setCurrentIndex emit this signal too. Without the
        // m_showing check, the clear would write -1 into typeIndex before showRecord reads it
        // back, and merely showing a record would mark it modified.
        connect(ComboBox_QYLX, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (m_showing || m_record.approval.isEmpty())
                return;
            m_record.typeIndex = i;
            m_modified = true;
        });
    }
    top->addStretch();
    stMessage = new QLabel(kNotApprovedText, this);
    stMessage->setObjectName(QStringLiteral("stMessage"));
    stMessage->setStyleSheet(QStringLiteral("color: blue; font-size: 20pt; font-weight: bold;"));
    top->addWidget(stMessage);
    main->addLayout(top);

    // The boxes, by group, and the sign-offs scroll between the code row and the buttons.
    auto *scroll = new ScrollBody(this);
    QWidget *bodyWidget = scroll->body();
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(0, 0, 0, 0);
    main->addWidget(scroll, 1);
    // The index is the box's group number. Group 0 has no caption and therefore no frame; a box
    // with a group above 2 would get no widget, as the loop stops there.
    const char *groupCaptions[] = {nullptr, "证件及效期(\"有效期限\"的填写格式是\"年年年年-月月-日日\")", "所属辖区"};
    for (int g = 0; g <= 2; ++g) {
        QWidget *panel = bodyWidget;
        QGridLayout *grid = new QGridLayout;
        if (groupCaptions[g]) {
            bool any = false;
            for (const ApprovalBox &b : def.boxes)
                any = any || b.group == g;
            if (!any)
                continue;
            auto *box = new QGroupBox(QString::fromUtf8(groupCaptions[g]), bodyWidget);
            box->setLayout(grid);
            panel = box;
            body->addWidget(box);
        } else {
            body->addLayout(grid);
        }
        int cell = 0;
        for (const ApprovalBox &b : def.boxes) {
            if (b.group != g)
                continue;
            // Each cell takes three grid columns: label, box and room for a button. With two cells
            // a row, cell 3 lands in row 1, column 3; with three a row, cell 5 lands in row 1,
            // column 6.
            const int perRow = g == 1 ? 2 : 3;
            const bool wide = b.kind == ApprovalBoxKind::Memo;
            // A memo needs a row to itself. With three cells a row, cell 4 is moved on to 6; the
            // memo then spans grid columns 1 to 8 and the next box starts at cell 9.
            if (wide && cell % perRow)
                cell += perRow - cell % perRow;
            const int row = cell / perRow;
            const int col = (cell % perRow) * 3;
            grid->addWidget(new QLabel(b.label, panel), row, col);
            QWidget *w = makeBox(b, panel);
            if (wide) {
                grid->addWidget(w, row, col + 1, 1, perRow * 3 - 1);
                cell += perRow;
            } else {
                grid->addWidget(w, row, col + 1);
                ++cell;
            }
            // The picture button beside each certificate number, the scope picker beside the scope.
            const QString c = b.column;
            // The digits after ZH become the certificate number: ZH3 gets the button btCapture3,
            // which calls btCaptureClick(3).
            if (g == 1 && c.startsWith(u"ZH")) {
                const int number = c.mid(2).toInt();
                auto *pic = new QPushButton(QStringLiteral("图片"), panel);
                pic->setObjectName(QStringLiteral("btCapture%1").arg(number));
                pic->setAutoDefault(false);
                grid->addWidget(pic, row, col + 2);
                m_pictures << pic;
                connect(pic, &QPushButton::clicked, this, [this, number] { btCaptureClick(number); });
                // Leaves one cell empty after certificate 8. When that certificate stands in the
                // left half of its row, the next box starts a new row.
                if (number == 8)
                    ++cell;
            } else if (b.onMaster && c == u"JYFW") {
                auto *scope = new QPushButton(QStringLiteral("..."), panel);
                scope->setObjectName(QStringLiteral("btChoiceJyfw"));
                scope->setAutoDefault(false);
                scope->setProperty("Tag", 9);
                // This is the column past the last cell: 9 with three cells a row, right beside a
                // memo that ends at column 8.
                grid->addWidget(scope, row, perRow * 3);
                connect(scope, &QPushButton::clicked, this, &TFormGSP_Approval::btChoiceJyfwClick);
            }
        }
    }

    // The sign-offs.
    auto *signs = new QGroupBox(QStringLiteral("审批意见"), bodyWidget);
    auto *sg = new QGridLayout(signs);
    for (const SignSlot &s : def.signOff.steps) {
        // The step number fixes the grid row, and the button lists below are filled in loop order
        // but read with step - 1 by showRecord, showState and boxOf. The definition must therefore
        // list its steps as 1, 2, 3 and so on, without a gap.
        const int r = s.step - 1;
        sg->addWidget(new QLabel(s.title + QStringLiteral("意见："), signs), r, 0);
        auto *opinion = new QLineEdit(signs);
        opinion->setObjectName(QStringLiteral("DBEdit_") + s.opinionColumn);
        sg->addWidget(opinion, r, 1);
        m_opinions << opinion;
        // The column name is captured by value because the loop variable is gone by the time the
        // signal comes.
        connect(opinion, &QLineEdit::textEdited, this, [this, column = s.opinionColumn](const QString &t) {
            if (m_showing || m_record.approval.isEmpty())
                return;
            m_record.approval.setValue(0, column, t);
            m_modified = true;
        });
        sg->addWidget(new QLabel(QStringLiteral("签字："), signs), r, 2);
        auto *signer = new QLineEdit(signs);
        signer->setObjectName(QStringLiteral("DBEdit_") + s.signerColumn);
        signer->setReadOnly(true);
        sg->addWidget(signer, r, 3);
        m_signers << signer;
        sg->addWidget(new QLabel(QStringLiteral("签字日期："), signs), r, 4);
        auto *date = new QLineEdit(signs);
        date->setObjectName(QStringLiteral("DBEdit_") + s.dateColumn);
        date->setReadOnly(true);
        sg->addWidget(date, r, 5);
        m_dates << date;
        auto *button = new QPushButton(QStringLiteral("签字"), signs);
        // The customer window's fourth button kept its own name.
        button->setObjectName(&def == &CustomerApproval() && s.step == 4 ? QStringLiteral("BitBtn3")
                                                                         : QStringLiteral("btQZ%1").arg(s.step));
        button->setProperty("Tag", s.step);
        button->setAutoDefault(false);
        sg->addWidget(button, r, 6);
        m_sign << button;
        connect(button, &QPushButton::clicked, this, [this, step = s.step] { btQZClick(step); });
    }
    auto *approver = new QHBoxLayout;
    approver->addWidget(new QLabel(QStringLiteral("审  核  人："), signs));
    auto *shr = new QLineEdit(signs);
    shr->setObjectName(QStringLiteral("DBEdit_SHR"));
    shr->setReadOnly(true);
    approver->addWidget(shr);
    approver->addWidget(new QLabel(QStringLiteral("审核日期："), signs));
    auto *shrq = new QLineEdit(signs);
    shrq->setObjectName(QStringLiteral("DBEdit_SHRQ"));
    shrq->setReadOnly(true);
    approver->addWidget(shrq);
    // The row index equals the number of steps, which is the first free row below them; the line
    // spans all seven columns of the sign-off grid.
    sg->addLayout(approver, static_cast<int>(def.signOff.steps.size()), 0, 1, 7);
    body->addWidget(signs);
    body->addStretch();

    // The buttons.
    auto *buttons = new QHBoxLayout;
    auto add = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btSave = add("btSave", "保存[&S]");
    btDelete = add("btDelete", "删除[&D]");
    btOK = add("btOK", "审核通过[&T]");
    btNotOK = add("btNotOK", "取消审核[&Q]");
    QPushButton *print = add("BitBtn1", "打印报表");
    QPushButton *format = add("BitBtn2", "设计格式");
    buttons->addStretch();
    QPushButton *exit = add("btExit", "退出[&E]");
    main->addLayout(buttons);
    // SaveApproval reports a refusal itself, so just the success is announced here. The approve
    // and cancel buttons add their own wording in the same way.
    connect(btSave, &QPushButton::clicked, this, [this] {
        if (SaveApproval(ApprovalMode::Save))
            ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    });
    connect(btDelete, &QPushButton::clicked, this, &TFormGSP_Approval::btDeleteClick);
    connect(btOK, &QPushButton::clicked, this, &TFormGSP_Approval::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TFormGSP_Approval::btNotOKClick);
    connect(print, &QPushButton::clicked, this, &TFormGSP_Approval::BitBtn1Click);
    connect(format, &QPushButton::clicked, this, &TFormGSP_Approval::BitBtn2Click);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    FitToScreen(this);

    resolvePrintFormat();
    // Shows the still empty record first, so the boxes are blank and the buttons off when there is
    // no code or when loading it fails.
    showRecord();
    if (!code.isEmpty()) {
        m_tag = 2;
        Edit_BM->setText(code);
        loadCode(code, false);
    }
}

// Creates the widget for one box, connects its edits to boxEdited and adds it to m_boxes, where
// showRecord, showState and boxOf look it up. The memo and combo signals used here also fire when
// code sets the text, unlike the line edit's textEdited; the m_showing check in boxEdited filters
// those out.
QWidget *TFormGSP_Approval::makeBox(const ApprovalBox &b, QWidget *parent)
{
    QWidget *w = nullptr;
    Box entry{b, nullptr};
    if (b.kind == ApprovalBoxKind::Memo) {
        auto *memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("DBMemo_") + b.column);
        memo->setMaximumHeight(48);
        memo->setTabChangesFocus(true);
        memo->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
        connect(memo, &QPlainTextEdit::textChanged, this, [this, b, memo] { boxEdited({b, memo}, memo->toPlainText()); });
        w = memo;
    } else if (b.kind == ApprovalBoxKind::Choice) {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("DBComboBox_") + b.column);
        // The blank first entry is what showRecord selects when the column is null or no record is
        // loaded.
        combo->addItem(QString());
        combo->addItems(b.items);
        connect(combo, &QComboBox::currentTextChanged, this, [this, b, combo](const QString &t) { boxEdited({b, combo}, t); });
        w = combo;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("DBEdit_") + b.column);
        edit->setReadOnly(b.kind == ApprovalBoxKind::ReadOnly);
        connect(edit, &QLineEdit::textEdited, this, [this, b, edit](const QString &t) { boxEdited({b, edit}, t); });
        w = edit;
    }
    // showState passes 5 as the limit to EnableEditControls. A box with 9 is therefore locked once
    // the record is approved, while one with 0 falls below the limit and is switched by
    // showState's own loop.
    if (b.kind != ApprovalBoxKind::ReadOnly)
        w->setProperty("Tag", b.keptWhenApproved ? 0 : 9);
    entry.widget = w;
    m_boxes << entry;
    return w;
}

// Writes one edit into row 0 of the master or the approval, whichever the box belongs to. Nothing
// reaches the database here; the change waits in m_record for SaveApproval.
void TFormGSP_Approval::boxEdited(const Box &box, const QVariant &value)
{
    if (m_showing)
        return;
    RowSet &rows = box.def.onMaster ? m_record.master : m_record.approval;
    if (rows.isEmpty())
        return;
    const QString table = box.def.onMaster ? m_def.masterTable : m_def.table;
    if (isNumeric(table, box.def.column)) {
        bool ok = false;
        const Decimal d = Decimal::fromString(value.toString().trimmed(), &ok);
        // Text that does not parse as a number is stored as null. The box keeps what was typed
        // until the next showRecord, which shows it empty.
        rows.setValue(0, box.def.column, ok ? QVariant::fromValue(d) : QVariant());
    } else {
        rows.setValue(0, box.def.column, value);
    }
    m_modified = true;
}

// Finds the widget that takes the focus after a refused save. Column and side must both match, so
// a column of the same name on the other side is not taken. A missing signature leads to the
// step's sign button, since the signer box is read-only. The result is null when no widget stands
// for the column.
QWidget *TFormGSP_Approval::boxOf(const QString &column, bool onMaster) const
{
    for (const Box &b : m_boxes)
        if (b.def.column == column && b.def.onMaster == onMaster)
            return b.widget;
    for (const SignSlot &s : m_def.signOff.steps) {
        if (!onMaster && s.opinionColumn == column)
            return m_opinions.value(s.step - 1);
        if (!onMaster && s.signerColumn == column)
            return m_sign.value(s.step - 1);
    }
    if (column == u"QYLX")
        return ComboBox_QYLX;
    return nullptr;
}

// Marks the text as typed, so that codeLeft will search for it. Closing the record at the first
// change keeps a save from writing the old record while another code stands in the box.
void TFormGSP_Approval::codeEdited()
{
    if (m_tag == 2)
        return;
    m_tag = 1;
    // A typed change drops the loaded record, unsaved edits included.
    closeRecord();
}

// editingFinished comes on Enter and again when the focus leaves. loadCode sets m_tag to 0, so the
// second signal returns here without another query or a repeated warning.
void TFormGSP_Approval::codeLeft()
{
    if (m_tag == 0)
        return;
    loadCode(Edit_BM->text().trimmed(), m_tag == 1);
}

void TFormGSP_Approval::closeRecord()
{
    m_record = {};
    m_modified = false;
    showRecord();
}

// Searches the masters for the text, lets the user choose when several match, and loads the
// approval by the chosen row's code. Each early return leaves m_record as it was, because the
// record is assigned only after LoadApproval has succeeded.
void TFormGSP_Approval::loadCode(const QString &text, bool typed)
{
    // Must come before any message or picker: these take the focus from the code box, and the
    // editingFinished that follows would start a second load if m_tag were still set.
    m_tag = 0;
    if (text.isEmpty() || !m_db)
        return;
    RowSet found;
    try {
        found = FindApprovalMasters(*m_db, m_def, text, typed);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return;
    }
    if (found.isEmpty()) {
        // Only typed text gets the warning; a code set by the window that matches nothing ends
        // quietly.
        if (typed) {
            ShowMessageBox(m_def.noMatchMessage, kPromptCaptionColon, mb::Warning);
            Edit_BM->setFocus();
        }
        return;
    }
    int row = 0;
    if (found.rowCount() > 1) {
        if (m_def.devices) {
            if (PickGoodsFromList(found, row))
                return; // cancelled: nothing is loaded
        } else {
            // Here a cancel shows in the row set being empty afterwards, unlike the goods picker
            // above, where a true result means cancelled.
            PickPartnerFromList(*m_db, found, row);
            if (found.isEmpty())
                return;
        }
    }
    // The match may have come from something other than the code, such as the initials, so the
    // row's BM replaces what was typed.
    const QString code = found.text(row, u"BM");
    try {
        m_record = LoadApproval(*m_db, m_def, code);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return;
    }
    // While m_tag is 2, codeEdited returns at once, so replacing the text cannot drop the record
    // just loaded. Back at 0, leaving the box does not load it again.
    m_tag = 2;
    Edit_BM->setText(code);
    m_tag = 0;
    // A new record is pending from the start: leaving asks about it.
    m_modified = m_record.isNew;
    showRecord();
}

// Copies the whole of m_record into the widgets. m_showing stays up until the last box is filled,
// so that no signal writes a shown text back or marks the record modified. An empty record blanks
// the boxes but leaves the code box alone.
void TFormGSP_Approval::showRecord()
{
    m_showing = true;
    if (ComboBox_QYLX) {
        // The choices depend on the loaded master, so the list is rebuilt on each call before the
        // index is restored.
        ComboBox_QYLX->clear();
        if (!m_record.master.isEmpty()) {
            ComboBox_QYLX->addItems(ApprovalTypeItems(m_def, m_record.master));
            ComboBox_QYLX->setCurrentIndex(m_record.typeIndex);
        }
    }
    for (const Box &b : m_boxes) {
        const QString text = shownText(b.def.onMaster ? m_record.master : m_record.approval, b.def.column);
        if (auto *e = qobject_cast<QLineEdit *>(b.widget))
            e->setText(text);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(b.widget))
            m->setPlainText(text);
        else if (auto *c = qobject_cast<QComboBox *>(b.widget)) {
            // A stored value outside the list is added so that it shows instead of the blank
            // entry. With the items A and B and a stored C, findText gives -1, C is appended at
            // index 3 and then selected. Entries added this way stay in the list for later
            // records.
            const int i = c->findText(text);
            if (i < 0 && !text.isEmpty())
                c->addItem(text);
            c->setCurrentIndex(qMax(0, c->findText(text)));
        }
    }
    for (const SignSlot &s : m_def.signOff.steps) {
        m_opinions[s.step - 1]->setText(shownText(m_record.approval, s.opinionColumn));
        m_signers[s.step - 1]->setText(shownText(m_record.approval, s.signerColumn));
        m_dates[s.step - 1]->setText(shownText(m_record.approval, s.dateColumn));
    }
    // These two boxes have no member and are found by the object names set in the constructor.
    // Renaming them there alone would make findChild return null and crash here.
    findChild<QLineEdit *>(QStringLiteral("DBEdit_SHR"))->setText(shownText(m_record.approval, QStringLiteral("SHR")));
    findChild<QLineEdit *>(QStringLiteral("DBEdit_SHRQ"))->setText(shownText(m_record.approval, QStringLiteral("SHRQ")));
    m_showing = false;
    showState();
}

// Derives what is usable from the record alone. Without a record the four action buttons are off;
// a pending one can be saved, deleted and approved; an approved one can be saved or have its
// approval cancelled.
void TFormGSP_Approval::showState()
{
    const bool open = !m_record.approval.isEmpty();
    const bool approved = m_record.approved();
    stMessage->setText(approved ? kApprovedText : kNotApprovedText);
    btOK->setEnabled(open && !approved);
    btNotOK->setEnabled(open && approved);
    btDelete->setEnabled(open && !approved);
    btSave->setEnabled(open);
    // Tag 5 and above: read-only on an approved record.
    EnableEditControls(this, open && !approved, 5);
    // Has to follow EnableEditControls to have the last word on the boxes that stay editable after
    // approval. They are also a reason for Save staying enabled then.
    for (const Box &b : m_boxes)
        if (b.def.keptWhenApproved)
            b.widget->setEnabled(open);
    const QString me = CurrentLogin().UserDisplayName;
    for (const SignSlot &s : m_def.signOff.steps) {
        // A step's button and opinion box open together, and only when StepOpenFor grants that
        // step to the display name of the logged-in user.
        const bool usable = open && !approved && StepOpenFor(m_def.signOff, m_record.approval, s.step, me);
        m_sign[s.step - 1]->setEnabled(usable);
        SetEditable(m_opinions[s.step - 1], usable);
    }
    // The picture buttons depend only on a record being loaded, so they stay reachable after
    // approval.
    for (QPushButton *p : m_pictures)
        p->setEnabled(open);
}

// A cancelled picker or an empty code returns before the code box is touched, so the current
// record stays. A chosen code is loaded as set by the window, without the no-match warning.
void TFormGSP_Approval::btTSClick()
{
    QString code;
    if (m_def.devices) {
        QStringList codes{QString(), QStringLiteral("0")};
        if (!ChooseGoods(codes) || codes.isEmpty() || codes.first().isEmpty())
            return;
        code = codes.first();
    } else {
        QString name;
        if (!ChoosePartner(m_def.chooseKind, code, name) || code.isEmpty())
            return;
    }
    m_tag = 2;
    Edit_BM->setText(code);
    loadCode(code, false);
}

void TFormGSP_Approval::btChoiceJyfwClick()
{
    if (m_record.master.isEmpty() || !m_db)
        return;
    TFormChoiceJyfw dialog(this, *m_db, m_record.master.text(0, u"JYFW"));
    // An empty scope is treated like a cancel, so this dialog can replace the scope but not clear
    // it.
    if (dialog.exec() != QDialog::Accepted || dialog.scopeText().isEmpty())
        return;
    m_record.master.setValue(0, u"JYFW", dialog.scopeText());
    m_modified = true;
    showRecord();
}

void TFormGSP_Approval::btCaptureClick(int certificate)
{
    if (m_record.approval.isEmpty())
        return;
    TFormGSP_CertificatesPic dialog(this, QString::number(certificate), m_record.approval);
    dialog.exec();
    // The flag is only raised here, so closing the picture dialog without a change leaves earlier
    // unsaved edits pending.
    if (dialog.changed())
        m_modified = true;
}

// One button both signs and withdraws; DecideSignStep picks the action from the record, the step
// and the user's display name. The outcome lands in m_record and is not stored until a save.
void TFormGSP_Approval::btQZClick(int slot)
{
    if (m_record.approval.isEmpty())
        return;
    const QString me = CurrentLogin().UserDisplayName;
    const SignDecision d = DecideSignStep(m_def.signOff, m_record.approval, slot, me);
    switch (d.action) {
    case SignAction::NeedDepartment:
    case SignAction::SignedByOther:
        return;
    case SignAction::PreviousUnsigned:
    case SignAction::NeedOpinion:
        ShowMessageBox(d.message, kPromptCaptionColon, mb::Warning);
        return;
    case SignAction::Withdraw:
        if (ShowMessageBox(QStringLiteral("您已签过字了。您打算取消签字吗?"), kPromptCaptionColon, mb::Question) != IdYes)
            return;
        WithdrawSignature(m_def.signOff, m_record.approval, slot);
        break;
    case SignAction::Sign: {
        QString code;
        QString name;
        // A true result means no signature was given, and the step stays as it is. The signer
        // written below is the name this call returned, and the date is the login's working date,
        // not the clock's.
        if (RequestSignature(code, name, QString(), m_def.signOff.slot(slot).post, this))
            return;
        PutSignature(m_def.signOff, m_record.approval, slot, name, CurrentLogin().WorkingDate);
        break;
    }
    }
    m_modified = true;
    showRecord();
}

// The save, approve, cancel and print buttons all come through here with their own mode. It
// returns true only when the record was written, and shows the reason itself when it was not.
bool TFormGSP_Approval::SaveApproval(ApprovalMode mode)
{
    if (!m_db)
        return false;
    // The qualifier is needed: inside the class the plain name would find this method instead of
    // the free function.
    const ApprovalSaveResult r = meddesk::SaveApproval(*m_db, m_def, CurrentLogin(), m_record, mode);
    if (r.written)
        m_modified = false;
    showRecord();
    if (!r.written) {
        ShowMessageBox(r.message, kPromptCaptionColon, r.information ? mb::Information : mb::Warning);
        // Runs after showRecord, because enabling and disabling widgets there can move the focus.
        // An informational refusal that names no column leads back to the code box; otherwise the
        // box of the failed column gets the focus, if there is one.
        if (r.failedColumn.isEmpty() && r.information)
            Edit_BM->setFocus();
        else if (QWidget *w = boxOf(r.failedColumn, r.failedOnMaster))
            w->setFocus();
    }
    return r.written;
}

void TFormGSP_Approval::btOKClick()
{
    // A true result means the right is denied. The right is a plain string, "OK" here and "Not OK"
    // for the cancel, so the spelling has to be kept.
    if (IsDocRightDenied(m_def.rightsKind, QStringLiteral("OK")))
        return;
    if (SaveApproval(ApprovalMode::Approve))
        ShowMessageBox(QStringLiteral("审核成功！"), kPromptCaptionColon, mb::Information);
}

void TFormGSP_Approval::btNotOKClick()
{
    if (IsDocRightDenied(m_def.rightsKind, QStringLiteral("Not OK")))
        return;
    if (SaveApproval(ApprovalMode::CancelApproval))
        ShowMessageBox(QStringLiteral("取消审核成功！"), kPromptCaptionColon, mb::Information);
}

void TFormGSP_Approval::btDeleteClick()
{
    // Repeats the button's condition, because this public method can also be called directly. An
    // approved record must have its approval cancelled before it can be deleted.
    if (m_record.approval.isEmpty() || m_record.approved() || !m_db)
        return;
    if (IsDocRightDenied(m_def.rightsKind, QStringLiteral("Delete")))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要删除该表吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    const QString code = m_record.code();
    try {
        // A new record has no stored row, so for it the deletion just drops the pending edits. The
        // reload that follows keeps the window on the same master.
        if (!m_record.isNew)
            DeleteApproval(*m_db, m_def, code);
        m_record = LoadApproval(*m_db, m_def, code);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("删除失败！"), e.message());
        return;
    }
    // Unlike after loadCode, the reloaded record does not count as pending, even if it is new, so
    // leaving right after a deletion asks nothing.
    m_modified = false;
    showRecord();
    ShowMessageBox(QStringLiteral("删除成功！"), kPromptCaptionColon, mb::Information);
}

// Runs at construction and after the format setup. Clearing m_format first means a failed lookup
// cannot leave an old format behind. The failure is swallowed, so the window still opens, and
// BitBtn1Click stops when the file name is empty.
void TFormGSP_Approval::resolvePrintFormat()
{
    m_format = {};
    if (!m_db)
        return;
    try {
        m_format = GspPrintFormatFile(*m_db, m_def.rightsKind, PrintUserFromLogin(CurrentLogin()));
    } catch (const std::exception &) {
        m_format = {};
    }
}

QString TFormGSP_Approval::reportVariable(const QString &name) const
{
    if (name == u"SHZT")
        return stMessage->text();
    if (name == u"DJRQ")
        return shownText(m_record.master, QStringLiteral("DJRQ"));
    if (name == u"SHRQ")
        return shownText(m_record.approval, QStringLiteral("SHRQ"));
    if (name == u"QYLX")
        return ComboBox_QYLX ? ComboBox_QYLX->currentText() : QString();
    return {};
}

// Tests the save, then the format, then the right, so a user without the print right still has the
// edits saved.
void TFormGSP_Approval::BitBtn1Click()
{
    // The pending edits are saved first, whatever follows.
    if (!SaveApproval(ApprovalMode::SaveBeforePrint) || m_format.file.isEmpty())
        return;
    if (IsDocRightDenied(m_def.rightsKind, QStringLiteral("Print")))
        return;
    const auto own = [this](const QString &name, int) -> QString {
        // The product approval adds only the approval date; the partner approvals add four.
        static const QStringList partner = {QStringLiteral("SHZT"), QStringLiteral("DJRQ"), QStringLiteral("SHRQ"),
                                            QStringLiteral("QYLX")};
        // Names not handled here give kNoAnswer, which differs from a known name with an empty
        // value. QYLX, for instance, gets kNoAnswer for devices but the combo's text for partners.
        if (m_def.devices ? name != u"SHRQ" : !partner.contains(name))
            return kNoAnswer;
        return reportVariable(name);
    };
    // With a preview no completion message follows.
    if (PrintDocument(this, *m_db, m_format, m_record.master, m_record.approval, m_def.reportTitle, Decimal(),
                      PrintContextFromLogin(CurrentLogin()), own) &&
        !m_format.preview)
        ShowMessageBox(QStringLiteral("打印完成！"), kPromptCaptionColon, mb::Information);
}

void TFormGSP_Approval::BitBtn2Click()
{
    if (!m_db)
        return;
    ShowPrintFormatSetup(this, *m_db, QStringLiteral("GSP"), m_def.rightsKind, PrintUserFromLogin(CurrentLogin()));
    // The setup may have changed which format applies, so the one found earlier is looked up
    // again.
    resolvePrintFormat();
}

bool TFormGSP_Approval::askLeave()
{
    return !m_modified || ShowMessageBox(kLeaveQuestion, kPromptCaption, mb::Question) == IdYes;
}

// Esc, 退出 and the window's close button all come here (QDialog's close calls reject).
void TFormGSP_Approval::reject()
{
    // On No the base method is not called, the dialog stays visible and Qt ignores the close
    // event.
    if (askLeave())
        QDialog::reject();
}

} // namespace meddesk
