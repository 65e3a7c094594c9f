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

// A read-only column of a list dialog with its display format ("YYYY-MM-DD", "0.00", ...).
inline GridColumn ListColumn(const char *field, const char *caption, int width, const QString &format = {})
{
    GridColumn c = MakeColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width, true);
    c.displayFormat = format;
    return c;
}

} // namespace meddesk
