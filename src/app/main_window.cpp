/*
 * Holds up to two pages in a stacked widget, a base and a cover over it, and signals the first
 * painted frame and minimising. The page pointers are guarded, so a page deleted elsewhere reads
 * as null. A close request goes through the guard, which may confirm during the close event or
 * long after it.
 */
#include "app/main_window.h"

#include "app/window_placement.h"

#include <QCloseEvent>
#include <QStackedWidget>
#include <QTimer>

namespace ravelin::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    resize(kDesignWindowSize);
    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);
}

void MainWindow::showPage(QWidget* page)
{
    discard(cover_);
    // Showing the current base again keeps it; without this test it would be placed and then
    // deleted.
    if (base_ != page)
        discard(base_);
    base_ = page;
    place(page);
}

void MainWindow::coverWith(QWidget* page)
{
    if (cover_ != page)
        discard(cover_);
    cover_ = page;
    place(page);
}

void MainWindow::uncover()
{
    discard(cover_);
    if (base_)
        pages_->setCurrentWidget(base_);
}

void MainWindow::place(QWidget* page)
{
    if (!painted_)
        page->installEventFilter(this);
    if (pages_->indexOf(page) < 0)
        pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

// Takes the member by reference so that it reads null at once, while the widget lives on until the
// event loop deletes it.
void MainWindow::discard(QPointer<QWidget>& page)
{
    // Later, as the window's central widget was: the page may be the one whose button
    // led here.
    if (page) {
        pages_->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    page = nullptr;
}

void MainWindow::bringForward()
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeConfirmed()
{
    closing_ = true;
    // During the guard's call closeEvent is still on the stack and accepts the event itself once
    // the guard returns, so only a later confirmation needs a new close().
    if (!insideCloseEvent_)
        close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_ && closeGuard_) {
        insideCloseEvent_ = true;
        closeGuard_(*this);
        insideCloseEvent_ = false;
    }
    if (closing_ || !closeGuard_)
        event->accept();
    else
        event->ignore();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit minimised();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Several pages may carry the filter before the first paint; painted_ lets just one of them
    // lead to the signal.
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        watched->removeEventFilter(this);
        // Signal once the paint has been handed to the window system.
        QTimer::singleShot(0, this, [this] {
            frameSignalled_ = true;
            emit firstFrameShown();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace ravelin::app
