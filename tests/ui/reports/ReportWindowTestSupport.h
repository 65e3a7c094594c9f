#pragma once

// What the report window tests share: a window opened from its menu item, a tool button
// clicked by name, a grid column as its texts.
#include "ui/kit/GridModel.h"
#include "ui/shell/MainForm.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace meddesk::uitest {

template <class W> W *OpenFromMenu(TFormMain &main, const char *item)
{
    main.ItemClick(QString::fromLatin1(item), main.menuItem(QString::fromLatin1(item)));
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
    return sub ? qobject_cast<W *>(sub->widget()) : nullptr;
}

inline void Click(QWidget &w, const char *name)
{
    auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

inline QStringList Column(const GridModel &m, const char *field)
{
    QStringList out;
    const int c = m.columnOf(QString::fromLatin1(field));
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.displayText(r, c);
    return out;
}

} // namespace meddesk::uitest
