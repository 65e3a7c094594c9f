#pragma once

#include "barcodes/BarcodeRules.h"
#include "services/LineArithmetic.h"
#include "ui/kit/DocumentDeclaration.h"

#include <QObject>
#include <QString>
#include <QVariant>

class QBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;

namespace meddesk {

class DataGrid;
class DocumentWindow;
class GridModel;
class LineEditorHooks;
class RowSet;

// The line part of a document window: the grid DBGridEh1 over a model that shows the document's
// own lines, cell editing (a typed value goes to the document line, then the shared
// recalculation and the totals), typed goods codes and the goods picker, the barcode box
// Edit_Codebar with the current line's goods name, and the header totals. The model never stores
// a typed value itself; rowChanged tells it which line to show anew.
class DocumentLineEditor : public QObject {
    Q_OBJECT
public:
    DocumentLineEditor(DocumentWindow &window, LineEditorHooks &hooks);

    DataGrid *buildGrid(QWidget *parent);
    // The barcode box (shown where declared) and the goods name of the current line.
    void buildBarcodeRow(QWidget *parent, QBoxLayout *row);

    DataGrid *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    QLineEdit *barcodeBox() const { return m_codebar; }
    LineGuards &guards() { return m_guards; }
    LineSettings settings() const;

    // The model shows the lines again (after lines were added or removed): the cursor goes to
    // `row` (-1: where it was) and `field` (empty: the column it was in).
    void reload(int row = -1, const QString &field = {});
    // One line changed in place.
    void showLine(int row);
    // Every line changed in place (the rows stay): shown anew with the footers.
    void showLines();
    // A closed document: no lines, no goods name.
    void clear();
    void setEditable(bool editable);

    int currentLine() const;
    void focusLine(int row, const QString &field);
    int appendLine();
    bool deleteCurrentLine();
    bool setLineValue(int row, const QString &field, const QVariant &value);
    void recalcLine(int row, const QString &field);
    int fillGoodsLine(int row, const QString &goodsCode, int mode);
    int fillGoodsFromText(int row, const QString &text, int mode);
    bool pickGoods();
    void barcodeEntered();
    void refreshTotals(TotalsMode mode = TotalsMode::Bulk, int row = -1);
    // The picture window of the current line's goods (404, double click).
    bool showGoodsPicture(int row);
    // A key in the grid: Insert and Ctrl+Delete are swallowed, Down on a filled last line
    // appends one. True when taken.
    bool gridKey(QKeyEvent *key);
    // A key the grid takes before the hot keys (F2 on an editable cell opens its editor).
    bool editKey(const QKeyEvent *key) const;
    // What the scan being looked up asks of an outgoing document's stock rows (batch, serial,
    // supervision code): the goods lookup and the window's fill of the line narrow the stock to
    // it; empty outside a scan.
    const StockScanConditions &stockScan() const { return m_scan; }

private:
    bool editFilter(int row, int column, const QVariant &value);
    void noGoodsFound();
    void applyBarcodeRule(const QString &text);
    // The unit-price column can be typed into (a decimal scan goes into it).
    bool priceEditable() const;
    // A long scan on an outgoing document: the code part under the rule's batch and serial, else
    // the device of the stock row the whole text names, else the text as a code.
    void applyOutgoingScan(const QString &text, const RowSet &rule);
    // A long scan looked up as the serial number or supervision code of a stock row of any
    // department: its device with that row's batch, serial and code; else the text as a code.
    void applyStockRowScan(int row, const QString &text);
    // A value stored on a line as it is (no hook, no batch spreading), then the line and totals.
    void storeLineValue(int row, const QString &field, const QVariant &value);
    // The lookup of typed or scanned text; `quiet` shows nothing when no goods match.
    int lookupGoods(int row, const QString &text, int mode, bool quiet);

    DocumentWindow &m_w;
    LineEditorHooks &m_hooks;
    LineGuards m_guards;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    QLineEdit *m_codebar = nullptr;
    QLabel *m_goodsName = nullptr;
    StockScanConditions m_scan;
};

} // namespace meddesk
