#pragma once

#include "services/HotKeys.h"
#include "ui/kit/DocumentActions.h"

#include <QObject>

class QKeyEvent;

namespace meddesk {

class DocumentWindow;
class HotKeyHooks;

// The hot keys of a document window: the kind's key list (GG_KEY_HOT), the action of a key and
// running an action on the window's parts. FocusNumber, PrintFormatSetup, PriorDocument and
// NextDocument run always; GoodsPicture, SearchGoods and CancelAudit need an open document; the
// rest an open, unaudited one. An action the map has no control for goes to ownHotKeyAction.
class DocumentHotKeyMap : public QObject {
    Q_OBJECT
public:
    DocumentHotKeyMap(DocumentWindow &window, HotKeyHooks &hooks);

    void reload();
    const HotKeyList &keys() const { return m_keys; }
    // tbHotKey: the definition dialog of the kind's keys.
    void define();
    // The action of a key press (None when it is no hot key); the last one is kept in HotKeyAction.
    DocumentAction actionOf(const QKeyEvent *key) const;
    bool run(DocumentAction action);

private:
    QString hotKeyKind() const;

    DocumentWindow &m_w;
    HotKeyHooks &m_hooks;
    HotKeyList m_keys;
};

} // namespace meddesk
