#pragma once

#include "base/RowSet.h"

#include <QString>

namespace meddesk {

class Connection;

// The two print lists an operator keeps: barcode labels (SP_TMDY, kind "SPTM") and price tags
// (SP_JQDY, kind "SPJQ").
enum class LabelList { Barcodes, PriceTags };
QString LabelTable(LabelList list);
QString LabelKind(LabelList list);

// The operator's list, by XH.
RowSet OpenLabelList(Connection &db, LabelList list, const QString &userCode);

// The device's total stock in a department (its code as a prefix).
long long DeviceStockInDept(Connection &db, const QString &deviceCode, const QString &dept);

// Fills a list row from a BM_SP row: SPBM, SPMC, XHGG, CLMC, SCCJ, ZCZH, JLDW, PFJ, LSJ (and SPTM for
// labels), SL as given.
void FillLabelLine(RowSet &lines, int row, LabelList list, const RowSet &device, int deviceRow, long long quantity);

// Labels from stock: the devices with stock rows in the department, SL their total stock; with
// `onlyInternal` those without a barcode or with an internal one ("20…"); of the category
// unless it is "%"; by LB, BM.
RowSet LabelsFromStock(Connection &db, const QString &dept, const QString &category, bool onlyInternal);
// Price tags from the devices in use of the category; with `inStock` only those with stock in
// the department; SL 1.
RowSet PriceTagsFromStock(Connection &db, const QString &dept, const QString &category, bool inStock);
// The stock-in lines marked "T", in XH order, with the device's current data; SL the line's
// quantity as a whole number.
RowSet LabelsFromStockIn(Connection &db, const QString &stockInNumber);

// The stock-in lines of the selection dialog (with the device's barcode TM); empty FLAGs read "F".
RowSet OpenStockInForLabels(Connection &db, const QString &stockInNumber);
// Writes the lines' FLAG back in one transaction; throws DbError.
void SaveStockInLabelFlags(Connection &db, const QString &stockInNumber, const RowSet &lines);

// Replaces the operator's list with the rows in their order (XH 1, 2, …, ID the operator) in one
// transaction; throws DbError.
void SaveLabelList(Connection &db, LabelList list, const QString &userCode, RowSet &lines);
void DeleteLabelList(Connection &db, LabelList list, const QString &userCode);

// One row per label to print: SL copies of each line with SL above 0.
RowSet LabelPrintRows(const RowSet &lines);

} // namespace meddesk
