/*
 * Judges an object path by its text alone, without looking at a disk, and stops at the first
 * reason to refuse it. require() throws with the very reason problem() gives, so the two cannot
 * disagree.
 */
#include "platform/file_storage/object_path.h"

#include "platform/error.h"

#include <QList>
#include <QStringView>

namespace ravelin::platform::ObjectPath {

QString problem(const QString& objectPath)
{
    if (objectPath.isEmpty())
        return QStringLiteral("it is empty");
    if (objectPath.startsWith(u'/'))
        return QStringLiteral("it is absolute");
    for (const QChar c : objectPath) {
        if (c == u'\\')
            return QStringLiteral("it contains a backslash");
        if (c == u':')
            return QStringLiteral("it contains a colon");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("it contains a control character");
    }
    for (const QStringView segment : QStringView(objectPath).split(u'/')) {
        // A doubled or trailing slash shows up here: "a//b" and "a/b/" are both refused.
        if (segment.isEmpty())
            return QStringLiteral("it has an empty segment");
        // Only whole segments count; a name such as "..a" passes.
        if (segment == u"." || segment == u"..")
            return QStringLiteral("it has a \".\" or \"..\" segment");
    }
    return {};
}

void require(const QString& objectPath)
{
    const QString why = problem(objectPath);
    if (!why.isEmpty())
        throw Error(QStringLiteral("The storage path \"%1\" is not allowed: %2.").arg(objectPath, why));
}

} // namespace ravelin::platform::ObjectPath
