#include "platform/document_store/document_path.h"

#include "platform/error.h"

namespace ravelin::platform::DocumentPath {

namespace {

void check(const QString& path, bool document)
{
    const QString kind = document ? QStringLiteral("document") : QStringLiteral("collection");
    if (path.isEmpty())
        throw Error(QStringLiteral("The %1 path is empty").arg(kind));
    if (path.toUtf8().size() > kMaxPathBytes)
        throw Error(QStringLiteral("The %1 path is longer than %2 bytes").arg(kind).arg(kMaxPathBytes));
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        if (segment.isEmpty())
            throw Error(QStringLiteral("The %1 path \"%2\" has an empty segment").arg(kind, path));
        if (segment == QLatin1String(".") || segment == QLatin1String("..")
            || (segment.size() >= 4 && segment.startsWith(QLatin1String("__")) && segment.endsWith(QLatin1String("__"))))
            throw Error(QStringLiteral("The %1 path \"%2\" uses the reserved segment \"%3\"").arg(kind, path, segment));
    }
    const bool even = segments.size() % 2 == 0;
    if (even != document)
        throw Error(QStringLiteral("\"%1\" is not a %2 path: it has %3 segments").arg(path, kind).arg(segments.size()));
}

} // namespace

void requireDocument(const QString& path) { check(path, true); }
void requireCollection(const QString& path) { check(path, false); }

QString join(const QString& parent, const QString& child) { return parent + u'/' + child; }

QString parentOf(const QString& documentPath)
{
    const qsizetype slash = documentPath.lastIndexOf(u'/');
    return slash < 0 ? QString() : documentPath.left(slash);
}

QString idOf(const QString& documentPath) { return documentPath.mid(documentPath.lastIndexOf(u'/') + 1); }

} // namespace ravelin::platform::DocumentPath
