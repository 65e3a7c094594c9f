#pragma once

#include "base/RowSet.h"

#include <QDate>
#include <QString>

#include <QList>
#include <QVariant>

#include <optional>
#include <utility>

namespace meddesk {

class Connection;

// The stock batches a maintenance plan or record takes its lines from: the department's stock
// rows (KC_KCDTB) with a quantity above 0, joined to their device, in the order category, device,
// expiry, batch. A batch held in several stock rows gives several lines.

struct StockLineConditions {
    QString device;                 // one device (a typed or picked line); empty: any
    QString category;               // the device's category starts with it; empty or "%": any
    bool keyVarieties = false;      // a key variety of the department (GSP_ZDYHPZ)
    bool splitParts = false;        // the part of a split definition (SP_SPLIT.SPLIT_SPBM)
    std::optional<int> expiryDays;  // whole days from today to the expiry between 0 and this
    std::optional<int> stockDays;   // whole days from the stock-in date to today above this
    bool skipMarked = false;        // leave out devices marked "*" (BJ), as the record does
};

// A ticked day box's value: false (stop silently) when ticked and not an integer.
bool StockLineDays(bool ticked, const QString &text, std::optional<int> &days);

// SPBM, SPMC, XHGG, CLMC, ZCZH, SCCJ, JLDW of the device and SCPH, SCRQ, RKRQ, YXQZ, GHQY (the
// stock row's supplier DWMC), KCSL of the stock row. `today` is the database's date; day counts
// are whole days (the time of day does not count) alike on both kinds.
RowSet StockBatchLines(Connection &db, const QString &dept, const StockLineConditions &conditions, const QDate &today);

// Lines from stock rows: each row fills the current line while it holds no device (SPBM), else a
// line is appended (its XH, where the lines have one, the new count); the columns the two share
// are copied and `defaults` set. The first line filled, -1 without rows.
int FillStockLines(RowSet &lines, int current, const RowSet &stock,
                   const QList<std::pair<QString, QVariant>> &defaults = {});

// The devices in use a typed line text finds (barcode or code equal, pinyin containing it), each
// with KCSL, the department's total stock; by category and code.
RowSet FindStockLineDevices(Connection &db, const QString &dept, const QString &text);

} // namespace meddesk
