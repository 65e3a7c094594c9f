#pragma once

#include "services/DecimalFormats.h"
#include "services/Defaults.h"
#include "ui/kit/DocumentDeclaration.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace meddesk {

class DocumentHeaderHooks;
class DocumentWindow;

// The text a value shows in a box: empty for null, a Decimal as it is, a date as its date text.
QString DocumentCellText(const QVariant &value);

// The header part of a document window: the boxes bound to the header row (Tag 9, enabled while
// unaudited), the date picker, the memo and the choice lists of the boxes that declare them, and
// the department with its stock department and default warehouse. The boxes write the header row
// as they are edited; setValue writes a value and shows it.
class DocumentHeaderPanel : public QObject {
    Q_OBJECT
public:
    DocumentHeaderPanel(DocumentWindow &window, DocumentHeaderHooks &hooks);

    // The panel "HeaderPanel" with the number box first, then the date and the declared boxes.
    QWidget *build(QWidget *parent, QWidget *numberBox);
    // The memo DBMemo_BZ (placed in the bottom row by the frame).
    QPlainTextEdit *buildMemo(QWidget *parent);

    QLineEdit *edit(const QString &column) const;
    QDateTimeEdit *dateTimeBox(const QString &column) const;
    QDateEdit *dateBox() const { return m_date; }
    QPlainTextEdit *memo() const { return m_memo; }

    // Empties every box (a closed document).
    void clear();
    // Shows the header row in the boxes; the date picker takes RQ (the working date without one).
    void show();
    void setWorkingDate();
    // Writes a header value and shows it in its box.
    void setValue(const QString &column, const QVariant &value);
    // Shows the header row's value of a column in its box (written elsewhere).
    void showColumn(const QString &column);
    // Refills the choice lists of the boxes that declare them.
    void refreshChoices();
    // Enables the boxes of an editable document (the date also by the LockDocDate right).
    void setEditable(bool editable, bool memoEditable);
    // Focuses the box of a column (RQ: the date picker); false without one.
    bool focusColumn(const QString &column);
    // The box whose declared hot key is `action`; false without one.
    bool focusForAction(DocumentAction action);
    // F4 or Down in a box with a choice list opens the list; true when taken.
    bool openChoiceList(QObject *watched, int key);
    // Opens the list of a box that has one (its button, a click, F4, Down); false without one.
    bool openList(QLineEdit *box);
    // The code a box holds: a choice box's chosen code (it shows the name), else its text.
    static QString code(const QLineEdit *edit);
    // The text a box shows for a header value: amounts with the account set's places.
    QString boxText(const QString &column, const QVariant &value) const;

    // The stock department of the header department and its default warehouse.
    void computeStockDept(const QString &dept);
    void applyDepartment(const QString &code);
    const QString &stockDept() const { return m_stockDept; }
    const Warehouse &defaultWarehouse() const { return m_defaultWarehouse; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBoxText(QLineEdit *edit, const QString &column, const QVariant &value);
    static bool isChoiceBox(const QLineEdit *edit);
    static QString choiceName(const QLineEdit *edit, const QString &code);
    void showChoice(QLineEdit *edit, const QString &code);
    // The header's name beside the code a choice box holds (JBRMC beside JBRBM): what the box
    // shows for a code its list does not hold, the signed-in administrator for one.
    QString headerNameOf(const QLineEdit *edit, const QString &code) const;
    void choiceTyped(const DocumentHeaderField &f, QLineEdit *edit);
    void edited(const QString &column, const QString &text);
    void setMemo(const QString &text);
    void attachChoiceList(const DocumentHeaderField &f, QLineEdit *edit);

    DocumentWindow &m_w;
    DocumentHeaderHooks &m_hooks;
    bool m_syncing = false;           // the boxes are being filled from the header row
    QDateEdit *m_date = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QList<std::pair<DocumentHeaderField, QLineEdit *>> m_edits;
    QList<std::pair<QString, QDateTimeEdit *>> m_dateTimes;
    QString m_stockDept;
    QString m_appliedDept;            // the header department the two beside it belong to
    Warehouse m_defaultWarehouse;
    DecimalFormats m_decimals;        // the places of the amount boxes (GG_TB_XS)
};

} // namespace meddesk
