#pragma once

#include <QDialog>
#include <QPixmap>

class QIODevice;
class QLabel;

namespace meddesk {

// A JPEG picture stretched to a window whose size is remembered in Default.ini (section
// "FormShowPic", keys width and height), at least 512 by 445.
class TFormShowPic : public QDialog {
    Q_OBJECT
public:
    // The picture is read from the start of the stream.
    TFormShowPic(QWidget *owner, QIODevice &stream);
    const QPixmap &picture() const { return m_picture; }
    void done(int result) override;

private:
    QPixmap m_picture;
    QLabel *m_view;
};

} // namespace meddesk
