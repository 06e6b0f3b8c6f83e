#include "platform/local_time_zone.h"

#include <QFileInfo>
#include <QtGlobal>

namespace ravelin::platform {

void keepLocalTimeZoneLoaded()
{
#if defined(Q_OS_LINUX)
    static constexpr char kZoneFile[] = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QString::fromLatin1(kZoneFile)))
        return;
    qputenv("TZ", QByteArray(":") + kZoneFile);
#endif
}

} // namespace ravelin::platform
