#include "app/window_geometry_keeper.h"

#include "app/window_placement.h"
#include "platform/preferences.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ravelin::app {

WindowGeometryKeeper::WindowGeometryKeeper(QWidget& window, std::shared_ptr<platform::Preferences> preferences, QObject* parent)
    : QObject(parent), window_(&window), preferences_(std::move(preferences))
{
    saveLater_.setSingleShot(true);
    saveLater_.setInterval(kSavePauseMs);
    connect(&saveLater_, &QTimer::timeout, this, &WindowGeometryKeeper::save);
}

void WindowGeometryKeeper::show()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    std::optional<WindowPlacement> saved;
    if (const std::optional<QString> text = preferences_->getString(kPreference))
        saved = WindowPlacement::fromText(*text);
    const WindowPlacement placement = placeWindow(areas, saved);
    window_->setGeometry(placement.geometry);
    if (placement.maximised)
        window_->showMaximized();
    else
        window_->show();
    window_->installEventFilter(this);
}

bool WindowGeometryKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            saveLater_.start();
            break;
        case QEvent::Close:
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowGeometryKeeper::save()
{
    saveLater_.stop();
    // Neither a minimised window nor a full-screen one is a place to come back to.
    if (!window_ || window_->isMinimized() || window_->isFullScreen())
        return;
    const WindowPlacement placement{window_->normalGeometry(), window_->isMaximized()};
    preferences_->setString(kPreference, placement.toText());
}

} // namespace ravelin::app
