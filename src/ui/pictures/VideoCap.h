#pragma once

#include <QCameraDevice>
#include <QCameraFormat>
#include <QImage>
#include <QWidget>

#include <stdexcept>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace meddesk {

// A failure of the video capture control, with the text it shows.
class VideoCapError : public std::runtime_error {
public:
    explicit VideoCapError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

inline const QString kNoDriverText = QStringLiteral("无摄像头驱动可供选择！");
inline const QString kNotConnectText = QStringLiteral("不能打开摄像设备");
inline const QString kNoOverlayText = QStringLiteral("Driver has no overlay mode");

// The video capture control TVideoCap: a black widget showing the live picture of a camera (the
// video inputs of Qt Multimedia stand for the capture drivers) with the driver, the preview and
// single-frame saving as properties. It starts 100 by 100 pixels.
//
// DriverIndex chooses a camera among those found (-1 none; a number with no camera becomes -1
// with an empty DriverName); DriverName chooses the camera of exactly that description. Opening
// (DriverOpen, or switching the preview on) with no camera throws "无摄像头驱动可供选择！" and a
// camera that fails to start "不能打开摄像设备". PreviewRate keeps to 1..30, MicroSecPerFrame to at
// least 33333; a FrameRate above 0 sets MicroSecPerFrame to 1,000,000 / rate, rounded, without that
// bound; CapIndexSize is 0 or 1800..324000. The picture is shown at its own size, or stretched to
// the control with PreviewScaleToWindow, keeping its proportions with PreviewScaleProportional.
// There is no hardware overlay.
class TVideoCap : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool DriverOpen READ DriverOpen WRITE setDriverOpen)
    Q_PROPERTY(int DriverIndex READ DriverIndex WRITE setDriverIndex)
    Q_PROPERTY(QString DriverName READ DriverName WRITE setDriverName)
    Q_PROPERTY(bool VideoOverlay READ VideoOverlay WRITE setVideoOverlay)
    Q_PROPERTY(bool VideoPreview READ VideoPreview WRITE setVideoPreview)
    Q_PROPERTY(bool PreviewScaleToWindow READ PreviewScaleToWindow WRITE setPreviewScaleToWindow)
    Q_PROPERTY(bool PreviewScaleProportional READ PreviewScaleProportional WRITE setPreviewScaleProportional)
    Q_PROPERTY(int PreviewRate READ PreviewRate WRITE setPreviewRate)
    Q_PROPERTY(qint32 MicroSecPerFrame READ MicroSecPerFrame WRITE setMicroSecPerFrame)
    Q_PROPERTY(int FrameRate READ FrameRate WRITE setFrameRate)
    Q_PROPERTY(bool CapAudio MEMBER m_capAudio)
    Q_PROPERTY(QString VideoFileName MEMBER m_videoFileName)
    Q_PROPERTY(QString SingleImageFile MEMBER m_singleImageFile)
    Q_PROPERTY(int CapTimeLimit MEMBER m_capTimeLimit)
    Q_PROPERTY(qint32 CapIndexSize READ CapIndexSize WRITE setCapIndexSize)
    Q_PROPERTY(bool CapToFile MEMBER m_capToFile)
    Q_PROPERTY(int BufferFileSize MEMBER m_bufferFileSize)

public:
    explicit TVideoCap(QWidget *parent = nullptr);
    ~TVideoCap() override;

    // The cameras this control chooses from (set once, from the video inputs found).
    QList<QCameraDevice> drivers() const { return m_drivers; }
    void setDrivers(const QList<QCameraDevice> &drivers);

    bool DriverOpen() const { return m_camera != nullptr; }
    void setDriverOpen(bool open);
    int DriverIndex() const { return m_driverIndex; }
    void setDriverIndex(int index);
    QString DriverName() const { return m_driverName; }
    void setDriverName(const QString &name);
    bool VideoOverlay() const { return false; }
    void setVideoOverlay(bool on);
    bool VideoPreview() const { return m_preview; }
    void setVideoPreview(bool on);
    bool PreviewScaleToWindow() const { return m_scaleToWindow; }
    void setPreviewScaleToWindow(bool on);
    bool PreviewScaleProportional() const { return m_scaleProportional; }
    void setPreviewScaleProportional(bool on);
    int PreviewRate() const { return m_previewRate; }
    void setPreviewRate(int rate);
    qint32 MicroSecPerFrame() const { return m_microSecPerFrame; }
    void setMicroSecPerFrame(qint32 value);
    int FrameRate() const { return m_frameRate; }
    void setFrameRate(int rate);
    qint32 CapIndexSize() const { return m_capIndexSize; }
    void setCapIndexSize(qint32 value);
    QString SingleImageFile() const { return m_singleImageFile; }

    // Writes the current picture to SingleImageFile as a bitmap; only while open, false otherwise.
    bool SaveFrameToFile();
    // Takes the current picture as the status (its size); only while open.
    bool GrabFrame();
    // The camera's picture formats to choose from, and the cameras; true when the choice changed
    // (a format applies at once while open, else at the next opening). False without a camera.
    bool ShowVideoFormatDialog();
    bool ShowVideoSourceDialog();
    // No hardware overlay through Qt Multimedia.
    bool HasOverlay() const { return false; }
    // The picture size of the last status (0 before any).
    int ImageWidth() const { return m_status.isValid() ? m_status.width() : 0; }
    int ImageHeight() const { return m_status.isValid() ? m_status.height() : 0; }
    // The picture as last received (null before any).
    QImage currentFrame() const { return m_frame; }

    // Where the picture is drawn inside the control, by the scaling flags.
    QRect pictureRect() const;
    // The largest rectangle of the picture's proportions inside the control's size.
    static QSize ProportionalSize(const QSize &control, const QSize &picture);

signals:
    // A camera error after opening, with its text.
    void captureError(const QString &text);
    // A new picture arrived.
    void frameArrived();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDriver();
    void closeDriver();
    void onFrame(const QVideoFrame &frame);

    QList<QCameraDevice> m_drivers;
    int m_driverIndex = -1;
    QString m_driverName;
    bool m_preview = false;
    bool m_scaleToWindow = false;
    bool m_scaleProportional = false;
    int m_previewRate = 30;
    qint32 m_microSecPerFrame = 66667;
    int m_frameRate = 15;
    bool m_capAudio = false;
    QString m_videoFileName = QStringLiteral("Video.avi");
    QString m_singleImageFile = QStringLiteral("Capture.bmp");
    int m_capTimeLimit = 0;
    qint32 m_capIndexSize = 0;
    bool m_capToFile = true;
    int m_bufferFileSize = 0;

    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_frame;
    QSize m_status;
    QCameraFormat m_format; // the format chosen for the camera, null for its own
};

} // namespace meddesk
