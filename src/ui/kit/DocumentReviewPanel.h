#pragma once

#include "ui/kit/DocumentDeclaration.h"

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace meddesk {

class DocumentWindow;

inline const QString kReviewPassed = QStringLiteral("合格");
inline const QString kReviewFailed = QStringLiteral("不合格");

// A new line's review when the GSP checks are off: every conclusion passed, dated with the
// working date; a line already concluded keeps its review.
void ReviewLineDefaults(DocumentRows &lines, int row, const DocumentReviewColumns &columns = {});

// The review panel Panel_FH of an outgoing document in the approval centre's review (复核): the
// conclusions of the current line as "合格"/"不合格" boxes (DBComboBox_<column>), the second
// reviewer (DBEdit_<signer>) signing through the signature dialog for the review post (btSign),
// and "全部合格" (btAllPassed). It sits above the lines and follows the current line.
class DocumentReviewPanel : public QObject {
    Q_OBJECT
public:
    DocumentReviewPanel(DocumentWindow &window, DocumentReviewColumns columns = {});

    QWidget *panel() const { return m_panel; }
    const DocumentReviewColumns &columns() const { return m_columns; }

    // The current line shown in the boxes (enabled while the document is unaudited).
    void refresh();
    // One review value of a line; the conclusion also dates the review with the working date.
    void setValue(int row, const QString &column, const QString &value);
    // Every line passed, dated with the working date (last line first).
    void allPassed();
    // The second reviewer's signature for the current line; true when given.
    bool sign();

private:
    DocumentWindow &m_w;
    DocumentReviewColumns m_columns;
    QWidget *m_panel = nullptr;
    QList<QComboBox *> m_boxes;
    QLineEdit *m_signer = nullptr;
};

} // namespace meddesk
