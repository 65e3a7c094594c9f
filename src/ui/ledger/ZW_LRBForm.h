#pragma once

#include "ui/kit/ReportWindow.h"

namespace meddesk {

// The profit statement "利润表" on the report frame with tbDefine "定义[&D]" opening its
// definition dialog; the next run reads the changed definition.
class TFormZW_LRB : public ReportWindow {
    Q_OBJECT
public:
    explicit TFormZW_LRB(Connection *db = nullptr, QWidget *parent = nullptr);
    void tbDefineClick();
    // "编制单位" is the company's name.
    QVariant reportVariable(const QString &name) const override;
};

// The balance sheet "资产负债表" as of one date, with tbDefine and tbSZBL "表栏[&B]".
class TFormZW_ZCFZB : public ReportWindow {
    Q_OBJECT
public:
    explicit TFormZW_ZCFZB(Connection *db = nullptr, QWidget *parent = nullptr);
    void tbDefineClick();
    QVariant reportVariable(const QString &name) const override;
};

} // namespace meddesk
