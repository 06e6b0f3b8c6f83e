#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace ravelin::test {

// The longest time the UI thread's event loop went without turning while it was
// watched: a precise 1 ms timer notes each turn, and the longest time between two
// turns is how long the loop was held (by a slow handler, a blocking call). Keep it
// watching while the test drives the screen through the event loop.
class EventLoopGaps : public QObject {
public:
    explicit EventLoopGaps(QObject* parent = nullptr);

    void start();
    void stop();
    // The longest gap seen since start, in milliseconds, the one still open included.
    double longestMs() const;

private:
    void turn();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

} // namespace ravelin::test
