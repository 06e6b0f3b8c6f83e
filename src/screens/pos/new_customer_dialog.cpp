/*
 * Collects a customer's details in a form and sends them to the store as a new customer. The
 * constructor builds the fields and fills them from the search text; create() checks the input,
 * fetches the customers service and starts run(), a coroutine that goes on after create() has
 * returned. run() either closes the dialog with the created record or shows the failure's text and
 * leaves the form as typed. The busy state covers the whole request, so it is set before run()
 * starts and cleared once it resumes.
 */
#include "screens/pos/new_customer_dialog.h"

#include "design/widgets/theme.h"
#include "platform/detached_task.h"
#include "providers/orders/shopify_customers_api_provider.h"
#include "screens/pos/customer_search.h"
#include "services/orders/shopify_customers_api.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// A blank field becomes no value instead of an empty string. create() trims first, so two spaces
// count as blank and " Ann " is sent as "Ann".
std::optional<QString> given(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A failure's text as staff read it: the store's messages without the type's prefix.
QString withoutStorePrefix(QString text)
{
    const QLatin1String prefix("ShopifyException: ");
    // Removes the first occurrence wherever it stands, since other text may come before it:
    // "ShopifyException: Email is taken" becomes "Email is taken". Text without the prefix passes
    // unchanged.
    if (const qsizetype at = text.indexOf(prefix); at >= 0)
        text.remove(at, prefix.size());
    return text;
}

} // namespace

NewCustomerDialog::NewCustomerDialog(state::ProviderContainer& container, const QString& search, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("newCustomerDialog"));
    setWindowTitle(QStringLiteral("New customer"));
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("New customer"), this));

    firstName_ = new ui::FormField(QStringLiteral("First name"), ui::FormField::Echo::Normal, this);
    lastName_ = new ui::FormField(QStringLiteral("Last name"), ui::FormField::Echo::Normal, this);
    auto* names = new QHBoxLayout;
    names->addWidget(firstName_);
    names->addWidget(lastName_);
    column->addLayout(names);
    email_ = new ui::FormField(QStringLiteral("Email (for receipts)"), ui::FormField::Echo::Normal, this);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(email_);
    phone_ = new ui::FormField(QStringLiteral("Phone (optional)"), ui::FormField::Echo::Normal, this);
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(phone_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("newCustomerError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(design::errorTextStyle(palette()));
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setFlat(true);
    cancel_->setAutoDefault(false);
    create_ = new ui::BusyButton(QStringLiteral("Create && attach"), this); // "&&" shows one "&"
    create_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(create_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, &NewCustomerDialog::create);

    const NewCustomerPrefill prefill = prefillFromSearch(search);
    firstName_->setText(prefill.firstName);
    lastName_->setText(prefill.lastName);
    email_->setText(prefill.email);
    phone_->setText(prefill.phone);
}

// isHidden() reads the label's own flag, so the answer holds even while the dialog itself is not
// on screen, when isVisible() would be false.
QString NewCustomerDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void NewCustomerDialog::showError(const QString& message)
{
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void NewCustomerDialog::setBusy(bool busy)
{
    create_->setBusy(busy);
    cancel_->setEnabled(!busy);
}

void NewCustomerDialog::create()
{
    // A second click while a request is out would otherwise create the customer twice.
    if (create_->isBusy())
        return;
    const NewCustomer customer{given(firstName_->text().trimmed()), given(lastName_->text().trimmed()),
        given(email_->text().trimmed()), given(phone_->text().trimmed())};
    if (!customer.firstName && !customer.lastName && !customer.email && !customer.phone) {
        showError(QStringLiteral("Enter at least a name or email."));
        return;
    }
    std::shared_ptr<ShopifyCustomersApi> customers = container_.read(shopifyCustomersApiProvider);
    if (!customers) {
        showError(QStringLiteral("Not connected to Shopify."));
        return;
    }
    // This comes before run() because a QCoro task starts executing as soon as it is called. If it
    // finished without waiting, a later setBusy(true) would leave the form locked.
    setBusy(true);
    showError(QString());
    platform::startDetached(run(std::move(customers), customer), QStringLiteral("create-customer"));
}

QCoro::Task<> NewCustomerDialog::run(std::shared_ptr<ShopifyCustomersApi> customers, NewCustomer customer)
{
    // The dialog can be destroyed while the store is answering. The pointer then reads null and
    // the coroutine ends without touching a member; the service stays alive through the
    // coroutine's own shared pointer.
    QPointer self(this);
    std::optional<ShopifyCustomer> created;
    QString failure;
    try {
        created = co_await customers->createCustomer(std::move(customer));
    } catch (...) {
        // Turning the exception into text here lets success and failure share the code below,
        // where an empty created marks the failure.
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!created) {
        showError(withoutStorePrefix(failure));
        co_return;
    }
    // Stored before accept(), because code reacting to the accepted signal reads created().
    created_ = std::move(created);
    accept();
}

} // namespace ravelin::pos
