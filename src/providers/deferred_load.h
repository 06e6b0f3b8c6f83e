#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace ravelin {

// Settings show their default at once and their stored value a moment later: this
// runs the load on the UI thread after the current build has returned, unless the
// generation has moved on meanwhile (a rebuild, or a write that must not be undone).
template <typename Load>
void loadAfterBuild(QObject* context, const int& generation, Load load)
{
    const int expected = generation;
    QMetaObject::invokeMethod(
        context,
        [&generation, expected, load = std::move(load)] {
            if (generation == expected)
                load();
        },
        Qt::QueuedConnection);
}

} // namespace ravelin
