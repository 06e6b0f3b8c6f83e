/*
 * Builds the form that asks for a fulfilment day and a note, and hands both to the caller through
 * the scheduled signal. The day lives in date_; after construction it changes through setDate,
 * which keeps the button's text and the value sent alike. pickDate opens a calendar in a popup of
 * its own, and a click there goes back through setDate. The note stays in its field and is read
 * only when asked for.
 */
#include "screens/orders/schedule_dialog.h"

#include "design/widgets/material_icon.h"
#include "widgets/plain_label.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::orders {

namespace {

// Used for both the calendar's range and the clamp in pickDate, which must agree. With today at 1
// January 2025 the last day offered is 1 January 2027.
constexpr int kLatestDays = 730;

} // namespace

ScheduleDialog::ScheduleDialog(const QString& orderName, QDate proposed, const QString& note, bool fromOrder, QDate today,
    QWidget* parent)
    : QDialog(parent), date_(proposed), today_(today)
{
    setObjectName(QStringLiteral("scheduleDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Schedule ") + orderName);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::boldPlainLabel(windowTitle(), this));
    layout->addWidget(ui::plainLabel(QStringLiteral("Fulfil on or after:"), this));
    dateButton_ = new QPushButton(ui::materialIcon(QStringLiteral("calendar_today"), palette().color(QPalette::ButtonText)),
        QString(), this);
    dateButton_->setObjectName(QStringLiteral("scheduleDate"));
    connect(dateButton_, &QPushButton::clicked, this, &ScheduleDialog::pickDate);
    layout->addWidget(dateButton_, 0, Qt::AlignLeft);
    layout->addWidget(ui::plainLabel(QStringLiteral("Notes (optional)"), this));
    note_ = new QPlainTextEdit(note, this);
    note_->setObjectName(QStringLiteral("scheduleNote"));
    note_->setFixedHeight(QFontMetrics(note_->font()).lineSpacing() * 2 + 16);
    layout->addWidget(note_);
    if (fromOrder) {
        QLabel* hint = ui::plainLabel(QStringLiteral("Date pre-filled from tasting event"), this);
        hint->setObjectName(QStringLiteral("scheduleHint"));
        hint->setStyleSheet(QStringLiteral("color:grey;font-style:italic;font-size:11px;"));
        layout->addWidget(hint);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    schedule_ = buttons->addButton(QStringLiteral("Schedule"), QDialogButtonBox::AcceptRole);
    schedule_->setObjectName(QStringLiteral("scheduleButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signal goes out before accept() closes the dialog. date_ is sent as it stands, even when
    // it is a proposed day before today, because only the calendar limits the range.
    connect(schedule_, &QPushButton::clicked, this, [this] {
        emit scheduled(date_, this->note());
        accept();
    });
    layout->addWidget(buttons);
    // date_ already holds this day; the call is for the button, which was made without text.
    setDate(proposed);
}

QString ScheduleDialog::note() const { return note_->toPlainText().trimmed(); }

void ScheduleDialog::setDate(QDate date)
{
    date_ = date;
    dateButton_->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

void ScheduleDialog::pickDate()
{
    // The QPointer empties itself when the popup is deleted, so a press while the calendar is up
    // does nothing and a later one opens a new calendar.
    if (picker_)
        return;
    auto* popup = new QDialog(this);
    popup->setObjectName(QStringLiteral("schedulePicker"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setWindowTitle(QStringLiteral("Fulfil on or after"));
    auto* layout = new QVBoxLayout(popup);
    picker_ = new QCalendarWidget(popup);
    picker_->setDateRange(today_, today_.addDays(kLatestDays));
    // A day outside the range (before today) opens the calendar at today.
    picker_->setSelectedDate(std::clamp(date_, today_, today_.addDays(kLatestDays)));
    layout->addWidget(picker_);
    connect(picker_, &QCalendarWidget::clicked, this, [this, popup](QDate day) {
        setDate(day);
        popup->accept();
    });
    popup->open();
}

} // namespace ravelin::orders
