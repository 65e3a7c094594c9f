#pragma once

#include "services/PrintFormatResolver.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace meddesk {

class Connection;

// The print-format chooser of one document kind, report or GSP record: the format file, the
// preview flag and, for the document kinds that have them, rows per page and copies. A user's
// choice is kept in PrintFormat.ini on this computer; the administrator's goes into the
// registry with the file itself, for every user who prints with global formats.
class TFormPrintFormat_ALL : public QDialog {
    Q_OBJECT
public:
    TFormPrintFormat_ALL(Connection &db, const QString &registry, const QString &key, const PrintUser &user,
                         QWidget *parent = nullptr);

    // "浏览[&B]": a file chosen in the custom folder.
    void btBrowseClick();
    // "设计[&D]": the editor of the named file.
    void btDesignClick();
    void btExitClick();

    const PrintFormatSettings &settings() const { return m_settings; }
    // The values of the boxes.
    PrintFormatSettings settingsShown() const;

    // How the editors open (tests put their own).
    using Designer = std::function<void(QWidget *parent, const QString &path, bool receipt)>;
    void setDesigner(Designer designer) { m_designer = std::move(designer); }

protected:
    // Closing keeps the choice, however the dialog closes.
    void done(int result) override;

private:
    Connection &m_db;
    PrintFormatSettings m_settings;
    Designer m_designer;
    bool m_saved = false;
    QLabel *m_rootPath = nullptr;
    QLineEdit *m_fileName = nullptr;
    QCheckBox *m_preview = nullptr;
    QLabel *m_rowsLabel = nullptr;
    QLineEdit *m_rows = nullptr;
    QLabel *m_copiesLabel = nullptr;
    QLineEdit *m_copies = nullptr;
};

// ShowPrintFormatSetup (registry kind "DJ", "BB" or "GSP", key): opens the chooser, unless the
// user (not the administrator) is set to global formats for that kind of format, who is told
// so (caption "提示") instead. False when refused.
bool ShowPrintFormatSetup(QWidget *parent, Connection &db, const QString &registry, const QString &key,
                          const PrintUser &user);

} // namespace meddesk
