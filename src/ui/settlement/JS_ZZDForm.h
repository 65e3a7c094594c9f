#pragma once

#include "ui/settlement/MoneyDocumentWindow.h"

namespace meddesk {

// The cash transfer "取现、存款、转帐单": money moved from a paying to a receiving cash or bank
// account. The one settlement window shown as a modal dialog, outside the MDI area; a header
// without lines.
class TFormJS_ZZD : public MoneyDocumentWindow {
    Q_OBJECT
public:
    explicit TFormJS_ZZD(QWidget *owner = nullptr);

    // The dialog on a document number (loaded), or on a new document when the number is empty.
    static TFormJS_ZZD *CreateForDJ(QWidget *owner, const QString &number);
    // Shows the dialog modally until it closes, then frees it.
    static void showModally(TFormJS_ZZD *dialog);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool ownHotKeyAction(DocumentAction action) override;
};

} // namespace meddesk
