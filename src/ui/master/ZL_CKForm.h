#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "仓库资料": the warehouses BM_CK below the departments of the user's department scope.
class TFormZL_CK : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_CK(Connection *db = nullptr, QWidget *parent = nullptr);

protected:
    bool canAddRow() override;
    void initNewRow(RowSet &rows, int row) override;
    void loadTree() override;
    void expandNode(bool reload) override;
};

} // namespace meddesk
