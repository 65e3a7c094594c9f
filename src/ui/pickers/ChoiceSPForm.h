#pragma once

#include "pickers/PickerQueries.h"
#include "ui/kit/PickerDialog.h"

#include <QHash>

class QPushButton;

namespace meddesk {

// The device picker "<<器械资料>>选择": devices in use by category, page by page, one or many
// ticked; a small inline editor of BM_SP. The request list holds the document's supplier (or
// "@@AddNewCode@@") in item 0 and "0" in item 1 for single choice.
class TFormChoiceSP : public PickerDialog {
    Q_OBJECT
public:
    TFormChoiceSP(QWidget *owner, Connection &db, const QStringList &request);
    static TFormChoiceSP *CreateForList(QWidget *owner, Connection &db, const QStringList &request)
    {
        return new TFormChoiceSP(owner, db, request);
    }
    QString category() const { return m_category; }
    // "整行复制(&F)" and "整行粘贴(&N)": every field but the tick and the code.
    void copyRow();
    void pasteRow();
    // The page size as stored and forced: PageSize of FormChoiceSP, capped by PageSize2.
    static int StartPageSize();

protected:
    RowSet loadRows(int page, int pageSize, int &recordCount, int &pageCount) override;
    void treeNodeChanged(QTreeWidgetItem *item) override;
    bool initNewRow(int sourceRow) override;
    bool mayDelete(int sourceRow) override;
    bool saveRows() override;
    bool acceptValue(int row, const QString &field, const QVariant &value) override;
    void valueChanged(int sourceRow, const QString &field) override;
    QString helpText() const override;
    void done(int result) override;

private:
    void rememberDefaults(int sourceRow);
    void lookUpManufacturer(int sourceRow, const QString &text, bool always);
    void lookUpUnit(int sourceRow, const QString &text, bool always);

    QString m_supplier;
    bool m_addNew = false;
    QString m_category = QStringLiteral("%");
    QString m_lastJLDW, m_lastCB, m_lastCode;
    QVariant m_lastYXQX, m_lastJXQX;
    QHash<QString, QVariant> m_copied;
    bool m_pasting = false;
    QPushButton *m_paste = nullptr;
};

} // namespace meddesk
