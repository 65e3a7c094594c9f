#pragma once

#include "gsp/Approvals.h"
#include "services/PrintFormatResolver.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace meddesk {

class Connection;

// The approval window of a declaration (TFormGSP_FirstEnterPrise, TFormGSP_FirstMedicine,
// TFormGSP_Customer): the code box with its picker, the master's and the record's boxes, the
// certificates with their pictures, four ordered sign-offs, save, delete, approve, cancel the
// approval and print. Everything it edits stays pending in its record until a save writes it.
class TFormGSP_Approval : public QDialog {
    Q_OBJECT
public:
    // With a code the record is loaded as a programmatic entry. On the account connection when
    // `db` is null.
    TFormGSP_Approval(const ApprovalDef &def, QWidget *owner, const QString &code = {}, Connection *db = nullptr);

    const ApprovalDef &definition() const { return m_def; }
    const ApprovalRecord &record() const { return m_record; }
    bool isModified() const { return m_modified; }

    void btTSClick();
    void btChoiceJyfwClick();
    void btCaptureClick(int certificate);
    void btQZClick(int slot);
    bool SaveApproval(ApprovalMode mode);
    void btOKClick();
    void btNotOKClick();
    void btDeleteClick();
    void BitBtn1Click();
    void BitBtn2Click();

    void reject() override;

private:
    struct Box {
        ApprovalBox def;
        QWidget *widget = nullptr;
    };
    QWidget *makeBox(const ApprovalBox &b, QWidget *parent);
    void codeEdited();
    void codeLeft();
    // Loads the master of a text: typed also by its initials, warning when nothing matches.
    void loadCode(const QString &text, bool typed);
    void closeRecord();
    void showRecord();
    void showState();
    void boxEdited(const Box &box, const QVariant &value);
    QWidget *boxOf(const QString &column, bool onMaster) const;
    bool askLeave();
    void resolvePrintFormat();
    QString reportVariable(const QString &name) const;

    const ApprovalDef &m_def;
    Connection *m_db;
    ApprovalRecord m_record;
    QLineEdit *Edit_BM = nullptr;
    QComboBox *ComboBox_QYLX = nullptr;
    QLabel *stMessage = nullptr;
    QList<Box> m_boxes;
    QList<QLineEdit *> m_opinions;
    QList<QLineEdit *> m_signers;
    QList<QLineEdit *> m_dates;
    QList<QPushButton *> m_sign;
    QList<QPushButton *> m_pictures;
    QPushButton *btSave = nullptr;
    QPushButton *btDelete = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btNotOK = nullptr;
    int m_tag = 0;          // Edit_BM: 1 typed, 2 set by the window, 0 loaded
    bool m_modified = false;
    bool m_showing = false;
    ResolvedPrintFormat m_format;
};

} // namespace meddesk
