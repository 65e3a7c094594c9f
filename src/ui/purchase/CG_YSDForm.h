#pragma once

#include "ui/purchase/CG_SHDForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace meddesk {

// The purchase acceptance "采购验收单": lines from an order or a receiving, the inspection panel of
// the current line, the accepted quantity following the arrived one, serial numbers, one picture
// per line and the second inspector's signature; its audit stamps the document.
class TFormCG_YSD : public PurchaseChainWindow {
    Q_OBJECT
public:
    explicit TFormCG_YSD(QWidget *parent = nullptr);

    bool sourceReferenced() const;
    // The picture buttons of the current line.
    bool capturePicture();                     // btCapture1 (only with a camera)
    bool choosePicture();                      // btChoice1
    bool previewPicture();                     // btBrowse1
    bool deletePicture();                      // btDelete1
    bool signSecondInspector();                // btSign
    // Writes a panel value of the current line.
    void setPanelValue(const QString &column, const QVariant &value);
    void showPanel();

protected:
    bool referenceAllows() override;
    void afterLoad(LoadResult result) override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    void afterImport(int firstNew) override;
    void referenceChosen(const DocumentReference &reference, const QString &sourceNumber) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void totalsRefreshed() override;

private:
    void buildPanel();
    void storePicture(const QByteArray &jpeg);

    QList<std::pair<QString, QLineEdit *>> m_panelEdits;
    QList<std::pair<QString, QComboBox *>> m_panelLists;
    QPushButton *m_btCapture = nullptr;
    QPushButton *m_btChoice = nullptr;
    QPushButton *m_btBrowse = nullptr;
    QPushButton *m_btDelete = nullptr;
    QPushButton *m_btSign = nullptr;
    bool m_showing = false;
    // SL of each line as last seen, and whether the accepted quantity follows it (a loaded
    // document); see FollowArrivedQuantity.
    QList<QVariant> m_arrived;
    bool m_following = false;
};

} // namespace meddesk
