#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::platform::PinHash {

// New PINs are kept as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in
// base64): salted and slow, because a 4–6 digit PIN has at most 1.11 million values
// and every member account can read the staff records. Older records hold the plain
// SHA-256 of the PIN as 64 lower-case hex digits; those are still accepted and are
// replaced at the next correct entry.
inline const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 100000;
// Stored counts above this are refused rather than computed.
constexpr int kMaxIterations = 5000000;

// SHA-256 of the PIN's UTF-8 bytes as 64 lower-case hex digits.
QString legacyDigest(const QString& pin);

// The salted form with a fresh random salt. Slow: run it off the UI thread.
QString make(const QString& pin);
QString make(const QString& pin, const QByteArray& salt, int iterations);

// Whether the PIN matches the stored form: the salted form by its own salt and
// count, anything else as the exact SHA-256 hex text. Slow for the salted form.
bool verify(const QString& pin, const QString& stored);

// True unless the stored text is the salted form.
bool isLegacy(const QString& stored);

// The same on the thread pool, resuming on the caller's thread.
QCoro::Task<QString> makeInBackground(QString pin);
QCoro::Task<bool> verifyInBackground(QString pin, QString stored);

} // namespace ravelin::platform::PinHash
