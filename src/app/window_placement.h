#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace ravelin::app {

// Where the main window opens, from the screens' available areas (without the window
// manager's panels) and the place it was last left.
struct WindowPlacement {
    // The window's own area, without the window manager's frame; when maximised, the
    // area it returns to.
    QRect geometry;
    bool maximised = false;

    bool operator==(const WindowPlacement&) const = default;

    // Kept as "x,y,width,height" and ",maximised" when it was; nothing for text that
    // is not one.
    QString toText() const;
    static std::optional<WindowPlacement> fromText(const QString& text);
};

// The size the screens are laid out for (a till's 1280 × 800).
inline constexpr QSize kDesignWindowSize{1280, 800};
// Room kept for a window manager's frame around the window: its title bar and borders.
inline constexpr QSize kFrameAllowance{16, 40};

// The place the window was left on, when enough of it is still on one of the screens
// to be grabbed, made to fit that screen. Otherwise on the first screen: maximised
// when the design size and a frame do not fit it, else the design size in its
// middle.
WindowPlacement placeWindow(const QList<QRect>& availableAreas, const std::optional<WindowPlacement>& saved);

} // namespace ravelin::app
