#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace meddesk {

// The JPEG a picture is stored as: quality 75.
QByteArray PictureJpeg(const QImage &image);

// The file choices of the picture windows. The program shows file dialogs; tests install
// choosers that answer. Each returns the previous chooser; an empty answer is a cancel.
using PictureOpenChooser = std::function<QString(QWidget *parent)>;
using PictureSaveChooser = std::function<QString(QWidget *parent, const QString &folder, const QString &proposed)>;
PictureOpenChooser setPictureOpenChooser(PictureOpenChooser chooser);
PictureSaveChooser setPictureSaveChooser(PictureSaveChooser chooser);
// "JPG files (*.JPG)" (any letter case), default suffix JPG.
QString ChoosePictureToOpen(QWidget *parent);
// Starts in `folder` proposing `proposed`; a name without a suffix gets ".JPG".
QString ChoosePictureToSave(QWidget *parent, const QString &folder, const QString &proposed);

// Where a captured photo goes: the current record of the caller's rows.
struct PictureTarget {
    // Blob storage: the JPEG into `column` ("PIC" + suffix); `writeNow` when the rows are to be
    // written at once (empty suffix), else the caller saves.
    std::function<void(const QString &column, const QByteArray &jpeg, bool writeNow)> storeData;
    // File storage: the full path of the saved file, its name kept in the record (as
    // KeptPictureName gives it) and written at once.
    std::function<void(const QString &path)> storeFile;
    // The file name the save dialog proposes.
    QString proposedName;
};

// The dialog a CaptureDevice setting chooses: 1 "普通摄像头" (also for an empty setting),
// 2 "远程审方专用高拍仪(1)", 3 "远程审方专用高拍仪(2)"; 0 for any other value.
int CaptureDialogFor(const QString &captureDevice);

// Takes one photo through the dialog of Public/CaptureDevice and stores it as JPEG into the
// target: blob storage (mode 0) or a file chosen in the picture folder (mode 1). The dialog runs
// inside CreateAndCapture; the caller frees the result at once.
class TCapture : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<TCapture> CreateAndCapture(QWidget *owner, const QString &suffix, int mode,
                                                      PictureTarget target);
    // True when a photo was stored.
    bool stored() const { return m_stored; }
    // The save callback of the dialogs; a database error is reported ("保存失败！原因：...") and
    // nothing counts as stored.
    void store(const QImage &photo);

private:
    TCapture(QWidget *owner, const QString &suffix, int mode, PictureTarget target);
    void storeOrThrow(const QImage &photo);

    QWidget *m_owner;
    QString m_suffix;
    int m_mode;
    PictureTarget m_target;
    bool m_stored = false;
};

} // namespace meddesk
