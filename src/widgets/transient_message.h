#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace ravelin::ui {

enum class MessageTone { Normal, Error, Warning, Success };

// A short message over the foot of the context's window that goes by itself after
// the given time, outliving the page that showed it. Shown as plain text.
QLabel* showTransientMessage(
    QWidget* context, const QString& text, MessageTone tone = MessageTone::Normal, int durationMs = 4000);

// A message in the same place with a button of its own and a close control, staying
// until one of them is pressed; the button runs onAction, then the message goes.
QWidget* showStayingMessage(
    QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> onAction);

} // namespace ravelin::ui
