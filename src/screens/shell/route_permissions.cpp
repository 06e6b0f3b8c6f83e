/*
 * Answers which permission key a route needs, and from that whether a set of keys may see it. Both
 * questions rest on one table from path to key, filled from the navigation links on first use and
 * kept until the program ends.
 */
#include "screens/shell/route_permissions.h"

#include "screens/shell/navigation_tree.h"

#include <QHash>

namespace ravelin::shell {

namespace {

const QHash<QString, QString>& permissionByPath()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> byPath;
        // A link without a key gets no row, so its path falls to the longest prefix that has one.
        const auto add = [&byPath](const NavLink& l) {
            if (l.permission)
                byPath.insert(l.path, *l.permission);
        };
        for (const NavEntry& entry : navTree()) {
            if (const auto* l = std::get_if<NavLink>(&entry))
                add(*l);
            else
                for (const NavLink& child : std::get<NavGroup>(entry).children)
                    add(child);
        }
        // Inserted last, so it replaces a link's key for the same path.
        byPath.insert(QStringLiteral("/finance/settings"), QStringLiteral("financeSettings"));
        return byPath;
    }();
    return table;
}

} // namespace

std::optional<QString> permissionForPath(const QString& route)
{
    const auto& table = permissionByPath();
    if (const auto it = table.constFind(route); it != table.constEnd())
        return *it;
    std::optional<QString> best;
    qsizetype bestLength = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // As a prefix it would match every route that starts with a slash and give unknown ones
        // its key. The exact lookup above has already served "/" itself.
        if (it.key() == QLatin1String("/"))
            continue;
        // "/finance/settings/x" takes the 17 characters of "/finance/settings" over a shorter
        // "/finance". Two different keys of one length cannot both begin the same route, so the
        // hash's order does not affect the result.
        if (route.startsWith(it.key()) && it.key().size() > bestLength) {
            best = it.value();
            bestLength = it.key().size();
        }
    }
    return best;
}

bool canSeeTab(const QString& route, const QSet<QString>& keys)
{
    // A route without a key is open even to an empty set.
    const auto key = permissionForPath(route);
    return !key || keys.contains(*key);
}

} // namespace ravelin::shell
