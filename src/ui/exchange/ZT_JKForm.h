#pragma once

#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeSettings.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace meddesk {

class Connection;
class SecretBox;

// "总店数据库服务器(SQLServer)配置": the head office's server, login, password (masked, kept
// encrypted) and database of section JK.
class TFormZT_JK_Database : public QDialog {
    Q_OBJECT
public:
    TFormZT_JK_Database(const SecretBox &secrets, QWidget *parent = nullptr);
    // "保存[&S]".
    void save();

private:
    const SecretBox &m_secrets;
    QLineEdit *m_server, *m_user, *m_password, *m_dbname;
};

// "帐套数据接口": the exchange between head office and branches, a page pair for each side (the
// head office's receive of business data and export of base data; the branch's export of
// business data and receive of base data), each with its table list and log.
class TFormZT_JK : public QWidget {
    Q_OBJECT
public:
    explicit TFormZT_JK(QWidget *parent = nullptr, Connection *db = nullptr);
    ~TFormZT_JK() override;

    QTabWidget *pages() const { return m_pages; }
    QTableWidget *tableList(int page) const { return m_lists[page]; }
    QPlainTextEdit *log(int page) const { return m_logs[page]; }

    // "接收[&R]" of the ticked branches' files (BitBtn11).
    bool BitBtn11Click();
    QTableWidget *branchList() const { return m_branches; }
    // "导出[&O]" of the head office's base data (BitBtn21).
    bool BitBtn21Click();
    // "导出[&O]" of the branch's business data (BitBtn31).
    bool BitBtn31Click();
    // "自动上传[&A]": the branch's documents of the range straight into the head office (BitBtn32).
    bool BitBtn32Click();
    // "接收[&I]" (BitBtn41) from the file and "自动下载[&A]" (BitBtn42) from the head office.
    bool BitBtn41Click();
    bool BitBtn42Click();

    // The open dialog "选择文件" of the file buttons: the proposed path in, the chosen one out
    // (empty: none chosen). Tests put their own in its place.
    using FileChooser = std::function<QString(const QString &proposed)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildPage(int page);
    void showPage(int page);
    bool receiveFrom(Connection &source, const QString &doneText);
    // The manifest's writer: this account set and its side.
    ExchangeManifest writerManifest() const;
    // The checks of an export file box; false after the message.
    bool exportFileAllowed(const QString &path);
    // Runs an export into the page's log: "导出成功！" or the failure.
    bool runExport(int page, const std::function<void(ExchangeLog &)> &run);
    // A file button: the chosen path into the box.
    void chooseFile(QLineEdit *box, const QString &proposedName);
    // The ellipsis of the current branch's DataFile.
    void chooseBranchFile();

    Connection &m_db;
    std::unique_ptr<SecretBox> m_secrets;
    ExchangeSettings m_settings;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_lists[4] = {};
    QPlainTextEdit *m_logs[4] = {};
    QLineEdit *m_file2 = nullptr;
    QLineEdit *m_file3 = nullptr;
    QLineEdit *m_file4 = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_partnersOut = nullptr;
    QCheckBox *m_partnersIn = nullptr;
    QTableWidget *m_branches = nullptr;
    FileChooser m_chooseFile;
};

} // namespace meddesk
