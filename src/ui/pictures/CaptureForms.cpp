/*
 * Shows the photo dialogs: live video on one tab, the photo taken on the other. The base dialog
 * builds the common widgets and handles the device list, the video and the photo; the three
 * derived dialogs add their own controls to m_extras and begin work in started(), which the first
 * showEvent calls. A camera shot and a chosen file both pass through JPEG and end in setPhoto, and
 * save hands that photo to the callback and closes the dialog. selectDevice closes the running
 * video when the device changes and does not reopen it, so openVideo has to follow before a
 * picture appears.
 */
#include "ui/pictures/CaptureForms.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "ui/pictures/Capture.h"
#include "ui/pictures/VideoCap.h"

#include <QCamera>
#include <QGridLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace meddesk {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them,
    // for example take a photo.
    b->setAutoDefault(false);
    return b;
}

QLabel *blackPanel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // An explicit minimum replaces the label's own hint, which follows its pixmap; a large photo
    // therefore cannot push the layout apart.
    l->setMinimumSize(1, 1);
    l->setStyleSheet(QStringLiteral("background-color: black; color: white;"));
    return l;
}

// The video control writes its shot to this path and fromCaptureFile reads it back, so both must
// use the same one.
QString captureFile()
{
    return ProgramPath(QStringLiteral("Capture.bmp"));
}

// The photo as it will be stored: the shot's bitmap file read back, then through JPEG.
QImage fromCaptureFile()
{
    QImage loaded(captureFile(), "BMP");
    if (loaded.isNull())
        return {};
    return QImage::fromData(PictureJpeg(loaded), "JPG");
}

} // namespace

// The name serves both as object name and as ini section, so each dialog keeps its settings apart.
// started() is not called here, because a virtual call in a constructor does not reach the derived
// class.
TCaptureDialog::TCaptureDialog(QWidget *owner, const QString &name, const QString &stretchKey, CaptureSave onSave)
    : QDialog(owner), m_section(name), m_stretchKey(stretchKey), m_onSave(std::move(onSave))
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("拍照"));
    setModal(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *videoPage = new QWidget(this);
    videoPage->setObjectName(QStringLiteral("TabVideo"));
    m_video = blackPanel(videoPage, "pnVideo", QString());
    m_cap = new TVideoCap(videoPage);
    m_cap->setProperty("SingleImageFile", captureFile());
    m_cap->hide();
    auto *videoLayout = new QGridLayout(videoPage);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->addWidget(m_video, 0, 0);
    // Both widgets share one grid cell, and the code shows one while hiding the other: the label
    // for text, the control for the picture.
    videoLayout->addWidget(m_cap, 0, 0);
    connect(m_cap, &TVideoCap::frameArrived, this, [this] {
        // The swap waits for the first frame, so the label's text stays readable until there is a
        // picture. isHidden() is tested rather than isVisible(), which is also false while the
        // photo tab is in front and would repeat the swap on each frame.
        if (m_cap->isHidden()) {
            m_video->hide();
            m_cap->show();
        }
    });
    connect(m_cap, &TVideoCap::captureError, this, [this](const QString &text) {
        m_cap->hide();
        m_video->show();
        m_video->setText(text);
    });
    m_photoView = blackPanel(this, "Image1", QString());
    m_pages->addTab(videoPage, QStringLiteral("视频"));
    m_pages->addTab(m_photoView, QStringLiteral("照片"));

    m_extras = new QWidget(this);
    m_extras->setObjectName(QStringLiteral("pnDevice"));
    m_stretch = new QCheckBox(QStringLiteral("照片自动缩放"), this);
    m_stretch->setObjectName(QStringLiteral("CheckBox1"));
    btOpen = button(this, "btOpen", QStringLiteral("打开视频"));
    btCapture = button(this, "btCapture", QStringLiteral("拍照(&C)"));
    btSave = button(this, "btSave", QStringLiteral("保存(&S)"));
    btExit = button(this, "btExit", QStringLiteral("退出(&E)"));
    btFile = button(this, "btFile", QStringLiteral("选择文件(&O)"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_stretch);
    buttons->addStretch();
    for (QPushButton *b : {btOpen, btCapture, btFile, btSave, btExit})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_extras);
    layout->addLayout(buttons);

    connect(btOpen, &QPushButton::clicked, this, &TCaptureDialog::openVideo);
    connect(btCapture, &QPushButton::clicked, this, [this] { takePhoto(); });
    connect(btFile, &QPushButton::clicked, this, &TCaptureDialog::chooseFile);
    connect(btSave, &QPushButton::clicked, this, &TCaptureDialog::save);
    // reject() ends in the virtual done(), so leaving this way also closes the video and lets the
    // derived dialogs write their settings.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires for the user's action only, so the setChecked in showEvent neither writes the
    // setting back nor redraws.
    connect(m_stretch, &QCheckBox::clicked, this, [this](bool on) {
        DefaultIni().writeBool(m_section, m_stretchKey, on);
        showPhoto();
    });

    // The list is read once; deviceIndex() and the entries of the device boxes are positions in
    // it.
    m_devices = m_cap->drivers();
    setFixedSize(720, 600);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Covers a dialog destroyed without done(). The child widgets are deleted later, by the QWidget
// destructor, so m_cap is still valid here.
TCaptureDialog::~TCaptureDialog()
{
    closeVideo();
}

void TCaptureDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Set before started() runs, because that may open a message box with its own event loop, and
    // further show events, such as after minimizing, must not start the dialog again.
    m_started = true;
    m_stretch->setChecked(DefaultIni().readBool(m_section, m_stretchKey, false));
    m_pages->setCurrentIndex(0);
    started();
}

