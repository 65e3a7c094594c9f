#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace meddesk {

class Connection;

// The rows a select gave, each row's values in column order.
using SideRows = QList<QVariantList>;

// A select and its bound values; `read`, when given, runs it on the connection it is handed and
// gives the rows itself (say, summed as they are stepped through), in place of every row read.
struct SideRead {
    QString sql;
    QVariantList params;
    std::function<SideRows(Connection &db, const SideRead &read)> read;
};

// Runs the selects several at once, each on a connection of its own opened with the parameters of
// `db` (at most `width` connections), and hands each one's rows to `take` on the calling thread
// in the selects' order, each as soon as it and those before it are read. Within a transaction
// of `db` (whose changes no other connection sees) and with a width of 1 they run one after
// another on `db` itself. A failed select's error is thrown on the calling thread once the
// other connections have stopped. `start` gives the order the selects start in (the longest
// first shortens the whole), each index once; empty: their own order.
void ReadSideBySide(Connection &db, const QList<SideRead> &reads, int width,
                    const std::function<void(int index, const SideRows &rows)> &take, const QList<int> &start = {});

// The connections a report's reads run on at once: 4, fewer on a machine with fewer cores.
int SideReadWidth();

} // namespace meddesk
