/*
 * Builds a receipt as one stream of ESC/POS bytes, appended to bytes_ in call order. Text is
 * folded to single-byte characters, then fitted to the paper's columns, then written by text()
 * with a line feed. Alignment and size are printer state, so they hold for later lines until
 * changed or reset.
 */
#include "services/escpos_builder.h"

namespace ravelin {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kLineFeed = 0x0A;

} // namespace

int charsPerLine(ReceiptWidth width) { return width == ReceiptWidth::mm58 ? 32 : 48; }

// Must run before any width is measured: an ellipsis becomes three characters, so a 32-character
// text holding one takes 34 columns.
QString fold(const QString& text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // 0x9C is the pound sign in code page 437, and text() passes it on as that byte.
        case 0x00A3: folded += QChar(0x9C); break;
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
    // Without this, a width of 0 would never shorten a word and the inner loop would not end.
    if (width < 1)
        return {text};
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QString current;
        for (QString word : paragraph.split(QLatin1Char(' '))) {
            // At width 32 a 70-character word gives two full lines, and its last 6 characters go
            // on as an ordinary word.
            while (word.size() > width) {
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

void EscPosBuilder::text(const QString& folded)
{
    for (const QChar c : folded) {
        const char16_t code = c.unicode();
        // A line feed or escape within the text becomes '?' too, so it cannot act as a printer
        // command.
        bytes_.append(code >= 0x20 && code <= 0xFF ? char(code) : '?');
    }
    bytes_.append(kLineFeed);
}

void EscPosBuilder::control(std::initializer_list<char> codes) { bytes_.append(codes.begin(), qsizetype(codes.size())); }

void EscPosBuilder::reset() { control({kEsc, '@'}); }

void EscPosBuilder::align(PosAlign alignment)
{
    control({kEsc, 'a', alignment == PosAlign::centre ? '\x01' : '\x00'});
}

void EscPosBuilder::size(bool doubleHeight, bool doubleWidth)
{
    control({kGs, '!', char((doubleWidth ? 0x10 : 0) | (doubleHeight ? 0x01 : 0))});
}

void EscPosBuilder::line(const QString& value) { text(fold(value)); }

void EscPosBuilder::labelValue(const QString& label, const QString& value)
{
    const QString foldedValue = fold(value);
    // On 32 columns a 6-character value leaves 26: the label is cut to 25 and padded to 26, which
    // keeps a blank between them. A value of 32 or more is printed without its label.
    const qsizetype space = charsPerLine() - foldedValue.size();
    if (space <= 0)
        return text(foldedValue);
    text(fold(label).left(space - 1).leftJustified(space, QLatin1Char(' ')) + foldedValue);
}

void EscPosBuilder::wrapped(const QString& value)
{
    for (const QString& part : wrapText(fold(value), charsPerLine()))
        text(part);
}

void EscPosBuilder::rule(QChar character) { line(QString(charsPerLine(), character)); }

void EscPosBuilder::feed(int lines) { bytes_.append(lines, kLineFeed); }

void EscPosBuilder::cut()
{
    feed(4);
    control({kGs, 'V', 'B', '\x00'});
}

// The pulse times count in units of 2 ms: 25 on (50 ms), 250 off (500 ms).
void EscPosBuilder::openDrawer() { control({kEsc, 'p', '\x00', '\x19', char(0xFA)}); }

} // namespace ravelin
