#pragma once

#include "widgets/form_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace ravelin::test {

// The field with the label among the widget's descendants, or null.
inline ui::FormField* field(const QWidget* within, const QString& label)
{
    for (ui::FormField* f : within->findChildren<ui::FormField*>()) {
        if (f->label() == label)
            return f;
    }
    return nullptr;
}

// The button with the text among the widget's descendants, or null.
inline QAbstractButton* button(const QWidget* within, const QString& text)
{
    for (QAbstractButton* b : within->findChildren<QAbstractButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

inline void type(ui::FormField* f, const QString& text)
{
    f->edit()->setFocus();
    QTest::keyClicks(f->edit(), text);
}

// The transient messages shown over the window, newest last.
inline QStringList transientMessages(const QWidget* anyInWindow)
{
    QStringList texts;
    for (const QLabel* label : anyInWindow->window()->findChildren<QLabel*>(QStringLiteral("transientMessage")))
        texts.append(label->text());
    return texts;
}

// The top-level dialog of the type that is open, or null.
template <typename T>
T* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace ravelin::test
