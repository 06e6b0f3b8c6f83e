#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>

class QLabel;

namespace ravelin {
// Declared with its colours in the design layer, which this header keeps out: Find
// Stock's own stock status would clash with that layer's in a file that sees both.
enum class StatusTone;
} // namespace ravelin

namespace ravelin::suppliers {

// A day on the compliance panels, "d MMM yyyy".
QString complianceDay(const QDateTime& at);
// A check's time, "d MMM yyyy HH:mm".
QString complianceTime(const QDateTime& at);

// Plain text in the small secondary style of the panels' captions.
QLabel* captionLabel(const QString& text, QWidget* parent);
// Plain text in the small body size.
QLabel* smallLabel(const QString& text, QWidget* parent);
// The label's text in semi-bold (bold too when asked), its other font settings kept.
void setWeight(QLabel* label, QFont::Weight weight);
// An icon of the bundled set as a label's picture.
QLabel* iconLabel(const QString& name, const QColor& colour, int pixelSize, QWidget* parent);

// A box tinted in a status tone, with that tone's border and rounded corners.
class ToneBox : public QFrame {
    Q_OBJECT
public:
    explicit ToneBox(QWidget* parent = nullptr);

    void setTone(StatusTone tone);
    StatusTone tone() const { return tone_; }
    // The tone's colour for text and icons drawn on the box.
    QColor foreground() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusTone tone_{};
};

} // namespace ravelin::suppliers
