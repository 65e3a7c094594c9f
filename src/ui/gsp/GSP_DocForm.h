#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTemporaryDir;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The GSP paperwork window "GSP常用文档": the stored files, 添加 a file from disk, 删除 one after
// its question, 阅览 one written into a private folder and handed to the desktop. Esc closes it.
class TFormGSP_Doc : public QWidget {
    Q_OBJECT
public:
    // The file 添加 stores (empty: cancelled) and the desktop hand-over of 阅览; tests answer both.
    using FileQuestion = std::function<QString(QWidget *parent)>;
    using Opener = std::function<bool(const QUrl &url)>;
    static FileQuestion SetFileQuestion(FileQuestion question);
    static Opener SetOpener(Opener opener);

    // On the account connection when `db` is null.
    explicit TFormGSP_Doc(Connection *db = nullptr, QWidget *parent = nullptr);
    ~TFormGSP_Doc() override;

    void btAddClick();
    void btDeleteClick();
    void btBrowseClick();
    void refresh();

    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    long long currentId() const;

    Connection *m_db = nullptr;
    QLineEdit *Edit_FilterContent = nullptr;
    DataGrid *m_grid = nullptr;
    GridModel *m_model = nullptr;
    // The private folders of the documents opened here, removed when the window closes.
    QList<std::shared_ptr<QTemporaryDir>> m_opened;
};

} // namespace meddesk
