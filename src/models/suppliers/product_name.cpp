/*
 * Turns a supplier title written wholly in capitals into mixed case, word by word, and leaves
 * other titles untouched. The title is first tested for lower-case letters; if it has none, it is
 * split at blanks, each word is recased on its own and the words are joined again.
 */
#include "models/suppliers/product_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace ravelin {

namespace {

// One lower-case letter is enough to fail. Text without any cased letter, such as "12345", fails
// too, because nothing in it shows capitals.
bool isAllCapitals(const QString& text)
{
    bool cased = false;
    for (const uint c : text.toUcs4()) {
        const uint lower = QChar::toLower(c);
        const uint upper = QChar::toUpper(c);
        if (lower != upper)
            cased = true;
        if (c == lower && c != upper)
            return false;
    }
    return cased;
}

// The tests run in order and the first that fits decides: a digit lowers the whole word ("70CL" to
// "70cl"), then acronyms, then small words.
QString tidyWord(const QString& word, bool first)
{
    static const QStringList acronyms{"XO", "VS", "VSOP", "PX", "IPA", "NAS", "BIB", "GB", "PET", "NV"};
    static const QStringList small{"the", "of", "and", "a", "an", "in", "on", "de", "du", "la", "le"};
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression notLetter(QStringLiteral("[^A-Z]"));
    if (word.isEmpty())
        return word;
    if (word.contains(digit))
        return word.toLower();
    // Punctuation is ignored for the lookup but kept in the result, so "V.S.O.P." matches VSOP and
    // stays as it is.
    if (acronyms.contains(word.toUpper().remove(notLetter)))
        return word.toUpper();
    const QString lower = word.toLower();
    if (!first && small.contains(lower))
        return lower;
    QString out;
    bool capitalise = true;
    for (const uint c : lower.toUcs4()) {
        const bool apostrophe = c == u'\'' || c == 0x2019;
        const uint next = capitalise && !apostrophe ? QChar::toUpper(c) : c;
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&next), 1);
        // A hyphen starts a new capital, an apostrophe does not: "PORT-CASK" gives "Port-Cask",
        // "MAKER'S" gives "Maker's".
        capitalise = c == u'-';
    }
    return out;
}

} // namespace

QString tidyProductName(const QString& title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || !isAllCapitals(trimmed))
        return title;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out.append(tidyWord(words[i], i == 0));
    return out.join(u' ');
}

} // namespace ravelin
