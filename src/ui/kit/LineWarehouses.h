#pragma once

#include <QString>
#include <QVariant>

namespace meddesk {

class DocumentWindow;

// The warehouse of each line of a document whose lines carry their own (CKBM, CKMC): the
// department's single default warehouse, else the device's storage condition's, else the one
// last chosen on a line; the warehouse columns hidden while the department has a single default
// warehouse and the document is unaudited.
class LineWarehouses {
public:
    explicit LineWarehouses(DocumentWindow &window) : m_window(window) {}

    // A line just filled with a device (its CCTJ read for the storage condition).
    void assign(int row);
    // The department changed: the last chosen warehouse forgotten, every device line reassigned.
    void departmentChanged();
    void showColumns();
    // A typed warehouse code: an active warehouse of the stock department, else the picker;
    // false when none was chosen. The value becomes the code and the line takes the name.
    bool choose(int row, const QString &typed, QVariant &value);
    void forget() { m_code.clear(), m_name.clear(); }

private:
    DocumentWindow &m_window;
    QString m_code; // the warehouse last chosen on a line
    QString m_name;
};

} // namespace meddesk
