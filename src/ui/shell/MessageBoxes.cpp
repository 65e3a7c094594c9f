/*
 * Routes the engine's messages and questions into QMessageBox and gives Qt's own texts a Chinese
 * translation. InstallMessageBoxes hands over two callbacks: a lambda for plain messages with a
 * single OK button, and ask() for prompts, which turns the flag word into an icon and buttons and
 * the clicked button back into an id. InstallQtTranslations works apart from them.
 */
#include "ui/shell/MessageBoxes.h"

#include "base/MessageRoutines.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QLocale>
#include <QTranslator>

namespace meddesk {

namespace {

QMessageBox::StandardButton standardButton(int id)
{
    switch (id) {
    case IdOk:
        return QMessageBox::Ok;
    case IdCancel:
        return QMessageBox::Cancel;
    case IdAbort:
        return QMessageBox::Abort;
    case IdRetry:
        return QMessageBox::Retry;
    case IdIgnore:
        return QMessageBox::Ignore;
    case IdYes:
        return QMessageBox::Yes;
    case IdNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon iconOf(int flags)
{
    switch (mb::icon(flags)) {
    case mb::IconError:
        return QMessageBox::Critical;
    case mb::IconQuestion:
        return QMessageBox::Question;
    case mb::IconWarning:
        return QMessageBox::Warning;
    case mb::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The id list from mb::buttonList both creates the buttons and translates the click back, so an id
// needs its own case in standardButton() to be told apart.
int ask(const QString &text, const QString &caption, int flags)
{
    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    const QList<int> ids = mb::buttonList(flags);
    for (int id : ids) {
        QAbstractButton *b = box.addButton(standardButton(id));
        // Abort, Retry and Ignore get no caption here and keep the text Qt gives them.
        if (id == IdYes)
            b->setText(QStringLiteral("是(&Y)"));
        else if (id == IdNo)
            b->setText(QStringLiteral("否(&N)"));
        else if (id == IdCancel)
            b->setText(QStringLiteral("取消"));
        else if (id == IdOk)
            b->setText(QStringLiteral("确定"));
    }
    box.setDefaultButton(standardButton(mb::defaultButton(flags)));
    // Esc and the window's close button count as Cancel, or as No when there is no Cancel: a
    // Yes/No question closed that way answers IdNo.
    if (ids.contains(IdCancel))
        box.setEscapeButton(standardButton(IdCancel));
    else if (ids.contains(IdNo))
        box.setEscapeButton(standardButton(IdNo));
    box.exec();
    for (int id : ids)
        if (box.clickedButton() == box.button(standardButton(id)))
            return id;
    // Reached when no listed button was clicked; first() needs a list that is not empty.
    return ids.contains(IdCancel) ? IdCancel : (ids.contains(IdNo) ? IdNo : ids.first());
}

} // namespace

void InstallMessageBoxes()
{
    setMessageHandler([](MessageKind kind, const QString &caption, const QString &text) {
        const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                       : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                      : QMessageBox::Information;
        QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    });
    setPromptHandler(ask);
}

bool InstallQtTranslations()
{
    // Set only after a successful load, so a failed call can be repeated, while a call after a
    // success does not install a second translator.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    // Dates and month names in Qt's dialogs (the file dialog's list) follow the Chinese locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *translator = new QTranslator(qApp);
    // The default locale has been changed by now and stays changed even when this load fails.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace meddesk
