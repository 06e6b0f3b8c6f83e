#pragma once

#include <QObject>

class QDialog;

namespace ravelin::ui {

// Object names of what the chrome adds, for tests and style sheets.
inline constexpr const char* kDialogFrameName = "dialogFrame";
inline constexpr const char* kModalScrimName = "modalScrim";

// Makes every dialog of the application read as one, with or without a window manager
// to frame it (a till session often has none): each dialog gets a visible border, is
// wide enough for the title a window manager writes above it, and is kept inside the
// window it was opened over, and while a modal dialog is open that
// window is dimmed, for as long as any of its modal dialogs is open. One instance
// watches the whole application.
class ModalChrome : public QObject {
    Q_OBJECT
public:
    explicit ModalChrome(QObject* parent = nullptr);
    ~ModalChrome() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void shown(QDialog* dialog);
    static void hidden(QDialog* dialog);
};

} // namespace ravelin::ui
