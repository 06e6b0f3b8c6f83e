#include "utils/text_find.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TEXT_FIND_AVX2
#endif

namespace ravelin {

namespace {

// The query's places among the candidates of one stride (two mask bits for each
// character where both the query's first and its last character stand), compared in
// full in order; the first that holds the whole query, or -1.
inline qsizetype firstWhole(const char16_t* s, const char16_t* q, qsizetype n, qsizetype at, unsigned mask)
{
    while (mask != 0) {
        const int bit = std::countr_zero(mask);
        if (std::equal(q + 1, q + n - 1, s + at + bit / 2 + 1))
            return at + bit / 2;
        mask &= ~(3u << bit);
    }
    return -1;
}

#if defined(TEXT_FIND_AVX2)
// Sixteen places at a time where the processor has AVX2: the first place from `at` that
// holds the query, or -1 with `at` moved on to where the strides stopped.
__attribute__((target("avx2"))) qsizetype findAvx2(
    const char16_t* s, const char16_t* q, qsizetype n, qsizetype& at, qsizetype last)
{
    const __m256i firsts = _mm256_set1_epi16(short(q[0]));
    const __m256i lasts = _mm256_set1_epi16(short(q[n - 1]));
    for (; at + 15 <= last; at += 16) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at));
        const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + at + n - 1));
        const auto mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(starts, firsts), _mm256_cmpeq_epi16(ends, lasts))));
        if (const qsizetype hit = firstWhole(s, q, n, at, mask); hit >= 0)
            return hit;
    }
    return -1;
}
#endif

} // namespace

qsizetype findText(QStringView text, QStringView query, qsizetype from)
{
    const qsizetype n = query.size();
    if (n <= 1 || from < 0)
        return text.indexOf(query, from);
    const char16_t* s = text.utf16();
    const char16_t* q = query.utf16();
    const qsizetype last = text.size() - n;
    qsizetype at = from;
#if defined(TEXT_FIND_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        if (const qsizetype hit = findAvx2(s, q, n, at, last); hit >= 0)
            return hit;
    }
#endif
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(q[0]));
    const __m128i lasts = _mm_set1_epi16(short(q[n - 1]));
    for (; at + 7 <= last; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + n - 1));
        const auto mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(starts, firsts), _mm_cmpeq_epi16(ends, lasts))));
        if (const qsizetype hit = firstWhole(s, q, n, at, mask); hit >= 0)
            return hit;
    }
#endif
    for (; at <= last; ++at) {
        if (s[at] == q[0] && s[at + n - 1] == q[n - 1] && std::equal(q + 1, q + n - 1, s + at + 1))
            return at;
    }
    return -1;
}

void markRowsHolding(QStringView text, const std::vector<qsizetype>& starts, QStringView query, std::vector<char>& marks)
{
    if (query.contains(u'\n')) {
        for (size_t row = 0; row + 1 < starts.size(); ++row) {
            const QStringView fields = text.sliced(starts[row], starts[row + 1] - starts[row]);
            for (qsizetype from = 0, end = fields.indexOf(u'\n'); end >= 0; from = end + 1, end = fields.indexOf(u'\n', from)) {
                if (fields.sliced(from, end - from).contains(query)) {
                    marks[row] = 1;
                    break;
                }
            }
        }
        return;
    }
    size_t row = 0;
    for (qsizetype at = findText(text, query, 0); at >= 0; at = findText(text, query, at)) {
        while (starts[row + 1] <= at)
            ++row;
        marks[row] = 1;
        at = starts[row + 1];
    }
}

} // namespace ravelin
