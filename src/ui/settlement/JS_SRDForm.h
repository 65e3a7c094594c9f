#pragma once

#include "ui/settlement/MoneyDocumentWindow.h"

namespace meddesk {

// The income "收入单" and its twin the expense "支出单": items of the chart of accounts with their
// amounts, part paid now through one settlement method, the open rest owed by or to the partner.
class TFormJS_SRD : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFormJS_SRD(QWidget *parent = nullptr);

protected:
    TFormJS_SRD(const QString &kind, QWidget *parent);
};

class TFormJS_ZCD : public TFormJS_SRD {
    Q_OBJECT
public:
    explicit TFormJS_ZCD(QWidget *parent = nullptr);
};

} // namespace meddesk
