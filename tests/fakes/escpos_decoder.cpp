/*
 * Turns a receipt's ESC/POS bytes into the lines a printer would show, so that tests can look at
 * text and style and not at raw bytes. decodeEscPos walks the bytes once, keeping the current line
 * and its style, and each line feed moves that line into the Printout. Whatever it does not
 * recognise is recorded as a fault and decoding goes on.
 */
#include "fakes/escpos_decoder.h"

#include <utility>

namespace ravelin::fakes {

namespace {

// Code page 437 from 80 to FF, as the printer shows those bytes.
const QString kUpperHalf = QString::fromUtf8(
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");

// The length is given because the sequence ends in a zero byte, which would otherwise end the
// string early.
const QByteArray kCut("\x1d\x56\x42\x00", 4);

QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

} // namespace

QStringList Printout::texts() const
{
    QStringList texts;
    for (const PrintedLine& line : lines)
        texts.append(line.text);
    return texts;
}

// The pointer leads into this printout's list, so it holds only while the printout lives and its
// lines are unchanged.
const PrintedLine* Printout::find(const QString& text) const
{
    for (const PrintedLine& line : lines)
        if (line.text == text)
            return &line;
    return nullptr;
}

QStringList Printout::overflowing(int charsPerLine) const
{
    QStringList wide;
    for (const PrintedLine& line : lines)
        if (line.columns() > charsPerLine)
            wide.append(line.text);
    return wide;
}

Printout decodeEscPos(const QByteArray& bytes)
{
    Printout printout;
    printout.startsWithReset = bytes.startsWith("\x1b\x40");
    printout.endsWithCut = bytes.endsWith(kCut);
    PrintedLine current;
    // Past the end this gives -1, which no command accepts, so a command cut short ends up among
    // the faults.
    const auto argument = [&bytes](qsizetype at) { return at < bytes.size() ? quint8(bytes[at]) : -1; };
    qsizetype i = 0;
    while (i < bytes.size()) {
        const quint8 byte = quint8(bytes[i]);
        if (byte == 0x0A) {
            // The finished line is stored and the next starts with empty text but the same style,
            // since style commands last beyond a line feed.
            printout.lines.append(std::exchange(current, PrintedLine{{}, current.centred, current.bold,
                                                             current.doubleHeight, current.doubleWidth}));
            ++i;
        } else if (byte == 0x1B && argument(i + 1) == '@') {
            current = PrintedLine{};
            i += 2;
        } else if (byte == 0x1B && argument(i + 1) == 'a' && argument(i + 2) >= 0 && argument(i + 2) <= 1) {
            current.centred = argument(i + 2) == 1;
            i += 3;
        } else if (byte == 0x1B && argument(i + 1) == 'E' && argument(i + 2) >= 0 && argument(i + 2) <= 1) {
            current.bold = argument(i + 2) == 1;
            i += 3;
        } else if (byte == 0x1D && argument(i + 1) == '!' && argument(i + 2) >= 0) {
            // The two bits are independent: 0x11 sets both double width and double height.
            current.doubleWidth = argument(i + 2) & 0x10;
            current.doubleHeight = argument(i + 2) & 0x01;
            i += 3;
        } else if (bytes.mid(i, 4) == kCut) {
            ++printout.cuts;
            i += 4;
        } else if (byte == 0x1B && argument(i + 1) == 'p' && argument(i + 4) >= 0) {
            ++printout.drawerPulses;
            i += 5;
        } else if (byte < 0x20 || byte == 0x7F) {
            // A single byte is skipped, so the arguments of an unknown command are read again. ESC
            // a 2 gives a fault, then the text "a", then a second fault for the byte 2.
            printout.faults.append("unknown command at " + QString::number(i) + ": " + hexOf(bytes.mid(i, 4)));
            ++i;
        } else {
            // The table starts at byte 0x80, so 0x9C is read at index 28, the pound sign.
            current.text += byte < 0x80 ? QChar(byte) : kUpperHalf.at(byte - 0x80);
            ++i;
        }
    }
    // Such text is reported but not added to the lines.
    if (!current.text.isEmpty())
        printout.faults.append("text without a line feed: " + current.text);
    return printout;
}

} // namespace ravelin::fakes
