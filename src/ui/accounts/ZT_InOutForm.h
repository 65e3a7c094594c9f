#pragma once

#include "accounts/TableExchange.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace meddesk {

class Connection;

// The exchange window: exports the ticked tables of the account set's catalogue copy into one
// file per table in a folder (.dbf, .xlsx or .dat) and imports them back, adding rows or
// replacing the table's rows. The ticks live in the window only.
class TFormZT_InOut : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_InOut(Connection &db, QWidget *parent = nullptr);
    ~TFormZT_InOut() override;

    void tbStartClick();
    void ExportData();
    void ImportData();
    void Image1Click();
    // A group box: every row of its IsType takes the box's state.
    void CheckBoxClick(QCheckBox *box);

    ExchangeFormat format() const;
    ImportMode operation() const; // meaningful when not exporting
    bool exporting() const;
    QString folder() const;

protected:
    void done(int r) override;

private:
    QStringList tickedTables() const;
    // Asks, then runs work on every ticked table under the wait cursor and reports.
    void runTables(const QString &right, const QString &question, const QString &doneText, const QString &failedText,
                   const std::function<void(const TableDef &)> &work);

    Connection &m_db;
    Catalogue m_catalogue;
    QTableWidget *SQL_TB_ZB;
    QList<QCheckBox *> m_groups;
    QRadioButton *m_formats[3];
    QRadioButton *m_operations[3];
    QLineEdit *LabeledEdit1;
    QToolButton *Image1;
    QToolButton *tbStart;
    QToolButton *tbExit;
    QProgressBar *ProgressBar1;
};

} // namespace meddesk
