#pragma once

#include "ui/kit/GridModel.h"

namespace meddesk {

// A grid column of the shared dialogs.
inline GridColumn MakeColumn(const QString &field, const QString &caption, int width, bool readOnly = false)
{
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

} // namespace meddesk
