/*
 * Runs one camera through a Qt Multimedia capture session and paints its pictures on a black
 * widget. Frames pass from the camera through the session to the video sink, whose signal calls
 * onFrame; that keeps the latest one in m_frame for painting, grabbing and saving. A non-null
 * m_camera is what "open" means, and the methods that choose a camera close the current one first.
 * m_status holds the picture size that drawing uses, and it is emptied whenever the camera or
 * format changes so that the next frame sets it anew.
 */
#include "ui/pictures/VideoCap.h"

#include <QCamera>
#include <QInputDialog>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace meddesk {

TVideoCap::TVideoCap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoCap1"));
    resize(100, 100);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    m_drivers = QMediaDevices::videoInputs();
}

TVideoCap::~TVideoCap()
{
    closeDriver();
}

// The old camera is closed before the list is replaced. The same index is then applied to the new
// list, so index 2 with only two cameras left becomes -1.
void TVideoCap::setDrivers(const QList<QCameraDevice> &drivers)
{
    closeDriver();
    m_drivers = drivers;
    setDriverIndex(m_driverIndex);
}

// Closes the camera even when the index stays the same, and does not reopen it. The format is
// dropped because it was picked from the former camera's own list.
void TVideoCap::setDriverIndex(int index)
{
    closeDriver();
    m_status = QSize();
    m_format = QCameraFormat();
    if (index >= 0 && index < m_drivers.size()) {
        m_driverIndex = index;
        m_driverName = m_drivers[index].description();
    } else {
        m_driverIndex = -1;
        m_driverName.clear();
    }
}

void TVideoCap::setDriverName(const QString &name)
{
    for (int i = 0; i < m_drivers.size(); ++i) {
        if (m_drivers[i].description() == name) {
            setDriverIndex(i);
            return;
        }
    }
    setDriverIndex(-1);
}

void TVideoCap::setDriverOpen(bool open)
{
    if (open)
        openDriver();
    else
        closeDriver();
}

void TVideoCap::openDriver()
{
    if (m_camera)
        return;
    if (m_driverIndex < 0)
        throw VideoCapError(kNoDriverText);
    // The camera stays in a local variable until its error check has passed, so a throw here
    // leaves DriverOpen() false.
    auto *camera = new QCamera(m_drivers[m_driverIndex], this);
    if (camera->error() != QCamera::NoError) {
        delete camera;
        throw VideoCapError(kNotConnectText);
    }
    m_camera = camera;
    if (!m_format.isNull())
        m_camera->setCameraFormat(m_format);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &TVideoCap::onFrame);
    // Errors raised from here on reach the owner as a signal, not as an exception; Qt's own text,
    // if there is one, goes on a second line.
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        emit captureError(kNotConnectText + (text.isEmpty() ? QString() : u'\n' + text));
    });
    m_camera->start();
}

// May be called when nothing is open, since deleting a null pointer does nothing. The session is
// deleted before the sink and camera it joins. The driver index and format are kept, so the same
// camera can be opened again.
void TVideoCap::closeDriver()
{
    if (m_camera)
        m_camera->stop();
    delete m_session;
    delete m_sink;
    delete m_camera;
    m_session = nullptr;
    m_sink = nullptr;
    m_camera = nullptr;
    m_preview = false;
    m_frame = QImage();
    update();
}

// Switching on opens the camera if needed and may throw. Switching off only stops the painting:
// the camera stays open and frames can still be grabbed or saved.
void TVideoCap::setVideoPreview(bool on)
{
    if (on)
        openDriver();
    m_preview = on && DriverOpen();
    update();
}

void TVideoCap::setVideoOverlay(bool on)
{
    if (on)
        throw VideoCapError(kNoOverlayText);
}

void TVideoCap::setPreviewScaleToWindow(bool on)
{
    m_scaleToWindow = on;
    update();
}

void TVideoCap::setPreviewScaleProportional(bool on)
{
    m_scaleProportional = on;
    update();
}

void TVideoCap::setPreviewRate(int rate)
{
    m_previewRate = std::clamp(rate, 1, 30);
}

void TVideoCap::setMicroSecPerFrame(qint32 value)
{
    m_microSecPerFrame = std::max<qint32>(value, 33333);
}

