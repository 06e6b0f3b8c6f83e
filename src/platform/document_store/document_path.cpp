/*
 * Checks and takes apart slash-separated paths. Both require functions make the same pass over the
 * segments and differ in whether an even or odd count passes. The other functions only cut or join
 * text and check nothing, so a path they return is only as valid as what they were given.
 */
#include "platform/document_store/document_path.h"

#include "platform/error.h"

namespace ravelin::platform::DocumentPath {

namespace {

// The segment must not be empty, which check() rules out first. Up to two units, a dot at both
// ends matches exactly "." and ".."; "___" is allowed, while "____" is reserved.
bool isReserved(QStringView segment)
{
    const qsizetype n = segment.size();
    if (n <= 2)
        return segment[0] == u'.' && segment[n - 1] == u'.';
    return n >= 4 && segment[0] == u'_' && segment[1] == u'_' && segment[n - 2] == u'_' && segment[n - 1] == u'_';
}

void check(const QString& path, bool document)
{
    const QLatin1StringView kind = document ? QLatin1StringView("document") : QLatin1StringView("collection");
    if (path.isEmpty())
        throw Error(QStringLiteral("The %1 path is empty").arg(kind));
    // A UTF-16 unit takes at most three UTF-8 bytes, so short paths need no count.
    if (path.size() * 3 > kMaxPathBytes && path.toUtf8().size() > kMaxPathBytes)
        throw Error(QStringLiteral("The %1 path is longer than %2 bytes").arg(kind).arg(kMaxPathBytes));
    qsizetype segments = 0;
    const QChar* chars = path.constData();
    // Running on while start equals the size makes a trailing slash yield a last, empty segment,
    // so "a/" is refused.
    for (qsizetype start = 0; start <= path.size();) {
        qsizetype end = start;
        while (end < path.size() && chars[end] != u'/')
            ++end;
        const QStringView segment(chars + start, end - start);
        if (segment.isEmpty())
            throw Error(QStringLiteral("The %1 path \"%2\" has an empty segment").arg(kind, path));
        if (isReserved(segment))
            throw Error(QStringLiteral("The %1 path \"%2\" uses the reserved segment \"%3\"")
                            .arg(kind, path, segment.toString()));
        ++segments;
        start = end + 1;
    }
    const bool even = segments % 2 == 0;
    if (even != document)
        throw Error(QStringLiteral("\"%1\" is not a %2 path: it has %3 segments").arg(path, kind).arg(segments));
}

} // namespace

void requireDocument(const QString& path) { check(path, true); }
void requireCollection(const QString& path) { check(path, false); }

QString join(const QString& parent, const QString& child) { return parent + u'/' + child; }

QString parentOf(const QString& documentPath)
{
    // A path without a slash has no parent and gives an empty text.
    const qsizetype slash = documentPath.lastIndexOf(u'/');
    return slash < 0 ? QString() : documentPath.left(slash);
}

// Without a slash, lastIndexOf() gives -1, so the whole text is returned.
QString idOf(const QString& documentPath) { return documentPath.mid(documentPath.lastIndexOf(u'/') + 1); }

} // namespace ravelin::platform::DocumentPath
