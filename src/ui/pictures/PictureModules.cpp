/*
 * Lets the goodsPicture opener show the picture window modally for a device.
 */
#include "ui/pictures/PictureModules.h"

#include "context/LoginContext.h"
#include "ui/kit/PickerOpeners.h"
#include "ui/pictures/ShowPictureForm.h"

#include <QApplication>

namespace meddesk {

void RegisterPictureModules()
{
    Pickers().goodsPicture = [](const QString &device, const QString &dept) {
        // Tested on each call, since CreateForSP throws std::logic_error without an account
        // connection.
        if (device.isEmpty() || !AccountConnection())
            return;
        std::unique_ptr<TFormShowPicture> form =
            TFormShowPicture::CreateForSP(QApplication::activeWindow(), dept, device);
        form->exec();
    };
}

} // namespace meddesk
