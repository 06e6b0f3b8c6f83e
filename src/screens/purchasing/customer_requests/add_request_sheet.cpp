#include "screens/purchasing/customer_requests/add_request_sheet.h"

#include "design/widgets/material_icon.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "screens/pos/customer_picker_dialog.h"
#include "utils/purchasing/customer_request_list.h"
#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr double kAddRequestOpenShare = 0.8;
constexpr double kAddRequestLeastShare = 0.5;
constexpr double kAddRequestMostShare = 1.0;

QLineEdit* requestSheetField(const QString& label, const QString& objectName, QWidget* parent, QVBoxLayout* into)
{
    into->addWidget(ui::plainLabel(label, parent));
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    into->addWidget(field);
    return field;
}

std::optional<QString> requestSheetText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

AddCustomerRequestSheet::AddCustomerRequestSheet(
    state::ProviderContainer& container, AddRequestArguments arguments, QWidget* parent)
    : PurchaseSheet(kAddRequestOpenShare, kAddRequestLeastShare, kAddRequestMostShare, parent), container_(container),
      link_(std::move(arguments))
{
    setObjectName(QStringLiteral("addCustomerRequestSheet"));
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(area);
    auto* form = new QVBoxLayout(body);
    form->addWidget(ui::boldPlainLabel(QStringLiteral("Customer request"), body));
    form->addWidget(ui::plainLabel(QStringLiteral("For a bottle we're out of, or don't normally stock but can get."), body));

    product_ = requestSheetField(QStringLiteral("What are they after?"), QStringLiteral("requestProduct"), body, form);
    product_->setPlaceholderText(QStringLiteral("e.g. Macallan 18 Double Cask"));
    product_->setText(link_.initialProductText.value_or(QString()));

    linkRow_ = new QWidget(body);
    auto* linkRow = new QHBoxLayout(linkRow_);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkLine_ = ui::plainLabel(QString(), linkRow_);
    linkLine_->setObjectName(QStringLiteral("requestLink"));
    linkRow->addWidget(linkLine_, 1);
    unlink_ = new QPushButton(QStringLiteral("Unlink"), linkRow_);
    unlink_->setObjectName(QStringLiteral("unlinkProduct"));
    linkRow->addWidget(unlink_);
    form->addWidget(linkRow_);

    supplierLine_ = ui::plainLabel(QString(), body);
    supplierLine_->setObjectName(QStringLiteral("requestSupplierLine"));
    form->addWidget(supplierLine_);

    form->addWidget(ui::plainLabel(QStringLiteral("Customer name"), body));
    auto* nameRow = new QHBoxLayout;
    name_ = new QLineEdit(body);
    name_->setObjectName(QStringLiteral("requestCustomerName"));
    nameRow->addWidget(name_, 1);
    find_ = new QPushButton(ui::materialIcon(QStringLiteral("person_search"), palette().color(QPalette::ButtonText), 18),
        QString(), body);
    find_->setObjectName(QStringLiteral("findCustomer"));
    find_->setToolTip(QStringLiteral("Find an existing customer"));
    nameRow->addWidget(find_);
    form->addLayout(nameRow);

    auto* contactRow = new QHBoxLayout;
    auto* phoneColumn = new QVBoxLayout;
    phone_ = requestSheetField(QStringLiteral("Phone"), QStringLiteral("requestPhone"), body, phoneColumn);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    contactRow->addLayout(phoneColumn, 1);
    auto* byColumn = new QVBoxLayout;
    byColumn->addWidget(ui::plainLabel(QStringLiteral("Contact by"), body));
    contactBy_ = new QComboBox(body);
    contactBy_->setObjectName(QStringLiteral("requestContactBy"));
    for (ContactPreference preference : kContactPreferences)
        contactBy_->addItem(contactPreferenceLabel(preference), int(preference));
    byColumn->addWidget(contactBy_);
    contactRow->addLayout(byColumn, 1);
    form->addLayout(contactRow);

    form->addWidget(ui::plainLabel(QStringLiteral("Notes"), body));
    notes_ = new QPlainTextEdit(body);
    notes_->setObjectName(QStringLiteral("requestNotes"));
    notes_->setPlaceholderText(QStringLiteral("e.g. wants to spend around £500, back end of June"));
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 16);
    form->addWidget(notes_);

    detail_ = new QPushButton(body);
    detail_->setObjectName(QStringLiteral("requestMoreDetail"));
    detail_->setFlat(true);
    form->addWidget(detail_, 0, Qt::AlignLeft);
    detailSection_ = new QWidget(body);
    auto* detail = new QVBoxLayout(detailSection_);
    detail->setContentsMargins(0, 0, 0, 0);
    auto* figures = new QHBoxLayout;
    auto* qtyColumn = new QVBoxLayout;
    quantity_ = requestSheetField(QStringLiteral("Qty"), QStringLiteral("requestQty"), detailSection_, qtyColumn);
    quantity_->setText(QStringLiteral("1"));
    quantity_->setMaximumWidth(80);
    quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
    figures->addLayout(qtyColumn);
    auto* quotedColumn = new QVBoxLayout;
    quoted_ = requestSheetField(QStringLiteral("Price quoted"), QStringLiteral("requestQuoted"), detailSection_, quotedColumn);
    quoted_->setPlaceholderText(QStringLiteral("£"));
    quoted_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    figures->addLayout(quotedColumn, 1);
    auto* budgetColumn = new QVBoxLayout;
    budget_ = requestSheetField(QStringLiteral("Their budget"), QStringLiteral("requestBudget"), detailSection_, budgetColumn);
    budget_->setPlaceholderText(QStringLiteral("£"));
    budget_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    figures->addLayout(budgetColumn, 1);
    detail->addLayout(figures);
    email_ = requestSheetField(QStringLiteral("Email"), QStringLiteral("requestEmail"), detailSection_, detail);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    longTerm_ = new QCheckBox(QStringLiteral("Long-term / someday"), detailSection_);
    longTerm_->setObjectName(QStringLiteral("requestLongTerm"));
    detail->addWidget(longTerm_);
    detail->addWidget(ui::plainLabel(QStringLiteral("Kept on the list but not chased weekly"), detailSection_));
    detailSection_->setVisible(false);
    form->addWidget(detailSection_);

    failure_ = ui::plainLabel(QString(), body);
    failure_->setObjectName(QStringLiteral("requestSaveFailure"));
    failure_->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    failure_->setWordWrap(true);
    failure_->setVisible(false);
    form->addWidget(failure_);
    form->addStretch(1);
    area->setWidget(body);
    column()->addWidget(area, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelRequest"));
    buttons->addWidget(cancel_);
    save_ = new QPushButton(QStringLiteral("Save request"), this);
    save_->setObjectName(QStringLiteral("saveRequest"));
    save_->setDefault(true);
    buttons->addWidget(save_);
    column()->addLayout(buttons);

    connect(product_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(name_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(unlink_, &QPushButton::clicked, this, [this] {
        link_.productId.reset();
        link_.productTitle.reset();
        link_.variantId.reset();
        link_.variantTitle.reset();
        refresh();
    });
    connect(detail_, &QPushButton::clicked, this, [this] {
        detailSection_->setVisible(!detailSection_->isVisible());
        refresh();
    });
    connect(find_, &QPushButton::clicked, this, [this] { findCustomer(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { saveRequest(); });
    if (!link_.initialProductText)
        product_->setFocus();
    else
        save_->setFocus();
    refresh();
}

void AddCustomerRequestSheet::refresh()
{
    linkRow_->setVisible(link_.productTitle.has_value());
    linkLine_->setText(link_.productTitle ? QStringLiteral("Linked to ") + *link_.productTitle : QString());
    std::optional<SupplierResolution> supplier;
    if (product_->text().trimmed().size() >= 4)
        supplier = CustomerRequestsNotifier::resolveSupplierForTextWith(container_, product_->text());
    supplierLine_->setVisible(supplier.has_value());
    supplierLine_->setText(supplier ? requestSupplierLine(*supplier) : QString());
    const bool open = detailSection_->isVisible();
    detail_->setText(open ? QStringLiteral("Less") : QStringLiteral("More detail"));
    detail_->setIcon(ui::materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
        palette().color(QPalette::ButtonText), 18));
    save_->setEnabled(!saving_ && !product_->text().trimmed().isEmpty() && !name_->text().trimmed().isEmpty());
    save_->setIcon(ui::materialIcon(saving_ ? QStringLiteral("hourglass_empty") : QStringLiteral("check"),
        palette().color(QPalette::ButtonText), 18));
    cancel_->setEnabled(!saving_);
}

NewCustomerRequest AddCustomerRequestSheet::typed() const
{
    NewCustomerRequest request;
    request.productText = product_->text();
    request.customerName = name_->text();
    request.qtyWanted = requestQuantityOf(quantity_->text());
    request.customerId = customerId_;
    request.customerPhone = requestSheetText(phone_->text());
    request.customerEmail = requestSheetText(email_->text());
    request.contactPreference = ContactPreference(contactBy_->currentData().toInt());
    request.priceQuoted = requestPoundsOf(quoted_->text());
    request.budget = requestPoundsOf(budget_->text());
    request.notes = requestSheetText(notes_->toPlainText());
    request.longTerm = longTerm_->isChecked();
    request.productId = link_.productId;
    request.productTitle = link_.productTitle;
    request.variantId = link_.variantId;
    request.variantTitle = link_.variantTitle;
    if (!request.productTitle && request.variantId) {
        const state::AsyncValue<Catalogue> held = container_.read(productsProvider);
        if (const Catalogue* catalogue = held.valueOrNull()) {
            for (const ProductRecord& product : *catalogue) {
                const bool hasVariant = std::any_of(product->variants.begin(), product->variants.end(),
                    [&](const ProductVariant& variant) { return variant.id == *request.variantId; });
                if (hasVariant) {
                    request.productTitle = product->title;
                    break;
                }
            }
        }
    }
    return request;
}

QCoro::Task<> AddCustomerRequestSheet::findCustomer()
{
    const QPointer<AddCustomerRequestSheet> self(this);
    const std::optional<ShopifyCustomer> customer = co_await pos::showCustomerPicker(container_, this);
    if (!self || !customer)
        co_return;
    customerId_ = customer->id;
    name_->setText(customer->displayName);
    if (customer->phone && !customer->phone->isEmpty())
        phone_->setText(*customer->phone);
    if (customer->email && !customer->email->isEmpty())
        email_->setText(*customer->email);
}

QCoro::Task<> AddCustomerRequestSheet::saveRequest()
{
    if (saving_)
        co_return;
    saving_ = true;
    failure_->setVisible(false);
    refresh();
    const NewCustomerRequest request = typed();
    const QPointer<AddCustomerRequestSheet> self(this);
    std::optional<CustomerRequest> saved;
    try {
        saved = co_await container_.notifier(customerRequestsProvider).add(request);
    } catch (const std::exception&) {
        saved.reset();
    }
    if (!self)
        co_return;
    saving_ = false;
    if (saved) {
        saved_ = saved;
        accept();
        co_return;
    }
    failure_->setText(kSaveFailed);
    failure_->setVisible(true);
    refresh();
}

QCoro::Task<std::optional<CustomerRequest>> showAddCustomerRequestSheet(
    state::ProviderContainer& container, QWidget* parent, AddRequestArguments arguments)
{
    auto* sheet = new AddCustomerRequestSheet(container, std::move(arguments), parent);
    auto saved = std::make_shared<std::optional<CustomerRequest>>();
    QObject::connect(sheet, &QDialog::finished, sheet, [sheet, saved] { *saved = sheet->saved(); });
    co_await ui::awaitDialog(sheet);
    co_return *saved;
}

} // namespace ravelin::purchasing
