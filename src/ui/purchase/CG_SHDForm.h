#pragma once

#include "base/RowSet.h"
#include "ui/kit/DocumentWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace meddesk {

// The header boxes the receiving and the acceptance share: the department list (sections
// included, the user's departments) and the person list of the department's employees of a post.
DocumentHeaderField ChainDepartmentField();
DocumentHeaderField ChainPersonField(const QString &caption, const QString &post);
RowSet ChainPersonList(DocumentWindow &w, const QString &post);

// What the receiving and the acceptance share: the supplier entry (typed, picked, the default of
// a new document), the person following the department by post, the GSP device tests, and the
// button that registers a device rejection report.
class PurchaseChainWindow : public DocumentWindow {
    Q_OBJECT
public:
    PurchaseChainWindow(DocumentWindowDeclaration declaration, QString personPost, QWidget *parent);

    enum class SupplierSource { Typed, Picked, Default };
    bool applySupplier(const QString &code, SupplierSource source);
    bool pickSupplier();              // btTS, hot key 401
    void openRejectionReport();       // btJSBGD
    QString supplierScope() const { return m_scope; }
    // The post whose employees receive or inspect ("收货岗", "验收岗"), and their title.
    const QString &personPost() const { return m_personPost; }
    QString personCaption() const { return m_personPost.left(2) + QStringLiteral("人"); }
    // A typed person code: taken with its name when the person list holds it, else refused with
    // "无符合条件的收货人！" (验收人) and the box emptied.
    bool applyPerson(const QString &code);
    // The serial-number dialog of the current line (the PSID button): every line written from it
    // holds one unit, JS 0 and SS 1.
    bool chooseLineSerials() override;

protected:
    // The extra header row under the standard header (supplier button and own boxes).
    QWidget *extraPanel() const { return m_extra; }
    // A drop-down list bound to a header column (typed text is taken too).
    QComboBox *addHeaderList(const QString &column, const QString &caption, const QStringList &items);
    void refreshHeaderLists();
    // The GSP rule of the kind: false when devices may not be entered now (shows the rule).
    virtual bool referenceAllows() = 0;

    void afterLoad(LoadResult result) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool ownHotKeyAction(DocumentAction action) override;
    void departmentChanged() override;
    // A spreadsheet import completes every line from the devices (withConditions: CCTJ, YSTJ).
    void completeImport(bool withConditions);

private:
    QString m_personPost;
    QString m_appliedPerson;
    QWidget *m_extra = nullptr;
    QPushButton *m_btTS = nullptr;
    QPushButton *m_btJSBGD = nullptr;
    QList<std::pair<QString, QComboBox *>> m_lists;
    QString m_scope;
    QString m_appliedSupplier;
    bool m_busy = false;
};

// The purchase receiving "采购收货单": lines from an order's open quantities, transport data and
// temperatures, the receiving checks; its audit stamps the document.
class TFormCG_SHD : public PurchaseChainWindow {
    Q_OBJECT
public:
    explicit TFormCG_SHD(QWidget *parent = nullptr);

    // Edit_WD1 / Edit_WD2: a temperature into every line (QYWD / DHWD); false when refused.
    bool applyTemperature(const QString &column, const QString &text);
    bool orderReferenced() const;

protected:
    bool referenceAllows() override;
    void afterLoad(LoadResult result) override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void afterImport(int firstNew) override;

private:
    QLineEdit *m_wd1 = nullptr;
    QLineEdit *m_wd2 = nullptr;
};

} // namespace meddesk
