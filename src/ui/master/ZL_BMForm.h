#pragma once

#include "ui/kit/CodeTableForm.h"

namespace meddesk {

// "部门资料": the departments BM_BM by levels, with the department-type rules. A "科室" node
// shows no list.
class TFormZL_BM : public CodeTableForm {
    Q_OBJECT
public:
    explicit TFormZL_BM(Connection *db = nullptr, QWidget *parent = nullptr);
    QString nodeType() const { return m_nodeType; }

protected:
    bool listClosed() const override;
    void nodeChanged() override;
    CodeCheckScope checkScope() const override;
    void initNewRow(RowSet &rows, int row) override;

private:
    QString m_nodeType = QStringLiteral("*");
};

} // namespace meddesk
