/*
 * Declares a master list form whose rows depend on a region code and a filter; adding, deleting,
 * checking and writing rows run through overrides of the base list form, and the base's reload
 * goes to refreshList with false.
 */
#pragma once

#include "ui/master/PartnerListBase.h"

class QComboBox;
class QLineEdit;

namespace meddesk {

// "生产企业": the manufacturers of the region chosen in the tree.
class TFormZL_SCCJ : public TMasterListForm {
    Q_OBJECT
public:
    explicit TFormZL_SCCJ(QWidget *parent = nullptr, Connection *db = nullptr);

    QString region() const { return m_region; }
    void selectRegion(const QString &code);
    void refreshList(bool ask);
    void applyFilter();
    void tbImportClick();
    void tbJPClick();

protected:
    void addRowAt(int sourceRow) override;
    bool mayAddRow() override;
    bool mayDeleteRow(int sourceRow) override;
    MissingField checkRows() override;
    void writeRows() override;
    void reloadList() override { refreshList(false); }
    QString gridKey() const override { return QStringLiteral("FormZL_SCCJ"); }
    QString leaveQuestion() const override { return QStringLiteral("数据没有保存，您确信要退出吗"); }

private:
    void nodeChosen();
    bool acceptEdit(int row, int column, const QVariant &value);

    QComboBox *ComboBox_FilterItems = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    // Starts as "%" and not empty, so region() returns "%" until another code is stored here.
    QString m_region = QStringLiteral("%");
};

} // namespace meddesk
