/*
 * Wraps a tab's view and announces when the tab is shown or hidden; widgets inside find their
 * frame by walking up their parents.
 */
#include "widgets/tab_focus.h"

#include "widgets/discard_later.h"

#include <QVBoxLayout>

namespace ravelin::ui {

TabFocus::TabFocus(QString tabId, QWidget* parent) : QWidget(parent), tabId_(std::move(tabId))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

void TabFocus::setFocused(bool focused)
{
    if (focused == focused_)
        return;
    // Set before the signal, so handlers calling isFocused() or of() read the new state.
    focused_ = focused;
    emit focusChanged(focused);
}

void TabFocus::setView(QWidget* view)
{
    // Without this return, setting the same view again would discard it while in use.
    if (view == view_)
        return;
    discardLater(view_);
    view_ = view;
    if (view_)
        layout_->addWidget(view_);
}

TabFocus* TabFocus::enclosing(const QWidget* widget)
{
    // Starts at the parent, so a TabFocus passed in finds an outer frame, not itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<TabFocus*>(w))
            return frame;
    }
    return nullptr;
}

bool TabFocus::of(const QWidget* widget)
{
    const TabFocus* frame = enclosing(widget);
    return !frame || frame->isFocused();
}

} // namespace ravelin::ui
