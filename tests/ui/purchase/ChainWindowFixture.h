// What the receiving and acceptance window tests share: a fresh account set with a supplier, a
// department, two devices and employees of the receiving and acceptance posts; the administrator's
// login under strict GSP working; typing into boxes and cells; acting on the next modal dialog.
#pragma once

#include "../kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"
#include "ui/kit/DocumentWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace meddesk::test {

class ChainWindowFixture {
public:
    void open()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        OpenProgramFolder(m_dir->path());
        m_set = std::make_unique<KitAccountSet>();
        SetAccountConnection(&db());
        LoginContext ctx = TestAdminLogin();
        ctx.CompanyName = QStringLiteral("测试公司");
        ctx.GspCheckEnabled = true;
        CurrentLogin() = ctx;
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, DWLX, QY_FLAG, YINFYE, WLYE) "
                                    "values('10001', '我的供货商', 1, 'T', 0, 0)"));
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '采购部', '')"));
        db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JJ, QY_FLAG, CB_FLAG, JP, LB, CCTJ) "
                                    "values('A001', 'TM001', '器械甲', 5, 'T', 'M', 'QXJ', '1', '阴凉'), "
                                    "('B002', 'TM002', '器械乙', 2, 'T', 'M', 'QXY', '1', '常温')"));
        db().execute(QStringLiteral("insert into BM_YG(BM, MC, BMBM, QY_FLAG, GW) values "
                                    "('000', '管理员', '01', 'T', '收货岗,验收岗'), "
                                    "('101', '张收货', '01', 'T', '收货岗'), ('102', '李验收', '01', 'T', '验收岗')"));
    }
    void close()
    {
        SetAccountConnection(nullptr);
        m_set.reset();
        CloseProgramFolder();
        m_dir.reset();
    }
    Connection &db() { return m_set->db(); }
    QString path(const QString &file) const { return m_dir->filePath(file); }

    // Typed text as the user would leave it (Chinese text cannot go through key clicks).
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }
    static void setCell(DocumentWindow &w, int row, const char *field, const QVariant &value)
    {
        GridModel *m = w.lineModel();
        m->setData(m->index(row, m->columnOf(QString::fromLatin1(field))), value);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

} // namespace meddesk::test