// A rate of 15 gives 66667 microseconds and 60 gives 16667. A rate of 0 or less is stored but
// leaves MicroSecPerFrame as it was.
void TVideoCap::setFrameRate(int rate)
{
    m_frameRate = rate;
    if (rate > 0)
        m_microSecPerFrame = static_cast<qint32>(std::lround(1000000.0 / rate));
}

void TVideoCap::setCapIndexSize(qint32 value)
{
    m_capIndexSize = value == 0 ? 0 : std::clamp<qint32>(value, 1800, 324000);
}

// Asks the camera for nothing new: it takes the size of the last frame received. Right after
// opening, before the first frame, it returns false.
bool TVideoCap::GrabFrame()
{
    if (!DriverOpen())
        return false;
    m_status = m_frame.size();
    return !m_frame.isNull();
}

// The data is written as BMP whatever extension the file name has.
bool TVideoCap::SaveFrameToFile()
{
    if (!DriverOpen() || m_frame.isNull())
        return false;
    m_status = m_frame.size();
    return m_frame.save(m_singleImageFile, "BMP");
}

bool TVideoCap::ShowVideoFormatDialog()
{
    if (m_driverIndex < 0)
        return false;
    const QList<QCameraFormat> formats = m_drivers[m_driverIndex].videoFormats();
    QStringList items;
    for (const QCameraFormat &f : formats)
        items << QStringLiteral("%1*%2").arg(f.resolution().width()).arg(f.resolution().height());
    if (items.isEmpty())
        return false;
    bool ok = false;
    const int current = std::max(0, static_cast<int>(formats.indexOf(m_format)));
    const QString item =
        QInputDialog::getItem(this, QStringLiteral("视频格式"), QStringLiteral("分辨率："), items, current, false, &ok);
    const int index = static_cast<int>(items.indexOf(item));
    if (!ok || index < 0 || formats[index] == m_format)
        return false;
    m_format = formats[index];
    // With the status empty, the first frame in the new format sets the size; until then
    // pictureRect uses the size of the last frame.
    m_status = QSize();
    if (m_camera)
        m_camera->setCameraFormat(m_format);
    update();
    return true;
}

bool TVideoCap::ShowVideoSourceDialog()
{
    QStringList items;
    for (const QCameraDevice &d : std::as_const(m_drivers))
        items << d.description();
    if (items.isEmpty())
        return false;
    bool ok = false;
    const QString item = QInputDialog::getItem(this, QStringLiteral("视频来源"), QStringLiteral("视频来源："), items,
                                               std::max(0, m_driverIndex), false, &ok);
    const int index = static_cast<int>(items.indexOf(item));
    if (!ok || index < 0 || index == m_driverIndex)
        return false;
    setDriverIndex(index);
    return true;
}

// A frame that cannot be converted is skipped and the former picture stays. Frames are kept with
// the preview off too, because grabbing and saving read m_frame.
void TVideoCap::onFrame(const QVideoFrame &frame)
{
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_frame = image;
    if (m_status.isEmpty())
        m_status = image.size();
    if (m_preview)
        update();
    emit frameArrived();
}

// Compares the two proportions by cross products in 64 bits, which avoids division and int
// overflow. For a 640 by 480 picture, a 100 by 100 control gives 100 by 75, and a 400 by 100
// control gives 133 by 100. If either size is empty, the control's size is returned.
QSize TVideoCap::ProportionalSize(const QSize &control, const QSize &picture)
{
    if (picture.isEmpty() || control.isEmpty())
        return control;
    // The control relatively wider than the picture: its height, else its width.
    if (static_cast<qint64>(control.width()) * picture.height() > static_cast<qint64>(control.height()) * picture.width())
        return {static_cast<int>(std::lround(double(control.height()) * picture.width() / picture.height())),
                control.height()};
    return {control.width(),
            static_cast<int>(std::lround(double(control.width()) * picture.height() / picture.width()))};
}

// The picture sits at the top left corner, not centred. The proportional flag counts only while
// scaling to the window is on.
QRect TVideoCap::pictureRect() const
{
    const QSize picture = m_status.isEmpty() ? m_frame.size() : m_status;
    if (!m_scaleToWindow)
        return QRect(QPoint(0, 0), picture);
    if (m_scaleProportional)
        return QRect(QPoint(0, 0), ProportionalSize(size(), picture));
    return rect();
}

void TVideoCap::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_preview || m_frame.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_frame);
}

} // namespace meddesk
