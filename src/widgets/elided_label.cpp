/*
 * Keeps the full text apart from the one QLabel shows and recomputes the cut in fit(), which runs
 * after a new text, a resize or a font change. The size hint is measured on the full text, so a
 * cut label still asks for the width it would need.
 */
#include "widgets/elided_label.h"

#include "widgets/plain_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace ravelin::ui {

ElidedLabel::ElidedLabel(QString text, QWidget* parent) : QLabel(parent), full_(std::move(text))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored lets a layout make the label narrower than its hint; otherwise a long text would
    // push the parent wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fit();
}

void ElidedLabel::setFullText(QString text)
{
    full_ = std::move(text);
    updateGeometry();
    fit();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(full_) + margins.left() + margins.right() + 2 * margin(),
        metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void ElidedLabel::fit()
{
    // The label's margin counts on both sides: a contents width of 100 with a margin of 4 leaves
    // 92. A negative result is raised to 0 below.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = QFontMetrics(font()).elidedText(full_, Qt::ElideRight, std::max(room, 0));
    // Setting a text makes QLabel ask for a new layout, so an unchanged one is not set again
    // during a resize.
    if (shown != text())
        QLabel::setText(shown);
    setToolTip(shown == full_ ? QString() : plainToolTip(full_));
}

} // namespace ravelin::ui
