/*
 * Checks that the clock-in button in the till's header comes from the registered application
 * areas. Each test starts the till with or without them, then opens the screen and searches its
 * header.
 */
#include "providers/area_registry.h"
#include "registry/application_areas.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/till_screen_fixture.h"
#include "screens/staff/clock_in_button.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

class TillClockButton : public test::TillScreenFixture {
protected:
    pos::PosNewScreen* openTill()
    {
        routeSignedIn();
        auto* screen = new pos::PosNewScreen(*container, router, &window);
        window.resize(1000, 700);
        window.show();
        return screen;
    }
    QWidget window;
};

TEST_F(TillClockButton, TheTillHeaderHoldsTheStaffAreasButtonHiddenForALoginLinkedToNobody)
{
    startTill({state::overrideWithValue(areaRegistryProvider, applicationAreas())});
    pos::PosNewScreen* till = openTill();
    auto* clock = till->header()->findChild<staff::ClockInButton*>();
    ASSERT_NE(clock, nullptr);
    // The button gets a moment to react to the sign-in before it is checked. The window itself is
    // shown, so an invisible button has been hidden on its own account.
    test::processFor(20);
    EXPECT_FALSE(clock->isVisible());
}

TEST_F(TillClockButton, WithoutTheStaffAreaTheTillHasNoButton)
{
    // No area registry is passed in here, so finding no button shows that the header does not
    // create one by itself.
    startTill();
    EXPECT_EQ(openTill()->header()->findChild<staff::ClockInButton*>(), nullptr);
}

} // namespace
