/*
 * Builds 13-digit internal barcodes from device codes and writes typed or generated barcodes into
 * BM_SP. InternalBarcodeFor makes the first candidate and NextInternalBarcode counts on from it
 * while OwnerOfBarcode finds the candidate at another device. Both writing functions check the
 * menu right first, do their check and update in one transaction, and turn a DbError into a
 * message for the user.
 */
#include "barcodes/InternalBarcodes.h"

#include "context/LoginContext.h"
#include "context/Rights.h"
#include "sql/Connection.h"
#include "sql/Transaction.h"

#include <QSet>

namespace meddesk {

namespace {

const QString kDeviceItem = QStringLiteral("ZL_SPZL");

// Accepts only the ASCII digits 0 to 9, which the check digit arithmetic relies on; an empty text
// is refused.
bool AllDigits(QStringView text)
{
    for (QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return !text.isEmpty();
}

QString NoRightText() { return QStringLiteral("您没有修改[器械资料]的权限！"); }

// The device other than `deviceCode` that already carries the barcode, empty when none.
QString OwnerOfBarcode(Connection &db, const QString &barcode, const QString &deviceCode)
{
    return db.scalar(QStringLiteral("select BM from BM_SP where TM = ? and BM <> ? order by BM"), {barcode, deviceCode})
        .toString();
}

} // namespace

QChar Ean13CheckDigit(const QString &twelveDigits)
{
    int total = 0;
    for (int i = 0; i < twelveDigits.size() && i < 12; ++i)
        total += (twelveDigits.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 turns a result of 10 into 0 when the total is already a multiple of 10.
    const int digit = (10 - total % 10) % 10;
    return QChar(u'0' + digit);
}

// Device code "1" gives the body 201000000000; its weighted total is 2 + 1 = 3, so the check digit
// is 7 and the barcode 2010000000007.
QString InternalBarcodeFor(const QString &deviceCode)
{
    const QString body = QStringLiteral("20") + deviceCode.left(10).leftJustified(10, u'0');
    if (!AllDigits(body))
        return deviceCode;
    return body + Ean13CheckDigit(body);
}

QString NextInternalBarcode(const QString &barcode)
{
    // A device code that serves as its own barcode normally fails this test, so it has no
    // successor.
    if (barcode.size() != 13 || !barcode.startsWith(QLatin1String("20")) || !AllDigits(barcode))
        return {};
    // The old check digit is left out of the count and worked out anew: 2010000000007 is followed
    // by 2010000000014.
    const qint64 number = QStringView(barcode).mid(2, 10).toLongLong() + 1;
    if (number > 9999999999LL)
        return {};
    const QString body = QStringLiteral("20") + QString::number(number).rightJustified(10, u'0');
    return body + Ean13CheckDigit(body);
}

QString SetDeviceBarcode(Connection &db, const LoginContext &ctx, const QString &deviceCode, const QString &barcode)
{
    if (!HasMenuRight(ctx, kDeviceItem))
        return NoRightText();
    const QString text = barcode.trimmed();
    try {
        Transaction tx(db);
        // An empty text skips the owner check, so the barcode can be cleared on several devices.
        if (!text.isEmpty()) {
            const QString owner = OwnerOfBarcode(db, text, deviceCode);
            if (!owner.isEmpty())
                return QStringLiteral("条码[%1]已被器械[%2]使用，不能重复！").arg(text, owner);
        }
        db.execute(QStringLiteral("update BM_SP set TM = ? where BM = ?"), {text, deviceCode});
        tx.commit();
    } catch (const DbError &e) {
        return QStringLiteral("保存失败！原因：") + e.message();
    }
    return {};
}

QList<GeneratedBarcode> GenerateInternalBarcodes(Connection &db, const LoginContext &ctx,
                                                 const QStringList &deviceCodes, QString *error)
{
    QList<GeneratedBarcode> out;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return QList<GeneratedBarcode>{};
    };
    if (!HasMenuRight(ctx, kDeviceItem))
        return fail(NoRightText());
    try {
        Transaction tx(db);
        QSet<QString> given; // barcodes handed out in this run
        QHash<QString, QString> byDevice;
        for (qsizetype i = deviceCodes.size() - 1; i >= 0; --i) {
            const QString &device = deviceCodes.at(i);
            // A device listed twice keeps its first barcode and appears again in the result, so
            // the result has one entry per input entry, in reverse order.
            if (byDevice.contains(device)) {
                out.append({device, byDevice.value(device)});
                continue;
            }
            QString code = InternalBarcodeFor(device);
            // `given` also covers a barcode whose update matched no BM_SP row, which the query
            // could not find. For the list "1", "10" with both barcodes free, "10" is handled
            // first and gets 2010000000007, and "1" moves on to 2010000000014.
            while (!code.isEmpty() && (given.contains(code) || !OwnerOfBarcode(db, code, device).isEmpty()))
                code = NextInternalBarcode(code);
            // Reached when counting has no next barcode; the whole run then ends before the
            // commit.
            if (code.isEmpty())
                return fail(QStringLiteral("器械[%1]的条码已被其他器械使用，无法生成条码！").arg(device));
            given.insert(code);
            byDevice.insert(device, code);
            db.execute(QStringLiteral("update BM_SP set TM = ? where BM = ?"), {code, device});
            out.append({device, code});
        }
        tx.commit();
    } catch (const DbError &e) {
        return fail(QStringLiteral("保存失败！原因：") + e.message());
    }
    if (error)
        error->clear();
    return out;
}

} // namespace meddesk
