#pragma once

#include "ui/inventory/StockDocumentWindow.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace meddesk {

// The stocktake "盘点单": the book quantity, the count and the difference of each device or batch
// of one warehouse; lines by hand (the device's only stock row, or the batch or serial chooser),
// generated from the preparation table (btGenerate1) or from the book stock (btGenerate2);
// "全选"/"全撤"; the audit verifies the book quantities while CheckBox_Veryfy is ticked.
class TFormKC_PDD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TFormKC_PDD(QWidget *parent = nullptr);

    // "<2> 根据盘点准备表生成盘点单明细" and "<2> 根据库存帐面数据生成盘点单明细"; false when refused.
    bool btGenerate1Click();
    bool btGenerate2Click();
    // "<1> 登记盘点准备表".
    bool btPdzbbClick();
    // "漏盘器械[&L]".
    bool sbLPSPClick();
    void selectAll(bool selected);

protected:
    void afterLoad(LoadResult result) override;
    void filterGoodsMatches(int row, RowSet &found) override;
    bool acceptGoods(int row, const RowSet &goods) override;
    QString priceNewLine(int row, const RowSet &goods) override;
    void totalsRefreshed() override;
    void afterGoodsFilled(int row, const RowSet &goods) override;
    bool lineValueAccepted(int row, const QString &field, QVariant &value) override;
    void typedTextRefused(int row, const QString &field, const QString &text) override;
    void headerEdited(const QString &column) override;
    bool chooseLineBatch() override;
    bool chooseLineSerials() override;
    bool printAllowed() override;
    bool hotKeyAllowed(DocumentAction action) override;
    void docStateRefreshed() override;
    void readChoices() override;
    void writeChoices() override;

private:
    // The checks before a generation and the preparation table; false after the message.
    bool generationAllowed();
    bool replaceLinesAsked();
    void linesReplaced();
    // The current line of an unaudited document when it holds a device ("器械编码" asked
    // otherwise); -1 when none.
    int editableLineWithGoods();
    // A generation after the checks and the question, with the hourglass; `made` takes its count.
    bool generateLines(const std::function<int()> &generate, int *made = nullptr);
    // The footers of SL and JE: the sums of the selected lines.
    void showSelectedFooters();

    QCheckBox *m_verify = nullptr;
    QCheckBox *m_withNegative = nullptr;
    QComboBox *m_category = nullptr;
    QLineEdit *m_location = nullptr;
    QList<QPushButton *> m_editButtons;
};

} // namespace meddesk
