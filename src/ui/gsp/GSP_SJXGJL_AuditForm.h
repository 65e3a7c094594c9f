#pragma once

#include "ui/kit/RegisterListWindow.h"

class QPushButton;

namespace meddesk {

struct LoginContext;

// The approval window "数据修改审批": the pending requests of the date range and department,
// listed as it opens, with 同意(&Y) and 不同意(&N) beside the log's tool bar.
class TFormGSP_SJXGJL_Audit : public RegisterListWindow {
    Q_OBJECT
public:
    explicit TFormGSP_SJXGJL_Audit(Connection *db = nullptr, QWidget *parent = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();

private:
    // Asks, applies the opinion to the current request and lists again; a refusal stays pending.
    void decide(const QString &question, void (*apply)(Connection &, LoginContext &, long long));
};

} // namespace meddesk
