#pragma once

#include <QByteArray>
#include <QList>
#include <QtConcurrent>

#include <numeric>
#include <random>

namespace ravelin::test {

// Runs `inputs` rounds split over the pool, each slice with its own seeded generator.
template <typename Round>
void onEveryCore(int inputs, unsigned seed, Round&& round)
{
    constexpr int kSlices = 64;
    QList<int> slices(kSlices);
    std::iota(slices.begin(), slices.end(), 0);
    QtConcurrent::blockingMap(slices, [&](int slice) {
        std::mt19937 random(seed + unsigned(slice));
        for (int i = 0; i < inputs / kSlices; ++i)
            round(random);
    });
}

// The bytes flipped, cut, repeated and spliced a few times.
inline QByteArray mutated(QByteArray bytes, std::mt19937& random)
{
    const int changes = 1 + int(random() % 6);
    for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
        const qsizetype at = qsizetype(random() % quint32(bytes.size()));
        switch (random() % 5) {
        case 0: bytes[at] = char(random()); break;
        case 1: bytes.remove(at, 1 + qsizetype(random() % 16)); break;
        case 2: bytes.insert(at, bytes.mid(qsizetype(random() % quint32(bytes.size())), 1 + qsizetype(random() % 24))); break;
        case 3: bytes.insert(at, "\",;\r\n\xa3\xc3\xe2\x82\xac%x"[random() % 12]); break;
        default: bytes.truncate(at); break;
        }
    }
    return bytes;
}

} // namespace ravelin::test
