/*
 * Builds the receipt printer's settings block and runs its checks, one at a time. A click goes to
 * run, which stores the address, marks the section busy and starts a detached coroutine; its
 * result comes back through finish. The look of the buttons, progress bar and outcome line is
 * derived in refresh from busy_, message_ and lastSuccess_, so code that changes one of these must
 * call refresh afterwards.
 */
#include "screens/settings/receipt_printer_section.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/receipt_printer.h"
#include "screens/settings/settings_controls.h"
#include "state/provider_container.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::settings {

using namespace pos_settings;

ReceiptPrinterSection::ReceiptPrinterSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("receiptPrinterSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignTop);

    auto* address = new ui::FormField(kReceiptPrinterHost.label, ui::FormField::Echo::Normal, this);
    address_ = address->edit();
    address_->setObjectName(QStringLiteral("printerAddress"));
    address_->setPlaceholderText(QStringLiteral("192.168.1.50"));
    address_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    address_->setText(container_.read(receiptPrinterHostProvider));
    // editingFinished comes on Enter or when the field loses focus, so half-typed addresses are
    // not stored at each keystroke.
    connect(address_, &QLineEdit::editingFinished, this, &ReceiptPrinterSection::save);
    layout->addWidget(address);
    QLabel* explanation = smallText(QStringLiteral("The printer's address on your network. Find it on the printer's "
                                                   "self-test page. Leave blank for no printer."),
        this);
    // Caps the label at three lines of text plus two pixels: with a line spacing of 15 that is 47
    // pixels.
    explanation->setMaximumHeight(explanation->fontMetrics().lineSpacing() * 3 + 2);
    layout->addWidget(explanation);
    layout->addWidget(smallText(QStringLiteral("Reserve this address on your router, or the printer may be given a "
                                               "different one and printing will stop."),
        this));

    layout->addWidget(settingSwitch(container_, receiptPrinter58mmProvider, kReceiptPrinter58mm.label,
        QStringLiteral("Leave OFF for 80mm, which is the usual receipt roll."), this));
    layout->addWidget(settingSwitch(container_, autoPrintReceiptProvider, kAutoPrintReceipt.label,
        QStringLiteral("Prints as soon as a sale completes. Leave OFF to print only when you tap Print."), this));

    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const struct {
        const char* text;
        const char* icon;
        Action action;
    } checks[] = {
        {"Check connection", "wifi_tethering", &ReceiptPrinter::testConnection},
        {"Test print", "print", &ReceiptPrinter::printTest},
        {"Open drawer", "point_of_sale", &ReceiptPrinter::openDrawer},
    };
    for (const auto& check : checks) {
        QPushButton* button =
            outlinedButton(QString::fromLatin1(check.text), QString::fromLatin1(check.icon), this);
        // The checks array is local to the constructor, so the lambda captures a copy of the
        // member pointer and not a reference to the entry.
        const Action action = check.action;
        connect(button, &QPushButton::clicked, this, [this, action] { run(action); });
        buttons->addWidget(button);
        checks_.append(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    progress_ = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a moving busy indicator, as a check reports no progress
    // on its way.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    layout->addSpacing(10);
    layout->addWidget(progress_);

    outcome_ = new QWidget(this);
    auto* outcomeRow = new QHBoxLayout(outcome_);
    outcomeRow->setContentsMargins(0, 10, 0, 0);
    outcomeRow->setSpacing(6);
    outcomeIcon_ = new QLabel(outcome_);
    outcomeIcon_->setFixedSize(16, 16);
    outcomeRow->addWidget(outcomeIcon_, 0, Qt::AlignTop);
    outcomeText_ = smallText(QString(), outcome_);
    outcomeText_->setObjectName(QStringLiteral("printerMessage"));
    outcomeRow->addWidget(outcomeText_, 1);
    layout->addWidget(outcome_);
    // Brings the new widgets in line with the initial state: buttons enabled, progress bar and
    // outcome hidden.
    refresh();
}

// Closing the window takes the focus from the address field while this section is
// already being destroyed: that last focus change stores nothing.
ReceiptPrinterSection::~ReceiptPrinterSection() { disconnect(address_, nullptr, this, nullptr); }

void ReceiptPrinterSection::save() { container_.notifier(receiptPrinterHostProvider).set(address_->text().trimmed()); }

namespace {

// The parameters are taken by value so that they live in the coroutine's frame. The shared pointer
// keeps the printer alive until the check ends, while the QPointer lets the section be destroyed
// in the meantime.
QCoro::Task<> awaitCheck(QPointer<ReceiptPrinterSection> section, std::shared_ptr<ReceiptPrinter> printer,
    ReceiptPrinterSection::Action action, std::function<void(const PrintResult&)> done)
{
    QCoro::Task<PrintResult> check = ((*printer).*action)();
    const PrintResult result = co_await std::move(check);
    // done holds a plain pointer to the section, so it may be called only while the section still
    // exists.
    if (section)
        done(result);
}

} // namespace

void ReceiptPrinterSection::run(Action action)
{
    // One check at a time: a second start would let the first result clear the busy state while
    // the other check still runs.
    if (busy_)
        return;
    // The address just typed is the one used, even when Enter was never pressed.
    save();
    // Set before the task starts, because a check that ends without suspending calls finish before
    // startDetached returns, and setting the flag afterwards would leave the section busy.
    busy_ = true;
    message_.reset();
    refresh();
    platform::startDetached(awaitCheck(QPointer(this), container_.read(receiptPrinterProvider), action,
                                [this](const PrintResult& result) { finish(result); }),
        QStringLiteral("printer-check"));
}

void ReceiptPrinterSection::finish(const PrintResult& result)
{
    busy_ = false;
    lastSuccess_ = result.ok;
    // A success shows a fixed text and ignores the result's own message. A failure without a
    // message gives an empty string, which still counts as an outcome, so the error icon appears
    // beside an empty line.
    message_ = result.ok ? QStringLiteral("Printer answered.") : result.message.value_or(QString());
    refresh();
}

void ReceiptPrinterSection::refresh()
{
    for (QPushButton* button : checks_)
        button->setEnabled(!busy_);
    progress_->setVisible(busy_);
    outcome_->setVisible(message_.has_value());
    // Without an outcome the row is hidden, and message_ must not be dereferenced below.
    if (!message_)
        return;
    const QColor colour = lastSuccess_ ? palette().color(QPalette::Highlight) : design::errorColour(palette());
    outcomeIcon_->setPixmap(
        ui::materialPixmap(lastSuccess_ ? QStringLiteral("check_circle") : QStringLiteral("error"), 16, colour));
    // A pixmap does not carry its icon's name, so the name is kept on the label as a property.
    outcomeIcon_->setProperty("iconName", lastSuccess_ ? QStringLiteral("check_circle") : QStringLiteral("error"));
    outcomeText_->setText(*message_);
    // The colour is set again for each outcome, so a success after a failure loses the error
    // colour.
    QPalette tinted = outcomeText_->palette();
    tinted.setColor(QPalette::WindowText, colour);
    outcomeText_->setPalette(tinted);
}

} // namespace ravelin::settings
