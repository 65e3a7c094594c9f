#pragma once

#include "services/Receipt.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace meddesk {

// The receipt-format editor ("小票打印格式设计"): the port, blank lines before the header and
// after the footer, paper cut and cash drawer, and the header, body and footer templates, one
// per line.
class TFormSetupXPFormat : public QDialog {
    Q_OBJECT
public:
    // The caller shows it modally and frees it.
    static TFormSetupXPFormat *CreateForFile(QWidget *owner, const QString &path);
    TFormSetupXPFormat(const QString &path, QWidget *parent = nullptr);

    // Fills the controls from the file.
    void ShowFile();
    // Writes the file; "保存成功！".
    bool tbSaveClick();
    void tbExitClick();

    ReceiptFormat formatShown() const;

private:
    QString m_path;
    QComboBox *m_port = nullptr;
    QLineEdit *m_before = nullptr;
    QLineEdit *m_after = nullptr;
    QCheckBox *m_cut = nullptr;
    QCheckBox *m_drawer = nullptr;
    QPlainTextEdit *m_title = nullptr;
    QPlainTextEdit *m_data = nullptr;
    QPlainTextEdit *m_footer = nullptr;
};

} // namespace meddesk
