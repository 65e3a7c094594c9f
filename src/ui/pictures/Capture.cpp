/*
 * Turns a photo into JPEG bytes and hands them to the caller's record, as blob data or as a file
 * the user names. CreateAndCapture picks a dialog from the ini setting and runs it modally; the
 * dialog's save callback leads to store, which wraps storeOrThrow so that a database error ends in
 * a message instead of leaving the dialog. The file questions go through two process-wide chooser
 * functions, and a QFileDialog appears only while the matching chooser is empty.
 */
#include "ui/pictures/Capture.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "pictures/DevicePictures.h"
#include "sql/Connection.h"
#include "ui/pictures/CaptureForms.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace meddesk {

namespace {

// The function-local static is built on first use, and the returned reference lets the setter
// replace the chooser in place.
PictureOpenChooser &openChooser()
{
    static PictureOpenChooser chooser;
    return chooser;
}

PictureSaveChooser &saveChooser()
{
    static PictureSaveChooser chooser;
    return chooser;
}

const QString kJpgFilter = QStringLiteral("JPG files (*.JPG *.jpg *.jpeg *.JPEG)");

} // namespace

// A null image gives empty bytes, which storeOrThrow takes as nothing to store.
QByteArray PictureJpeg(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 75);
    return bytes;
}

// Handing back the old chooser lets a caller restore it later; installing an empty function brings
// the file dialog back.
PictureOpenChooser setPictureOpenChooser(PictureOpenChooser chooser)
{
    return std::exchange(openChooser(), std::move(chooser));
}

PictureSaveChooser setPictureSaveChooser(PictureSaveChooser chooser)
{
    return std::exchange(saveChooser(), std::move(chooser));
}

QString ChoosePictureToOpen(QWidget *parent)
{
    if (openChooser())
        return openChooser()(parent);
    QFileDialog dialog(parent, QStringLiteral("打开"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kJpgFilter);
    dialog.setDefaultSuffix(QStringLiteral("JPG"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString ChoosePictureToSave(QWidget *parent, const QString &folder, const QString &proposed)
{
    // The folder is created first, with missing parents, so that the dialog can start in it.
    QDir().mkpath(folder);
    QString file;
    if (saveChooser()) {
        file = saveChooser()(parent, folder, proposed);
    } else {
        QFileDialog dialog(parent, QStringLiteral("保存"), folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(kJpgFilter);
        dialog.setDefaultSuffix(QStringLiteral("JPG"));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        file = dialog.selectedFiles().constFirst();
    }
    // Covers names from an installed chooser too, which the dialog's default suffix does not
    // reach: "photo" becomes "photo.JPG", while "photo.png" stays as it is.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".JPG");
    return file;
}

int CaptureDialogFor(const QString &captureDevice)
{
    if (captureDevice.isEmpty() || captureDevice == u"普通摄像头")
        return 1;
    if (captureDevice == u"远程审方专用高拍仪(1)")
        return 2;
    if (captureDevice == u"远程审方专用高拍仪(2)")
        return 3;
    return 0;
}

TCapture::TCapture(QWidget *owner, const QString &suffix, int mode, PictureTarget target)
    : QObject(owner), m_owner(owner), m_suffix(suffix), m_mode(mode), m_target(std::move(target))
{
}

std::unique_ptr<TCapture> TCapture::CreateAndCapture(QWidget *owner, const QString &suffix, int mode,
                                                     PictureTarget target)
{
    std::unique_ptr<TCapture> capture(new TCapture(owner, suffix, mode, std::move(target)));
    // The constructor made the owner the QObject parent; detaching leaves the unique_ptr as the
    // sole owner, otherwise the owner's destructor could delete the object a second time.
    capture->setParent(nullptr);
    const int kind = CaptureDialogFor(
        DefaultIni().readString(QStringLiteral("Public"), QStringLiteral("CaptureDevice"), QStringLiteral("普通摄像头")));
    TCapture *self = capture.get();
    // The raw pointer stays valid because the dialog holding this callback is destroyed before the
    // function returns.
    const CaptureSave onSave = [self](const QImage &photo) { self->store(photo); };
    std::unique_ptr<TCaptureDialog> dialog;
    if (kind == 1)
        dialog = std::make_unique<TFormCapture1>(owner, onSave);
    else if (kind == 2)
        dialog = std::make_unique<TFormCapture2>(owner, onSave);
    else if (kind == 3)
        dialog = std::make_unique<TFormCapture3>(owner, onSave);
    // An unknown CaptureDevice value (kind 0) creates no dialog, so nothing is shown and stored()
    // stays false.
    if (dialog)
        dialog->exec();
    return capture;
}

void TCapture::store(const QImage &photo)
{
    try {
        storeOrThrow(photo);
    } catch (const DbError &e) {
        m_stored = false;
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
    }
}

void TCapture::storeOrThrow(const QImage &photo)
{
    if (photo.isNull())
        return;
    const QByteArray jpeg = PictureJpeg(photo);
    if (jpeg.isEmpty())
        return;
    if (m_mode == kPictureInDatabase) {
        if (m_target.storeData) {
            // With suffix "2" the column is "PIC2" and writeNow is false; with an empty suffix it
            // is "PIC" and writeNow is true.
            m_target.storeData(QStringLiteral("PIC") + m_suffix, jpeg, m_suffix.isEmpty());
            m_stored = true;
        }
        return;
    }
    const QString file = ChoosePictureToSave(m_owner, PictureFolder(), PictureNamePart(m_target.proposedName));
    if (file.isEmpty())
        return;
    QFile out(file);
    // A short write counts as a failure just like a file that cannot be opened.
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) {
        ShowMessageBox(QStringLiteral("保存失败！原因：") + out.errorString(), kPromptCaptionColon, mb::Warning);
        return;
    }
    // Closing flushes the buffered bytes, so the callback finds the complete file when it reads or
    // copies it.
    out.close();
    if (m_target.storeFile) {
        m_target.storeFile(QFileInfo(file).absoluteFilePath());
        m_stored = true;
    }
}

} // namespace meddesk
