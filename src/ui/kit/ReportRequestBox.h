#pragma once

#include "reports/ReportQuery.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// What the request box tells its report window.
class ReportRequestHooks {
public:
    // A grouping chosen in ComboBox1 (or its radio buttons).
    virtual void groupingChosen() = 0;
    // The positive filter's check box toggled.
    virtual void positiveFilterToggled() = 0;
    // Another ranking chosen in RadioGroup1.
    virtual void rankingChosen() = 0;
    // A double-click in the device list: the report runs for that device.
    virtual void goodsChosen() = 0;

protected:
    ~ReportRequestHooks() = default;
};

// The request part of a report window: the boxes the declaration asks for (Panel1 with the dates,
// the period box, the department, the category, the grouping and the mark; Panel2 with the
// partner, batch, codes, settlement method, overdue, document kind, persons, positive filter,
// threshold and settlement boxes; the ranking group RadioGroup1; the device list beside the
// result grid) and the conditions of 条件[&T]; it reads them into a run's request.
class ReportRequestBox : public QObject {
    Q_OBJECT
public:
    ReportRequestBox(QWidget &window, const ReportDefinition &def, Connection *db, const ReportEnv &env,
                     ReportRequestHooks &hooks);

    // Panel1 ("Panel1").
    QWidget *buildPanel();
    // Panel2, or null when the declaration asks for none of its boxes.
    QWidget *buildBoxes();
    // RadioGroup1, or null without rankings.
    QGroupBox *buildRankings(QWidget *panel);
    // The device list left of the result grid where declared (the grid then "DBGridEh2"): the
    // splitter holding both; else the grid itself.
    QWidget *wrapWithGoodsList(DataGrid *grid);
    // A button placed in Panel1 before its stretch.
    void addPanelButton(QWidget *button);
    // Once the window is laid out: the device list opened and followed by the batch box.
    void startGoodsList();
    // Reads the device categories into the category box; throws on a failing read.
    void fillCategoryBox();
    // The opening grouping chosen; later choices tell the hooks.
    void chooseOpeningGrouping();

    // The boxes' part of a run's request.
    void fill(ReportRequest &r) const;
    // A threshold that is no number counts as 0.
    void normalizeThreshold();
    bool hasGroupingBox() const { return ComboBox1 != nullptr; }
    bool groupingChosen() const;
    int groupingIndex() const;
    QString groupingText() const;
    // The period of the chosen grouping, where it has one, into the period box and the dates.
    void applyGroupingPeriod();
    bool hasPositiveFilter() const { return m_positiveFilter != nullptr; }
    bool positiveFilterOn() const;
    bool hasRankings() const { return m_rankings != nullptr; }
    int ranking() const;
    // The cut-off date of a one-date report (its first date box), invalid without one.
    QDate firstDate() const;
    // The texts of the boxes the print variables read, with the run's range texts.
    ReportRunTexts runTexts(const QString &fromText, const QString &toText) const;

    // The conditions of 条件[&T] (the dialog of the declaration's condition code).
    void chooseConditions();
    const SqlCondition &condition() const { return m_condition; }

    // Takes the filters another report hands over (see ReportWindow::openFor).
    void takeFilters(const ReportRequest &filters);
    // A partner's code and name into the partner box; false without one.
    bool takePartner(const QString &code, const QString &name);
    // Sets the period box and the two dates to a period preset ("本月").
    void applyPeriod(const QString &period);
    // The partner box left: the text looked up as a code or pinyin initials, several offered in a
    // list; nothing found empties box and name.
    void Edit_WLDWExit();
    void btWLDWClick();

private:
    // The person boxes refilled with the department's employees and set to "全部".
    void fillPersonBoxes();
    // The device list reopened for the search; the batch box refilled for the current device.
    void openGoodsList();
    void fillBatchBox();
    QString currentGoods() const;

    QWidget &m_w;
    const ReportDefinition &m_def;
    Connection *m_db = nullptr;
    const ReportEnv &m_env;
    ReportRequestHooks &m_hooks;
    QHBoxLayout *m_top = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QComboBox *ComboBox_sd = nullptr;
    QComboBox *DBLookupComboboxEh_BM = nullptr;
    QComboBox *DBLookupComboboxEh_LB = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit_BJ = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QLineEdit *Edit_WLDW = nullptr;
    QLabel *stWLDW = nullptr;
    QLineEdit *Edit_JGBM = nullptr;
    QLineEdit *Edit_PSID = nullptr;
    QButtonGroup *m_threshold = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    DataGrid *m_goodsGrid = nullptr;
    GridModel *m_goodsModel = nullptr;
    QComboBox *ComboBox_SCPH = nullptr;
    QCheckBox *m_byName = nullptr;
    QComboBox *DBLookupComboBox_JSFS = nullptr;
    QCheckBox *m_positiveFilter = nullptr;
    QComboBox *DBLookupComboBox_JBR = nullptr;
    QComboBox *DBLookupComboBox_ZDR = nullptr;
    QComboBox *DBLookupComboBox_SHR = nullptr;
    QComboBox *ComboBox_DJLX = nullptr;
    QCheckBox *m_overdue = nullptr;
    QLineEdit *Edit_XL = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QButtonGroup *m_rankings = nullptr;
    SqlCondition m_condition;
    QList<ConditionItem> m_conditionItems;
    QList<SavedCondition> m_conditionRows;
    // The partner's address, phone and contact from the last lookup of the partner box.
    QHash<QString, QString> m_partnerData;
};

} // namespace meddesk
