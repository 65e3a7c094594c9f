/*
 * Shows a JPEG from a stream in a window that keeps its size between uses. The constructor decodes
 * the picture, takes the stored size through PictureWindowSize and centres the window; done()
 * writes the size back when the dialog closes.
 */
#include "ui/kit/ShowPicForm.h"

#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "services/SmallDialogs.h"

#include <QGuiApplication>
#include <QIODevice>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace meddesk {

namespace {
const QString kSection = QStringLiteral("FormShowPic");
}

TFormShowPic::TFormShowPic(QWidget *owner, QIODevice &stream) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormShowPic"));
    setWindowTitle(QStringLiteral("图像"));
    if (stream.isOpen() || stream.open(QIODevice::ReadOnly)) {
        // The stream may arrive open and already partly read, so reading restarts at the
        // beginning.
        stream.seek(0);
        m_picture.loadFromData(stream.readAll(), "JPG");
    }
    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("Image1"));
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setScaledContents(true);
    m_view->setPixmap(m_picture);
    // Without this the label would not let the window shrink below the picture's own size.
    m_view->setMinimumSize(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    const QSize size = PictureWindowSize(DefaultIni().readInteger(kSection, QStringLiteral("width")),
                                         DefaultIni().readInteger(kSection, QStringLiteral("height")));
    resize(size);
    QRect around;
    if (owner && owner->window())
        around = owner->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    // Half the size is taken off the centre: 512 by 445 puts the corner 256 left of it and 222
    // above.
    if (around.isValid())
        move(around.center() - QPoint(size.width() / 2, size.height() / 2));
}

void TFormShowPic::done(int result)
{
    DefaultIni().writeInteger(kSection, QStringLiteral("width"), width());
    DefaultIni().writeInteger(kSection, QStringLiteral("height"), height());
    QDialog::done(result);
}

} // namespace meddesk
