#pragma once

#include "services/PrintFormatResolver.h"

#include <QString>

class QWidget;

namespace meddesk {

class Connection;
struct PrintData;

// The print format of a report window that is not built on the report frame: the registry "BB"
// row of its code for the logged-in user, resolved at opening and again after 格式[&G].
class ReportOwnFormat {
public:
    explicit ReportOwnFormat(QString code) : m_code(std::move(code)) {}

    // At opening: a registry that cannot be read leaves the window without a format.
    void resolve(Connection *db);
    // 格式[&G]: the format chooser for the code, then the format again (a failure told).
    void setUp(QWidget *owner, Connection *db);
    // Prints `data` through the format, previewed when the format asks for it; false, with
    // nothing done, when the user has no format file and the window prints its grid instead.
    bool print(QWidget *owner, const PrintData &data, const QString &title) const;

    const ResolvedPrintFormat &format() const { return m_format; }

private:
    QString m_code;
    ResolvedPrintFormat m_format;
};

} // namespace meddesk
