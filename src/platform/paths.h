#pragma once

#include <QString>

namespace ravelin::platform {

// The standard folders of this user. Each is created on first use; an empty text
// means the folder could not be found or made. The application's own folders (support
// and configuration) are readable by this account only.
QString applicationSupportDir();
QString applicationConfigDir();
QString documentsDir();
QString downloadsDir();
QString temporaryDir();
// The account's cache folder (pictures fetched from the web); readable by this account only.
QString cacheDir();

// The operating system's name in lower case ("linux", "windows", "macos") and its
// version string, as the crash log and diagnostic report give them.
QString operatingSystemName();
QString operatingSystemVersion();

} // namespace ravelin::platform
