#pragma once

#include "gsp/StockLines.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;

// The condition panel (Panel_Limit) of the maintenance plan and record editors: 重点养护器械,
// 拆零器械, the two day boxes kept in a settings section (GQTS, ZKTS), the category and the
// generation button btGetData.
class StockLinePanel : public QWidget {
    Q_OBJECT
public:
    StockLinePanel(Connection &db, const QString &settingsSection, const QString &generateCaption, QWidget *parent);

    // The ticked conditions; false when a ticked day box holds no integer (generation stops silently).
    bool conditions(StockLineConditions &c) const;
    QPushButton *generateButton() const { return m_generate; }
    void addButton(QPushButton *button);
    // GQTS and ZKTS back into the settings section.
    void saveSettings() const;
    void setCategoryEnabled(bool enabled);

private:
    QString m_section;
    QHBoxLayout *m_layout = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QLineEdit *Edit_GQTS = nullptr;
    QLineEdit *Edit_ZKTS = nullptr;
    QComboBox *DBLookupComboboxEh_LB = nullptr;
    QPushButton *m_generate = nullptr;
};

// The device a line's typed text names (FindStockLineDevices): none warns "无符合条件的器械！",
// several go through the pick list. Empty when nothing was taken.
QString LookupStockLineDevice(Connection &db, const QString &dept, const QString &text);
// The devices picked from the department's stock (ChooseGoodsInStock), each handed to `add` in turn.
void PickStockLineDevices(const QString &dept, const std::function<void(const QString &device)> &add);

} // namespace meddesk
