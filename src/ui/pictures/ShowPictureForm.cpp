/*
 * Shows the pictures of one device, one numbered slot at a time, and lets the user choose,
 * photograph or delete them. selectSlot sets m_slot, which the editing methods work on through
 * m_pictures, as blob data or as file names depending on the login's PictureStorage. Each edit
 * first asks denied(), and after a change recolour and showSlot bring the radio buttons and the
 * image up to date. m_shown keeps the loaded picture unscaled, so the label can be redrawn at any
 * window size.
 */
#include "ui/pictures/ShowPictureForm.h"

#include "base/IniFile.h"
#include "base/MessageRoutines.h"
#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "context/Rights.h"
#include "services/FailureReason.h"
#include "sql/Connection.h"
#include "ui/pictures/Capture.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace meddesk {

namespace {

const QString kSection = QStringLiteral("FormShowPicture");
const QString kNoPicture = QStringLiteral("无图片(例)");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The data as JPEG: a JPEG file's own bytes, any other picture encoded anew; empty for data
// that is no picture.
QByteArray asJpeg(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is asked before read(), which moves the device on past the image data.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // A JPEG is fully decoded as a check but returned byte for byte, which avoids a second lossy
    // encoding; a PNG, for example, goes through PictureJpeg.
    return format == "jpeg" || format == "jpg" ? data : PictureJpeg(image);
}

} // namespace

// A null db means the account connection; if that is missing too, std::logic_error is thrown. The
// form keeps a reference, so the connection must outlive it.
std::unique_ptr<TFormShowPicture> TFormShowPicture::CreateForSP(QWidget *owner, const QString &dept,
                                                                const QString &device, Connection *db)
{
    if (!db)
        db = AccountConnection();
    if (!db)
        throw std::logic_error("no account connection");
    std::unique_ptr<TFormShowPicture> form(new TFormShowPicture(owner, *db, dept, device));
    return form;
}

TFormShowPicture::TFormShowPicture(QWidget *owner, Connection &db, const QString &dept, const QString &device)
    : QDialog(owner), m_db(db), m_device(device)
{
    setObjectName(QStringLiteral("FormShowPicture"));
    Decimal stock;
    // An empty dept skips the stock lookup, and the caption is told that there is no stock to
    // show.
    if (!dept.isEmpty()) {
        try {
            stock = DevicePicturesStock(db, dept, device);
        } catch (const DbError &) {
            // a lookup: no stock shown
        }
    }
    setWindowTitle(DevicePicturesCaption(!dept.isEmpty(), stock, CurrentLogin().QtyDecimals));

    auto *radios = new QHBoxLayout;
    for (int slot = 1; slot <= kDevicePictureSlots; ++slot) {
        auto *r = new QRadioButton(QStringLiteral("图片%1").arg(slot), this);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(slot));
        // clicked comes from the user only, so the setChecked in selectSlot does not call
        // selectSlot again. Slots count from 1 and m_radios from 0.
        connect(r, &QRadioButton::clicked, this, [this, slot] { selectSlot(slot); });
        m_radios[slot - 1] = r;
        radios->addWidget(r);
    }
    radios->addStretch();

    m_image = new QLabel(kNoPicture, this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setScaledContents(false);
    // Keeps a large pixmap from setting the smallest size of the window.
    m_image->setMinimumSize(1, 1);
    m_image->setFrameShape(QFrame::StyledPanel);

    btChoice = button(this, "btChoice", QStringLiteral("选择图片[&C]"));
    btDelete = button(this, "btDelete", QStringLiteral("删除图片[&D]"));
    btAccessory = button(this, "btAccessory", QStringLiteral("器械附件[&A]"));
    btCapture = button(this, "btCapture", QStringLiteral("拍摄图片[&F]"));
    btExit = button(this, "btExit", QStringLiteral("退出[&E]"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btChoice, btDelete, btAccessory, btCapture, btExit})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(radios);
    layout->addWidget(m_image, 1);
    layout->addLayout(buttons);

    connect(btChoice, &QPushButton::clicked, this, &TFormShowPicture::choosePicture);
    connect(btDelete, &QPushButton::clicked, this, &TFormShowPicture::deletePicture);
    connect(btAccessory, &QPushButton::clicked, this, &TFormShowPicture::openAccessories);
    connect(btCapture, &QPushButton::clicked, this, &TFormShowPicture::capturePicture);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    // The stored size has a floor of 600 x 400: a missing width reads as 0 and gives 600, a stored
    // 850 stays 850.
    const int width = std::max(DefaultIni().readInteger(kSection, QStringLiteral("width"), 0), 600);
    const int height = std::max(DefaultIni().readInteger(kSection, QStringLiteral("height"), 0), 400);
    resize(width, height);
    // The window is centred over the owner's window, or on the primary screen when there is no
    // owner.
    QRect around;
    if (owner && owner->window())
        around = owner->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    move(around.isValid() ? around.center() - QPoint(width / 2, height / 2) : QPoint(0, 0));

    // Comes last because selectSlot needs m_pictures, the radio buttons and the image label.
    m_pictures = std::make_unique<DevicePictures>(db, device, CurrentLogin().PictureStorage);
    selectSlot(1);
}

QImage TFormShowPicture::shownPicture() const
{
    return m_shown;
}

