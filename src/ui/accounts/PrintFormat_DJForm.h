/*
 * Declares the "DJ" registry window, which adds only a constructor to the behaviour of
 * TFormPrintFormatBase.
 */
#pragma once

#include "ui/accounts/PrintFormatRegistryForm.h"

namespace meddesk {

// "单据打印格式设置 ( 全局打印格式 )"
class TFormPrintFormat_DJ : public TFormPrintFormatBase {
    Q_OBJECT
public:
    explicit TFormPrintFormat_DJ(Connection *db = nullptr, QWidget *parent = nullptr);
};

} // namespace meddesk
