/*
 * Orders releases by version text and then by build number. Malformed numbers never fail, they
 * count as 0.
 */
#include "update_checker/release_version.h"

#include <build_info.h>

#include <QStringList>

#include <algorithm>

namespace ravelin {

namespace {

qint64 part(const QStringList& parts, qsizetype i)
{
    if (i >= parts.size())
        return 0;
    bool ok = false;
    const qint64 value = parts[i].trimmed().toLongLong(&ok);
    // The whole part must be numeric: "2-beta" reads as 0, not 2.
    return ok ? value : 0;
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    const qsizetype length = std::max(left.size(), right.size());
    // Runs to the longer length, so "1.2" against "1.2.1" compares 0 with 1 in the third round and
    // returns -1.
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = part(left, i);
        const qint64 y = part(right, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool ReleaseIdentity::isNewerThan(const ReleaseIdentity& other) const
{
    const int byVersion = compareVersions(version, other.version);
    return byVersion > 0 || (byVersion == 0 && buildNumber > other.buildNumber);
}

ReleaseIdentity ReleaseIdentity::parse(const QString& version, const QString& buildNumber)
{
    bool ok = false;
    const qint64 build = buildNumber.trimmed().toLongLong(&ok);
    // The version text is stored as given; only the build number is parsed, so "12a" becomes 0.
    return {version, ok ? build : 0};
}

ReleaseIdentity ReleaseIdentity::ofThisBuild()
{
    return parse(QString::fromLatin1(build::kVersion), QString::fromLatin1(build::kBuildNumber));
}

} // namespace ravelin
