/*
 * Provides the filter row from which stock lines are generated, along with two helpers that turn
 * typed text or a picker choice into device codes. The owning form reads the filters through
 * conditions when its generate button is clicked and calls saveSettings when it closes. The
 * section name given at construction keeps the day limits of different forms apart in the ini
 * file.
 */
#include "ui/gsp/StockLinePanel.h"

#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "master/CodeLookups.h"
#include "services/ListRoutines.h"
#include "sql/Connection.h"
#include "ui/kit/FormRoutines.h"
#include "ui/kit/PickerOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace meddesk {

StockLinePanel::StockLinePanel(Connection &db, const QString &settingsSection, const QString &generateCaption,
                               QWidget *parent)
    : QWidget(parent), m_section(settingsSection)
{
    setObjectName(QStringLiteral("Panel_Limit"));
    m_layout = new QHBoxLayout(this);
    auto box = [this](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    CheckBox1 = box("CheckBox1", "重点养护器械");
    CheckBox2 = box("CheckBox2", "拆零器械");
    CheckBox3 = box("CheckBox3", "距离过期天数小于");
    CheckBox4 = box("CheckBox4", "在库时间天数大于");
    // Days before expiry start at 30 and days in stock at 90 until saveSettings has stored other
    // values under the same keys.
    Edit_GQTS = new QLineEdit(DefaultIni().readString(m_section, QStringLiteral("GQTS"), QStringLiteral("30")), this);
    Edit_GQTS->setObjectName(QStringLiteral("Edit_GQTS"));
    Edit_ZKTS = new QLineEdit(DefaultIni().readString(m_section, QStringLiteral("ZKTS"), QStringLiteral("90")), this);
    Edit_ZKTS->setObjectName(QStringLiteral("Edit_ZKTS"));
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    try {
        RowSet categories = DeviceCategoriesInUse(db);
        IndentByLevel(categories, true);
        for (int r = 0; r < categories.rowCount(); ++r)
            DBLookupComboboxEh_LB->addItem(categories.text(r, u"MC"), categories.text(r, u"BM"));
    } catch (const DbError &) {
        // A failed read does not stop the form from opening: the box is reduced to the single
        // entry 全部, whose code % is then what conditions passes on as the category.
        DBLookupComboboxEh_LB->clear();
        DBLookupComboboxEh_LB->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    }
    m_generate = new QPushButton(generateCaption, this);
    m_generate->setObjectName(QStringLiteral("btGetData"));
    // In a dialog, push buttons are automatic defaults, so Enter in one of the fields could
    // otherwise start the generation.
    m_generate->setAutoDefault(false);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, CheckBox2, CheckBox3, Edit_GQTS, CheckBox4, Edit_ZKTS,
                                                       new QLabel(QStringLiteral("器械类别："), this),
                                                       DBLookupComboboxEh_LB, m_generate})
        m_layout->addWidget(w);
}

// Fills c from the controls and returns false when a day limit cannot be used. The second limit is
// not evaluated if the first fails, so with CheckBox3 ticked and "abc" beside it c is only partly
// filled and must be dropped.
bool StockLinePanel::conditions(StockLineConditions &c) const
{
    c.category = DBLookupComboboxEh_LB->currentData().toString();
    c.keyVarieties = CheckBox1->isChecked();
    c.splitParts = CheckBox2->isChecked();
    return StockLineDays(CheckBox3->isChecked(), Edit_GQTS->text(), c.expiryDays)
           && StockLineDays(CheckBox4->isChecked(), Edit_ZKTS->text(), c.stockDays);
}

void StockLinePanel::addButton(QPushButton *button)
{
    // The panel becomes the parent and so deletes the button with itself. Buttons appear in the
    // order in which they are added, after the generate button.
    button->setParent(this);
    button->setAutoDefault(false);
    m_layout->addWidget(button);
}

void StockLinePanel::saveSettings() const
{
    DefaultIni().writeString(m_section, QStringLiteral("GQTS"), Edit_GQTS->text());
    DefaultIni().writeString(m_section, QStringLiteral("ZKTS"), Edit_ZKTS->text());
}

// Disabling only stops the user from changing the category; conditions still reads the selected
// one.
void StockLinePanel::setCategoryEnabled(bool enabled)
{
    DBLookupComboboxEh_LB->setEnabled(enabled);
}

// Returns one device code for the typed text, or an empty string after an error, no match or an
// abandoned choice; the first two have already been reported to the user.
QString LookupStockLineDevice(Connection &db, const QString &dept, const QString &text)
{
    RowSet found;
    try {
        found = FindStockLineDevices(db, dept, text);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("查询失败！"), e.message());
        return {};
    }
    if (found.isEmpty()) {
        ShowMessageBox(QStringLiteral("无符合条件的器械！"), kPromptCaptionColon, mb::Warning);
        return {};
    }
    int row = 0;
    // A single match is taken as row 0 without asking. With several, the user's pick sets row, so
    // the third entry gives 2, and a true result ends the lookup without a device.
    if (found.rowCount() > 1 && PickGoodsFromList(found, row))
        return {};
    return found.text(row, u"BM");
}

void PickStockLineDevices(const QString &dept, const std::function<void(const QString &device)> &add)
{
    TChoiceSP_KC context;
    context.DeptCode = dept;
    QStringList codes;
    if (!ChooseGoodsInStock(context, codes))
        return;
    // The callback runs once per code after the choice is complete. as_const keeps the loop from
    // detaching the Qt list.
    for (const QString &code : std::as_const(codes))
        add(code);
}

} // namespace meddesk
