#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin::fakes {

// One line as a receipt printer would put it on paper: its text, and the alignment,
// weight and size in force when its line feed arrived.
struct PrintedLine {
    QString text;
    bool centred = false;
    bool bold = false;
    bool doubleHeight = false;
    bool doubleWidth = false;

    bool operator==(const PrintedLine&) const = default;
    // The columns the line takes at its width.
    qsizetype columns() const { return text.size() * (doubleWidth ? 2 : 1); }
};

// What a printer makes of a byte sequence.
struct Printout {
    QList<PrintedLine> lines;
    bool startsWithReset = false;
    int cuts = 0;
    bool endsWithCut = false;
    int drawerPulses = 0;
    // Bytes the printer would not know what to do with: an unknown command, a control
    // byte, text left without a line feed.
    QStringList faults;

    QStringList texts() const;
    // The first line with exactly this text, or null.
    const PrintedLine* find(const QString& text) const;
    // The texts of the lines wider than the paper.
    QStringList overflowing(int charsPerLine) const;
};

// Reads the ESC/POS commands the till sends (initialise, alignment, bold, character
// size, line feed, cut, drawer pulse) and shows text bytes as code page 437 does.
Printout decodeEscPos(const QByteArray& bytes);

} // namespace ravelin::fakes
