/*
 * Tells the bar's products from others by comparing normalised text. One walk over the characters,
 * forEachNormalised, serves the string builder, the tag comparison and the title search, so all
 * three follow the same rules. A title matches when it contains the bar's name, a tag only when it
 * equals the bar tag as a whole. BarMatcher normalises name and tag once; BarIdentity's own checks
 * build a matcher on each call, so a loop over many products should hold one BarMatcher.
 */
#include "models/bar_identity.h"

#include <QVarLengthArray>

#include <algorithm>

namespace ravelin {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Hands each character of the normalised form of `text` to `take` in turn, until
// `take` returns false. Text of ASCII alone is lower-cased as it goes; any other is
// lower-cased whole first, as a character may lower-case into several.
template <typename Take>
void forEachNormalised(QStringView text, Take take)
{
    // A null string marks the ASCII case, which needs no copy. Otherwise the view below points
    // into this string, which must therefore live until the loop ends.
    const QString lowered = isAscii(text) ? QString() : text.toString().toLower();
    const QStringView chars = lowered.isNull() ? text : QStringView(lowered);
    bool blank = false;
    bool any = false;
    for (const QChar c : chars) {
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u += u'a' - u'A';
        // Skipped without marking a blank, so the parts close up: "Brindle's" becomes "brindles"
        // and not "brindle s".
        if (u == u'\'' || u == u'\u2018' || u == u'\u2019' || u == u'\u02BC' || u == u'`' || u == u'\u00B4')
            continue;
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            // A blank is handed on only once a letter or digit follows it and something came
            // before it. That trims both ends and joins runs: " Gin & Rum " gives "gin rum".
            // Accented letters count as blanks too, so "Café Bar" gives "caf bar".
            if (blank && any && !take(u' '))
                return;
            blank = false;
            any = true;
            if (!take(u))
                return;
        } else {
            blank = true;
        }
    }
}

// Whether the normalised form of `text` is `normalised`, without making it.
bool normalisesTo(QStringView text, QStringView normalised)
{
    qsizetype at = 0;
    bool same = true;
    forEachNormalised(text, [&](char16_t u) {
        same = at < normalised.size() && normalised[at] == u;
        ++at;
        return same;
    });
    // The first difference stops the walk; the length check catches a text that ends early, as
    // "ba" against "bar" stops at 2 of 3.
    return same && at == normalised.size();
}

} // namespace

QString normaliseBarText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    forEachNormalised(text, [&](char16_t u) {
        out.append(QChar(u));
        return true;
    });
    return out;
}

const BarIdentity& BarIdentity::builtIn()
{
    static const BarIdentity identity;
    return identity;
}

QVariantMap BarIdentity::toMap() const { return {{kBarName, barName}, {kBarTag, barTag}}; }

BarIdentity BarIdentity::fromMap(const QVariantMap& map)
{
    const auto field = [&](const QString& key, const QString& fallback) {
        const QVariant value = map.value(key);
        // The type is checked because toString would turn a stored number into text; such a value
        // takes the default instead.
        const QString trimmed = value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
        return trimmed.isEmpty() ? fallback : trimmed;
    };
    return {field(kBarName, kDefaultBarName), field(kBarTag, kDefaultBarTag)};
}

bool BarIdentity::isBarTitle(const QString& title) const { return BarMatcher(*this).isBarTitle(title); }

bool BarIdentity::hasBarTag(const QStringList& tags) const { return BarMatcher(*this).hasBarTag(tags); }

bool BarIdentity::isBarProduct(const QStringList& tags, const QString& title) const
{
    return BarMatcher(*this).isBarProduct(tags, title);
}

BarMatcher::BarMatcher(const BarIdentity& identity)
    : name_(normaliseBarText(identity.barName)), tag_(normaliseBarText(identity.barTag))
{
}

const BarMatcher& BarMatcher::builtIn()
{
    static const BarMatcher matcher(BarIdentity::builtIn());
    return matcher;
}

bool BarMatcher::isBarTitle(const QString& title) const
{
    // An empty name is contained in every title, so a name that normalises to nothing, such as
    // "!!", must match none.
    if (title.isEmpty() || name_.isEmpty())
        return false;
    // Normalised on the stack: reports ask this of every line they count.
    QVarLengthArray<char16_t, 256> normalised;
    // The array keeps up to 256 characters on the stack and moves to the heap for longer titles.
    forEachNormalised(title, [&](char16_t u) {
        normalised.append(u);
        return true;
    });
    return QStringView(normalised.constData(), normalised.size()).contains(QStringView(name_));
}

bool BarMatcher::hasBarTag(const QStringList& tags) const
{
    // Without this, a tag made only of punctuation would equal an empty bar tag.
    if (tag_.isEmpty())
        return false;
    // The whole tag has to match: " BAR " equals the tag "Bar", "Bar Snacks" does not.
    return std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return normalisesTo(t, tag_); });
}

} // namespace ravelin
