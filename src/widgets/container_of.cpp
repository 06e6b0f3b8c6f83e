/*
 * Stores a container pointer as a dynamic property on a widget and finds it by walking up the
 * parents, starting with the widget itself. The walk stops at the first widget that has the
 * property, even if it holds null.
 */
#include "widgets/container_of.h"

#include "state/provider_container.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace ravelin::ui {

namespace {
constexpr const char* kProperty = "ravelinContainer";
}

state::ProviderContainer* containerOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid())
            return qobject_cast<state::ProviderContainer*>(v.value<QObject*>());
    }
    return nullptr;
}

void attachContainer(QWidget* widget, state::ProviderContainer* container)
{
    // Stored as a QObject pointer, the type containerOf reads back before casting. The property
    // does not own the container, which must outlive the lookups.
    widget->setProperty(kProperty, QVariant::fromValue<QObject*>(container));
}

} // namespace ravelin::ui
