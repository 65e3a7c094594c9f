#pragma once

// The account set the sales order and return windows are tested on: the program folder and a
// kit account set as the current connection, the administrator with settlement method 01 "现金"
// (account 1001), department 01, customer C002 "乙诊所" (contact department 01) and device G1
// (barcode TG1, cost 6, wholesale 12, retail 15, discountable).
#include "../kit/KitTestSupport.h"

#include "base/ProgramFolder.h"
#include "context/LoginContext.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace meddesk::test {

inline Decimal D(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

class SalesWindowFixture {
public:
    void open()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        OpenProgramFolder(m_dir->path());
        m_set = std::make_unique<KitAccountSet>();
        SetAccountConnection(&db());
        LoginContext login = TestAdminLogin();
        login.DefaultJSFS = QStringLiteral("01");
        login.DefaultCustomer = QString();
        login.PriceDecimals = 2;
        login.QtyDecimals = 2;
        login.DefaultTaxRate = Decimal();
        login.GspCheckEnabled = false;
        CurrentLogin() = login;
        db().execute(QStringLiteral("delete from BM_BM where BM in ('01', '02')"));
        db().execute(QStringLiteral("insert into BM_BM(BM, MC, LX) values('01', '销售部', '')"));
        db().execute(QStringLiteral("delete from BM_JSFS where BM = '01'"));
        db().execute(QStringLiteral("insert into BM_JSFS(BM, MC, LX, QY_FLAG, KMBM) values('01', '现金', 0, 'T', '1001')"));
        db().execute(QStringLiteral("insert into BM_WLDW(BM, MC, JP, SYZK, LLBM, DWLX, QY_FLAG, YUSYE, YINSYE, YINFYE, "
                                    "YUFYE, WLYE) values('C002', '乙诊所', 'YZS', 0, '01', 2, 'T', 0, 0, 0, 0, 0)"));
        db().execute(QStringLiteral("insert into BM_SP(BM, TM, MC, JP, CB_FLAG, JJ, PFJ, LSJ, DZ_FLAG, ZP_FLAG, QY_FLAG, "
                                    "LB, YXQX, RT) values ('G1', 'TG1', '器械一', 'QXY', 'M', 6, 12, 15, 'T', 'F', 'T', "
                                    "'1', 0, 0)"));
    }
    void close()
    {
        SetAccountConnection(nullptr);
        m_set.reset();
        CloseProgramFolder();
        m_dir.reset();
    }
    Connection &db() { return m_set->db(); }

    template <class W> static W *child(QWidget &w, const char *name) { return w.findChild<W *>(QString::fromLatin1(name)); }
    // Types the text into a box of the active window and leaves it with Return.
    static void typeInto(QWidget &w, QLineEdit *box, const QString &text)
    {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KitAccountSet> m_set;
};

} // namespace meddesk::test
