#include "utils/export_service/file_read_limits.h"

#include "platform/error.h"

namespace ravelin {

void requireReadableFileSize(qint64 bytes)
{
    if (bytes > kMaxReadFileBytes)
        throw Error(kFileTooLargeMessage);
}

} // namespace ravelin
