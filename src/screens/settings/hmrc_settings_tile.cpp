/*
 * Shows and edits the VAT settings of the store and the HMRC connection of the device. The
 * container holds the truth: edits are written through the config notifier, and the listeners set
 * up in the constructor bring the result back to the switch and the status row. Disconnecting runs
 * as a coroutine that revokes the tokens and then invalidates the connection status, which makes
 * it be read again. The connected_ flag, set by showStatus, decides what a press of the connection
 * button does.
 */
#include "screens/settings/hmrc_settings_tile.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounting/hmrc_config_provider.h"
#include "providers/accounting/hmrc_connection_provider.h"
#include "providers/background_failures.h"
#include "screens/settings/settings_controls.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

const QColor kConnectedGreen(0x2E, 0x7D, 0x32);

// Sets two roles because labels draw their text with WindowText and push buttons with ButtonText,
// so one helper serves both. It starts from the widget's current palette, which leaves the other
// colours as they were.
void paintText(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace

HmrcSettingsTile::HmrcSettingsTile(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("hmrcSettingsTile"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* vrnRow = new QHBoxLayout;
    vatNumber_ = new ui::FormField(QStringLiteral("VAT Registration Number"), ui::FormField::Echo::Normal, card);
    vatNumber_->edit()->setPlaceholderText(QStringLiteral("e.g. GB123456789"));
    const std::optional<HmrcConfig> held = container_.read(hmrcConfigProvider);
    // The field is filled only here. A later change of the stored settings updates the switch but
    // leaves the field alone, so it cannot wipe out a number being typed.
    vatNumber_->setText(held ? held->vrn : QString());
    vrnRow->addWidget(vatNumber_, 1);
    vrnRow->addSpacing(8);
    save_ = tonalButton(QStringLiteral("Save"), QString(), card);
    vrnRow->addWidget(save_, 0, Qt::AlignBottom);
    column->addLayout(vrnRow);
    connect(save_, &QPushButton::clicked, this, &HmrcSettingsTile::saveVrn);
    connect(vatNumber_->edit(), &QLineEdit::returnPressed, this, &HmrcSettingsTile::saveVrn);

    column->addSpacing(8);
    sandbox_ = new SwitchRow(QStringLiteral("Use HMRC Sandbox (testing)"),
        QStringLiteral("Enable to test submission without submitting a real return"), card);
    QFont small = sandbox_->subtitleLabel()->font();
    small.setPointSizeF(11);
    sandbox_->subtitleLabel()->setFont(small);
    column->addWidget(sandbox_);
    connect(sandbox_, &SwitchRow::turned, this, &HmrcSettingsTile::setSandbox);

    column->addSpacing(4);
    status_ = new QWidget(card);
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusIcon_ = new QLabel(status_);
    statusRow->addWidget(statusIcon_);
    statusRow->addSpacing(6);
    statusText_ = smallText(QString(), status_);
    statusRow->addWidget(statusText_);
    statusRow->addStretch(1);
    connection_ = new ui::BusyButton(QString(), status_);
    connection_->setFlat(true);
    // Without this, Enter inside a dialog could press the connection button, while Enter in the
    // number field is meant to save.
    connection_->setAutoDefault(false);
    statusRow->addWidget(connection_);
    column->addWidget(status_);
    connect(connection_, &QPushButton::clicked, this, &HmrcSettingsTile::connectOrDisconnect);

    // The listeners cover later changes; the two direct calls below do the first fill.
    follow(this, container_, hmrcConfigProvider, [this](const auto&) { showSettings(); }, Now::No);
    follow(this, container_, hmrcConnectionStatusProvider, [this](const auto&) { showStatus(); }, Now::No);
    showSettings();
    showStatus();
}

void HmrcSettingsTile::showSettings()
{
    const std::optional<HmrcConfig> held = container_.read(hmrcConfigProvider);
    sandbox_->setVisible(held.has_value());
    status_->setVisible(held.has_value());
    if (held)
        sandbox_->show(held->useSandbox);
}

// While the status is loading or could not be read, the device counts as not connected.
void HmrcSettingsTile::showStatus()
{
    const auto& status = container_.read(hmrcConnectionStatusProvider);
    // An error gives false before the value is looked at, and a status with no value yet falls
    // back to false.
    connected_ = !status.hasError() && status.valueOr(false);
    const QColor colour = connected_ ? kConnectedGreen : mutedColour(this);
    statusIcon_->setPixmap(
        ui::materialIcon(connected_ ? QStringLiteral("check_circle_outline") : QStringLiteral("link_off"), colour, 16)
            .pixmap(16));
    statusText_->setText(connected_ ? QStringLiteral("Connected to HMRC") : QStringLiteral("Not connected"));
    paintText(statusText_, colour);
    connection_->setLabel(connected_ ? QStringLiteral("Disconnect") : QStringLiteral("Connect to HMRC"));
    // The normal colour comes from the tile's palette, not the button's. The button's own
    // ButtonText may still be the error colour left by an earlier "Disconnect" state.
    paintText(connection_, connected_ ? errorColour() : palette().color(QPalette::ButtonText));
}

// An input of spaces trims to nothing and is ignored, so the stored number cannot be cleared from
// here. Saving replaces the whole config, which is why the sandbox choice is carried over; with no
// config yet it starts as false, and the new config then makes the hidden rows appear.
void HmrcSettingsTile::saveVrn()
{
    const QString vrn = vatNumber_->text().trimmed();
    if (vrn.isEmpty())
        return;
    const std::optional<HmrcConfig> held = container_.read(hmrcConfigProvider);
    startReportedWrite(container_, container_.notifier(hmrcConfigProvider).save(HmrcConfig{vrn, held && held->useSandbox}),
        QStringLiteral("The VAT registration number could not be saved"), QStringLiteral("hmrc-config-save"));
}

// The copy keeps the stored number, whatever the field shows.
void HmrcSettingsTile::setSandbox(bool on)
{
    const std::optional<HmrcConfig> held = container_.read(hmrcConfigProvider);
    if (!held)
        return;
    platform::startDetached(
        container_.notifier(hmrcConfigProvider).save(held->copyWith(on)), QStringLiteral("hmrc-config-save"));
}

void HmrcSettingsTile::connectOrDisconnect()
{
    if (!connected_) {
        ui::showTransientMessage(this, kNotAvailable);
        return;
    }
    if (connection_->isBusy())
        return;
    // Set before the task starts, because the task runs at once and clears the flag itself when it
    // ends. Until then the check above drops further presses.
    connection_->setBusy(true);
    platform::startDetached(runDisconnect(), QStringLiteral("hmrc-disconnect"));
}

QCoro::Task<> HmrcSettingsTile::runDisconnect()
{
    // The tile can be destroyed while the revocation is awaited. The guarded pointer then turns
    // null, and no member may be touched after that.
    QPointer self(this);
    state::ProviderContainer& container = container_;
    try {
        co_await container.read(hmrcOAuthServiceProvider)->revokeTokens();
    } catch (...) {
        // A failure is only logged, so the steps below still run: the status is read again and the
        // button is released in either case.
        platform::CrashLog::breadcrumb(
            QStringLiteral("The HMRC tokens could not be removed: ") + errorMessage(std::current_exception()));
    }
    if (!self)
        co_return;
    container.invalidate(hmrcConnectionStatusProvider);
    connection_->setBusy(false);
}

} // namespace ravelin::settings
