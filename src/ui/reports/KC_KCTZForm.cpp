/*
 * Edits a single stock row in a dialog. The constructor looks the row up by its seven-part key and
 * fills the fields, SQL_ZBKCSLChange recalculates the value while the user types, and BitBtn1Click
 * checks the entries and saves them. m_key ties these together: it holds the key the row is stored
 * under, while the edit boxes hold the key it is to get.
 */
#include "ui/reports/KC_KCTZForm.h"

#include "base/MessageRoutines.h"
#include "context/LoginContext.h"
#include "reports/StockAdjustment.h"
#include "services/FailureReason.h"
#include "services/ServiceError.h"
#include "sql/Connection.h"
#include "ui/kit/PickerOpeners.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace meddesk {

namespace {

QString figureText(const Decimal &d) { return d.toString(); }

} // namespace

TFormKC_KCTZ::TFormKC_KCTZ(const QString &dept, const QString &deptName, const QString &warehouse,
                           const QString &warehouseName, const QString &goods, const QString &goodsName,
                           const QString &scph, const QString &mjph, const QString &psid, const QString &jgbm,
                           Connection *db, QWidget *parent)
    : QDialog(parent), m_db(db ? db : AccountConnection())
{
    setObjectName(QStringLiteral("FormKC_KCTZ"));
    setWindowTitle(QStringLiteral("库存调整[部门:%1][仓库:%2][品名:%3]").arg(deptName, warehouseName, goodsName));
    // The seven parts are given by position and are all strings, so a wrong order would compile
    // and address another row.
    m_key = StockKey{dept, warehouse, goods, scph, mjph, psid, jgbm};
    auto *form = new QFormLayout;
    auto add = [&](const char *label, const char *name) {
        QLineEdit *e = edit(name);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    m_kcsl = add("库存数量：", "Edit_KCSL");
    m_cbjj = add("成本均价：", "Edit_CBJJ");
    m_kcje = add("库存金额：", "Edit_KCJE");
    m_scph = add("生产批号：", "Edit_SCPH");
    m_mjph = add("灭菌批号：", "Edit_MJPH");
    m_psid = add("产品序列号：", "Edit_PSID");
    m_jgbm = add("电子监管码：", "Edit_JGBM");
    lbYXQZ = new QLabel(QStringLiteral("有效期至："), this);
    lbYXQZ->setObjectName(QStringLiteral("lbYXQZ"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    form->addRow(lbYXQZ, DateTimePicker1);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存(&S)"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    // Dialog buttons are auto-default otherwise, and Enter in a field could press one. Here Enter
    // is meant to move to the next field, through InstallEnterAsTab.
    save->setAutoDefault(false);
    auto *quit = new QPushButton(QStringLiteral("退出(&E)"), this);
    quit->setObjectName(QStringLiteral("BitBtn2"));
    quit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFormKC_KCTZ::BitBtn1Click);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited reports typing only, not setText. Filling the fields below therefore leaves the
    // stored KCJE as loaded instead of replacing it with a fresh product.
    connect(m_kcsl, &QLineEdit::textEdited, this, &TFormKC_KCTZ::SQL_ZBKCSLChange);
    connect(m_cbjj, &QLineEdit::textEdited, this, &TFormKC_KCTZ::SQL_ZBKCSLChange);
    InstallEnterAsTab(this);

    if (!m_db)
        return;
    try {
        m_shelfLife = GoodsShelfLife(*m_db, goods);
        const RowSet rows = AdjustmentRows(*m_db, m_key);
        if (rows.rowCount() > 0) {
            m_found = true;
            // The key is taken again from the row that was found, so that saving addresses it by
            // its stored values. Only the first row returned is used.
            m_key = StockKey{rows.text(0, u"BMBM"), rows.text(0, u"CKBM"), rows.text(0, u"SPBM"), rows.text(0, u"SCPH"),
                             rows.text(0, u"MJPH"), rows.text(0, u"PSID"), rows.text(0, u"JGBM")};
            m_kcsl->setText(figureText(rows.decimal(0, u"KCSL")));
            m_cbjj->setText(figureText(rows.decimal(0, u"CBJJ")));
            m_kcje->setText(figureText(rows.decimal(0, u"KCJE")));
            m_scph->setText(m_key.scph);
            m_mjph->setText(m_key.mjph);
            m_psid->setText(m_key.psid);
            m_jgbm->setText(m_key.jgbm);
            const QDate expiry = rows.dateTime(0, u"YXQZ").date();
            // A row without a valid expiry shows the working date as a starting value.
            DateTimePicker1->setDate(expiry.isValid() ? expiry : CurrentLogin().WorkingDate);
        }
    } catch (const std::exception &e) {
        ShowMessageBox(FailureText(e));
    }
    // Expiry is offered only for goods with a shelf life. m_shelfLife starts at 0, so a failed
    // lookup hides the field too.
    lbYXQZ->setVisible(m_shelfLife > 0);
    DateTimePicker1->setVisible(m_shelfLife > 0);
}

QLineEdit *TFormKC_KCTZ::edit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

void TFormKC_KCTZ::SQL_ZBKCSLChange()
{
    bool okQuantity = false, okCost = false;
    const Decimal quantity = Decimal::fromString(m_kcsl->text().trimmed(), &okQuantity);
    const Decimal cost = Decimal::fromString(m_cbjj->text().trimmed(), &okCost);
    // While either text does not parse, KCJE keeps its last value. With quantity 12 and cost 2.5
    // it becomes 30. Editing KCJE itself changes neither of the others.
    if (okQuantity && okCost)
        m_kcje->setText(figureText(AdjustmentValue(quantity, cost)));
}

void TFormKC_KCTZ::BitBtn1Click()
{
    if (!m_db)
        return;
    StockRowValues v;
    // The checks stop at the first field that fails, and nothing is saved. KCJE is taken as it
    // stands in its box, so a value typed over the calculated one is what gets saved.
    if (!CheckDecimal(m_kcsl->text().trimmed(), QStringLiteral("库存数量"), v.kcsl) ||
        !CheckDecimal(m_cbjj->text().trimmed(), QStringLiteral("成本均价"), v.cbjj) ||
        !CheckDecimal(m_kcje->text().trimmed(), QStringLiteral("库存金额"), v.kcje))
        return;
    // Department, warehouse and goods carry over from the stored key; only the four batch and
    // serial parts can be changed here.
    v.key = m_key;
    v.key.scph = m_scph->text().trimmed();
    v.key.mjph = m_mjph->text().trimmed();
    v.key.psid = m_psid->text().trimmed();
    v.key.jgbm = m_jgbm->text().trimmed();
    // Without a shelf life the picker is hidden, so its date is not passed on as if the user had
    // chosen it.
    if (m_shelfLife > 0)
        v.yxqz = DateTimePicker1->date();
    try {
        if (m_found) {
            SaveStockAdjustment(*m_db, CurrentLogin(), m_key, v);
            // Moves on only after the save has succeeded. If batch A1 is changed to A2, the first
            // save looks for A1 and a second one in the same dialog must look for A2; after a
            // failure the key remains A1.
            m_key = v.key;
        }
    } catch (const std::exception &e) {
        // A ServiceError carries its own message text, which is preferred; other exceptions supply
        // what(). The dialog stays open with the entries intact, so the user can correct them and
        // save again.
        const auto *service = dynamic_cast<const ServiceError *>(&e);
        ShowErrorBox(QStringLiteral("保存失败！"), service ? service->message() : QString::fromStdString(e.what()),
                     kPromptCaptionColon, mb::Warning);
        return;
    }
    ShowMessageBox(QStringLiteral("保存成功！"), kPromptCaptionColon, mb::Information);
}

} // namespace meddesk
