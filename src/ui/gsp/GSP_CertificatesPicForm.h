#pragma once

#include "base/RowSet.h"

#include <QDialog>

class QPushButton;

namespace meddesk {

// The five pictures of one certificate of an approval record (PIC c 1 .. PIC c 5 of the
// approval row it is given): 拍照 through the capture dialog, 选择 a JPEG file, 浏览, 删除. Every
// change stays pending in that row until the approval window saves it; on an approved record
// only 浏览 is offered.
class TFormGSP_CertificatesPic : public QDialog {
    Q_OBJECT
public:
    TFormGSP_CertificatesPic(QWidget *owner, const QString &certificate, RowSet &approval);

    bool changed() const { return m_changed; }
    void btCaptureClick(int picture);
    void btChoiceClick(int picture);
    void btBrowseClick(int picture);
    void btDeleteClick(int picture);

private:
    QString column(int picture) const;
    bool hasPicture(int picture) const;
    void refreshButtons();
    void store(int picture, const QByteArray &jpeg);

    QString m_certificate;
    RowSet &m_approval;
    bool m_changed = false;
    QList<QPushButton *> m_capture, m_choice, m_browse, m_delete;
};

} // namespace meddesk
