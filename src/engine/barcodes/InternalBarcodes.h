#pragma once

#include <QString>
#include <QStringList>

namespace meddesk {

class Connection;
struct LoginContext;

// The EAN-13 check digit of twelve digits: odd positions weigh 1, even positions 3.
QChar Ean13CheckDigit(const QString &twelveDigits);

// The internal barcode a device code would get by the label rule: "20", the first ten characters
// of the code padded on the right with "0", and the check digit; a code whose first ten characters
// are not all digits is its own barcode.
QString InternalBarcodeFor(const QString &deviceCode);

// The next internal barcode after one (the 10-digit body counted up by one), empty past the end.
QString NextInternalBarcode(const QString &barcode);

// Writes a typed barcode into the device master at once. Needs the right to edit devices; a
// barcode another device already has is refused. Returns the message for the user, empty on success.
QString SetDeviceBarcode(Connection &db, const LoginContext &ctx, const QString &deviceCode, const QString &barcode);

struct GeneratedBarcode {
    QString deviceCode;
    QString barcode;
};
// Gives each device (walked from the last to the first) its internal barcode and writes it into
// BM_SP in one transaction. Padding on the right lets different codes share a body ("1" and
// "10"), and codes longer than ten digits share their first ten: a barcode another device
// already has is counted on to the next free one, so two devices never share a barcode.
// Fills `error` and writes nothing on failure.
QList<GeneratedBarcode> GenerateInternalBarcodes(Connection &db, const LoginContext &ctx,
                                                 const QStringList &deviceCodes, QString *error);

} // namespace meddesk
