#pragma once

#include "pictures/DevicePictures.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;

namespace meddesk {

class Connection;

// "器械图片(例)": the five picture slots of one device. A user with the other right SPTZ takes,
// chooses and deletes pictures; anyone opens the device's accessory folder. Pictures are kept
// in SP_PIC by Public/FS (in the database or as files).
class TFormShowPicture : public QDialog {
    Q_OBJECT
public:
    // The window for a device, sized as remembered (at least 600 by 400) and centred on the
    // owner's window; with a department the caption shows the device's stock there.
    static std::unique_ptr<TFormShowPicture> CreateForSP(QWidget *owner, const QString &dept, const QString &device,
                                                         Connection *db = nullptr);

    int selectedSlot() const { return m_slot; }
    void selectSlot(int slot);
    const DevicePictures &pictures() const { return *m_pictures; }
    // The picture shown (null when the panel reads "无图片(例)").
    QImage shownPicture() const;

    void capturePicture();
    void choosePicture();
    void deletePicture();
    void openAccessories();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    TFormShowPicture(QWidget *owner, Connection &db, const QString &dept, const QString &device);
    bool denied();
    void recolour();
    void showSlot();
    void keepFile(const QString &path);

    Connection &m_db;
    QString m_device;
    std::unique_ptr<DevicePictures> m_pictures;
    int m_slot = 1;
    bool m_resized = false;
    bool m_activated = false;
    QImage m_shown;
    std::array<QRadioButton *, kDevicePictureSlots> m_radios{};
    QLabel *m_image;
    QPushButton *btChoice, *btDelete, *btAccessory, *btCapture, *btExit;
};

} // namespace meddesk
