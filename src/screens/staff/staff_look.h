#pragma once

#include "design/status_tone.h"

#include <QFrame>
#include <QLabel>
#include <QString>

class QHBoxLayout;
class QLocale;
class QPushButton;

// The look the staff screens share: how their times and figures are written, and their
// tinted boxes and chips in the status tones.
namespace ravelin::staff {

// Elapsed whole minutes: "45m" under an hour, "3h" on the hour, else "2h 5m".
QString hoursAndMinutes(int minutes);
// A minute value as clock text, taken modulo a day: 540 → "09:00", 1500 → "01:00".
QString clockText(int minute);
// With two decimals: 7.5 → "7.50".
QString twoDecimals(double value);
// With at most one decimal, none when it has no fraction: 28 → "28", 12.07 → "12.1".
QString atMostOneDecimal(double value);
// Pounds in the en_GB currency format: "£123.45".
QString poundsText(double pounds);
// The en_GB locale the screens write days with.
const QLocale& britishLocale();

// A label in the palette's muted text colour.
QLabel* mutedLabel(const QString& text, QWidget* parent);
// The label's font in bold.
void setBold(QLabel* label);
// A button added to a dialog's row of buttons; Enter in a field never presses it.
QPushButton* dialogButton(const QString& label, QHBoxLayout* row, QWidget* parent);
// The tone's colour for text on the widget's surface.
QColor toneForeground(const QWidget* widget, StatusTone tone);

// A box tinted in a status tone, framed in its border colour, with rounded corners.
class ToneBox : public QFrame {
    Q_OBJECT
public:
    explicit ToneBox(StatusTone tone, QWidget* parent = nullptr);

    StatusTone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusTone tone_;
};

// A small chip of plain text in a status tone: tinted, framed, its text in the tone.
class ToneChip : public QLabel {
    Q_OBJECT
public:
    ToneChip(const QString& text, StatusTone tone, QWidget* parent = nullptr);

    StatusTone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusTone tone_;
};

// A banner of one line: an icon and plain text in a tinted box of the tone.
ToneBox* toneBanner(const QString& icon, const QString& text, StatusTone tone, QWidget* parent);

} // namespace ravelin::staff
