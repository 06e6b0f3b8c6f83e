#pragma once

#include <QByteArray>

#include <array>
#include <optional>

namespace ravelin::platform {

// The fixed file version of a Windows executable (its version resource's four
// numbers, major first). None when the bytes are not a well-formed executable with a
// version resource; every offset is checked against the bytes before it is read.
std::optional<std::array<quint16, 4>> peFileVersion(const QByteArray& image);

} // namespace ravelin::platform
