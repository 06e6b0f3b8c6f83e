/*
 * Shows a card for each visible employee with holiday balance, pay details and absences, and opens
 * the dialog that records, changes or deletes an absence. Changes in six followed providers take
 * one path: redrawSoon gathers them into a single redraw, redraw reads everything afresh into
 * wanted_, and placeCards brings cards_ into line with it over several turns of the event loop.
 * Edits go from openDialog to the applyAbsence coroutine, which writes to the absence notifier and
 * touches no card itself.
 */
#include "screens/staff/staff_holiday_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/people/absence_providers.h"
#include "providers/people/holiday_pay_providers.h"
#include "providers/people/holiday_year_providers.h"
#include "providers/people/staff_visibility_providers.h"
#include "screens/staff/absence_dialog.h"
#include "screens/staff/employee_holiday_card.h"
#include "screens/staff/help/staff_help.h"
#include "screens/staff/holiday_year_bar.h"
#include "screens/staff/staff_look.h"
#include "widgets/dialog_wait.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::staff {

namespace {

constexpr int kRecordButtonMargin = 16;
// A card with a year of absences takes a few milliseconds to build, show and lay out:
// the cards that changed are built one at a time, one a turn of the event loop, so that
// a year of the whole team never holds the window.
constexpr int kCardsPerTurn = 1;

} // namespace

StaffHolidayScreen::StaffHolidayScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("staffHolidayScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new ui::PageHeader(QStringLiteral("Holiday"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showStaffHolidayHelp(this); });
    layout->addWidget(header_);
    yearBar_ = new HolidayYearBar(container_, this);
    layout->addWidget(yearBar_);
    auto* banners = new QVBoxLayout;
    banners->setContentsMargins(12, 0, 12, 8);
    banners->setSpacing(8);
    ownHoliday_ = toneBanner(QStringLiteral("person"),
        QStringLiteral("Showing your own holiday only. Seeing the whole team needs the \"See everyone's hours\" "
                       "permission."),
        StatusTone::info, this);
    ownHoliday_->setObjectName(QStringLiteral("ownHolidayBanner"));
    banners->addWidget(ownHoliday_);
    errorBanner_ = toneBanner(QStringLiteral("error_outline"), {}, StatusTone::bad, this);
    errorBanner_->setObjectName(QStringLiteral("absencesErrorBanner"));
    // The banner's text is looked up by object name, so this name has to match the one given to
    // the label inside the banner. redraw and errorText both work through this pointer.
    errorLabel_ = errorBanner_->findChild<QLabel*>(QStringLiteral("bannerText"));
    banners->addWidget(errorBanner_);
    layout->addLayout(banners);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("holidayEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* beach = new QLabel(empty_);
    beach->setPixmap(ui::materialPixmap(
        QStringLiteral("beach_access"), 48, palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
    emptyColumn->addWidget(beach, 0, Qt::AlignHCenter);
    QLabel* emptyText = mutedLabel(QStringLiteral("No staff to show.\nYour till login may not be linked to an employee "
                                                  "record \u2014 that link is set on the employee under Finance \u2192 "
                                                  "Payroll."),
        empty_);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setMaximumWidth(520);
    // Centred by stretches: an aligned widget gets no height for its width.
    auto* emptyRow = new QHBoxLayout;
    emptyRow->addStretch(1);
    emptyRow->addWidget(emptyText);
    emptyRow->addStretch(1);
    emptyColumn->addLayout(emptyRow);
    emptyColumn->addStretch(1);
    layout->addWidget(empty_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll_);
    cardsColumn_ = new QVBoxLayout(page);
    // The deep bottom margin lets the last card scroll clear of the record button, which floats
    // over the lower right corner.
    cardsColumn_->setContentsMargins(12, 4, 12, 72);
    cardsColumn_->setSpacing(10);
    // This stretch keeps the cards at the top and must stay the last item, since placeCards
    // inserts new cards just before it.
    cardsColumn_->addStretch(1);
    scroll_->setWidget(page);
    layout->addWidget(scroll_, 1);

    // The button is put in no layout; placeRecordButton positions it by hand over the cards.
    record_ = new QPushButton(QStringLiteral("Record absence"), this);
    record_->setObjectName(QStringLiteral("recordAbsence"));
    record_->setIcon(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::HighlightedText), 20));
    record_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 18px; padding: 8px 18px; }")
                               .arg(palette().color(QPalette::Highlight).name(),
                                   palette().color(QPalette::HighlightedText).name()));
    connect(record_, &QPushButton::clicked, this, [this] { recordAbsence(std::nullopt); });

    // One timer serves all passes: starting it while it is already waiting restarts it, so two
    // passes are not lined up at once.
    placing_ = new QTimer(this);
    placing_->setSingleShot(true);
    placing_->setInterval(0);
    connect(placing_, &QTimer::timeout, this, &StaffHolidayScreen::placeCards);

    // The new value is ignored, because redraw reads every provider itself. None of the six asks
    // for a call at once; the single redraw at the end of the constructor does the first fill.
    const auto follow = [this](const auto& provider) {
        ui::follow(this, container_, provider, [this](const auto&) { redrawSoon(); }, ui::Now::No);
    };
    follow(holidayYearProvider);
    follow(visibleEmployeesProvider);
    follow(canSeeAllStaffHoursProvider);
    follow(holidayBalancesProvider);
    follow(holidayPayInfoProvider);
    follow(yearAbsencesProvider);
    redraw();
}

