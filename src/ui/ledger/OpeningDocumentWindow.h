#pragma once

#include "documents/DocumentService.h"
#include "services/HotKeys.h"
#include "ui/kit/DataGrid.h"
#include "ui/kit/GridModel.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace meddesk {

class Connection;

// The frame of the opening partner and account documents: the number list ComboBox1 (the
// stored numbers by date; the latest opens first; choosing or leaving a changed number opens it),
// the date, the remark, the tool buttons (save, new, delete, export, exit), the line grid
// DBGridEh1 over the document's lines, the maker and auditor, the audit buttons and the close
// question. A concrete window declares its columns and takes the typed cell values itself.
class OpeningDocumentWindow : public QWidget {
    Q_OBJECT
public:
    OpeningDocumentWindow(DocumentKind kind, const QString &objectName, QList<GridColumn> columns,
                          QWidget *parent = nullptr, Connection *db = nullptr);
    ~OpeningDocumentWindow() override;

    Document &document() { return m_doc; }
    DocumentService &service() { return *m_service; }
    Connection &connection() const { return *m_db; }
    QComboBox *numberList() const { return m_numbers; }
    DataGrid *grid() const { return m_grid; }
    GridModel *lineModel() const { return m_model; }
    bool isEditable() const { return m_doc.isOpen() && !m_doc.isAudited(); }

    // ComboBox1Exit: loads the number in the box once after it changed.
    void numberExit();
    void openNumber(const QString &number);
    void newDocument();  // tbADD
    bool saveDocument(); // tbSave; on an audited document the remark alone
    bool auditDocument();
    bool cancelAudit();
    bool deleteDocument();
    bool exportDocument();
    // A typed cell value of a line; false when refused (the cell keeps its value).
    bool setLineValue(int row, const QString &field, const QVariant &value);
    int currentLine() const;
    // The navigator's delete of the current line.
    bool deleteCurrentLine();
    bool hasUnsavedWork() const;
    // The hot keys of the kind: 101 the number box; on an unaudited document 102 the date, 352
    // the remark, 361 the grid, 501 the audit, 801 the current line deleted.
    virtual bool runHotKeyAction(int action);

protected:
    // The column the grid hot key (361) focuses.
    virtual QString firstEntryColumn() const = 0;
    // The window's own part of a typed value; the default stores it.
    virtual bool lineValueTyped(int row, const QString &field, const QVariant &value);
    // A line the user appended (moving below the last line); false: the window adds no lines.
    virtual bool lineAppended(int row);
    // Before the current line goes; the default removes it.
    virtual void removeLine(int row);
    virtual void afterLoad(LoadResult) {}
    virtual void stateRefreshed() {}
    // The footers after a change of the lines.
    virtual void refreshFooters() {}
    // The silent checks before the audit's own (the account document's trial check).
    virtual bool beforeAudit() { return true; }

    QHBoxLayout *buttonRow() const { return m_buttons; }
    QHBoxLayout *bodyRow() const { return m_body; }
    // The grid shows the lines again (all of them, or one line's values).
    void reloadGrid(int row = -1, const QString &field = {});
    void showLine(int row);
    void focusLine(int row, const QString &field);
    void setFooterText(const QString &field, const QString &text);
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(QList<GridColumn> columns);
    void closeDocument();
    void showDocument();
    void refreshState();
    void rememberNumber();
    void takeHeaderBoxes();

    DocumentKind m_kind;
    Connection *m_db;
    HotKeyList m_hotKeys;
    std::unique_ptr<DocumentService> m_service;
    Document m_doc;
    RowSet m_emptyLines;
    bool m_armed = false;
    bool m_syncing = false;
    RowSet m_startedLines;

    QComboBox *m_numbers = nullptr;
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_zdr = nullptr;
    QLabel *m_shr = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btNotOK = nullptr;
    GridModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QHBoxLayout *m_body = nullptr;
};

// A grid column of an opening document: editable ones get blue titles; amounts "0.00".
GridColumn OpeningGridColumn(const char *field, const QString &caption, int width, bool editable, bool amount = false);

} // namespace meddesk
