#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;
class DataGrid;

// The find dialog "搜索器械" over the line grid of a document or a stocktake: moves the grid's
// current row to the next line of a device (SPBM); in stocktake mode (1) the counted quantity
// SPSL of the found line can be typed at once.
class TFormSearchSP : public QDialog {
    Q_OBJECT
public:
    TFormSearchSP(QWidget *owner, Connection &db, int mode, DataGrid *lines);
    static TFormSearchSP *CreateForData(QWidget *owner, Connection &db, int mode, DataGrid *lines)
    {
        return new TFormSearchSP(owner, db, mode, lines);
    }
    QLineEdit *deviceBox() const { return m_device; }
    QLineEdit *quantityBox() const { return m_quantity; }
    QLabel *nameLabel() const { return m_name; }
    QString deviceCode() const { return m_code; }
    // Leaving the device box with a text.
    void lookUp();
    // The ellipsis button: the device picker in single choice.
    void chooseDevice();
    // "从开始处搜索[&S]" / "搜索下一处[&N]".
    void search();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void take(const QString &code, const QString &name);
    int findLine(int from) const;
    void bindQuantity(int row);
    void setStartMode(bool start);

    Connection &m_db;
    int m_mode;
    DataGrid *m_lines;
    QLineEdit *m_device;
    QLabel *m_name;
    QLineEdit *m_quantity = nullptr;
    QPushButton *m_search;
    QString m_code;
    bool m_fromStart = true;
    int m_boundRow = -1;
};

} // namespace meddesk
