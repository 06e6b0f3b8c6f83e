/*
 * Edits four costing defaults held by the advent configuration provider. Values flow from the
 * provider into the inputs through syncFrom(), and back through save(), which parses the texts,
 * and runSave(), which stores the result asynchronously. Two flags steer this: edited_ shields
 * typed text from incoming values, and saving_ blocks a second save while one runs. Whoever
 * changes either flag calls showButton() afterwards, as the button does not follow them by itself.
 */
#include "screens/settings/advent_settings_section.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/pricing/advent_config_notifier.h"
#include "screens/settings/settings_controls.h"
#include "utils/pricing/advent_config_input.h"
#include "widgets/transient_message.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::settings {

AdventSettingsSection::AdventSettingsSection(state::ProviderContainer& container, QWidget* parent)
    : QFrame(parent), container_(container)
{
    setObjectName(QStringLiteral("adventSettingsSection"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(smallHeading(QStringLiteral("Advent & tasting sets"), this));
    column->addWidget(smallText(QStringLiteral("Defaults for costing a sample set. Any individual set can override the "
                                               "box cost and the margin without changing these."),
        this));
    auto* grid = new QGridLayout;
    consumables_ = field(QStringLiteral("Sample bottles + box (£)"), true, this);
    margin_ = field(QStringLiteral("Margin (%)"), true, this);
    setsPerBottle_ = field(QStringLiteral("Samples per 70cl bottle"), false, this);
    flightSize_ = field(QStringLiteral("Tasting flight size"), false, this);
    int cell = 0;
    for (QLineEdit* input : {consumables_, margin_, setsPerBottle_, flightSize_}) {
        auto* box = new QVBoxLayout;
        // The caption is read back from the accessible name that field() set, so the visible label
        // and the one for screen readers cannot differ.
        QLabel* label = smallText(input->accessibleName(), this);
        label->setBuddy(input);
        box->addWidget(label);
        box->addWidget(input);
        // Integer division puts the inputs on rows 0 and 2, leaving rows 1 and 3 for the
        // explanations below. For example, cell 3 gives row 3 / 2 * 2 = 2 and column 3 % 2 = 1,
        // while cell 1 gives row 0 and column 1.
        grid->addLayout(box, cell / 2 * 2, cell % 2);
        ++cell;
    }
    grid->addWidget(smallText(QStringLiteral("The box cost is entered WITHOUT VAT, to match how cost prices are held. "
                                             "The margin is applied to the VAT-free cost and the suggested selling "
                                             "price is shown with VAT added."),
                        this),
        1, 0, 1, 2);
    grid->addWidget(smallText(QStringLiteral("Samples per bottle is also how many complete sets one bottle of each "
                                             "fills. 26 allows for spillage and the unusable heel — the same yield "
                                             "the bar uses, deliberately not the theoretical 28."),
                        this),
        3, 0, 1, 2);
    column->addLayout(grid);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    save_ = filledButton(QStringLiteral("Save"), QStringLiteral("save"), this);
    actions->addWidget(save_);
    column->addLayout(actions);
    connect(save_, &QPushButton::clicked, this, &AdventSettingsSection::save);

    // This callback is the only caller of syncFrom(). Once something has been typed it leaves all
    // four inputs alone, not just the edited one.
    follow(this, container_, adventConfigProvider, [this](const AdventConfig&) {
        if (!edited_)
            syncFrom();
    });
    showButton();
}

QLineEdit* AdventSettingsSection::field(const QString& label, bool decimal, QWidget* parent)
{
    auto* input = new QLineEdit(parent);
    input->setAccessibleName(label);
    input->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // Only digits reach a whole-number input, digits and points a decimal one.
    const QString allowed = decimal ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*");
    // The pattern limits the characters, not the form: an empty text or "1.2.3" still passes and
    // is left for readAdventConfigInput() to judge on saving.
    input->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), input));
    // textEdited is emitted for the user's typing but not for setText(), so filling the inputs in
    // syncFrom() does not mark them as edited.
    connect(input, &QLineEdit::textEdited, this, [this] {
        edited_ = true;
        showButton();
    });
    return input;
}

void AdventSettingsSection::syncFrom()
{
    const pricing::AdventConfigInput filled = pricing::adventConfigInput(container_.read(adventConfigProvider));
    consumables_->setText(filled.consumablesExVat);
    margin_->setText(filled.marginPct);
    setsPerBottle_->setText(filled.setsPerBottle);
    flightSize_->setText(filled.flightSize);
}

void AdventSettingsSection::showButton()
{
    save_->setText(saving_ ? QStringLiteral("Saving…") : QStringLiteral("Save"));
    save_->setEnabled(edited_ && !saving_);
}

void AdventSettingsSection::save()
{
    // Parsing comes before any state changes, so refused input leaves the typed text in place and
    // Save still enabled.
    AdventConfig config;
    try {
        config = pricing::readAdventConfigInput(
            {consumables_->text(), margin_->text(), setsPerBottle_->text(), flightSize_->text()});
    } catch (const std::exception& e) {
        ui::showTransientMessage(this, QStringLiteral("Could not save: ") + errorMessage(e), ui::MessageTone::Error);
        return;
    }
    // Set before the task starts, so the button is already disabled when control returns to the
    // event loop.
    saving_ = true;
    showButton();
    // runSave() is static and gets a guarded pointer and the container, so it can finish the save
    // without touching a section that was closed meanwhile.
    platform::startDetached(runSave(QPointer(this), container_, config), QStringLiteral("advent-settings"));
}

QCoro::Task<> AdventSettingsSection::runSave(
    QPointer<AdventSettingsSection> self, state::ProviderContainer& container, AdventConfig config)
{
    QString failure;
    try {
        co_await container.notifier(adventConfigProvider).save(config);
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    // From here on the widget is used, and it may have been deleted during the await. The outcome
    // then goes unreported.
    if (!self)
        co_return;
    self->saving_ = false;
    if (failure.isEmpty()) {
        // Cleared on success alone. After a failure the text still counts as edited, so Save is
        // offered again and incoming values do not overwrite it.
        self->edited_ = false;
        ui::showTransientMessage(self, kSavedMessage, ui::MessageTone::Success);
    } else {
        ui::showTransientMessage(self, QStringLiteral("Could not save: ") + failure, ui::MessageTone::Error);
    }
    self->showButton();
}

} // namespace ravelin::settings
