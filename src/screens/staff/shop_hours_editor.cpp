/*
 * Builds a grid of seven weekday rows and keeps it in step with the shop-hours setting. The
 * widgets are not the source of the hours: a click on a box or a picked time goes to the setting's
 * notifier, and the followed provider hands the config to show(), which redraws every row. A
 * picked time arrives later through a callback, so the callback checks that the panel is still
 * there before it writes.
 */
#include "screens/staff/shop_hours_editor.h"

#include "providers/people/shop_hours_provider.h"
#include "screens/staff/staff_look.h"
#include "screens/staff/staff_time_picker.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

// Indexed by day - 1, so the list must start on Monday: day 7 reads index 6.
const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

} // namespace

ShopHoursEditor::ShopHoursEditor(
    state::ProviderContainer& container, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("shopHoursEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!title.isEmpty())
        layout->addWidget(ui::boldPlainLabel(title, this));
    if (!description.isEmpty()) {
        QLabel* words = mutedLabel(description, this);
        QFont small = words->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        words->setFont(small);
        layout->addWidget(words);
    }
    auto* grid = new QGridLayout;
    // Column 5 holds no widget; it takes the spare width, so the rows stay packed to the left.
    grid->setColumnStretch(5, 1);
    for (int day = 1; day <= 7; ++day) {
        auto* name = new QLabel(QString::fromLatin1(kDayNames[day - 1]), this);
        DayRow row{new QCheckBox(this), new QPushButton(this), new QLabel(QStringLiteral("\u2013"), this),
            new QPushButton(this), mutedLabel(QStringLiteral("Closed"), this)};
        row.open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row.open->setAccessibleName(QString::fromLatin1(kDayNames[day - 1]) + QStringLiteral(" open"));
        row.start->setAccessibleName(QStringLiteral("Opening time"));
        row.end->setAccessibleName(QStringLiteral("Closing time"));
        grid->addWidget(name, day, 0);
        grid->addWidget(row.open, day, 1);
        grid->addWidget(row.start, day, 2);
        grid->addWidget(row.dash, day, 3);
        grid->addWidget(row.end, day, 4);
        // The closed label spans columns 2 to 4, the same cells as the two times and the dash.
        // show() makes either the label or those three visible, so they do not overlap.
        grid->addWidget(row.closed, day, 2, 1, 3);
        // The clicked signal comes from a user's click and not from setChecked, so a redraw in
        // show() does not write the setting back.
        connect(row.open, &QCheckBox::clicked, this,
            [this, day](bool open) { container_.notifier(shopHoursConfigProvider).setDayOpen(day, open); });
        connect(row.start, &QPushButton::clicked, this, [this, day] { pick(day, true); });
        connect(row.end, &QPushButton::clicked, this, [this, day] { pick(day, false); });
        rows_.append(row);
    }
    layout->addLayout(grid);
    // show() indexes all seven rows, so following starts after the loop has filled them.
    ui::follow(this, container_, shopHoursConfigProvider, [this](const ShopHoursConfig& c) { show(c); });
}

void ShopHoursEditor::show(const ShopHoursConfig& config)
{
    for (int day = 1; day <= 7; ++day) {
        const DayHours hours = config.days.value(day, DayHours{});
        const DayRow& row = rows_[day - 1];
        // Keeps the box from signalling a change when it is merely brought in line with the
        // config.
        const QSignalBlocker quiet(row.open);
        row.open->setChecked(hours.isOpen);
        row.start->setText(hours.openLabel());
        row.end->setText(hours.closeLabel());
        for (QWidget* chip : {static_cast<QWidget*>(row.start), static_cast<QWidget*>(row.dash), static_cast<QWidget*>(row.end)})
            chip->setVisible(hours.isOpen);
        row.closed->setVisible(!hours.isOpen);
    }
}

StaffTimePicker* ShopHoursEditor::pick(int day, bool opening)
{
    // Read at the moment of the tap, so the picker starts from the stored minutes and not from the
    // chip's text.
    const DayHours hours = container_.read(shopHoursConfigProvider).days.value(day, DayHours{});
    return pickTime(this, opening ? QStringLiteral("Opening time") : QStringLiteral("Closing time"),
        opening ? hours.openMinutes : hours.closeMinutes, [panel = QPointer<ShopHoursEditor>(this), day, opening](int minutes) {
            if (!panel || !panel->isVisible())
                return;
            ShopHoursConfigNotifier& holder = panel->container_.notifier(shopHoursConfigProvider);
            if (opening)
                holder.setDayStart(day, minutes);
            else
                holder.setDayEnd(day, minutes);
        });
}

} // namespace ravelin::staff
