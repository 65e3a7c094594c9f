#pragma once

#include "accounts/OptionsSave.h"

#include <QDialog>
#include <QList>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The account-set options "帐套选项": the options row GG_XTBL, the decimal places GG_TB_XS, the
// account mapping GG_KM and the settings of Default.ini. Database edits stay pending until
// 保存; a value the user left as shown is never written.
class TFormZT_Option : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_Option(QWidget *owner = nullptr, Connection *db = nullptr);

    // False when a check or the database stopped the save.
    bool tbSaveClick();
    // The account picker on the current mapping row.
    void chooseAccountForRow(int row);
    // Takes a typed default partner code: "GHS" for the supplier, "KH" for the customer.
    void takePartnerText(const QString &kind);

    QTabWidget *pages() const { return PageControl1; }
    GridModel *decimalsModel() const { return m_xsModel; }
    GridModel *accountsModel() const { return m_kmModel; }

private:
    struct Binding {
        QString column;
        std::function<QVariant()> get;
        QVariant shown;
    };
    void load();
    void bind(const QString &column, std::function<QVariant()> get);
    OptionSettings gather() const;
    QLineEdit *edit(const char *name, int maxLength = 0);
    QCheckBox *check(const char *name, const QString &caption);
    QComboBox *combo(const char *name, const QStringList &items);

    Connection &m_db;
    OptionTables m_tables;
    OptionSettings m_shown;
    QList<Binding> m_bindings;
    QTabWidget *PageControl1;
    QLineEdit *Edit_DWMC, *Edit_DWJC, *Edit_DZ, *Edit_DH, *Edit_KHYH, *Edit_YHZH, *Edit_KH, *Edit_GHS,
        *Edit_CodeBarStorage;
    QPlainTextEdit *Memo_JYFW;
    QComboBox *ComboBox_SRF, *DBLookupComboboxEh_JSFS;
    QLabel *Label_JSFSMC, *Label_KHMC, *Label_GHSMC;
    DataGrid *DBGridEh2, *DBGridEh1;
    GridModel *m_kmModel, *m_xsModel;
    QLineEdit *Edit_PageSize[4];
    QCheckBox *CheckBox_ForcePage, *CheckBox_QR_DBD, *CheckBox_GspCheck, *CheckBox_GenerateDHD, *CheckBox_GenerateSHD,
        *CheckBox_GenerateYSD, *CheckBox_ExecutePlan, *CheckBox_ExecuteRepair, *CheckBox_msgCz, *CheckBox_msgXf,
        *CheckBox_ALLOW_FKC, *CheckBox_TS_AUTO, *CheckBox_LIMIT_GHS, *CheckBox_JG_AUTO, *CheckBox_LIMIT_GW,
        *CheckBox_LIMIT_YG;
    QLineEdit *Edit_GenerateDHD_Days, *Edit_Plan_Alert_Days, *Edit_Repair_Alert_Days, *Edit_msgCodeId, *Edit_msgFirst,
        *Edit_msgRemark;
    QComboBox *ComboBox_RT, *ComboBox_JJ_GZFS, *ComboBox_SJ_GZFS, *RadioGroup_TC, *RadioGroup_FS, *RadioGroup_JD,
        *RadioGroup_IDLX, *ComboBox_CaptureDevice;
};

} // namespace meddesk
