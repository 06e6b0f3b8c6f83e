/*
 * Holds the help text of the Hours, Holiday and Roster screens and opens it in a dialog. For a
 * given screen, one function builds the titled sections and a matching show function passes them,
 * with the dialog's title, to showHelpDialog. Nothing is cached or shared: the list is built anew
 * on each call. The text is fixed, so the limits, percentages, button names and menu paths in it
 * are typed by hand and do not follow the code that applies them. A change to a rule or a label on
 * those screens needs the same change here.
 */
#include "screens/staff/help/staff_help.h"

namespace ravelin::staff {

// The figures quoted for the rota column follow from worked minus rostered hours. With 38 hours
// rostered, 38.25 worked is still "on plan", because the quarter of an hour counts in both
// directions, while 40.5 worked reads +2.50h. A missed 8-hour shift with nothing else different
// reads minus 8.00h. A week with nothing rostered gets the dash whatever was worked, as there is
// no plan to compare with. Keep these examples consistent with one another when the tolerance or
// the number format changes.
QList<HelpSection> staffHoursHelp()
{
    return {
        {QStringLiteral("What this screen is"),
            QStringLiteral("A record of the hours actually WORKED: one row per person and one column per day, a week at "
                           "a time. The arrows move between weeks.\n\n"
                           "The big number in a cell is the hours worked that day. The smaller number in brackets "
                           "beneath it is what was rostered, so differences show at a glance.")},
        {QStringLiteral("Recording hours"),
            QStringLiteral("There are two ways, and both write to the same record.\n\n"
                           "• Clock in and out at the till: staff tap Clock in on the POS when they arrive and Clock "
                           "out when they leave. Anyone on the clock is listed in the green box at the top with a "
                           "running total, and can be clocked out from there.\n"
                           "• By hand: tap a cell and type the hours (6, or 6.5 for six and a half). Leave it blank "
                           "to clear the day.\n\n"
                           "Typing into a cell sets the TOTAL for that day and replaces whatever was recorded, so a "
                           "day is never counted twice. Someone still clocked in is left alone, because they have no "
                           "final figure yet.")},
        {QStringLiteral("A forgotten clock-out"),
            QStringLiteral("If someone forgets to clock out, their entry stays open and keeps counting, and they stay in "
                           "the green box, even days later. This is deliberate: an entry left open is how hours get "
                           "lost, so it is kept in sight.\n\n"
                           "Clock the person out from the green box, then correct the hours in the grid if the time "
                           "is wrong. Correcting a clocked entry keeps what the clock measured, so the adjustment "
                           "stays visible.")},
        {QStringLiteral("\"vs rota\" \u2014 planned against actual"),
            QStringLiteral("The last column compares the week's worked hours with its rostered hours.\n\n"
                           "• \"on plan\" (green): within a quarter of an hour either way, since a few minutes around "
                           "a shift is normal.\n"
                           "• A positive figure in amber (such as +2.50h): more was worked than rostered.\n"
                           "• A negative figure in red (such as \u22128.00h): less was worked, for example a missed "
                           "shift.\n"
                           "• \"\u2014\": nothing was rostered that week.")},
        {QStringLiteral("Hours and pay"),
            QStringLiteral("Recording hours does NOT pay anyone by itself. Where an employee has an hourly rate (Finance "
                           "\u2192 Payroll), a pay run OFFERS hours \u00d7 rate as the gross figure, which can be "
                           "changed before anything is submitted.\n\n"
                           "Salaried staff's hours are still worth recording, but their pay comes from the salary, "
                           "and their rate column shows \"salaried\". Unpaid directors stay on \u00a30 whatever their "
                           "hours.\n\n"
                           "Nothing on this screen is sent to HMRC; that happens only when a pay run is completed.")},
        {QStringLiteral("Why can I only see myself?"),
            QStringLiteral("Seeing the whole team's hours needs the \"See everyone's hours\" permission, which is "
                           "separate from access to this screen: hours and pay rates are sensitive, so the safe "
                           "default is your own row. An administrator grants it under Settings \u2192 User "
                           "Management.\n\n"
                           "If even your own row is missing, your till login is not yet linked to an employee "
                           "record. The link is set on the employee under Finance \u2192 Payroll.")},
    };
}

// The entitlement figures can be checked by hand. Three contracted days give 5.6 x 3 = 16.8 days;
// five give exactly 28, so the cap only bites above five, where six would otherwise give 33.6. For
// irregular hours, 46.4 is 52 weeks less the 5.6 of leave, and 5.6 / 46.4 is about 0.1207, so 100
// hours worked accrue 12.07 hours of leave. Normal weekly pay works the same way: a salary of
// 26,000 pounds gives 500 a week, and 20 contracted hours at 12 pounds give 240.
QList<HelpSection> staffHolidayHelp()
{
    // Several quoted phrases repeat what HolidayEntitlementRow puts on the card: "Entitlement not
    // set", "Booked", "Over entitlement", "Paid as you earn (12.07%)" and "Averaged over 9 weeks".
    // Rewording one of them there leaves this text naming something the user cannot find. The
    // behaviour described is tied to that class as well: it stops after the rolled-up chip without
    // placing a weekly figure, and it places no pay figure when the weekly pay is empty, which is
    // the "nothing is shown" of the holiday pay section. The separate sickness total comes from
    // EmployeeHolidayCard::sicknessDays.
    return {
        {QStringLiteral("What this screen is"),
            QStringLiteral("Holiday and absence for a whole holiday YEAR at a time, with one card per person showing "
                           "their entitlement, what they have taken and what is left. The arrows move between "
                           "holiday years.\n\n"
                           "It shows a year rather than a week because entitlement is annual, and the question the "
                           "screen answers is how much leave someone has left.")},
        {QStringLiteral("Recording an absence"),
            QStringLiteral("Tap \"Record absence\" at the bottom, or the + on a person's card to go straight to that "
                           "person. Enter the type, the first and the last day away, and the working days it uses.\n\n"
                           "The working days figure starts as the weekdays in the range but stays editable, because "
                           "only the manager knows which days that person would have worked. Once you change it by "
                           "hand, it is no longer overwritten when the dates change.\n\n"
                           "For staff whose hours vary there is an extra \"Hours used\" box. Their entitlement is kept "
                           "in hours, so without it the leave does not come off their balance and no holiday pay can "
                           "be worked out; the dialog warns you when it is empty on a holiday.")},
        {QStringLiteral("What comes off the entitlement"),
            QStringLiteral("• Only HOLIDAY that is APPROVED reduces the balance.\n"
                           "• A holiday still \"Requested\" does not: asking is not taking.\n"
                           "• Sickness NEVER reduces holiday. It is totalled separately on the card, so a pattern is "
                           "visible.\n"
                           "• Unpaid and other leave are recorded but do not touch the balance.\n\n"
                           "The dialog says which applies as you pick the type.")},
        {QStringLiteral("\"Booked\" and why it is subtracted"),
            QStringLiteral("Approved holiday that is still in the future shows as \"Booked\". It is taken off what is "
                           "left, as well as the leave already taken, because it is agreed and not available to book "
                           "again.")},
        {QStringLiteral("Entitlement: fixed days vs irregular hours"),
            QStringLiteral("Which model applies comes from the employee record (Finance \u2192 Payroll).\n\n"
                           "• Contracted days a week set: the statutory 5.6 weeks \u00d7 days, capped at 28 days. 3 "
                           "days a week gives 16.8 days; a 6-day week still gets 28, the statutory cap.\n"
                           "• Contracted days blank (irregular hours, casual): there is no fixed day entitlement. "
                           "Leave accrues at 12.07% of the hours actually worked (5.6 weeks \u00f7 46.4 working "
                           "weeks), and the card shows hours accrued, taken and left instead of days.\n\n"
                           "A card showing \"Entitlement not set\" needs contracted days on the employee, or some "
                           "recorded hours so that an irregular-hours figure starts to accrue.")},
        {QStringLiteral("\"Over entitlement\""),
            QStringLiteral("Shown in red when more approved holiday has been taken and booked than the year allows. It "
                           "is not blocked, since carry-over or a goodwill day are legitimate, but it is flagged so "
                           "that it is a decision rather than an accident.")},
        {QStringLiteral("Why can I only see myself?"),
            QStringLiteral("Seeing the whole team needs the \"See everyone's hours\" permission, the same one as on the "
                           "Hours screen, since holiday and pay data are treated alike. An administrator grants it "
                           "under Settings \u2192 User Management.\n\n"
                           "No rows at all means your till login is not linked to an employee record. The link is set "
                           "on the employee under Finance \u2192 Payroll.")},
        {QStringLiteral("Holiday pay"),
            QStringLiteral("Each person's card shows what a week of holiday is worth, and each holiday what that absence "
                           "is worth.\n\n"
                           "• Fixed contracted days: normal weekly pay (salary \u00f7 52, or contracted hours \u00d7 "
                           "rate).\n"
                           "• Hours that vary: the average of the last 52 weeks in which they were PAID. Weeks "
                           "without pay are skipped and the search goes further back, up to two years, to find 52 "
                           "paid weeks. With a shorter history it uses the weeks there are and says so (for example "
                           "\"Averaged over 9 weeks\"), which is still correct, only short.\n"
                           "• Rolled up: no figure against the absence, only the tag \"Paid as you earn (12.07%)\", "
                           "since the holiday is already paid in every pay period and a figure against the absence "
                           "would pay it twice.\n\n"
                           "The method for irregular-hours staff is chosen under Finance \u2192 Payroll \u2192 Payroll "
                           "settings. Fixed-days staff always get normal weekly pay: rolled-up pay is not lawful for "
                           "them, so the setting is ignored for them.\n\n"
                           "Where no figure can be worked out, nothing is shown rather than \u00a30.00, usually "
                           "because an hourly person has no contracted hours or an irregular-hours absence has no "
                           "hours against it.")},
        {QStringLiteral("What this screen does NOT do"),
            QStringLiteral("It submits nothing to HMRC. Holiday pay reaches a pay run through \"Fill from hours\" under "
                           "Finance \u2192 Payroll, where it is added to gross pay so that PAYE and NI are worked out "
                           "on it, and the figure stays editable before saving.")},
    };
}

// Planned hours in the text are the span of the shift less its unpaid break: 09:00 to 17:00 is 8
// hours, and an hour for lunch leaves 7. An end time earlier than the start is read as the next
// morning, so 20:00 to 01:00 is a 5-hour shift and counts towards the day it began. Both examples
// need to stay true together if the rules for shift lengths change.
QList<HelpSection> staffRosterHelp()
{
    return {
        {QStringLiteral("What this screen is"),
            QStringLiteral("The planned rota: who is on, on which day and between what times. One row per person, one "
                           "column per day, a week at a time.\n\n"
                           "It is a PLAN and does not record what was worked (that is the Hours screen). The two are "
                           "kept apart so that changing the rota can never alter hours already worked.")},
        {QStringLiteral("Adding and changing shifts"),
            QStringLiteral("Tap a cell to add a shift, or a shift to change or delete it. Enter the start and end times "
                           "and any unpaid break.\n\n"
                           "A new shift starts and ends at that day's SHOP OPENING TIMES by default (Settings \u2192 "
                           "Business \u2192 Shop Hours), so the usual case is one tap. If the shop is set as closed "
                           "that day, the dialog says so but does not stop the shift, since stocktaking and "
                           "deliveries happen when the shop is shut.\n\n"
                           "The break is taken off the planned hours: 09:00\u201317:00 with an hour for lunch counts "
                           "as 7 hours, not 8, so planned hours and wage cost are not overstated.")},
        {QStringLiteral("Shifts that run past midnight"),
            QStringLiteral("Enter the end time as normal (for example 20:00 to 01:00) and the shift finishes the "
                           "following morning. It stays on the day it STARTED, so a late Saturday close belongs to "
                           "Saturday.")},
        {QStringLiteral("Copy last week"),
            QStringLiteral("Copies the previous week's shifts onto the week being viewed. It REPLACES anything already "
                           "rostered on that week rather than adding to it, so nobody is double-booked. Staff who "
                           "have left are skipped, and you are asked to confirm before anything is overwritten.")},
        {QStringLiteral("Holiday and absence on the rota"),
            QStringLiteral("Days someone is away are shaded and labelled with the reason (Holiday, Sickness and so on), "
                           "from the Holiday screen. A shift planned on such a day turns the cell red with \"clash\". "
                           "Nothing is blocked: move the shift or the leave.")},
        {QStringLiteral("Seeing whether the plan was met"),
            QStringLiteral("The Hours screen shows the rostered hours beneath each day's actual hours, and a \"vs "
                           "rota\" column for the week. That is where to check whether the plan was followed.")},
    };
}

// The title and the sections are independent arguments, and nothing checks that they belong
// together, so a new help function has to pair them correctly itself.
void showStaffHoursHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Staff Hours"), staffHoursHelp()); }

void showStaffHolidayHelp(QWidget* context)
{
    // The sections are a temporary built for this call, so reopening the help starts from a fresh
    // list and not from one a previous dialog may have used.
    showHelpDialog(context, QStringLiteral("Staff Holiday"), staffHolidayHelp());
}

void showStaffRosterHelp(QWidget* context)
{
    // The context is only passed through; this function neither keeps it nor checks it, and hands
    // back nothing by which the caller could close the dialog.
    showHelpDialog(context, QStringLiteral("Staff Roster"), staffRosterHelp());
}

} // namespace ravelin::staff
