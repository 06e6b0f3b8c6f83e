#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ravelin::ui {

enum class MessageTone { Normal, Error, Warning, Success };

// A short message over the foot of the context's window that goes by itself after
// the given time, outliving the page that showed it. Shown as plain text.
QLabel* showTransientMessage(
    QWidget* context, const QString& text, MessageTone tone = MessageTone::Normal, int durationMs = 4000);

} // namespace ravelin::ui
