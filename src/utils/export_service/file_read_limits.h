#pragma once

#include <QString>

namespace ravelin {

// How much of a file from outside the program is read: the file itself, and each part
// a compressed file unpacks to (more would be a zip bomb).
inline constexpr qsizetype kMaxReadFileBytes = 10 * 1024 * 1024;
inline constexpr qsizetype kMaxUnpackedPartBytes = 50 * 1024 * 1024;
inline const QString kFileTooLargeMessage = QStringLiteral("The file is too large to read.");

// Throws ravelin::Error with kFileTooLargeMessage when the size is over kMaxReadFileBytes.
void requireReadableFileSize(qint64 bytes);

} // namespace ravelin
