/*
 * Shows five picture slots for one certificate and edits them straight in row 0 of the approval
 * RowSet, which is held by reference and so must outlive the dialog. Each slot gets four buttons
 * that pass its number to a handler. Capturing and choosing end in store(), deleting writes a
 * null, and both raise m_changed, which tells the caller that the row differs. refreshButtons()
 * follows these actions because the enabled buttons depend on the row's contents.
 */
#include "ui/gsp/GSP_CertificatesPicForm.h"

#include "base/MessageRoutines.h"
#include "gsp/Approvals.h"
#include "ui/kit/ShowPicForm.h"
#include "ui/pictures/Capture.h"

#include <QBuffer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QPushButton>

namespace meddesk {

TFormGSP_CertificatesPic::TFormGSP_CertificatesPic(QWidget *owner, const QString &certificate, RowSet &approval)
    : QDialog(owner), m_certificate(certificate), m_approval(approval)
{
    setObjectName(QStringLiteral("TFormGSP_CertificatesPic"));
    setWindowTitle(QStringLiteral("[") + CertificateName(certificate.toInt()) + QStringLiteral("]图片"));
    auto *grid = new QGridLayout(this);
    for (int n = 1; n <= 5; ++n) {
        auto *box = new QGroupBox(QStringLiteral("  图像%1 ").arg(n), this);
        auto *row = new QHBoxLayout(box);
        auto add = [&](const char *name, const char *caption, QList<QPushButton *> &list, void (TFormGSP_CertificatesPic::*handler)(int)) {
            auto *b = new QPushButton(QString::fromUtf8(caption), box);
            b->setObjectName(QString::fromLatin1(name) + QString::number(n));
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would
            // then press one of them.
            b->setAutoDefault(false);
            row->addWidget(b);
            list << b;
            connect(b, &QPushButton::clicked, this, [this, handler, n] { (this->*handler)(n); });
        };
        add("btCapture", "拍照", m_capture, &TFormGSP_CertificatesPic::btCaptureClick);
        add("btChoice", "选择", m_choice, &TFormGSP_CertificatesPic::btChoiceClick);
        add("btBrowse", "浏览", m_browse, &TFormGSP_CertificatesPic::btBrowseClick);
        add("btDelete", "删除", m_delete, &TFormGSP_CertificatesPic::btDeleteClick);
        // Two slots per line: slot 4 goes to row 1, column 1, and slot 5 alone to row 2, column 0.
        grid->addWidget(box, (n - 1) / 2, (n - 1) % 2);
    }
    refreshButtons();
}

QString TFormGSP_CertificatesPic::column(int picture) const
{
    // Certificate "3" and picture 2 give the column PIC32.
    return QStringLiteral("PIC") + m_certificate + QString::number(picture);
}

bool TFormGSP_CertificatesPic::hasPicture(int picture) const
{
    // A row set that lacks this column counts as having no picture, so the value is not asked for.
    if (m_approval.isEmpty() || !m_approval.hasColumn(column(picture)))
        return false;
    const QVariant v = m_approval.value(0, column(picture));
    return v.isValid() && !v.isNull() && !v.toByteArray().isEmpty();
}

void TFormGSP_CertificatesPic::refreshButtons()
{
    // A non-empty SHR in row 0 locks the pictures: browsing stays possible, changing does not.
    // With no row at all approved is false, and the handlers' own isEmpty() checks stop the click.
    const bool approved = !m_approval.isEmpty() && !m_approval.text(0, u"SHR").isEmpty();
    for (int n = 1; n <= 5; ++n) {
        m_capture[n - 1]->setEnabled(!approved);
        m_choice[n - 1]->setEnabled(!approved);
        m_browse[n - 1]->setEnabled(hasPicture(n));
        m_delete[n - 1]->setEnabled(hasPicture(n) && !approved);
    }
}

void TFormGSP_CertificatesPic::store(int picture, const QByteArray &jpeg)
{
    // Row 0 must exist; both callers check isEmpty() first.
    m_approval.setValue(0, column(picture), jpeg);
    m_changed = true;
}

void TFormGSP_CertificatesPic::btCaptureClick(int picture)
{
    if (m_approval.isEmpty())
        return;
    PictureTarget target;
    // The photo stays pending in the approval row: the approval window writes it.
    target.storeData = [this, picture](const QString &, const QByteArray &jpeg, bool) { store(picture, jpeg); };
    TCapture::CreateAndCapture(this, m_certificate + QString::number(picture), 0, std::move(target));
    refreshButtons();
}

void TFormGSP_CertificatesPic::btChoiceClick(int picture)
{
    if (m_approval.isEmpty())
        return;
    const QString path = ChoosePictureToOpen(this);
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    // The detected format counts as well as the decoding, so a readable PNG is refused too.
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull() || (format != "jpeg" && format != "jpg")) {
        // The slot keeps the picture it had.
        ShowMessageBox(QStringLiteral("[%1]不是可读的JPEG图片！").arg(path), kPromptCaptionColon, mb::Warning);
        return;
    }
    // The bytes stored are made from the decoded image, not copied from the file.
    store(picture, PictureJpeg(image));
    refreshButtons();
}

void TFormGSP_CertificatesPic::btBrowseClick(int picture)
{
    if (!hasPicture(picture))
        return;
    QByteArray data = m_approval.value(0, column(picture)).toByteArray();
    // QBuffer reads from data without copying it, so data has to live until exec() returns.
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    TFormShowPic view(this, stream);
    view.exec();
}

void TFormGSP_CertificatesPic::btDeleteClick(int picture)
{
    if (m_approval.isEmpty() || !hasPicture(picture))
        return;
    // The null makes hasPicture() false, so refreshButtons() then disables browsing and deleting
    // for this slot.
    m_approval.setValue(0, column(picture), QVariant());
    m_changed = true;
    refreshButtons();
}

} // namespace meddesk
