#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin::app {

// The program's one command-line option, "--device-profile=<name>": a second start of
// the program on this computer as another device (a customer display beside the till),
// with its own preferences, boxes (so its own device id), secure-store entries, crash
// log and running-copy lock, sharing the embedded store and file storage.
inline constexpr const char* kDeviceProfileOption = "--device-profile=";

// The profile named among the arguments (the program's name first), none without the
// option; other arguments are not read. A name must be 1 to 40 letters, digits, "-" or
// "_", and not one Windows keeps for a device (CON, NUL, COM1, …, as file names are
// checked); another name, the option without "=" or given twice throws ravelin::Error.
std::optional<QString> deviceProfileFrom(const QStringList& arguments);

} // namespace ravelin::app
