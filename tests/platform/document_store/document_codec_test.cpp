#include "platform/document_store/document_codec.h"
#include "platform/error.h"

#include <QDateTime>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;

namespace {

// A stored timestamp held as a double of seconds: 1e300 or NaN seconds is damage, not
// a time.
TEST(DocumentCodec, AStoredTimestampBeyondAnyTimeIsDamage)
{
    const auto document = [](double seconds) {
        QByteArray bytes("\xa1\x61t\xc1\xfb", 5);
        char big[8];
        qToBigEndian(seconds, big);
        return bytes + QByteArray(big, 8);
    };
    EXPECT_EQ(DocumentCodec::decode(document(1.5)).value("t").toDateTime().toMSecsSinceEpoch(), 1500);
    for (double seconds : {1e300, -1e300, qQNaN()}) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(DocumentCodec::decode(document(seconds)), Error);
    }
}

} // namespace
