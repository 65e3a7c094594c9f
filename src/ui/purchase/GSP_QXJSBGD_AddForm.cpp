/*
 * Shows and edits one rejection report, held as row 0 of m_report. Typing writes into that row at
 * once through edited, showReport copies the row back into the widgets, and the database changes
 * only in save. Three signing steps each have an opinion, a signer and a date, and opening a
 * report decides which of them the current user may work on. With a list grid the dialog edits the
 * list's current record and can step to its neighbours; without one it starts a new report.
 * m_modified records unsaved changes and makes stepping and closing ask first.
 */
#include "ui/purchase/GSP_QXJSBGD_AddForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "documents/purchase/RejectionReport.h"
#include "services/ListRoutines.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/kit/SignForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace meddesk {

namespace {

// Gives the text for an editor: null becomes empty, a Decimal uses its own formatting, and a date
// with time is cut to its date, so 2024-03-05 00:00 shows as "2024-03-05".
QString cellText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

} // namespace

// The dialog keeps a reference to the connection, so a missing one is reported here by an
// exception. The returned pointer owns the dialog although owner is also its Qt parent; release it
// before the owner is destroyed, or both would delete it.
std::unique_ptr<TFormGSP_QXJSBGD_Add> TFormGSP_QXJSBGD_Add::CreateForRecord(QWidget *owner, DataGrid *list)
{
    Connection *db = AccountConnection();
    if (!db)
        throw std::logic_error("rejection report without an account connection");
    return std::make_unique<TFormGSP_QXJSBGD_Add>(owner, *db, list);
}

