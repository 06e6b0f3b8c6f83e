#pragma once

#include <QString>

namespace ravelin::platform {

// Object paths of file storage: segments joined by "/". Every storage refuses the
// same paths, so that what works on one works on the other: an empty or absolute
// path, an empty, "." or ".." segment, a backslash, a colon (on Windows it names a
// drive or a stream of a file) or a control character.
namespace ObjectPath {

// Why the path is refused, or an empty text when it is sound.
QString problem(const QString& objectPath);
// Throws ravelin::Error with the reason when the path is refused.
void require(const QString& objectPath);

} // namespace ObjectPath

} // namespace ravelin::platform
