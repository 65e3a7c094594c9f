#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "固定资产分类": the asset categories FA_Type, shown as a modal dialog (CodeTableDialog) from the
// card's "＋" button.
class TFormFA_Type : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormFA_Type(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
