/*
 * Overwrites a page of an existing file in place, or throws.
 */
#include "support/damaged_files.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace ravelin::test {

namespace {
constexpr qint64 kPageSize = 4096;
}

void damagePage(const QString& path, int page)
{
    QFile file(path);
    // The range check comes before the open, since ReadWrite would create a missing file.
    if (page < 1 || page > pageCount(path) || !file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * kPageSize)
        || file.write(QByteArray(kPageSize, '\xff')) != kPageSize)
        throw std::runtime_error("the page could not be overwritten");
}

// Integer division drops a partial last page: 10000 bytes give 2.
int pageCount(const QString& path) { return int(QFileInfo(path).size() / kPageSize); }

} // namespace ravelin::test
