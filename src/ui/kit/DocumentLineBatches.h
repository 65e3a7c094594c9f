#pragma once

#include <QObject>
#include <QString>

namespace meddesk {

class DocumentWindow;
class LineBatchHooks;

// The batches and serial numbers of a document window's lines: a typed quantity of an outgoing
// batch-costed line spread over its batches (TakeStockBatches), the batch picker (403) of an
// outgoing line, the serial-number dialog (405: entry on incoming, choice on outgoing lines) and
// the stock distribution of the line's goods (410).
class DocumentLineBatches : public QObject {
    Q_OBJECT
public:
    DocumentLineBatches(DocumentWindow &window, LineBatchHooks &hooks);

    bool takeBatches(int row, const QString &quantityText);
    bool chooseBatch();
    bool chooseSerials();
    bool showStockDistribution();
    // The warehouse of an outgoing line's stock: the line's CKBM where lines carry the warehouse,
    // else the header's.
    QString defaultStockWarehouse(int row) const;

private:
    // The current line holds goods ("请先填写[器械编码]！" and the code cell otherwise).
    bool lineHasGoods(int row);

    DocumentWindow &m_w;
    LineBatchHooks &m_hooks;
};

} // namespace meddesk
