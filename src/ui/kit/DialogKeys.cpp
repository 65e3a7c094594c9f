#include "ui/kit/DialogKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace meddesk {

namespace {

bool movesOn(const QWidget *focus, const QWidget *dialog)
{
    if (!focus || focus->property("Tag").toInt() == 8)
        return false;
    for (const QWidget *w = focus->parentWidget(); w && w != dialog; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return false;
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QComboBox *>(focus)
           || qobject_cast<const QAbstractSpinBox *>(focus) || qobject_cast<const QCheckBox *>(focus);
}

// Sees the Enter a box left unused when it reaches the dialog, before the default button does.
class DialogEnterFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        // The program's own dialogs only: Qt's file, input and message dialogs keep their Enter.
        if (!dialog || !QByteArray(dialog->metaObject()->className()).startsWith("meddesk::")
            || dialog->property(kOwnEnterProperty).toBool())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        QWidget *focus = dialog->focusWidget();
        // A button that leaves Enter unused is pressed by it, not the dialog's default button.
        if (auto *button = qobject_cast<QAbstractButton *>(focus);
            button && !qobject_cast<QCheckBox *>(button) && button->window() == dialog) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        if (!movesOn(focus, dialog) || focus->window() != dialog)
            return false;
        if (QWidget *next = focus->nextInFocusChain(); next && next != focus) {
            // The next control that takes the focus by Tab.
            while (next != focus && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()
                                     || next->window() != dialog))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
};

} // namespace

void InstallDialogEnterKeys()
{
    static DialogEnterFilter *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new DialogEnterFilter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace meddesk
