#include "app/main_window.h"

#include <QCloseEvent>
#include <QTimer>

namespace ravelin::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) { resize(1280, 800); }

void MainWindow::showPage(QWidget* page)
{
    if (!painted_)
        page->installEventFilter(this);
    setCentralWidget(page);
}

void MainWindow::bringForward()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeConfirmed()
{
    closing_ = true;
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
