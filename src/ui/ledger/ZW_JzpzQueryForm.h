#pragma once

#include "services/PrintFormatResolver.h"
#include "services/PrintVariables.h"
#include "ui/kit/ReportWindow.h"

#include <functional>

class QButtonGroup;
class QComboBox;

namespace meddesk {

// The voucher query "凭证查询" on the report frame: "凭证字：" ComboBox1 and RadioGroup1 "凭证状态"
// narrow the list; the ellipsis of the ID column opens the voucher, a double click its source
// document; tbPrint prints voucher by voucher from the current row with the "JZPZ" document
// format, asking "继续打印下一张凭证吗?" before each further one.
class TFormZW_JzpzQuery : public ReportWindow {
    Q_OBJECT
public:
    explicit TFormZW_JzpzQuery(Connection *db = nullptr, QWidget *parent = nullptr);

    void tbPrintClick();
    void tbPrintFormatClick();
    void LoadPrintFormat();
    // The ellipsis of the ID column on a row of the grid.
    void openVoucher(int row);

    // What prints one voucher: PrintDocument by default; tests count the vouchers instead.
    using VoucherPrintCall = std::function<bool(QWidget *parent, Connection &db, const ResolvedPrintFormat &format,
                                                const RowSet &header, const RowSet &lines, const Decimal &total,
                                                const PrintContext &ctx)>;
    static VoucherPrintCall setVoucherPrint(VoucherPrintCall call);
    const ResolvedPrintFormat &voucherFormat() const { return m_voucherFormat; }

protected:
    void addOwnRequest(ReportRequest &r) const override;
    void afterRun() override;
    QString reportTitle() const override;

private:
    QComboBox *m_word = nullptr;
    QButtonGroup *m_state = nullptr;
    ResolvedPrintFormat m_voucherFormat;
};

} // namespace meddesk