// Accepting, rejecting and closing the window all arrive here, so the driver is closed before the
// dialog goes away.
void TCaptureDialog::done(int result)
{
    closeVideo();
    QDialog::done(result);
}

// The file button stays enabled, so a photo can still be obtained; saving is possible only if
// there already is one.
void TCaptureDialog::noCamera(const QString &why)
{
    btOpen->setEnabled(false);
    btCapture->setEnabled(false);
    btSave->setEnabled(!m_photo.isNull());
    m_video->setText(why + QStringLiteral("\n\n可以点[选择文件]从图片文件取得照片。"));
}

void TCaptureDialog::selectDevice(int index)
{
    // Choosing the current device again leaves its running video alone.
    if (index == m_deviceIndex)
        return;
    closeVideo();
    // An index outside the list becomes -1, no device: with two cameras 0 and 1 are kept, while 2
    // gives -1.
    m_deviceIndex = index >= 0 && index < deviceCount() ? index : -1;
    m_cap->setDriverIndex(m_deviceIndex);
}

// Does nothing while the driver is open, so callers need not check first. A VideoCapError turns
// into the no-camera state with its text on the video tab; otherwise the waiting text stands until
// frameArrived brings the picture forward.
void TCaptureDialog::openVideo()
{
    if (m_cap->DriverOpen())
        return;
    m_cap->setDriverIndex(m_deviceIndex);
    try {
        m_cap->setDriverOpen(true);
        m_cap->setVideoPreview(true);
    } catch (const VideoCapError &e) {
        noCamera(e.text());
        return;
    }
    m_video->setText(QStringLiteral("正在打开视频……"));
}

// May run more than once, as done() and the destructor both call it.
void TCaptureDialog::closeVideo()
{
    m_cap->setDriverOpen(false);
    m_cap->hide();
    m_video->show();
}

bool TCaptureDialog::takePhoto()
{
    // A frame that could not be written and a bitmap that cannot be read back both give a null
    // image and end in the same message; an earlier photo then stays in place.
    const QImage shot = m_cap->SaveFrameToFile() ? fromCaptureFile() : QImage();
    if (shot.isNull()) {
        ShowMessageBox(QStringLiteral("拍照片失败"), kPromptCaptionColon, mb::Warning);
        return false;
    }
    setPhoto(shot);
    return true;
}

void TCaptureDialog::chooseFile()
{
    const QString file = ChoosePictureToOpen(this);
    if (file.isEmpty())
        return;
    QImage image(file);
    if (image.isNull()) {
        ShowMessageBox(QStringLiteral("文件[%1]不是可以读取的图片！").arg(file), kPromptCaptionColon, mb::Warning);
        return;
    }
    // The picture takes the same JPEG step as a camera shot, so the tab shows the compression loss
    // of a chosen PNG or BMP as well.
    setPhoto(QImage::fromData(PictureJpeg(image), "JPG"));
}

