#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "经营范围": the business scopes BM_JYFW, shown as a modal dialog (CodeTableDialog).
class TFormZL_Jyfw : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_Jyfw(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
