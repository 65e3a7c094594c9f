#pragma once

#include "base/RowSet.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The frame of the two asset lists: the query, export and print, the card opened for "增加",
// "减少" and "修改" (also by a double click), column settings and title sorting.
class AssetListWindow : public QWidget {
    Q_OBJECT
public:
    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    // Opens the card modally for the action; "修改" takes the current row's code.
    void openCard(const QString &action);

    DataGrid *grid() const { return DBGridEh1; }
    GridModel *model() const { return m_model; }
    QLineEdit *filter() const { return Edit_Filter; }

protected:
    AssetListWindow(Connection *db, QWidget *parent, const char *name, const QString &caption);
    // Builds the frame around the conditions the window added to `conditions()`.
    void finish(const QString &filterLabel);
    QHBoxLayout *conditions() const { return m_conditions; }
    Connection &db() const { return m_db; }
    QComboBox *categoryBox();

    virtual RowSet query() = 0;
    virtual QStringList filterColumns() const = 0;
    virtual QString codeColumn() const = 0;

    // A page bar under the grid ("每页显示行数：" 0 shows every row): "汇总" reads the first page,
    // the buttons the others; the filter box filters the page shown. query() reads the page
    // through pageSize() and page() and sets recordCount() and pageCount().
    void addPageBar(int pageSize);
    int pageSize() const { return m_pageSize; }
    int page() const { return m_page; }
    int &recordCount() { return m_recordCount; }
    int &pageCount() { return m_pageCount; }

private:
    void applyFilter();
    void load();
    void gotoPage(int page);

    Connection &m_db;
    bool m_queried = false;
    int m_pageSize = 0, m_page = 1, m_recordCount = 0, m_pageCount = 0;
    QLineEdit *m_pageSizeEdit = nullptr;
    QLabel *m_pageLabel = nullptr;
    QAbstractButton *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
    QHBoxLayout *m_conditions = nullptr;
    QLineEdit *Edit_Filter = nullptr;
    DataGrid *DBGridEh1 = nullptr;
    GridModel *m_model = nullptr;
};

// "固定资产清单": the cards, a page at a time.
class TFormFA_List : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFormFA_List(Connection *db = nullptr, QWidget *parent = nullptr);

protected:
    RowSet query() override;
    QStringList filterColumns() const override { return {QStringLiteral("Code"), QStringLiteral("Name")}; }
    QString codeColumn() const override { return QStringLiteral("Code"); }

private:
    QComboBox *m_type, *m_state, *m_dept;
    QCheckBox *m_inRegister, *m_retired;
};

// "固定资产变动情况": the change records.
class TFormFA_Changes : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFormFA_Changes(Connection *db = nullptr, QWidget *parent = nullptr);

protected:
    RowSet query() override;
    QStringList filterColumns() const override
    {
        return {QStringLiteral("FaCode"), QStringLiteral("FaName"), QStringLiteral("ChangeType")};
    }
    QString codeColumn() const override { return QStringLiteral("FaCode"); }

private:
    QDateEdit *m_from, *m_to;
    QComboBox *m_type;
    QCheckBox *m_unbooked;
};

} // namespace meddesk
