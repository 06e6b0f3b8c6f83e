#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace ravelin {

// The receipt roll of the network printer.
enum class ReceiptWidth { mm58, mm80 };
int charsPerLine(ReceiptWidth width);

enum class PosAlign { left, centre };

// Typographic characters the printer's code page lacks become plain ones (dashes,
// curly quotes, the ellipsis); everything else is kept.
QString fold(const QString& text);
// The byte the printer shows a character with: printable ASCII as itself, a Latin-1
// character at its code-page-437 position (the pound sign 9C, "é" 82), anything else
// (control characters included, so text never turns into a command) a question mark.
char toCodePage437(QChar character);
// The text's lines at the width in columns: words are kept whole where they fit, a
// word longer than the width is cut into pieces of the width. Below 1, the text whole.
QStringList wrapText(const QString& text, int width);

// Assembles one ESC/POS printout as a flat byte sequence. Pure: it only appends to its
// own buffer, and any text is accepted: it is folded, counted in UTF-16 code units
// (one column each at normal size) and sent one byte per unit (toCodePage437).
class EscPosBuilder {
public:
    explicit EscPosBuilder(ReceiptWidth width) : width_(width) {}

    int charsPerLine() const { return ravelin::charsPerLine(width_); }

    void reset();
    void align(PosAlign alignment);
    void bold(bool on);
    // Neither flag returns to normal size.
    void size(bool doubleHeight = false, bool doubleWidth = false);
    void line(const QString& text);
    // The label on the left, the value ending at the right margin, at least one blank
    // between them; a value as wide as the paper is printed alone. Emphasis frames the
    // line in bold.
    void labelValue(const QString& label, const QString& value, bool emphasis = false);
    void wrapped(const QString& text);
    void rule(QChar character = QLatin1Char('-'));
    void feed(int lines = 1);
    // Four line feeds, then a partial cut.
    void cut();
    // A pulse on the cash-drawer pin; no paper moves.
    void openDrawer();

    QByteArray build() const { return bytes_; }

private:
    void text(const QString& folded);
    void control(std::initializer_list<char> codes);

    ReceiptWidth width_;
    QByteArray bytes_;
};

} // namespace ravelin