QString StaffHolidayScreen::errorText() const { return errorLabel_->text(); }

// Several providers can change in the same turn. The first change schedules the redraw and the
// rest find the flag set, so three changes give one redraw. The flag is cleared before redraw
// runs, so a change that arises during it schedules another.
void StaffHolidayScreen::redrawSoon()
{
    if (redrawing_)
        return;
    redrawing_ = true;
    QTimer::singleShot(0, this, [this] {
        redrawing_ = false;
        redraw();
    });
}

void StaffHolidayScreen::redraw()
{
    ownHoliday_->setVisible(!container_.read(canSeeAllStaffHoursProvider));
    const state::AsyncValue<QList<Absence>> year = container_.read(yearAbsencesProvider);
    // Neither loading nor holding data means the read failed; a year still loading shows no error.
    const bool failed = !year.isLoading() && !year.isData();
    errorLabel_->setText(failed ? QStringLiteral("Could not read absences: ") + year.error() : QString());
    errorBanner_->setVisible(failed);

    const QList<Employee> employees = container_.read(visibleEmployeesProvider);
    empty_->setVisible(employees.isEmpty());
    scroll_->setVisible(!employees.isEmpty());
    record_->setVisible(!employees.isEmpty());
    placeRecordButton();

    QHash<QString, QList<Absence>> byEmployee;
    // Without a list the cards are still built, with balance and pay but no absences.
    if (const QList<Absence>* listed = year.valueOrNull()) {
        for (const Absence& absence : *listed)
            byEmployee[absence.employeeId].append(absence);
    }
    const QHash<QString, HolidayBalance> balances = container_.read(holidayBalancesProvider);
    const QHash<QString, HolidayPayInfo> pay = container_.read(holidayPayInfoProvider);
    wanted_.clear();
    wanted_.reserve(employees.size());
    for (const Employee& employee : employees) {
        QList<Absence> absences = byEmployee.value(employee.id);
        // Latest start first. The sort is stable, so absences that start on the same day keep the
        // order in which they were listed.
        std::stable_sort(absences.begin(), absences.end(),
            [](const Absence& a, const Absence& b) { return a.startDate > b.startDate; });
        // An employee without a balance gets a default one, while missing pay details stay empty,
        // so the card can tell them from real values.
        wanted_.append({employee, balances.value(employee.id),
            pay.contains(employee.id) ? std::optional<HolidayPayInfo>(pay.value(employee.id)) : std::nullopt,
            std::move(absences)});
    }
    placeCards();
}

// Each pass starts again from the first card and skips those that already match, so redraw may
// replace wanted_ between passes. With ten cards to build, the first pass builds one and sets the
// timer, and the tenth builds the last. Cards are matched by position: if A, B and C are shown and
// A goes, the first two places are rebuilt as B and C over two passes, and the old C is removed at
// the end of the second.
void StaffHolidayScreen::placeCards()
{
    int built = 0;
    for (int shown = 0; shown < wanted_.size(); ++shown) {
        if (shown < cards_.size() && cards_[shown]->data() == wanted_[shown])
            continue;
        if (built == kCardsPerTurn) {
            // A timer rather than a queued call: a call queued while the queue is being
            // worked through runs in the same turn, and the batches would add up.
            placing_->start();
            return;
        }
        ++built;
        auto* card = new EmployeeHolidayCard(wanted_[shown], scroll_->widget());
        connect(card, &EmployeeHolidayCard::recordFor, this, [this](const QString& id) { recordAbsence(id); });
        connect(card, &EmployeeHolidayCard::editAbsence, this, [this](const Absence& absence) { editAbsence(absence); });
        if (shown < cards_.size()) {
            cardsColumn_->replaceWidget(cards_[shown], card);
            cards_[shown]->hide();
            cards_[shown]->deleteLater();
            cards_[shown] = card;
        } else {
            // With two cards and the stretch the count is 3, so the new card goes in at index 2,
            // ahead of the stretch.
            cardsColumn_->insertWidget(cardsColumn_->count() - 1, card);
            cards_.append(card);
        }
    }
    // Reached only by a pass that has no more cards to build, so surplus cards stay on screen
    // until then.
    while (cards_.size() > wanted_.size()) {
        EmployeeHolidayCard* gone = cards_.takeLast();
        cardsColumn_->removeWidget(gone);
        // Removal from the layout does not hide a widget, and deleteLater waits for the event
        // loop, so the card is hidden here.
        gone->hide();
        gone->deleteLater();
    }
}

void StaffHolidayScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRecordButton();
}

void StaffHolidayScreen::placeRecordButton()
{
    // The size has to be settled before the move, which counts back from it. On a screen of 800 by
    // 600, a button of 150 by 36 lands at 634, 548. Raising it keeps it above the scroll area.
    record_->adjustSize();
    record_->move(width() - record_->width() - kRecordButtonMargin, height() - record_->height() - kRecordButtonMargin);
    record_->raise();
}

// With an id the dialog offers that employee alone; without one it offers everybody visible and
// starts on the first. Returns null when nobody is left to offer, as when the employee of a card
// has since dropped out of the visible list.
AbsenceDialog* StaffHolidayScreen::recordAbsence(const std::optional<QString>& onlyEmployeeId)
{
    QList<Employee> employees = container_.read(visibleEmployeesProvider);
    if (onlyEmployeeId)
        employees.removeIf([&](const Employee& employee) { return employee.id != *onlyEmployeeId; });
    if (employees.isEmpty())
        return nullptr;
    // Copied out before the list is moved into the call.
    const QString first = employees.first().id;
    return openDialog(std::move(employees), first, std::nullopt);
}

AbsenceDialog* StaffHolidayScreen::editAbsence(const Absence& absence)
{
    QList<Employee> employees = container_.read(visibleEmployeesProvider);
    employees.removeIf([&](const Employee& employee) { return employee.id != absence.employeeId; });
    if (employees.isEmpty())
        return nullptr;
    return openDialog(std::move(employees), absence.employeeId, absence);
}

AbsenceDialog* StaffHolidayScreen::openDialog(QList<Employee> offered, const QString& employeeId, std::optional<Absence> editing)
{
    const std::optional<AppUser> user = container_.read(currentAppUserProvider);
    auto* dialog = new AbsenceDialog({std::move(offered), employeeId, editing,
                                         user ? std::optional<QString>(user->name) : std::nullopt,
                                         container_.read(clockProvider), container_.read(canSeeAllStaffHoursProvider)},
        this);
    // The absence was copied into the dialog above and is moved only now. The coroutine runs on
    // its own, so the caller gets the dialog back without waiting for an answer.
    platform::startDetached(applyAbsence(this, dialog, &container_, std::move(editing)), QStringLiteral("absence-edit"));
    return dialog;
}

// Screen and dialog may be destroyed during a wait, so both come as guarded pointers and are
// checked after it. The container is a plain pointer and must outlive the whole run. The earlier
// absence is held by value, independent of the card it came from.
QCoro::Task<> StaffHolidayScreen::applyAbsence(QPointer<StaffHolidayScreen> screen, QPointer<AbsenceDialog> dialog,
    state::ProviderContainer* container, std::optional<Absence> before)
{
    co_await ui::awaitDialog(dialog.data());
    if (!dialog)
        co_return;
    // Copied before the dialog is handed over for deletion.
    const AbsenceEditResult result = dialog->editResult();
    dialog->deleteLater();
    // An answer that arrives once the screen is hidden or gone is dropped, and nothing is written.
    if (!screen || !screen->isVisible())
        co_return;
    AbsenceNotifier& absences = container->notifier(absenceNotifierProvider);
    QString failed;
    try {
        // Deleting needs the absence the dialog was opened on. A result with neither a deletion
        // nor an absence writes nothing. The message is set before each wait, so the handler can
        // say which step failed.
        if (result.remove && before) {
            failed = QStringLiteral("Could not delete the absence: ");
            co_await absences.removeAsShown(*before);
        } else if (result.absence) {
            failed = QStringLiteral("Could not save the absence: ");
            if (before)
                co_await absences.saveChanged(*before, *result.absence);
            else
                co_await absences.save(*result.absence);
        }
    } catch (const std::exception& e) {
        // Checked again because the screen may have gone while the write was under way; the
        // failure is then not shown.
        if (screen && screen->isVisible())
            ui::showTransientMessage(screen, failed + errorMessage(e), ui::MessageTone::Error);
    }
}

} // namespace ravelin::staff
