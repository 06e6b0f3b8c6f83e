/*
 * Checks that a wheel turn over a combo box, spin box or date field is ignored until that box has
 * the focus. The guard is installed on the application, and wheel events are sent to the boxes
 * first while a line edit has the focus, then to boxes focused in turn.
 */
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace ravelin::ui;

namespace {

// One notch of the wheel turned down over the middle of the widget.
void turnWheelOver(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    // The angle is in eighths of a degree, so -120 is 15 degrees, one usual notch, turned towards
    // the user.
    QWheelEvent turn(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Sent events also pass through filters installed on the application, so the guard sees this
    // one before the widget does.
    QApplication::sendEvent(widget, &turn);
}

} // namespace

TEST(WheelGuard, AWheelTurnChangesABoxOnlyWhileItHasTheFocus)
{
    WheelGuard guard;
    qApp->installEventFilter(&guard);
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    // Where the user is typing: none of the boxes has the focus.
    auto* note = new QLineEdit(&form);
    column->addWidget(note);
    auto* location = new QComboBox(&form);
    location->addItems({"Bar", "Warehouse", "Shop"});
    auto* minutes = new QSpinBox(&form);
    minutes->setRange(1, 60);
    minutes->setValue(5);
    auto* day = new QDateEdit(QDate(2026, 3, 4), &form);
    column->addWidget(location);
    column->addWidget(minutes);
    column->addWidget(day);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    note->setFocus();
    // Focus arrives only once the window is active, which can take some turns of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->hasFocus(); }));

    for (QWidget* box : {static_cast<QWidget*>(location), static_cast<QWidget*>(minutes), static_cast<QWidget*>(day)})
        turnWheelOver(box);
    EXPECT_EQ(location->currentText(), "Bar") << "scrolling the form past the box";
    EXPECT_EQ(minutes->value(), 5);
    EXPECT_EQ(day->date(), QDate(2026, 3, 4));

    location->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return location->hasFocus(); }));
    turnWheelOver(location);
    EXPECT_EQ(location->currentText(), "Warehouse") << "a box the user is in takes the wheel";
    minutes->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return minutes->hasFocus(); }));
    turnWheelOver(minutes);
    EXPECT_EQ(minutes->value(), 4);
    // The application object outlives this test, so the guard is taken off before it goes out of
    // scope.
    qApp->removeEventFilter(&guard);
}