TFormGSP_QXJSBGD_Add::TFormGSP_QXJSBGD_Add(QWidget *owner, Connection &db, DataGrid *list)
    : QDialog(owner), m_db(db), m_list(list)
{
    setObjectName(QStringLiteral("TFormGSP_QXJSBGD_Add"));
    auto *main = new QVBoxLayout(this);
    auto *top = new QGridLayout();
    // Must stay the first item of the main layout, since addEdit finds the grid by taking item 0.
    main->addLayout(top);

    top->addWidget(new QLabel(QStringLiteral("部    门："), this), 0, 0);
    m_dept = new QComboBox(this);
    m_dept->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    top->addWidget(m_dept, 0, 1);
    try {
        m_departments = OpenDepartmentList(m_db, CurrentLogin(), true, true, false);
    } catch (const std::exception &) {
        // A failed query leaves the list empty and the dialog still opens, with just the blank
        // department to choose.
        m_departments = RowSet();
    }
    // The blank entry sits at index 0, which showReport falls back to when the report's department
    // is not in the list.
    m_dept->addItem(QString(), QString());
    for (int r = 0; r < m_departments.rowCount(); ++r)
        m_dept->addItem(m_departments.text(r, u"MC"), m_departments.text(r, u"BM"));
    connect(m_dept, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing || m_report.isEmpty())
            return;
        const QString code = m_dept->itemData(index).toString();
        m_report.setValue(0, u"BMBM", code);
        // The stored name need not be the text shown in the box: MZ is taken when the column
        // exists and is filled, otherwise MC. A department with MC "A" and MZ "B" is listed as "A"
        // and stored as "B". The blank entry has an empty code and, unless a row has that code
        // too, stores an empty name.
        QString plain;
        for (int r = 0; r < m_departments.rowCount(); ++r)
            if (m_departments.text(r, u"BM") == code)
                plain = m_departments.hasColumn(u"MZ") && !m_departments.text(r, u"MZ").isEmpty()
                            ? m_departments.text(r, u"MZ")
                            : m_departments.text(r, u"MC");
        m_report.setValue(0, u"BMMC", plain);
        m_modified = true;
    });

    QLineEdit *code = addEdit(QStringLiteral("SPBM"), QStringLiteral("器械编码："), 1, 0);
    connect(code, &QLineEdit::editingFinished, this, [this, code] {
        // The modified mark is cleared before the search, because the search can open a message
        // box, and the focus leaving the field would fire editingFinished again and start a second
        // search for the same code.
        if (!m_showing && code->isModified() && !code->text().trimmed().isEmpty()) {
            code->setModified(false);
            setReportDevice(code->text().trimmed(), true);
        }
    });
    auto *choice = new QPushButton(QStringLiteral("..."), this);
    choice->setObjectName(QStringLiteral("btChoice"));
    choice->setMaximumWidth(28);
    top->addWidget(choice, 1, 2);
    connect(choice, &QPushButton::clicked, this, [this] {
        QStringList codes{QString(), QStringLiteral("0")};
        // Only the first returned code is used, and an empty one counts as no choice. The code is
        // then looked up with typed set to false, unlike a code entered by hand.
        if (ChooseGoods(codes) && !codes.isEmpty() && !codes.first().isEmpty())
            setReportDevice(codes.first(), false);
    });
    addEdit(QStringLiteral("SPMC"), QStringLiteral("器械名称："), 1, 3);
    addEdit(QStringLiteral("XHGG"), QStringLiteral("规格型号："), 2, 0);
    addEdit(QStringLiteral("CLMC"), QStringLiteral("材料名称："), 2, 3);
    addEdit(QStringLiteral("ZCZH"), QStringLiteral("注册证号："), 3, 0);
    addEdit(QStringLiteral("SCCJ"), QStringLiteral("生产企业："), 3, 3);
    addEdit(QStringLiteral("GJQY"), QStringLiteral("购进企业："), 4, 0);
    addEdit(QStringLiteral("JLDW"), QStringLiteral("单    位："), 4, 3);
    addEdit(QStringLiteral("SCPH"), QStringLiteral("生产批号："), 5, 0);
    top->addWidget(new QLabel(QStringLiteral("有效期至："), this), 5, 3);
    m_expiry = new QDateEdit(this);
    m_expiry->setObjectName(QStringLiteral("DateTimePicker_YXQZ"));
    m_expiry->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_expiry->setCalendarPopup(true);
    // The starting date is the login's working date, or today when that is not valid. LoadReport
    // replaces it if the report has an expiry date.
    m_expiry->setDate(CurrentLogin().WorkingDate.isValid() ? CurrentLogin().WorkingDate : QDate::currentDate());
    top->addWidget(m_expiry, 5, 4);
    addEdit(QStringLiteral("SL"), QStringLiteral("拒收数量："), 6, 0);
    addEdit(QStringLiteral("JSYY"), QStringLiteral("拒收原因："), 6, 3);

    const char *groups[] = {"验收部门", "采购部门", "质管部门"};
    const char *signerLabels[] = {"验 收 人：", "负 责 人：", "负 责 人："};
    const char *dateLabels[] = {"验收日期：", "签字日期：", "签字日期："};
    // Steps count from 1 while the arrays count from 0: step 2 uses groups[1], "采购部门", is kept in
    // m_sign[1] and has a button named "btQZ2".
    for (int s = 1; s <= 3; ++s) {
        const RejectionStep &st = RejectionStepOf(s);
        auto *box = new QGroupBox(QString::fromUtf8(groups[s - 1]), this);
        auto *g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("处理意见："), box), 0, 0);
        auto *opinion = new QLineEdit(box);
        opinion->setObjectName(st.opinionColumn);
        g->addWidget(opinion, 0, 1, 1, 3);
        m_edits.append({st.opinionColumn, opinion});
        // textEdited comes only from the user's typing and not from setText, so filling the field
        // in showReport does not mark the report as changed.
        connect(opinion, &QLineEdit::textEdited, this, [this, c = st.opinionColumn](const QString &t) { edited(c, t); });
        g->addWidget(new QLabel(QString::fromUtf8(signerLabels[s - 1]), box), 1, 0);
        auto *signer = new QLineEdit(box);
        signer->setObjectName(st.signerColumn);
        // Signer and date cannot be typed. They change through signStep, which puts them into the
        // report or takes them out again.
        signer->setReadOnly(true);
        g->addWidget(signer, 1, 1);
        m_edits.append({st.signerColumn, signer});
        g->addWidget(new QLabel(QString::fromUtf8(dateLabels[s - 1]), box), 1, 2);
        auto *date = new QLineEdit(box);
        date->setObjectName(st.dateColumn);
        date->setReadOnly(true);
        g->addWidget(date, 1, 3);
        m_edits.append({st.dateColumn, date});
        m_sign[s - 1] = new QPushButton(QStringLiteral("签字"), box);
        m_sign[s - 1]->setObjectName(QStringLiteral("btQZ%1").arg(s));
        m_sign[s - 1]->setProperty("Tag", s);
        g->addWidget(m_sign[s - 1], 1, 4);
        connect(m_sign[s - 1], &QPushButton::clicked, this, [this, s] { signStep(s); });
        main->addWidget(box);
    }

    auto *buttons = new QHBoxLayout();
    m_prior = new QPushButton(QStringLiteral("上移(&U)"), this);
    m_prior->setObjectName(QStringLiteral("btPrior"));
    m_next = new QPushButton(QStringLiteral("下移(&D)"), this);
    m_next->setObjectName(QStringLiteral("btNext"));
    auto *saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("btSave"));
    auto *exitButton = new QPushButton(QStringLiteral("退出(&E)"), this);
    exitButton->setObjectName(QStringLiteral("btExit"));
    buttons->addWidget(m_prior);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    main->addLayout(buttons);
    connect(m_prior, &QPushButton::clicked, this, [this] { step(QStringLiteral("P")); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(QStringLiteral("N")); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::close);

    StepRecord(m_prior, m_next, m_list, QString());
    // The reports are loaded last because LoadReport uses the sign buttons, the editors and the
    // date picker. Id 0 asks for a new report.
    if (m_list) {
        setWindowTitle(kRejectionCaption + QStringLiteral("－编辑"));
        LoadReport(listId());
    } else {
        setWindowTitle(kRejectionCaption + QStringLiteral("－新增"));
        LoadReport(0);
    }
}

