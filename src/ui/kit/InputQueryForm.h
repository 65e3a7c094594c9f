#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QLabel;

namespace meddesk {

// One-line text input. Mode 1 masks the text; mode 2 offers only "确定[&O]".
class TFormInputQuery : public QDialog {
    Q_OBJECT
public:
    TFormInputQuery(QWidget *owner, int mode, const QString &defaultText, const QString &prompt, const QString &caption);
    QLineEdit *edit() const { return m_edit; }

private:
    QLineEdit *m_edit;
};

} // namespace meddesk
