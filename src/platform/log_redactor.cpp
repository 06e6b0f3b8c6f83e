#include "platform/log_redactor.h"

#include <algorithm>

namespace ravelin::platform {

namespace {

const QString kMask = QStringLiteral("[redacted]");
constexpr qsizetype kShortestSecret = 4;

// "user:password@" in an address becomes "[redacted]@"; the query and fragment are
// replaced as a whole.
QString redactedUrl(const QString& url)
{
    const qsizetype authorityStart = url.indexOf(QLatin1String("://")) + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < url.size() && !QStringView(u"/?#").contains(url.at(authorityEnd)))
        ++authorityEnd;
    QString authority = url.mid(authorityStart, authorityEnd - authorityStart);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = kMask + authority.mid(at);

    qsizetype pathEnd = authorityEnd;
    while (pathEnd < url.size() && url.at(pathEnd) != u'?' && url.at(pathEnd) != u'#')
        ++pathEnd;
    QString result = url.left(authorityStart) + authority + url.mid(authorityEnd, pathEnd - authorityEnd);
    if (pathEnd < url.size())
        result += url.at(pathEnd) + kMask;
    return result;
}

} // namespace

LogRedactor::LogRedactor()
    // A header-like "Name: value" (not part of a longer name), its value running to the
    // end of the line.
    : headerValue_(QStringLiteral(R"((?<![\w-])((?:authorization|proxy-authorization|cookie|set-cookie|)"
                                  R"(x-shopify-access-token|[\w-]*-(?:token|key|secret))["']?[ \t]*:[ \t]*)\S[^\r\n]*)"),
                   QRegularExpression::CaseInsensitiveOption)
    , bearerToken_(QStringLiteral(R"((?<![\w-])(bearer[ \t]+)[^\s"',;]+)"), QRegularExpression::CaseInsensitiveOption)
    , url_(QStringLiteral(R"(\bhttps?://[^\s"'<>]+)"), QRegularExpression::CaseInsensitiveOption)
{
}

void LogRedactor::addSecret(const QString& secret)
{
    if (secret.trimmed().size() < kShortestSecret || secrets_.contains(secret))
        return;
    const auto position = std::find_if(secrets_.begin(), secrets_.end(),
                                       [&](const QString& known) { return known.size() < secret.size(); });
    secrets_.insert(position, secret);
}

QString LogRedactor::redact(QString text) const
{
    for (const QString& secret : secrets_)
        text.replace(secret, kMask);
    text.replace(headerValue_, QStringLiteral("\\1") + kMask);
    text.replace(bearerToken_, QStringLiteral("\\1") + kMask);
    return redactUrls(text);
}

QString LogRedactor::redactUrls(const QString& text) const
{
    QString result;
    qsizetype copied = 0;
    for (auto it = url_.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += redactedUrl(match.captured());
        copied = match.capturedEnd();
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace ravelin::platform
