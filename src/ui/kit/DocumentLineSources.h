#pragma once

#include <QObject>
#include <QString>

class QLayout;
class QWidget;

namespace meddesk {

class DocumentWindow;
class LineSourceHooks;
struct DocumentReference;

// The line sources of a document window: the reference menu tbCK (PopupMenu1, one item per
// source kind: the source picker, then the chosen document's partner and lines) and the
// spreadsheet import tbImport. Both need an editable document with its department.
class DocumentLineSources : public QObject {
    Q_OBJECT
public:
    DocumentLineSources(DocumentWindow &window, LineSourceHooks &hooks);

    // tbImport and tbCK where declared.
    void buildTools(QWidget *panel, QLayout *tools);

    bool importLines();
    bool referTo(int referenceIndex);
    // The default of a chosen reference: the source's partner columns into the header and its
    // lines into the first empty lines (appending), each recalculated from its quantity.
    void copySourceLines(const DocumentReference &reference, const QString &sourceNumber);

private:
    bool departmentGiven();

    DocumentWindow &m_w;
    LineSourceHooks &m_hooks;
};

} // namespace meddesk
