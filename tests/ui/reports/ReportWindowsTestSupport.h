#pragma once

// What the report window tests share: the demonstration account set logged in as the
// administrator on a working date with every module registered, a result column's texts and a
// double click on a grid cell, a window opened from its menu item, a tool button clicked by name.
#include "ui/shell/MainWindowTestSupport.h"

#include "context/Rights.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"
#include "ui/kit/GridRoutines.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/Modules.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace meddesk::uitest {

inline bool OpenReportsOnDemo(TFormDM &dm, const QDate &workingDate)
{
    if (!LogInDemo(dm, QStringLiteral("admin"), QStringLiteral("794")))
        return false;
    CurrentLogin().WorkingDate = workingDate;
    SetGridContext({AccountConnection(), CurrentLogin().UserCode, [] { return CurrentLogin().HideCost; },
                    [](QWidget *, const QString &right) { return IsRightDenied(CurrentLogin(), right, RightNotice::Silent); }});
    RegisterModules();
    return true;
}

inline QStringList Column(const GridModel &m, const char *field)
{
    QStringList out;
    const int c = m.columnOf(QString::fromLatin1(field));
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.displayText(r, c);
    return out;
}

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

inline void DoubleClickCell(DataGrid *grid, int row, int column)
{
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCoreApplication::processEvents();
}

} // namespace meddesk::uitest
