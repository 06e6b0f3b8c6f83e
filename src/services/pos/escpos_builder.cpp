/*
 * Turns receipt text and layout calls into one byte stream for an ESC/POS printer. Text is folded
 * first, then measured or wrapped, and finally mapped byte by byte in text(), which ends the line.
 * Commands go through control() instead and are not mapped. Bytes stand in call order, so a style
 * or alignment call affects what is appended after it and lasts until it is changed.
 */
#include "services/pos/escpos_builder.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ravelin {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kLineFeed = 0x0A;

// Where the Latin-1 characters that code page 437 holds sit in it; the printer's
// power-on code page is 437 and no code page is ever selected.
constexpr std::pair<char16_t, unsigned char> kCodePage437[] = {
    {u'\u00A0', 0xFF}, {u'¡', 0xAD}, {u'¢', 0x9B}, {u'£', 0x9C}, {u'¥', 0x9D}, {u'ª', 0xA6}, {u'«', 0xAE},
    {u'¬', 0xAA}, {u'°', 0xF8}, {u'±', 0xF1}, {u'²', 0xFD}, {u'µ', 0xE6}, {u'·', 0xFA}, {u'º', 0xA7},
    {u'»', 0xAF}, {u'¼', 0xAC}, {u'½', 0xAB}, {u'¿', 0xA8}, {u'Ä', 0x8E}, {u'Å', 0x8F}, {u'Æ', 0x92},
    {u'Ç', 0x80}, {u'É', 0x90}, {u'Ñ', 0xA5}, {u'Ö', 0x99}, {u'Ü', 0x9A}, {u'ß', 0xE1}, {u'à', 0x85},
    {u'á', 0xA0}, {u'â', 0x83}, {u'ä', 0x84}, {u'å', 0x86}, {u'æ', 0x91}, {u'ç', 0x87}, {u'è', 0x8A},
    {u'é', 0x82}, {u'ê', 0x88}, {u'ë', 0x89}, {u'ì', 0x8D}, {u'í', 0xA1}, {u'î', 0x8C}, {u'ï', 0x8B},
    {u'ñ', 0xA4}, {u'ò', 0x95}, {u'ó', 0xA2}, {u'ô', 0x93}, {u'ö', 0x94}, {u'ù', 0x97}, {u'ú', 0xA3},
    {u'û', 0x96}, {u'ü', 0x81}, {u'ÿ', 0x98}, {u'÷', 0xF6},
};

} // namespace

int charsPerLine(ReceiptWidth width) { return width == ReceiptWidth::mm58 ? 32 : 48; }

QString fold(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x2013:
        case 0x2014: folded += QLatin1Char('-'); break;
        case 0x2018:
        case 0x2019: folded += QLatin1Char('\''); break;
        case 0x201C:
        case 0x201D: folded += QLatin1Char('"'); break;
        case 0x2026: folded += QLatin1String("..."); break;
        default: folded += c;
        }
    }
    return folded;
}

QStringList wrapText(const QString& text, int width)
{
    // At width 0 the cutting loop below would never shorten the word and so never end.
    if (width < 1)
        return {text};
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QString current;
        // Repeated blanks yield empty words, which keep the spacing inside a line. Leading blanks
        // are dropped, and a paragraph of blanks alone gives no line.
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            while (word.size() > width) {
                // The line begun so far goes out first to keep the order. At width 32 a word of 70
                // then gives two full pieces, and the remaining 6 characters start a line that
                // later words may join.
                if (!current.isEmpty())
                    lines.append(std::exchange(current, QString()));
                lines.append(word.left(width));
                word = word.mid(width);
            }
            if (current.isEmpty())
                current = word;
            else if (current.size() + 1 + word.size() > width)
                lines.append(std::exchange(current, word));
            else
                current += QLatin1Char(' ') + word;
        }
        if (!current.isEmpty())
            lines.append(current);
    }
    return lines;
}

char toCodePage437(QChar character)
{
    const char16_t code = character.unicode();
    if (code >= 0x20 && code < 0x7F)
        return char(code);
    const auto* const end = std::end(kCodePage437);
    const auto* const found = std::find_if(
        std::begin(kCodePage437), end, [code](const auto& entry) { return entry.first == code; });
    return found == end ? '?' : char(found->second);
}

void EscPosBuilder::text(const QString& folded)
{
    for (const QChar c : folded)
        bytes_.append(toCodePage437(c));
    // The line feed makes the printer print the line. A newline inside the string has already
    // become a question mark; wrapped() avoids that by splitting on newlines beforehand.
    bytes_.append(kLineFeed);
}

// The length is passed explicitly because commands may contain zero bytes, at which a plain C
// string would end.
void EscPosBuilder::control(std::initializer_list<char> codes) { bytes_.append(codes.begin(), qsizetype(codes.size())); }

// Initialising restores the printer's power-on modes, so bold, size or alignment left by an
// earlier job does not carry over.
void EscPosBuilder::reset() { control({kEsc, '@'}); }

void EscPosBuilder::align(PosAlign alignment)
{
    // Printers heed this only at the start of a line, where text() and feed() leave the position.
    control({kEsc, 'a', alignment == PosAlign::centre ? '\x01' : '\x00'});
}

void EscPosBuilder::bold(bool on) { control({kEsc, 'E', on ? '\x01' : '\x00'}); }

void EscPosBuilder::size(bool doubleHeight, bool doubleWidth)
{
    // Width and height are separate bits, so both together send 0x11. charsPerLine() ignores the
    // size: at double width only half as many characters fit.
    control({kGs, '!', char((doubleWidth ? 0x10 : 0) | (doubleHeight ? 0x01 : 0))});
}

void EscPosBuilder::line(const QString& value) { text(fold(value)); }

void EscPosBuilder::labelValue(const QString& label, const QString& value, bool emphasis)
{
    if (emphasis)
        bold(true);
    const QString foldedValue = fold(value);
    // On 58 mm paper a value of 6 characters leaves 26 columns: the label is cut to 25 and padded
    // to 26, which guarantees the blank.
    const qsizetype space = charsPerLine() - foldedValue.size();
    if (space <= 0)
        text(foldedValue);
    else
        text(fold(label).left(space - 1).leftJustified(space, QLatin1Char(' ')) + foldedValue);
    if (emphasis)
        bold(false);
}

void EscPosBuilder::wrapped(const QString& value)
{
    // Folding comes before wrapping because an ellipsis grows from one column to three.
    for (const QString& part : wrapText(fold(value), charsPerLine()))
        text(part);
}

void EscPosBuilder::rule(QChar character) { line(QString(charsPerLine(), character)); }

void EscPosBuilder::feed(int lines) { bytes_.append(lines, kLineFeed); }

void EscPosBuilder::cut()
{
    // The cutter sits beyond the print head, so the last lines must be fed past it first.
    feed(4);
    control({kGs, 'V', 'B', '\x00'});
}

// The cast is needed because 0xFA does not fit a signed char and braces forbid narrowing.
void EscPosBuilder::openDrawer() { control({kEsc, 'p', '\x00', '\x19', char(0xFA)}); }

} // namespace ravelin
