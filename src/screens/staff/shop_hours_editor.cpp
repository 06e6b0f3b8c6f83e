#include "screens/staff/shop_hours_editor.h"

#include "providers/people/shop_hours_provider.h"
#include "widgets/provider_follow.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ravelin::staff {

namespace {

const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

} // namespace

ShopHoursEditor::ShopHoursEditor(
    state::ProviderContainer& container, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("shopHoursEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& text : {title, description}) {
        if (text.isEmpty())
            continue;
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* grid = new QGridLayout;
    grid->setColumnStretch(4, 1);
    for (int day = 1; day <= 7; ++day) {
        auto* name = new QLabel(QString::fromLatin1(kDayNames[day - 1]), this);
        DayRow row{new QCheckBox(QStringLiteral("Open"), this), new QPushButton(this), new QPushButton(this)};
        row.start->setAccessibleName(QStringLiteral("Opening time"));
        row.end->setAccessibleName(QStringLiteral("Closing time"));
        grid->addWidget(name, day, 0);
        grid->addWidget(row.open, day, 1);
        grid->addWidget(row.start, day, 2);
        grid->addWidget(row.end, day, 3);
        connect(row.open, &QCheckBox::clicked, this,
            [this, day](bool open) { container_.notifier(shopHoursConfigProvider).setDayOpen(day, open); });
        connect(row.start, &QPushButton::clicked, this, [this, day] { pick(day, true); });
        connect(row.end, &QPushButton::clicked, this, [this, day] { pick(day, false); });
        rows_.append(row);
    }
    layout->addLayout(grid);
    ui::follow(this, container_, shopHoursConfigProvider, [this](const ShopHoursConfig& c) { show(c); });
}

void ShopHoursEditor::show(const ShopHoursConfig& config)
{
    for (int day = 1; day <= 7; ++day) {
        const DayHours hours = config.days.value(day, DayHours{});
        const DayRow& row = rows_[day - 1];
        const QSignalBlocker quiet(row.open);
        row.open->setChecked(hours.isOpen);
        row.start->setText(hours.openLabel());
        row.end->setText(hours.closeLabel());
        row.start->setEnabled(hours.isOpen);
        row.end->setEnabled(hours.isOpen);
    }
}

void ShopHoursEditor::pick(int day, bool opening)
{
    const DayHours hours = container_.read(shopHoursConfigProvider).days.value(day, DayHours{});
    int minutes = opening ? hours.openMinutes : hours.closeMinutes;
    if (!pickTime(this, opening ? QStringLiteral("Opening time") : QStringLiteral("Closing time"), minutes))
        return;
    ShopHoursConfigNotifier& holder = container_.notifier(shopHoursConfigProvider);
    if (opening)
        holder.setDayStart(day, minutes);
    else
        holder.setDayEnd(day, minutes);
}

bool ShopHoursEditor::pickTime(QWidget* parent, const QString& title, int& minutes)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(title, &dialog);
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);
    auto* time = new QTimeEdit(QTime(0, 0).addSecs(qint64(minutes) * 60), &dialog);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(time);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    minutes = time->time().hour() * 60 + time->time().minute();
    return true;
}

} // namespace ravelin::staff
