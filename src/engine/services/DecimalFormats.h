#pragma once

#include "base/Decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace meddesk {

class Connection;

// The decimal places of the account set's numeric fields (GG_TB_XS): rows of XSW places and an
// FW list of field names, each enclosed in commas (",DJ,SL,"). A field's places are the XSW of
// the first row whose FW holds "," + field + ","; an unlisted decimal field shows two.
class DecimalFormats {
public:
    struct Entry {
        int xsw = 2;
        QString fw;
    };

    static constexpr int kDefaultDecimals = 2;

    DecimalFormats() = default;
    static DecimalFormats load(Connection &db);
    void add(int xsw, const QString &fw);
    const QList<Entry> &entries() const { return m_entries; }

    // The listed places of a field (names compared without regard to case), or none.
    std::optional<int> decimalsOf(const QString &field) const;
    int displayDecimals(const QString &field) const { return decimalsOf(field).value_or(kDefaultDecimals); }
    // "0.00" for an unlisted field, else "0." followed by XSW zeros.
    QString displayFormat(const QString &field) const;

    // The display and edit format for a number of places: "0." followed by that many zeros.
    static QString formatFor(int decimals);
    // The places a format of that form asks for.
    static int decimalsOfFormat(const QString &format);
    // A value written in such a format (rounded half away from zero; "0." shows no point).
    static QString formatValue(const Decimal &value, int decimals);

private:
    QList<Entry> m_entries;
};

} // namespace meddesk