// Adds a label at col and its editor at col + 1, so the pairs at 0 and 3 fill columns 0, 1, 3 and
// 4 and leave column 2 for the choice button. The editor is registered in m_edits under its column
// name, which is how showReport, LoadReport and save find it.
QLineEdit *TFormGSP_QXJSBGD_Add::addEdit(const QString &column, const QString &caption, int row, int col, bool readOnly)
{
    auto *grid = qobject_cast<QGridLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(0)->layout());
    grid->addWidget(new QLabel(caption, this), row, col);
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("DBEdit_") + column);
    edit->setReadOnly(readOnly);
    grid->addWidget(edit, row, col + 1);
    m_edits.append({column, edit});
    connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &t) { edited(column, t); });
    return edit;
}

// Translates the current grid row into a row of the underlying set before reading the id, as the
// two need not be in the same order. No list, no current row or a row out of range gives 0, the
// same id as for a new report.
long long TFormGSP_QXJSBGD_Add::listId() const
{
    if (!m_list || !m_list->gridModel())
        return 0;
    const QModelIndex i = m_list->currentIndex();
    const int r = i.isValid() ? m_list->gridModel()->sourceRow(i.row()) : -1;
    const RowSet &rows = m_list->gridModel()->rowSet();
    return r >= 0 && r < rows.rowCount() ? rows.integer(r, u"ID") : 0;
}

// Replaces the report in the dialog, so unsaved changes must have been dealt with before the call;
// step does that.
void TFormGSP_QXJSBGD_Add::LoadReport(long long id)
{
    m_report = LoadRejectionReport(m_db, CurrentLogin(), id);
    if (m_report.dateTime(0, u"YXQZ").isValid())
        m_expiry->setDate(m_report.dateTime(0, u"YXQZ").date());
    m_modified = false;
    const QString me = CurrentLogin().UserDisplayName;
    // The sign button and the opinion field of a step open and close together, as decided from the
    // report and the user's display name.
    for (int s = 1; s <= 3; ++s) {
        const bool open = StepOpenFor(m_report, s, me);
        m_sign[s - 1]->setEnabled(open);
        for (const auto &[column, edit] : m_edits)
            if (column == RejectionStepOf(s).opinionColumn)
                SetEditable(edit, open);
    }
    showReport();
}

// Writes the row into the widgets; a column the report does not have leaves its editor empty.
void TFormGSP_QXJSBGD_Add::showReport()
{
    // Needed for the department box, whose setCurrentIndex emits the change signal. Without the
    // flag, a department missing from the list would select the blank entry and overwrite the
    // stored code.
    m_showing = true;
    for (const auto &[column, edit] : m_edits)
        edit->setText(m_report.hasColumn(column) ? cellText(m_report.value(0, column)) : QString());
    const int d = m_dept->findData(m_report.text(0, u"BMBM"));
    m_dept->setCurrentIndex(d >= 0 ? d : 0);
    m_showing = false;
}

// Runs for each typed character. Entering "12" as the quantity stores 1 and then 12, as a Decimal;
// other columns keep the text untrimmed. The widget is not redrawn here, so the cursor and
// half-typed text stay as they are.
void TFormGSP_QXJSBGD_Add::edited(const QString &column, const QString &text)
{
    if (m_showing || m_report.isEmpty() || !m_report.hasColumn(column))
        return;
    if (column == u"SL") {
        const Decimal v = Decimal::fromString(text.trimmed());
        m_report.setValue(0, column, QVariant::fromValue(v));
    } else {
        m_report.setValue(0, column, text);
    }
    m_modified = true;
}

