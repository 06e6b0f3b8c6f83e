#include "utils/stock/report_text.h"

#include "models/online_store/shopify_product.h"

#include <array>
#include <cstdint>

namespace ravelin {

double reportDecimal(const QString& text, bool* ok)
{
    // Below 10^15 the digits are an exact double and so is a power of ten up to 10^15: one
    // division, rounded correctly, gives the correctly rounded value of the decimal, as
    // toDouble does. Anything else (signs, spaces, exponents, more digits) goes to it.
    static constexpr std::array<double, 16> kPowers = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            digits = digits * 10 + (u - u'0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (u == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return text.toDouble(ok);
        }
    }
    if (count == 0 || count > 15 || decimals == 0)
        return text.toDouble(ok);
    if (ok)
        *ok = true;
    return double(digits) / kPowers[size_t(decimals < 0 ? 0 : decimals)];
}

QString stockVariantGoneText() { return QStringLiteral("The variant is no longer in Shopify."); }

namespace {

// Between the product title and the variant title of a shown title.
constexpr QStringView kVariantTitleSeparator = u" — ";

bool showsVariantTitle(const ProductVariant& variant) { return variant.title != ProductVariant::kDefaultTitle; }

} // namespace

QString stockVariantTitle(const ShopifyProduct& product, const ProductVariant& variant)
{
    if (!showsVariantTitle(variant))
        return product.title;
    // Made in one allocation.
    QString title;
    title.reserve(product.title.size() + kVariantTitleSeparator.size() + variant.title.size());
    return title.append(product.title).append(kVariantTitleSeparator).append(variant.title);
}

int addStockVariantTitle(FoldedTitles& titles, const ShopifyProduct& product, const ProductVariant& variant)
{
    if (!showsVariantTitle(variant))
        return titles.add(product.title);
    return titles.add({product.title, kVariantTitleSeparator, variant.title});
}

void FoldedTitles::reserve(qsizetype titles, qsizetype units)
{
    spans_.reserve(size_t(titles));
    units_.reserve(size_t(units));
}

int FoldedTitles::add(std::initializer_list<QStringView> parts)
{
    Span span;
    span.from = qsizetype(units_.size());
    for (const QStringView part : parts)
        foldIn(part);
    span.size = qsizetype(units_.size()) - span.from;
    // A unit past the end counts as 0, below any other, so a tie of the numbers is settled
    // by the whole comparison.
    for (qsizetype n = 0; n < 4; ++n)
        span.prefix = (span.prefix << 16) | (n < span.size ? units_[size_t(span.from + n)] : 0);
    spans_.push_back(span);
    return int(spans_.size()) - 1;
}

void FoldedTitles::foldIn(QStringView text)
{
    // Each character folded as the case-insensitive comparison folds it, a character of
    // the basic plane one unit at a time and any other as its pair.
    const qsizetype from = qsizetype(units_.size());
    const qsizetype size = text.size();
    // A plain-letter run is written in place; from the first other character on, each
    // is appended.
    units_.resize(size_t(from + size));
    const char16_t* in = text.utf16();
    char16_t* out = units_.data() + from;
    qsizetype plain = 0;
    for (; plain < size && in[plain] < 0x80; ++plain)
        out[plain] = in[plain] >= u'A' && in[plain] <= u'Z' ? char16_t(in[plain] + 32) : in[plain];
    units_.resize(size_t(from + plain));
    for (qsizetype i = plain; i < size; ++i) {
        const char16_t u = in[i];
        if (u < 0x80) {
            units_.push_back(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
            code = QChar::surrogateToUcs4(u, in[++i]);
        const char32_t folded = QChar::toCaseFolded(code);
        if (QChar::requiresSurrogates(folded)) {
            units_.push_back(QChar::highSurrogate(folded));
            units_.push_back(QChar::lowSurrogate(folded));
        } else {
            units_.push_back(char16_t(folded));
        }
    }
}

} // namespace ravelin
