#include "platform/once_read_body.h"

#include <algorithm>
#include <cstring>

namespace ravelin::platform {

bool OnceReadBody::seek(qint64 position)
{
    if (readThrough_ && position < body_.size())
        return false;
    if (!QIODevice::seek(position))
        return false;
    offset_ = position;
    return true;
}

qint64 OnceReadBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::clamp<qint64>(body_.size() - offset_, 0, maxSize);
    std::memcpy(data, body_.constData() + offset_, size_t(count));
    offset_ += count;
    if (offset_ >= body_.size())
        readThrough_ = true;
    return count;
}

qint64 OnceReadBody::writeData(const char*, qint64) { return -1; }

} // namespace ravelin::platform
