/*
 * Declares the "GSP" registry window, which adds only a constructor to the behaviour of
 * TFormPrintFormatBase.
 */
#pragma once

#include "ui/accounts/PrintFormatRegistryForm.h"

namespace meddesk {

// "GSP报表打印格式设置 ( 全局打印格式 )"
class TFormPrintFormat_GSP : public TFormPrintFormatBase {
    Q_OBJECT
public:
    explicit TFormPrintFormat_GSP(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