void TCaptureDialog::setPhoto(const QImage &image)
{
    m_photo = image;
    btSave->setEnabled(true);
    // The tab is switched before showPhoto, which measures the photo label; a page not yet shown
    // may not have its final size.
    m_pages->setCurrentIndex(1);
    showPhoto();
}

// Changes only what is displayed: m_photo keeps its full size, and that is what save passes on.
void TCaptureDialog::showPhoto()
{
    if (m_photo.isNull()) {
        m_photoView->clear();
        return;
    }
    const QSize area = m_photoView->size();
    QImage shown = m_photo;
    // In an area of 700 x 500 a photo of 1400 x 700 is halved to 700 x 350; a smaller photo is
    // enlarged to fit. Without the tick, a photo too wide or too high is cut to its top left 700 x
    // 500.
    if (m_stretch->isChecked())
        shown = m_photo.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else if (m_photo.width() > area.width() || m_photo.height() > area.height())
        shown = m_photo.copy(QRect(QPoint(0, 0), area));
    m_photoView->setPixmap(QPixmap::fromImage(shown));
}

void TCaptureDialog::save()
{
    // A null photo is passed on too; TCapture ignores it. The dialog closes whatever the callback
    // did, and TCapture::stored() tells whether the photo was kept.
    if (m_onSave)
        m_onSave(m_photo);
    accept();
}

// ---------------------------------------------------------------------------------------------

TFormCapture1::TFormCapture1(QWidget *owner, CaptureSave onSave)
    : TCaptureDialog(owner, QStringLiteral("FormCapture1"), QStringLiteral("Capture_Stretch1"), std::move(onSave))
{
    btFormat = button(m_extras, "btFormat", QStringLiteral("视频格式"));
    btSource = button(m_extras, "btSource", QStringLiteral("视频来源"));
    auto *row = new QHBoxLayout(m_extras);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(btFormat);
    row->addWidget(btSource);
    row->addStretch();
    connect(btFormat, &QPushButton::clicked, this, &TFormCapture1::chooseFormat);
    connect(btSource, &QPushButton::clicked, this, &TFormCapture1::chooseSource);
}

// Without a camera selectDevice(0) leaves the index at -1, so both buttons are disabled. openVideo
// still runs, and a VideoCapError from it puts the reason on the video tab.
void TFormCapture1::started()
{
    selectDevice(0);
    btFormat->setEnabled(deviceIndex() >= 0);
    btSource->setEnabled(deviceIndex() >= 0);
    openVideo();
}

void TFormCapture1::chooseFormat()
{
    // If the format dialog left the driver open, openVideo returns at once; otherwise it starts
    // the video again.
    if (m_cap->ShowVideoFormatDialog())
        openVideo();
}

