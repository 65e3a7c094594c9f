#pragma once

#include <QString>

namespace meddesk {

class SecretBox;

// A remembered login password (GG_DL.MM) is stored encrypted ("enc1:" form of SecretBox).
// Older installations kept the reversible scramble below; such a value is still read and is
// stored encrypted when its row is next saved.

// The legacy scramble: every character's code exclusive-or its 1-based position. Scrambling
// twice gives the text back, so mode 0 (scramble) and mode 1 (restore) do the same.
QString ScramblePassword(const QString &text, int mode);

QString StoreRememberedPassword(const SecretBox &secrets, const QString &plain);
// Empty stays empty; the encrypted form is decrypted; anything else is the legacy scramble.
QString ReadRememberedPassword(const SecretBox &secrets, const QString &stored);

} // namespace meddesk
