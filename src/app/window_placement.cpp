#include "app/window_placement.h"

#include <QStringList>

#include <algorithm>

namespace ravelin::app {

namespace {

// How much of a window left on a screen must still lie on it to be taken back there:
// enough of its title bar to grab it.
constexpr QSize kLeastVisible{200, 60};
const QString kMaximised = QStringLiteral("maximised");

// The room a window takes inside an area, its frame allowed for.
QRect roomIn(const QRect& area)
{
    return area.adjusted(kFrameAllowance.width() / 2, kFrameAllowance.height() - kFrameAllowance.width() / 2,
        -kFrameAllowance.width() / 2, -kFrameAllowance.width() / 2);
}

QRect fittedInto(QRect window, const QRect& area)
{
    const QRect room = roomIn(area);
    window.setSize(window.size().boundedTo(room.size()));
    window.moveLeft(std::clamp(window.left(), room.left(), room.right() + 1 - window.width()));
    window.moveTop(std::clamp(window.top(), room.top(), room.bottom() + 1 - window.height()));
    return window;
}

} // namespace

QString WindowPlacement::toText() const
{
    QString text = QStringLiteral("%1,%2,%3,%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
    if (maximised)
        text += u',' + kMaximised;
    return text;
}

std::optional<WindowPlacement> WindowPlacement::fromText(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4 && !(parts.size() == 5 && parts[4] == kMaximised))
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return WindowPlacement{QRect(numbers[0], numbers[1], numbers[2], numbers[3]), parts.size() == 5};
}

WindowPlacement placeWindow(const QList<QRect>& availableAreas, const std::optional<WindowPlacement>& saved)
{
    if (availableAreas.isEmpty())
        return {QRect(QPoint(0, 0), kDesignWindowSize), false};
    if (saved) {
        for (const QRect& area : availableAreas) {
            const QRect shared = area.intersected(saved->geometry);
            if (shared.width() >= kLeastVisible.width() && shared.height() >= kLeastVisible.height())
                return {fittedInto(saved->geometry, area), saved->maximised};
        }
    }
    const QRect area = availableAreas.first();
    const QSize needed = kDesignWindowSize + kFrameAllowance;
    if (area.width() < needed.width() || area.height() < needed.height())
        return {roomIn(area), true};
    QRect window(QPoint(0, 0), kDesignWindowSize);
    window.moveCenter(roomIn(area).center());
    return {window, false};
}

} // namespace ravelin::app