// Looks up a device and copies the chosen match into the report. It returns true only when the
// report was filled; a failed query, no match and a cancelled choice all return false.
bool TFormGSP_QXJSBGD_Add::setReportDevice(const QString &text, bool typed)
{
    RowSet found;
    try {
        found = FindReportDevices(m_db, text, typed);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return false;
    }
    if (found.isEmpty()) {
        ShowMessageBox(kNoDeviceText, kPromptCaptionColon, mb::Warning);
        showReport();
        return false;
    }
    int row = 0;
    // The list opens only for more than one match, and a true result means nothing was picked.
    // With a single match, row stays 0 and that match is taken directly.
    if (found.rowCount() > 1 && PickGoodsFromList(found, row)) {
        showReport();
        return false;
    }
    SetReportDevice(m_report, found, row);
    m_modified = true;
    showReport();
    return true;
}

// Signs step s or withdraws its signature, as DecideSignStep judges from the report and the
// current user. The result lives only in m_report until save is called.
void TFormGSP_QXJSBGD_Add::signStep(int s)
{
    if (m_report.isEmpty())
        return;
    const QString me = CurrentLogin().UserDisplayName;
    const SignDecision d = DecideSignStep(m_report, s, me);
    switch (d.action) {
    case SignAction::NeedDepartment:
        CheckChosen(QString(), QStringLiteral("部门"));
        m_dept->setFocus();
        return;
    case SignAction::PreviousUnsigned:
    case SignAction::NeedOpinion:
        ShowMessageBox(d.message, kPromptCaptionColon, mb::Warning);
        return;
    // A step signed by someone else is left alone without any message.
    case SignAction::SignedByOther:
        return;
    case SignAction::Withdraw:
        if (ShowMessageBox(kWithdrawSignatureQuestion, kPromptCaptionColon, mb::Question) == IdYes) {
            WithdrawSignature(m_report, s);
            m_modified = true;
        }
        break;
    case SignAction::Sign: {
        const RejectionStep &st = RejectionStepOf(s);
        QString code;
        QString name;
        // A false result means the signature was given. It is requested for the report's
        // department and the post belonging to this step, and is dated with the login's working
        // date.
        if (!RequestSignature(code, name, m_report.text(0, u"BMBM"), st.post, this)) {
            PutSignature(m_report, s, name, CurrentLogin().WorkingDate);
            m_modified = true;
        }
        break;
    }
    }
    // Reached after signing or withdrawing, even if the user declined, so the signer and date
    // fields match the row again.
    showReport();
}

bool TFormGSP_QXJSBGD_Add::save()
{
    QString failed;
    // The check names the column that failed, and the focus goes there. The department is handled
    // apart because its box is not in m_edits.
    if (!CheckRejectionReport(m_report, &failed)) {
        if (failed == u"BMBM")
            m_dept->setFocus();
        for (const auto &[column, edit] : m_edits)
            if (column == failed)
                edit->setFocus();
        return false;
    }
    // The date picker does not write into the report while it is being changed, so its date is
    // taken over here, with the time set to midnight.
    m_report.setValue(0, u"YXQZ", QDateTime(m_expiry->date(), QTime(0, 0)));
    // The save works on a copy that becomes the report only on success. After an error, m_report
    // and the modified mark remain, so the user can correct the entry and try again.
    RowSet attempt = m_report;
    try {
        SaveRejectionReport(m_db, CurrentLogin(), attempt);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message(), kPromptCaptionColon);
        return false;
    } catch (const ServiceError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message(), kPromptCaptionColon);
        return false;
    }
    m_report = attempt;
    m_modified = false;
    showReport();
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
    return true;
}

void TFormGSP_QXJSBGD_Add::step(const QString &direction)
{
    if (!m_list)
        return;
    // Unsaved edits are not dropped silently: saved on Yes (a failed save stays), dropped on No.
    if (m_modified
        && ShowMessageBox(QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("提示"), mb::QuestionYesDefault) == IdYes
        && !save())
        return;
    // The list has to move first, because listId reads the id from whatever row is current
    // afterwards.
    StepRecord(m_prior, m_next, m_list, direction);
    LoadReport(listId());
}

// The exit button also ends up here, as it calls close. Ignoring the event keeps the dialog open
// with its changes.
void TFormGSP_QXJSBGD_Add::closeEvent(QCloseEvent *event)
{
    if (m_modified && !ConfirmLeaveUnsaved()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TFormGSP_QXJSBGD_Add::keyPressEvent(QKeyEvent *event)
{
    // Keys that EntryDialogKeys does not handle go on to QDialog, which keeps the usual dialog
    // keys working.
    if (!EntryDialogKeys(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace meddesk
