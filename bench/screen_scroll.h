#pragma once

#include "bench_figures.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace bench {

// What scrolling a list to its end a screen at a time showed.
struct ScreenScroll {
    int screens = 0;
    double totalMs = 0;
    bool reached = false;
    double longestGapMs = 0;
};

// Scrolls the list down a screen every 16 ms until its end, calling onScreen after each
// step, while the longest event-loop gap is measured.
inline ScreenScroll scrollToEnd(QAbstractItemView* list, const std::function<void()>& onScreen = {})
{
    QScrollBar* bar = list->verticalScrollBar();
    ScreenScroll run;
    ravelin::test::EventLoopGaps gaps;
    gaps.start();
    QElapsedTimer clock;
    clock.start();
    QTimer step;
    step.setInterval(16);
    QObject::connect(&step, &QTimer::timeout, list, [&] {
        bar->setValue(bar->value() + list->viewport()->height());
        if (onScreen)
            onScreen();
        ++run.screens;
    });
    step.start();
    run.reached = ravelin::test::processUntil([&] { return bar->value() >= bar->maximum(); }, 120'000);
    step.stop();
    run.totalMs = msSince(clock);
    ravelin::test::processFor(30);
    gaps.stop();
    run.longestGapMs = gaps.longestMs();
    return run;
}

} // namespace bench