void TFormCapture1::chooseSource()
{
    if (m_cap->ShowVideoSourceDialog()) {
        // The control's new index is taken over into m_deviceIndex; a changed one closes the old
        // video before openVideo starts the next.
        selectDevice(m_cap->DriverIndex());
        openVideo();
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

QComboBox *deviceList(QWidget *parent, QHBoxLayout *row, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(160);
    row->addWidget(label);
    row->addWidget(box);
    return box;
}

} // namespace

TFormCapture2::TFormCapture2(QWidget *owner, CaptureSave onSave)
    : TCaptureDialog(owner, QStringLiteral("FormCapture2"), QStringLiteral("Capture_Stretch2"), std::move(onSave))
{
    auto *row = new QHBoxLayout(m_extras);
    row->setContentsMargins(0, 0, 0, 0);
    cbDevice = deviceList(m_extras, row, "cbDevice", QStringLiteral("视频来源："));
    row->addStretch();
}

// The box is filled and set before its signal is connected: adding the first entry to an empty box
// already changes the current index and would otherwise call selectDevice too early.
void TFormCapture2::started()
{
    if (m_devices.isEmpty()) {
        ShowMessageBox(QStringLiteral("打开【远程审方专用高拍仪(1)】接口(VideoInput.dll)失败！"), kPromptCaptionColon,
                       mb::Warning);
        noCamera(QStringLiteral("没有找到【远程审方专用高拍仪(1)】。"));
        btSave->setEnabled(false);
        return;
    }
    for (const QCameraDevice &d : m_devices)
        cbDevice->addItem(d.description());
    const int remembered = DefaultIni().readInteger(m_section, QStringLiteral("DeviceIndex2"), 0);
    // The remembered position may no longer exist: a stored 2 with only two cameras falls back to
    // 0.
    const int index = remembered >= 0 && remembered < deviceCount() ? remembered : 0;
    cbDevice->setCurrentIndex(index);
    selectDevice(index);
    connect(cbDevice, &QComboBox::currentIndexChanged, this, [this](int i) { selectDevice(i); });
    openVideo();
}

void TFormCapture2::done(int result)
{
    // Without devices the box is empty with index -1; skipping the write keeps the position
    // remembered from an earlier session.
    if (!m_devices.isEmpty())
        DefaultIni().writeInteger(m_section, QStringLiteral("DeviceIndex2"), cbDevice->currentIndex());
    TCaptureDialog::done(result);
}

// ---------------------------------------------------------------------------------------------

TFormCapture3::TFormCapture3(QWidget *owner, CaptureSave onSave)
    : TCaptureDialog(owner, QStringLiteral("FormCapture3"), QStringLiteral("Capture_Stretch3"), std::move(onSave))
{
    auto *row = new QHBoxLayout(m_extras);
    row->setContentsMargins(0, 0, 0, 0);
    cbDevice = deviceList(m_extras, row, "cbDevice", QStringLiteral("视频来源："));
    cbResolution = deviceList(m_extras, row, "cbResolution", QStringLiteral("分 辨 率："));
    cbSize = deviceList(m_extras, row, "cbSize", QStringLiteral("扫描尺寸："));
    row->addStretch();
}

// The order matters: fillLists reads the formats of deviceIndex(), so selectDevice comes first,
// and the signals are connected only after the lists are filled.
void TFormCapture3::started()
{
    if (m_devices.isEmpty()) {
        ShowMessageBox(QStringLiteral("打开【远程审方专用高拍仪(2)】失败！原因：") + QStringLiteral("没有找到设备"),
                       kPromptCaptionColon, mb::Warning);
        noCamera(QStringLiteral("没有找到【远程审方专用高拍仪(2)】。"));
        btSave->setEnabled(false);
        return;
    }
    for (const QCameraDevice &d : m_devices)
        cbDevice->addItem(d.description());
    const int remembered = DefaultIni().readInteger(m_section, QStringLiteral("DeviceIndex3"), 0);
    const int index = remembered >= 0 && remembered < deviceCount() ? remembered : 0;
    cbDevice->setCurrentIndex(index);
    selectDevice(index);
    fillLists();
    connect(cbDevice, &QComboBox::currentIndexChanged, this, [this](int i) {
        selectDevice(i);
        // The resolutions belong to one camera, so they are listed anew before the new video
        // opens.
        fillLists();
        openVideo();
    });
    connect(cbResolution, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (deviceIndex() < 0 || i < 0)
            return;
        // The row number is also the format's index, because fillLists adds one entry per format
        // in the same order. The choice takes effect only if a QCamera exists among the dialog's
        // children.
        const QList<QCameraFormat> formats = m_devices[deviceIndex()].videoFormats();
        if (i < formats.size())
            if (QCamera *camera = findChild<QCamera *>())
                camera->setCameraFormat(formats[i]);
    });
    openVideo();
}

// The blocker lasts to the end of the function, so clearing and refilling does not apply a format
// to the camera. A 1920 x 1080 format reads "1920*1080"; formats that differ only in other
// properties give equal entries, which must not be merged or the row numbers would no longer
// match.
void TFormCapture3::fillLists()
{
    const QSignalBlocker blockResolution(cbResolution);
    cbResolution->clear();
    if (deviceIndex() >= 0)
        for (const QCameraFormat &f : m_devices[deviceIndex()].videoFormats())
            cbResolution->addItem(QStringLiteral("%1*%2").arg(f.resolution().width()).arg(f.resolution().height()));
    cbResolution->setCurrentIndex(cbResolution->count() > 0 ? 0 : -1);
    // A camera knows no paper sizes: the whole picture or a custom cut.
    cbSize->clear();
    cbSize->addItems({QStringLiteral("全部"), QStringLiteral("自定义")});
    cbSize->setCurrentIndex(0);
}

// As in TFormCapture2, the remembered device is left untouched when no camera was found.
void TFormCapture3::done(int result)
{
    if (!m_devices.isEmpty())
        DefaultIni().writeInteger(m_section, QStringLiteral("DeviceIndex3"), cbDevice->currentIndex());
    TCaptureDialog::done(result);
}

} // namespace meddesk
