#pragma once

#include "widgets/form_field.h"
#include "widgets/literal_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <string>

namespace ravelin::test {

// How long a wait on a PIN check may take: the checks run on the thread pool, which
// a loaded machine under the sanitizers slows many times over.
constexpr int kPinCheckMs = 30000;

// The field with the label among the widget's descendants, or null.
inline ui::FormField* field(const QWidget* within, const QString& label)
{
    for (ui::FormField* f : within->findChildren<ui::FormField*>()) {
        if (f->label() == label)
            return f;
    }
    return nullptr;
}

// The button showing the text among the widget's descendants, or null.
inline QAbstractButton* button(const QWidget* within, const QString& text)
{
    for (QAbstractButton* b : within->findChildren<QAbstractButton*>()) {
        if (ui::shownText(b->text()) == text)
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

// What of a dialog is cut off: a shown label smaller than its text needs at its width
// (as the label itself measures it), another shown widget squeezed below its least
// size, or anything reaching past the dialog's edge. Empty when all of it shows whole.
inline std::string cutOff(const QWidget* dialog)
{
    QStringList cut;
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        // A field's own buttons are placed by the field, not by a layout.
        if (!w->isVisibleTo(dialog) || qobject_cast<const QLineEdit*>(w->parentWidget()))
            continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        QSize needed = w->minimumSizeHint();
        if (label)
            needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
        const QRect inDialog(w->mapTo(dialog, QPoint(0, 0)), w->size());
        if (needed.width() > w->width() || needed.height() > w->height() || !dialog->rect().contains(inDialog))
            cut.append(label ? label->text() : QString::fromLatin1(w->metaObject()->className()));
    }
    return cut.join(QStringLiteral(" | ")).toStdString();
}

} // namespace ravelin::test
