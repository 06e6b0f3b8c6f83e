#pragma once

#include <QMainWindow>

#include <functional>

namespace ravelin::app {

// The application's one top-level window. Closing it is intercepted: a close request
// goes to the close guard, which decides whether the window really closes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using CloseGuard = std::function<void(MainWindow&)>;

    explicit MainWindow(QWidget* parent = nullptr);

    // With a guard set, a close request is refused and handed to the guard, which
    // calls closeConfirmed() when the window may go.
    void setCloseGuard(CloseGuard guard) { closeGuard_ = std::move(guard); }
    void closeConfirmed();

    // Shows a page in the window, replacing the previous one.
    void showPage(QWidget* page);

    // Whether firstFrameShown has been signalled.
    bool hasShownFirstFrame() const { return frameSignalled_; }

    // Restores the window when minimised and puts it in front of the others.
    void bringForward();

signals:
    void firstFrameShown();
    // The window system minimised the window (not every compositor reports this).
    void minimised();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CloseGuard closeGuard_;
    bool closing_ = false;
    bool insideCloseEvent_ = false;
    bool painted_ = false;
    bool frameSignalled_ = false;
};

} // namespace ravelin::app
