#pragma once

#include <QString>

class QWidget;

namespace ravelin::ui {
class FormField;
}

namespace ravelin::suppliers {

// The kind of keyboard a field asks an on-screen keyboard for.
enum class FieldKeyboard { text, phone, email, number, decimal, url };

// A labelled, dense single-line input of the supplier detail screen's tabs, with its
// check message under it and a small gap below. digitsOnly refuses every typed or pasted
// character but 0 to 9.
ui::FormField* sectionField(
    const QString& label, QWidget* parent, FieldKeyboard keyboard = FieldKeyboard::text, bool digitsOnly = false);

} // namespace ravelin::suppliers
