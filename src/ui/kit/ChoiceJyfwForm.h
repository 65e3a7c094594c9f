#pragma once

#include <QDialog>

namespace meddesk {

class Connection;
class DataGrid;
class GridModel;

// The composition of a business-scope text from the account set's business scopes. The ticks
// live in the dialog only and are never written.
class TFormChoiceJyfw : public QDialog {
    Q_OBJECT
public:
    TFormChoiceJyfw(QWidget *owner, Connection &db, const QString &scopeText);
    GridModel *model() const { return m_model; }
    DataGrid *grid() const { return m_grid; }
    // The ticked names in code order joined by "、", as composed on OK.
    QString scopeText() const { return m_text; }
    // "确定[&O]" or a double click: closes with OK when at least one scope is ticked.
    void confirm();

private:
    GridModel *m_model;
    DataGrid *m_grid;
    QString m_text;
};

} // namespace meddesk
