#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "拼音首字": the initials GG_HZ of characters outside the built-in mapping, shown as a modal
// dialog (CodeTableDialog). Rows are saved without checks.
class TFormZL_PY : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_PY(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
