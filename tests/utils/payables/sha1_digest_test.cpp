#include "utils/payables/sha1_digest.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <random>

using namespace ravelin;

namespace {

QByteArray sha1DigestBytes(QByteArrayView bytes)
{
    const std::array<uchar, 20> digest = sha1Digest(bytes);
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()));
}

// Every length from none to five blocks, so that the length falls at each place of the
// last block and its padding takes one block or two: the library's digest.
TEST(Sha1Digest, IsTheLibrarysDigestAtEveryLength)
{
    EXPECT_EQ(sha1DigestBytes("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1DigestBytes({}).toHex(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    std::mt19937 random(20240305u);
    for (qsizetype size = 0; size <= 5 * 64; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        EXPECT_EQ(sha1DigestBytes(bytes), QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)) << size;
    }
}

} // namespace
