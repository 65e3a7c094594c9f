#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "地区资料": the regions BM_DQ by levels, three digits per level.
class TFormZL_DQ : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_DQ(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
