/*
 * Declares the paged form for suppliers and customers, built on TMasterListForm. Kind, category
 * and page make up its list state, readable through the inline getters, while the protected
 * overrides are its hooks for adding, deleting, checking, writing and reloading rows.
 */
#pragma once

#include "ui/master/PartnerListBase.h"

#include <functional>

// Forward declarations are enough because the class holds only pointers to these widgets; code
// that calls their members has to include the Qt headers itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace meddesk {

// "往来单位": suppliers and customers by category, paged, with their details below the list.
class TFormZL_WLDW : public TMasterListForm {
    Q_OBJECT
public:
    // The parent comes first here, while the TMasterListForm constructor takes the connection
    // first.
    explicit TFormZL_WLDW(QWidget *parent = nullptr, Connection *db = nullptr);

    int kind() const { return m_kind; }
    QString category() const { return m_category; }
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }

    void setKind(int kind);                 // RB1 / RB2
    void selectCategory(const QString &code);
    void refreshList(bool ask);
    void gotoPage(int page);
    void tbImportClick();
    void tbJPClick();
    void tbAccessoryClick();
    void chooseBusinessScope();

    // Opens an accessory folder (the file manager by default; tests replace it).
    static std::function<void(const QString &path)> &FolderOpener();

protected:
    void addRowAt(int sourceRow) override;
    bool mayAddRow() override;
    bool mayDeleteRow(int sourceRow) override;
    MissingField checkRows() override;
    void writeRows() override;
    // Passes false for ask, so a reload through this hook does not request the question that
    // refreshList(true) stands for.
    void reloadList() override { refreshList(false); }
    QString gridKey() const override { return QStringLiteral("FormZL_WLDW"); }
    QString printTitle() const override;
    void tbDCClick() override;
    void saveSettings() override;

private:
    void buildDetails();
    void loadTree();
    void treeNodeChosen();
    void showDetails();
    void setCurrentField(const QString &field, const QVariant &value);
    void fillContacts(const QString &dept);
    bool acceptEdit(int row, int column, const QVariant &value);
    void showTotals();

    // The control pointers start as null, so code that can run before the controls are created
    // must not dereference them.
    QRadioButton *RB1 = nullptr;
    QRadioButton *RB2 = nullptr;
    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit_NSBH = nullptr;
    QLineEdit *Edit_JYFW = nullptr;
    QLineEdit *Edit_KHYH = nullptr;
    QLineEdit *Edit_YHZH = nullptr;
    QLineEdit *Edit_WEBSITE = nullptr;
    QComboBox *ComboBox_LLBM = nullptr;
    QComboBox *ComboBox_LLR = nullptr;
    QPlainTextEdit *Memo_BZ = nullptr;
    QLineEdit *Edit_PageSize = nullptr;
    QLabel *Label_Page = nullptr;
    QPushButton *btnFirst = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnLast = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;

    int m_kind = 0;
    QString m_category = QStringLiteral("%");
    // Before anything is loaded the page is 1 and the page count 0, so page <= pageCount cannot be
    // assumed.
    int m_page = 1;
    int m_pageCount = 0;
    int m_recordCount = 0;
    // Starts at 0 and must be set before it is used as a divisor for the page count.
    int m_pageSize = 0;
    bool m_importing = false;
    bool m_showingDetails = false;
};

} // namespace meddesk
