#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace ravelin::test {

// What an object (a widget, a list's viewport) is asked to paint, from when this is made.
struct PaintedRegion : QObject {
    explicit PaintedRegion(QObject* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion region;
};

} // namespace ravelin::test
