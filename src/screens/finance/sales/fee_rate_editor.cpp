/*
 * Builds a modal form for one card-fee rate and turns what is typed into a PaymentMethodRate. The
 * constructor lays out the fields through addField, which also registers a hidden error label
 * under each field's key; typedRate, submit and message all work on that map. Save runs submit,
 * which has typedRate check the whole form and, when it passes, hands the rate to the payment
 * rates notifier. Percentages are multiplied by 100 on the way into the fields and divided by 100
 * on the way out, while the fixed parts stay in pounds both ways.
 */
#include "screens/finance/sales/fee_rate_editor.h"

#include "design/widgets/theme.h"
#include "providers/sales/payment_rates_provider.h"
#include "screens/finance/sales/history_panels.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/sales/fee_comparison.h"
#include "widgets/busy_button.h"
#include "widgets/plain_label.h"
#include "widgets/sheet_write.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

// Shares of the parent window's height: a height of 1000 gives a sheet that opens at 750 and
// stretches from 500 to 950. Without a parent the height is taken as 800, which gives 600, 400 and
// 760.
constexpr double kEditorOpenShare = 0.75;
constexpr double kEditorLeastShare = 0.5;
constexpr double kEditorMostShare = 0.95;

// Rates are held as fractions and typed as percentages, so 0.015 fills the field as 1.50;
// typedRate does the reverse division.
QString percentField(double fraction) { return money::fixed(fraction * 100, 2); }

} // namespace

// The given rate decides the mode: none means adding, a value means editing that rate, whose
// figures fill the fields at the end, once they exist.
FeeRateEditor::FeeRateEditor(state::ProviderContainer& container, std::optional<PaymentMethodRate> rate, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("feeRateEditor"));
    const bool adding = !rate.has_value();
    setWindowTitle(adding ? QStringLiteral("Add Fee Rate") : QStringLiteral("Edit Fee Rate"));
    setModal(true);
    // A sheet that can be stretched between half and 95 % of the window's height.
    const int windowHeight = parent && parent->window() ? parent->window()->height() : 800;
    setMinimumHeight(int(windowHeight * kEditorLeastShare));
    setMaximumHeight(int(windowHeight * kEditorMostShare));
    resize(460, int(windowHeight * kEditorOpenShare));

    auto* column = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    QLabel* title = ui::boldPlainLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("editorTitle"));
    heading->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeEditor"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    heading->addWidget(close);
    column->addLayout(heading);

    method_ = addField(QStringLiteral("Method ID"), QStringLiteral("method"), this, column);
    column->addWidget(historyMuted(QStringLiteral("Shopify source_type: visa, master, american_express, maestro, shop_pay"), this));
    // Rates are looked up and removed by their method, so it can be typed only while adding. A
    // disabled field still holds its text, and typedRate reads it from there when editing.
    method_->setEnabled(adding);
    displayName_ = addField(QStringLiteral("Display name (optional)"), QStringLiteral("displayName"), this, column);
    column->addWidget(historyMuted(QStringLiteral("Leave blank to use the default name"), this));

    // Builds one heading with its two fields side by side. The line edits are handed back through
    // the reference parameters, and the names grow from the key: "online" makes "onlineRate" and
    // "onlineFixed". typedRate looks up those same strings, so both places must change together.
    auto side = [this, column](const QString& label, const QString& key, QLineEdit*& rateField, QLineEdit*& fixedField) {
        column->addSpacing(8);
        column->addWidget(historySubHeading(label, this));
        auto* row = new QHBoxLayout;
        auto* rateHost = new QVBoxLayout;
        auto* fixedHost = new QVBoxLayout;
        rateField = addField(QStringLiteral("Rate %"), key + QStringLiteral("Rate"), this, rateHost, {}, QStringLiteral("%"));
        fixedField = addField(QStringLiteral("Fixed per transaction"), key + QStringLiteral("Fixed"), this, fixedHost,
            QStringLiteral("£"));
        row->addLayout(rateHost, 1);
        row->addLayout(fixedHost, 1);
        column->addLayout(row);
    };
    side(QStringLiteral("Online / Card Not Present"), QStringLiteral("online"), onlineRate_, onlineFixed_);
    side(QStringLiteral("In-person / Card Present"), QStringLiteral("inPerson"), inPersonRate_, inPersonFixed_);
    column->addStretch(1);
    QLabel* saveMessage = ui::plainLabel(QString(), this);
    saveMessage->setObjectName(QStringLiteral("saveMessage"));
    saveMessage->setWordWrap(true);
    saveMessage->setStyleSheet(design::errorTextStyle(palette()));
    saveMessage->hide();
    // This label belongs to no field, so it is put in the map by hand; message and submit then
    // reach it by key like the others.
    messages_.insert(QStringLiteral("save"), saveMessage);
    column->addWidget(saveMessage);
    save_ = new ui::BusyButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("saveRate"));
    connect(save_, &QPushButton::clicked, this, &FeeRateEditor::submit);
    column->addWidget(save_);

    if (rate) {
        method_->setText(rate->method);
        displayName_->setText(rate->displayName.value_or(QString()));
        onlineRate_->setText(percentField(rate->onlineRatePct));
        onlineFixed_->setText(money::fixed(rate->onlineFixedGbp, 2));
        inPersonRate_->setText(percentField(rate->inPersonRatePct));
        inPersonFixed_->setText(money::fixed(rate->inPersonFixedGbp, 2));
    } else {
        // A new rate starts with no fixed charge on either side, while the percentages are left
        // for the user to type.
        onlineFixed_->setText(QStringLiteral("0.00"));
        inPersonFixed_->setText(QStringLiteral("0.00"));
    }
}

