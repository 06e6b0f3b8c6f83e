/*
 * Picks the device profile out of the command line in one pass: an argument is matched against the
 * option, then its name is checked, and the first problem throws instead of being skipped.
 */
#include "app/device_profile.h"

#include "platform/error.h"
#include "utils/export_service/safe_file_name.h"

namespace ravelin::app {

namespace {

constexpr qsizetype kMostNameLength = 40;

bool isProfileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMostNameLength)
        return false;
    // ASCII ranges are spelled out because QChar's own letter test would also let accented letters
    // through.
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> deviceProfileFrom(const QStringList& arguments)
{
    const QString option = QString::fromLatin1(kDeviceProfileOption);
    std::optional<QString> profile;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Compared without the "=", so "--device-profile till2" is caught here and refused just
        // below rather than passed over as unknown.
        if (!argument.startsWith(option.chopped(1)))
            continue;
        if (!argument.startsWith(option))
            throw Error(QStringLiteral("Give the device profile as %1<name>.").arg(option));
        if (profile)
            throw Error(QStringLiteral("%1 is given more than once.").arg(option.chopped(1)));
        // "--device-profile=till2" leaves "till2"; nothing after the "=" leaves an empty name,
        // which the length check refuses.
        const QString name = argument.mid(option.size());
        if (!isProfileName(name))
            throw Error(QStringLiteral("\"%1\" is not a device profile name: use 1 to %2 letters, digits, \"-\" or \"_\".")
                            .arg(name)
                            .arg(kMostNameLength));
        // The profile is a folder of its own, which Windows cannot make under these.
        if (isDeviceName(name))
            throw Error(QStringLiteral("\"%1\" is not a device profile name: Windows keeps it for a device.").arg(name));
        profile = name;
    }
    return profile;
}

} // namespace ravelin::app
