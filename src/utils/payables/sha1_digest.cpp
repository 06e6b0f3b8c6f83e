#include "utils/payables/sha1_digest.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ravelin {

namespace {

std::array<uchar, 20> sha1DigestByLibrary(QByteArrayView bytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(bytes);
    std::array<uchar, 20> digest;
    std::copy_n(reinterpret_cast<const uchar*>(hash.resultView().data()), digest.size(), digest.data());
    return digest;
}

#if defined(__x86_64__) && defined(__GNUC__)

// SHA-1's working state over a block, laid out for the SHA instructions: A, B, C and D
// in one register (A in the top lane), E in the top lane of another, and the last
// sixteen words of the message schedule, four to a register.
struct Sha1Rounds {
    __m128i abcd;
    __m128i e;
    // A, B, C and D before the last group of rounds, of which the next group's E is made.
    __m128i before;
    __m128i words[4];
};

// Rounds 4g to 4g + 3 of the block: its words 4g to 4g + 3, read from the block for the
// first four groups and made from the sixteen before them after, with the round function
// of each twenty rounds.
template <int g>
__attribute__((target("sha,sse4.1"))) inline void sha1RoundGroup(Sha1Rounds& r, const uchar* block, __m128i byteOrder)
{
    __m128i& w = r.words[g % 4];
    if constexpr (g < 4) {
        w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)), byteOrder);
    } else {
        w = _mm_sha1msg2_epu32(
            _mm_xor_si128(_mm_sha1msg1_epu32(w, r.words[(g + 1) % 4]), r.words[(g + 2) % 4]), r.words[(g + 3) % 4]);
    }
    __m128i e;
    if constexpr (g == 0)
        e = _mm_add_epi32(r.e, w);
    else
        e = _mm_sha1nexte_epu32(r.before, w);
    r.before = r.abcd;
    r.abcd = _mm_sha1rnds4_epu32(r.abcd, e, g / 5);
}

template <int... g>
__attribute__((target("sha,sse4.1"))) inline void sha1EveryRound(
    Sha1Rounds& r, const uchar* block, __m128i byteOrder, std::integer_sequence<int, g...>)
{
    (sha1RoundGroup<g>(r, block, byteOrder), ...);
}

// The state moved on by `count` blocks of 64 bytes.
__attribute__((target("sha,sse4.1"))) void sha1Blocks(std::array<quint32, 5>& state, const uchar* blocks, qsizetype count)
{
    // Each 16 bytes reversed: the words big-endian, the first in the top lane.
    const __m128i byteOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    Sha1Rounds r;
    r.abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data())), 0x1B);
    r.e = _mm_set_epi32(int(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcd = r.abcd;
        const __m128i e = r.e;
        sha1EveryRound(r, blocks, byteOrder, std::make_integer_sequence<int, 20>());
        r.e = _mm_sha1nexte_epu32(r.before, e);
        r.abcd = _mm_add_epi32(r.abcd, abcd);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_shuffle_epi32(r.abcd, 0x1B));
    state[4] = quint32(_mm_extract_epi32(r.e, 3));
}

std::array<uchar, 20> sha1DigestByInstructions(QByteArrayView bytes)
{
    std::array<quint32, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype whole = bytes.size() / 64;
    sha1Blocks(state, data, whole);
    // The bytes after the whole blocks, a 1 bit, zeros and the length in bits (big-endian)
    // to the end of one block, or of two when the length does not fit after them.
    std::array<uchar, 128> tail{};
    const qsizetype rest = bytes.size() - whole * 64;
    std::copy_n(data + whole * 64, rest, tail.data());
    tail[size_t(rest)] = 0x80;
    const qsizetype tailSize = rest + 9 <= 64 ? 64 : 128;
    qToBigEndian(quint64(bytes.size()) * 8, tail.data() + tailSize - 8);
    sha1Blocks(state, tail.data(), tailSize / 64);
    std::array<uchar, 20> digest;
    for (size_t i = 0; i < state.size(); ++i)
        qToBigEndian(state[i], digest.data() + 4 * i);
    return digest;
}

#endif

} // namespace

std::array<uchar, 20> sha1Digest(QByteArrayView bytes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool instructions = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    if (instructions)
        return sha1DigestByInstructions(bytes);
#endif
    return sha1DigestByLibrary(bytes);
}

} // namespace ravelin
