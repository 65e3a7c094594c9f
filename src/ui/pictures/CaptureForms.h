#pragma once

#include <QCameraDevice>
#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace meddesk {

class TVideoCap;

// The save callback of the photo dialogs: the photo shown when "保存(&S)" was pressed.
using CaptureSave = std::function<void(const QImage &photo)>;

// The shared layout of the photo dialogs "拍照": the tabs "视频" (live picture) and "照片"
// (the photo on black), the tick "照片自动缩放" kept in the dialog's own section, the buttons
// "打开视频", "拍照(&C)", "保存(&S)", "退出(&E)", and "选择文件(&O)", which takes the photo from a
// picture file, so a computer without a camera can still store pictures. Cameras are the video
// inputs of Qt Multimedia shown by the video capture control TVideoCap on the video tab; each
// shot passes through "Capture.bmp" in the program folder.
class TCaptureDialog : public QDialog {
    Q_OBJECT
public:
    ~TCaptureDialog() override;
    const QImage &photo() const { return m_photo; }
    // The video inputs offered, and the one in use (-1 none).
    int deviceCount() const { return static_cast<int>(m_devices.size()); }
    int deviceIndex() const { return m_deviceIndex; }
    TVideoCap *videoCap() const { return m_cap; }

    void openVideo();
    // Takes the current frame as the photo; false (after "拍照片失败") when there is none.
    bool takePhoto();
    void chooseFile();
    void save();

protected:
    TCaptureDialog(QWidget *owner, const QString &name, const QString &stretchKey, CaptureSave onSave);
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

    // Called once on the first show, after the tick and tab were set.
    virtual void started() = 0;
    // Disables the camera buttons and says why on the video tab.
    void noCamera(const QString &why);
    void selectDevice(int index);
    void closeVideo();
    void setPhoto(const QImage &image);

    QString m_section;
    QList<QCameraDevice> m_devices;
    int m_deviceIndex = -1;
    QTabWidget *m_pages;
    QLabel *m_video;   // what the video tab says while no picture shows
    TVideoCap *m_cap;  // the live picture
    QLabel *m_photoView;
    QCheckBox *m_stretch;
    QPushButton *btOpen, *btCapture, *btSave, *btExit, *btFile;
    QWidget *m_extras; // the device's own lists and buttons, above the tick

private:
    void showPhoto();

    QString m_stretchKey;
    CaptureSave m_onSave;
    bool m_started = false;
    QImage m_photo;
};

// "普通摄像头": the first camera, with "视频格式" (the camera's formats) and "视频来源" (the camera).
class TFormCapture1 : public TCaptureDialog {
    Q_OBJECT
public:
    TFormCapture1(QWidget *owner, CaptureSave onSave);

protected:
    void started() override;

private:
    void chooseFormat();
    void chooseSource();
    QPushButton *btFormat, *btSource;
};

// "远程审方专用高拍仪(1)": a document camera chosen in "视频来源：", remembered in DeviceIndex2.
class TFormCapture2 : public TCaptureDialog {
    Q_OBJECT
public:
    TFormCapture2(QWidget *owner, CaptureSave onSave);

protected:
    void started() override;
    void done(int result) override;

private:
    QComboBox *cbDevice;
};

// "远程审方专用高拍仪(2)": a document camera / scanner with "视频来源：", "分 辨 率：" and
// "扫描尺寸：", the device remembered in DeviceIndex3.
class TFormCapture3 : public TCaptureDialog {
    Q_OBJECT
public:
    TFormCapture3(QWidget *owner, CaptureSave onSave);

protected:
    void started() override;
    void done(int result) override;

private:
    void fillLists();
    QComboBox *cbDevice, *cbResolution, *cbSize;
};

} // namespace meddesk
