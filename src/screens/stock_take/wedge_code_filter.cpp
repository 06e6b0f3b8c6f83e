#include "screens/stock_take/wedge_code_filter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

namespace ravelin::stock_take {

WedgeCodeFilter::WedgeCodeFilter(QWidget* page) : QObject(page), page_(page)
{
    gap_.setSingleShot(true);
    gap_.setInterval(kGapMs);
    connect(&gap_, &QTimer::timeout, this, &WedgeCodeFilter::release);
    qApp->installEventFilter(this);
}

WedgeCodeFilter::~WedgeCodeFilter() { qApp->removeEventFilter(this); }

bool WedgeCodeFilter::overPage(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !page_)
        return false;
    QWidget* window = widget->window();
    if (!qobject_cast<QDialog*>(window))
        return false;
    for (QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
        if (up == page_)
            return true;
    }
    return false;
}

bool WedgeCodeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (releasing_ || event->type() != QEvent::KeyPress || !overPage(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool fast = !held_.empty() && sinceLast_.elapsed() < kGapMs;
    const bool lineEnd = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (lineEnd && fast && run_.size() >= kShortestCode) {
        gap_.stop();
        const QString code = run_;
        held_.clear();
        run_.clear();
        emit codeRead(code);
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
    sinceLast_.start();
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
