/*
 * Refuses files over a size limit, both before and after reading them.
 */
#include "utils/export_service/file_read_limits.h"

#include "platform/error.h"

#include <QFile>
#include <QFileInfo>

namespace ravelin {

void requireReadableFileSize(qint64 bytes)
{
    if (bytes > kMaxReadFileBytes)
        throw Error(kFileTooLargeMessage);
}

QByteArray readOutsideFile(const QString& path, qsizetype mostBytes, const QString& tooLarge)
{
    // A missing file has size 0 here, so it passes on to open(), which gives the reason.
    if (QFileInfo(path).size() > mostBytes)
        throw Error(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not open the file: ") + file.errorString());
    // The one extra byte tells a file over the limit from one exactly at it.
    QByteArray bytes = file.read(mostBytes + 1);
    if (bytes.size() > mostBytes)
        throw Error(tooLarge);
    return bytes;
}

} // namespace ravelin