// Slots holding a picture turn blue; the others are set back to the dialog's own text colour, so a
// deleted picture loses its mark.
void TFormShowPicture::recolour()
{
    const QColor normal = palette().color(QPalette::WindowText);
    for (int slot = 1; slot <= kDevicePictureSlots; ++slot) {
        QPalette p = m_radios[slot - 1]->palette();
        p.setColor(QPalette::WindowText, m_pictures->hasPicture(slot) ? QColor(Qt::blue) : normal);
        m_radios[slot - 1]->setPalette(p);
    }
}

void TFormShowPicture::selectSlot(int slot)
{
    if (slot < 1 || slot > kDevicePictureSlots)
        return;
    m_slot = slot;
    m_radios[slot - 1]->setChecked(true);
    recolour();
    showSlot();
}

void TFormShowPicture::showSlot()
{
    // Cleared first, so a failed read or data that is no picture shows the no-picture text and not
    // the previous slot's image.
    m_shown = QImage();
    try {
        const QByteArray data = m_pictures->picture(m_slot);
        if (!data.isEmpty())
            m_shown = QImage::fromData(data);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
    }
    if (m_shown.isNull()) {
        m_image->setPixmap(QPixmap());
        m_image->setText(kNoPicture);
        return;
    }
    m_image->setPixmap(QPixmap::fromImage(
        m_shown.scaled(m_image->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// A right that cannot be read counts as denied: the error is shown and the caller simply returns.
bool TFormShowPicture::denied()
{
    try {
        return IsRightDenied(CurrentLogin(), QStringLiteral("SPTZ"), RightNotice::Warn, &m_db);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return true;
    }
}

// Stores the name AdoptPictureFile returns, not the path passed in; an empty name means the copy
// failed and the record stays unchanged. A DbError from storeFileName passes on to TCapture::store
// or choosePicture, which shows it.
void TFormShowPicture::keepFile(const QString &path)
{
    const QString kept = AdoptPictureFile(m_db.kind(), path, m_device, m_slot);
    if (kept.isEmpty()) {
        ShowMessageBox(QStringLiteral("保存失败！原因：不能复制文件到[%1]").arg(PictureFolder()), kPromptCaptionColon,
                       mb::Warning);
        return;
    }
    m_pictures->storeFileName(m_slot, kept);
}

void TFormShowPicture::capturePicture()
{
    if (denied())
        return;
    PictureTarget target;
    target.proposedName = DefaultPictureFileName(m_device, m_slot);
    // Column and writeNow are ignored because m_slot already says where the picture goes.
    target.storeData = [this](const QString &, const QByteArray &jpeg, bool) { m_pictures->storeData(m_slot, jpeg); };
    target.storeFile = [this](const QString &path) { keepFile(path); };
    // The call returns after the dialog has closed, so the result can be dropped at once. The
    // refresh below runs whether or not a photo was stored.
    TCapture::CreateAndCapture(this, QString(), m_pictures->storage(), std::move(target));
    recolour();
    showSlot();
}

void TFormShowPicture::choosePicture()
{
    if (denied())
        return;
    const QString file = ChoosePictureToOpen(this);
    if (file.isEmpty())
        return;
    QFile in(file);
    // The file must decode as a picture in both storage modes. In file mode the bytes serve only
    // as this check, and the chosen file itself goes to keepFile.
    const QByteArray jpeg = in.open(QIODevice::ReadOnly) ? asJpeg(in.readAll()) : QByteArray();
    if (jpeg.isEmpty()) {
        ShowMessageBox(QStringLiteral("文件[%1]不是可以读取的图片！").arg(file), kPromptCaptionColon, mb::Warning);
        return;
    }
    try {
        if (m_pictures->storage() == kPictureAsFile)
            keepFile(file);
        else
            m_pictures->storeData(m_slot, jpeg);
    } catch (const DbError &e) {
        ShowErrorBox(QStringLiteral("保存失败！"), e.message());
    }
    recolour();
    showSlot();
}

void TFormShowPicture::deletePicture()
{
    if (denied())
        return;
    // An empty slot ends here, before the user is asked to confirm.
    if (!m_pictures->hasPicture(m_slot))
        return;
    if (ShowMessageBox(QStringLiteral("您确信要删除该图片吗?"), kPromptCaptionColon, mb::Question) != IdYes)
        return;
    try {
        m_pictures->remove(m_slot);
    } catch (const DbError &e) {
        ShowMessageBox(FailureText(e), kPromptCaptionColon, mb::Warning);
        return;
    }
    // Moves to the slot before the deleted one, so 3 leads to 2, while 1 stays at 1; selectSlot
    // also refreshes the colours and the image.
    selectSlot(m_slot == 1 ? 1 : m_slot - 1);
}

void TFormShowPicture::openAccessories()
{
    const QString folder = AccessoryFolder(m_device);
    // Creates the folder when it is missing, so that the desktop has something to open.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void TFormShowPicture::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Resizes before the first activation come from setting up the window and do not count as the
    // user's.
    if (m_activated)
        m_resized = true;
    // Scaling starts from m_shown and not from the current pixmap, so repeated resizing does not
    // degrade the image.
    if (!m_shown.isNull())
        m_image->setPixmap(QPixmap::fromImage(
            m_shown.scaled(m_image->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFormShowPicture::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event also arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_activated = true;
    }
}

void TFormShowPicture::done(int result)
{
    // A window that was only opened and closed leaves the stored size as it was.
    if (m_resized) {
        DefaultIni().writeInteger(kSection, QStringLiteral("width"), width());
        DefaultIni().writeInteger(kSection, QStringLiteral("height"), height());
    }
    QDialog::done(result);
}

} // namespace meddesk
