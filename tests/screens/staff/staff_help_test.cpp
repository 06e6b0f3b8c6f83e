/*
 * Opens the three staff help sheets and compares their titles and headings with a fixed table, in
 * order. The sheets' labels are found by object name, so those names are part of what the test
 * relies on.
 */
#include "screens/staff/help/staff_help.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

// Collects the texts of the labels with this object name in the order findChildren returns them,
// which is what lets the headings be compared as a sequence.
QStringList staffHelpTexts(const QDialog* dialog, const char* name)
{
    QStringList out;
    for (const QLabel* label : dialog->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

TEST(StaffHelp, EachSheetOpensWithItsTitleAndItsHeadingsInOrder)
{
    // A heading that is added, renamed or moved in a sheet has to be changed here too, since the
    // whole list is compared.
    const struct {
        const char* title;
        std::function<void(QWidget*)> show;
        QStringList headings;
    } sheets[] = {
        {"Staff Hours", staff::showStaffHoursHelp,
            {"What this screen is", "Recording hours", "A forgotten clock-out", "\"vs rota\" — planned against actual",
                "Hours and pay", "Why can I only see myself?"}},
        {"Staff Holiday", staff::showStaffHolidayHelp,
            {"What this screen is", "Recording an absence", "What comes off the entitlement",
                "\"Booked\" and why it is subtracted", "Entitlement: fixed days vs irregular hours", "\"Over entitlement\"",
                "Why can I only see myself?", "Holiday pay", "What this screen does NOT do"}},
        {"Staff Roster", staff::showStaffRosterHelp,
            {"What this screen is", "Adding and changing shifts", "Shifts that run past midnight", "Copy last week",
                "Holiday and absence on the rota", "Seeing whether the plan was met"}},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.title);
        // A new parent for each sheet, so that findChild cannot pick up the dialog of the one
        // before; it also deletes the dialog at the end of the pass.
        QWidget context;
        // Must return with the dialog still open, as its labels are read right after.
        sheet.show(&context);
        const QDialog* dialog = context.findChild<QDialog*>();
        ASSERT_NE(dialog, nullptr);
        // Comparing with a list of one also proves that the title appears once.
        EXPECT_EQ(staffHelpTexts(dialog, "helpTitle"), QStringList{sheet.title});
        EXPECT_EQ(staffHelpTexts(dialog, "helpHeading"), sheet.headings);
        for (const QString& body : staffHelpTexts(dialog, "helpBody"))
            EXPECT_FALSE(body.trimmed().isEmpty());
    }
}

} // namespace
