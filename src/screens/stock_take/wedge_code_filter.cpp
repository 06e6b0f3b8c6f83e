#include "screens/stock_take/wedge_code_filter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace ravelin::stock_take {

WedgeCodeFilter::WedgeCodeFilter(QWidget* page) : QObject(page), page_(page)
{
    gap_.setSingleShot(true);
    gap_.setInterval(kReleaseMs);
    connect(&gap_, &QTimer::timeout, this, &WedgeCodeFilter::release);
    setEnabled(true);
}

WedgeCodeFilter::~WedgeCodeFilter() { setEnabled(false); }

void WedgeCodeFilter::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    release();
}

bool WedgeCodeFilter::overPage(QWidget* receiver) const
{
    QWidget* window = receiver->window();
    if (!qobject_cast<QDialog*>(window))
        return false;
    for (QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
        if (up == page_)
            return true;
    }
    return false;
}

bool WedgeCodeFilter::followsClosely(const QKeyEvent& key)
{
    const quint64 stamp = key.timestamp();
    const bool stamped = stamp != 0 && lastStamp_ != 0;
    const bool close = sinceLast_.isValid()
        && (stamped ? stamp >= lastStamp_ && stamp - lastStamp_ < quint64(kGapMs) : sinceLast_.elapsed() < kGapMs);
    lastStamp_ = stamp;
    sinceLast_.start();
    return close;
}

bool WedgeCodeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (releasing_ || event->type() != QEvent::KeyPress || !page_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // A key is judged where it is first delivered, at the focus (or its window without
    // one); a key the focus leaves goes on to its parents, judged already.
    const QWidget* focus = widget->window()->focusWidget();
    if (widget != (focus ? focus : widget->window()))
        return false;
    const bool over = overPage(widget);
    if (!over && widget != page_ && !page_->isAncestorOf(widget))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool fast = followsClosely(*key);
    if (!over)
        return false;
    const bool lineEnd = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (lineEnd) {
        if (!fast) {
            release();
            return false;
        }
        // A reader's line end: a code when it ends a run, else a second line end.
        const QString code = run_.size() >= kShortestCode ? run_ : QString();
        gap_.stop();
        if (code.isEmpty()) {
            release();
        } else {
            held_.clear();
            run_.clear();
            emit codeRead(code);
        }
        return true;
    }
    const QString text = key->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable) {
        release();
        return false;
    }
    if (!held_.empty() && !fast)
        release();
    held_.push_back({watched, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone()))});
    run_ += text;
    gap_.start();
    return true;
}

void WedgeCodeFilter::release()
{
    gap_.stop();
    std::vector<Held> held = std::move(held_);
    held_.clear();
    run_.clear();
    releasing_ = true;
    for (Held& h : held) {
        if (h.receiver)
            QCoreApplication::sendEvent(h.receiver, h.event.get());
    }
    releasing_ = false;
}

} // namespace ravelin::stock_take
