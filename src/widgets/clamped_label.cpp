/*
 * Breaks the full text into lines at each resize and hands QLabel only the allowed ones; text_
 * stays whole, so a wider label can show words that were cut before.
 */
#include "widgets/clamped_label.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace ravelin::ui {

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), text_(text), maxLines_(maxLines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // Ignored lets a layout make the label narrower or wider than its hint, so a long text never
    // forces the width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text_);
}

QSize ClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int lines = std::max(1, int(text().count(u'\n')) + 1);
    return QSize(metrics.horizontalAdvance(text_.left(60)), metrics.lineSpacing() * std::min(lines, maxLines_));
}

QSize ClampedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(0, metrics.lineSpacing());
}

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    clamp();
}

void ClampedLabel::clamp()
{
    const int width = contentsRect().width();
    if (width <= 0)
        return;
    const QFontMetrics metrics(font());
    QTextLayout layout(text_, font());
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < maxLines_; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = text_.mid(line.textStart(), line.textLength());
        // Only the last allowed line is elided, and only when text remains after it; it takes all
        // the rest, so elidedText has an excess to cut.
        if (i == maxLines_ - 1 && line.textStart() + line.textLength() < text_.size())
            part = metrics.elidedText(text_.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        lines.append(part.trimmed());
    }
    layout.endLayout();
    const QString shown = lines.join(u'\n');
    // Unchanged text must not ask for a new layout, or resizing and clamping could keep triggering
    // each other.
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}

} // namespace ravelin::ui
