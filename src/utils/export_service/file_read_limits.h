#pragma once

#include <QByteArray>
#include <QString>

namespace ravelin {

// How much of a file from outside the program is read: the file itself, and each part
// a compressed file unpacks to (more would be a zip bomb).
inline constexpr qsizetype kMaxReadFileBytes = 10 * 1024 * 1024;
inline constexpr qsizetype kMaxUnpackedPartBytes = 50 * 1024 * 1024;
inline const QString kFileTooLargeMessage = QStringLiteral("The file is too large to read.");

// Throws ravelin::Error with kFileTooLargeMessage when the size is over kMaxReadFileBytes.
void requireReadableFileSize(qint64 bytes);

// The file's bytes, refused by its size before anything is read and again when more
// than mostBytes arrive (a file that grows meanwhile): throws ravelin::Error with the
// tooLarge message, or with the reason the file cannot be opened. Blocks on the disk:
// run it off the UI thread.
QByteArray readOutsideFile(const QString& path, qsizetype mostBytes, const QString& tooLarge);

} // namespace ravelin
