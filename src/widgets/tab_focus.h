#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ravelin::ui {

// The frame the shell puts around each tab's view. Its flag tells the view whether
// its tab is shown (the active tab or the split tab); screens use it to stop work
// while hidden. A view outside the shell counts as focused.
class TabFocus : public QWidget {
    Q_OBJECT
public:
    explicit TabFocus(QString tabId, QWidget* parent = nullptr);

    const QString& tabId() const { return tabId_; }
    bool isFocused() const { return focused_; }
    void setFocused(bool focused);

    // The view shown inside; the previous one is deleted once control returns to the
    // event loop.
    void setView(QWidget* view);
    QWidget* view() const { return view_; }

    // The nearest frame around the widget, or null outside the shell.
    static TabFocus* enclosing(const QWidget* widget);
    // Whether the widget's tab is shown; true outside the shell.
    static bool of(const QWidget* widget);

signals:
    void focusChanged(bool focused);

private:
    QString tabId_;
    bool focused_ = false;
    QWidget* view_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace ravelin::ui