// Puts a caption, a line edit and a hidden error label into the layout, with host as the widgets'
// parent. A prefix or suffix is a label beside the edit and not part of its text, so the £ and %
// signs need no stripping when the value is read.
QLineEdit* FeeRateEditor::addField(const QString& label, const QString& key, QWidget* host, QBoxLayout* into,
    const QString& prefix, const QString& suffix)
{
    into->addWidget(historyLabel(label, host));
    auto* row = new QHBoxLayout;
    if (!prefix.isEmpty())
        row->addWidget(historyLabel(prefix, host));
    auto* edit = new QLineEdit(host);
    edit->setObjectName(key);
    // A unit marks a numeric field. The hint only steers on-screen keyboards and does not keep
    // other text out, which is why typedRate still parses and checks.
    if (!prefix.isEmpty() || !suffix.isEmpty())
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(edit, 1);
    if (!suffix.isEmpty())
        row->addWidget(historyLabel(suffix, host));
    into->addLayout(row);
    QLabel* message = ui::plainLabel(QString(), host);
    message->setObjectName(key + QStringLiteral("Message"));
    message->setStyleSheet(design::errorTextStyle(palette()));
    message->hide();
    messages_.insert(key, message);
    into->addWidget(message);
    return edit;
}

QString FeeRateEditor::message(const QString& field) const
{
    // isHidden is asked, not isVisible: in a sheet that is not on screen yet no label is visible,
    // even one whose message is already set. An unknown key gives an empty string.
    const QLabel* label = messages_.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}

// Goes through all the fields before deciding, so that every wrong one shows its message at once
// and a corrected one loses it.
std::optional<PaymentMethodRate> FeeRateEditor::typedRate()
{
    bool valid = true;
    // An empty text clears the message and leaves valid alone; other text shows it and fails the
    // form. The key must already be in the map, since the label is used without a null test.
    auto show = [this, &valid](const QString& key, const QString& text) {
        QLabel* label = messages_.value(key);
        label->setText(text);
        label->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            valid = false;
    };
    PaymentMethodRate rate;
    // Trimmed and lower-cased, so that " Visa " and "visa" give the same method.
    rate.method = method_->text().trimmed().toLower();
    show(QStringLiteral("method"), rate.method.isEmpty() ? QStringLiteral("Required") : QString());
    const QString name = displayName_->text().trimmed();
    // A blank name leaves displayName unset instead of storing an empty string.
    if (!name.isEmpty())
        rate.displayName = name;
    auto number = [&show](QLineEdit* field, const QString& key, double scale) {
        const std::optional<double> value = feeFieldValue(field->text());
        show(key, value ? QString() : QStringLiteral("Enter a number, such as 1.50"));
        // An unreadable field counts as 0 here, but show has already failed the form, so that 0 is
        // never returned. With a scale of 100 a typed 1.50 becomes 0.015; the pound fields use 1
        // and keep their value.
        return value.value_or(0) / scale;
    };
    rate.onlineRatePct = number(onlineRate_, QStringLiteral("onlineRate"), 100);
    rate.onlineFixedGbp = number(onlineFixed_, QStringLiteral("onlineFixed"), 1);
    rate.inPersonRatePct = number(inPersonRate_, QStringLiteral("inPersonRate"), 100);
    rate.inPersonFixedGbp = number(inPersonFixed_, QStringLiteral("inPersonFixed"), 1);
    if (!valid)
        return std::nullopt;
    return rate;
}

void FeeRateEditor::submit()
{
    // submit is public and may be called again while a save is under way; the second call is
    // dropped so that it starts no second write.
    if (save_->isBusy())
        return;
    const std::optional<PaymentMethodRate> rate = typedRate();
    if (!rate)
        return;
    // Past the checks, the failure of an earlier attempt is taken down before the new one starts.
    // The button turns busy only now, so a form that fails its checks leaves it usable.
    messages_.value(QStringLiteral("save"))->hide();
    save_->setBusy(true);
    QLabel* failure = messages_.value(QStringLiteral("save"));
    ui::startSheetWrite(this, save_, container_.notifier(paymentRatesProvider).saveRate(*rate), QStringLiteral("Save failed"),
        QStringLiteral("payment-rate-save"), [failure](const std::exception_ptr& error) {
            failure->setText(QStringLiteral("Save failed: ") + errorMessage(error));
            failure->show();
            return true;
        });
}

} // namespace ravelin::sales
