#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QStackedWidget;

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

    // Shows the page as the window's only one: the page shown before, and one it
    // covered, are deleted.
    void showPage(QWidget* page);
    // Shows the page above the one shown, which stays built, with its state, hidden
    // beneath it; a page that covered it before is deleted.
    void coverWith(QWidget* page);
    // Deletes the covering page and shows the one beneath again, as it was.
    void uncover();
    // The page beneath a cover, or the page shown when nothing covers it.
    QWidget* basePage() const { return base_; }
    QWidget* coveringPage() const { return cover_; }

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
    void place(QWidget* page);
    void discard(QPointer<QWidget>& page);

    QStackedWidget* pages_ = nullptr;
    QPointer<QWidget> base_;
    QPointer<QWidget> cover_;
    CloseGuard closeGuard_;
    bool closing_ = false;
    bool insideCloseEvent_ = false;
    bool painted_ = false;
    bool frameSignalled_ = false;
};

} // namespace ravelin::app
