#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace ravelin::platform {

// Removes credentials from text before it is logged: URL queries, fragments and user
// information, the values of sensitive header lines, bearer tokens and every
// registered secret.
class LogRedactor {
public:
    LogRedactor();

    // Registers a value to mask wherever it appears. Values shorter than four
    // characters (after trimming) are ignored, so that short words are not masked.
    void addSecret(const QString& secret);

    QString redact(QString text) const;

private:
    QString redactUrls(const QString& text) const;

    QStringList secrets_; // longest first, so that a secret containing another is masked whole
    QRegularExpression headerValue_;
    QRegularExpression bearerToken_;
    QRegularExpression url_;
};

} // namespace ravelin::platform
