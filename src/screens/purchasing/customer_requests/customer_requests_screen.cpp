#include "screens/purchasing/customer_requests/customer_requests_screen.h"

#include "design/widgets/material_icon.h"
#include "providers/device_providers.h"
#include "providers/purchasing/customer_request_ordering.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "providers/purchasing/customer_requests_providers.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/customer_requests/add_request_sheet.h"
#include "screens/purchasing/customer_requests/request_card_list.h"
#include "screens/purchasing/customer_requests/request_dialogs.h"
#include "screens/purchasing/customer_requests/request_import_dialog.h"
#include "screens/purchasing/help/customer_requests_help.h"
#include "screens/purchasing/row_list_view.h"
#include "widgets/await_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

QWidget* requestsBanner(const QString& icon, const QColor& colour, QLabel*& text, QLabel** names, QWidget* parent)
{
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("requestsBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#requestsBanner { background: rgba(%1, %2, %3, 40); border: 1px solid %4; "
                                         "border-radius: 6px; }")
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue())
                              .arg(colour.name()));
    auto* row = new QHBoxLayout(banner);
    auto* glyph = new QLabel(banner);
    glyph->setPixmap(ui::materialPixmap(icon, 22, colour.darker(120)));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    text = ui::boldPlainLabel(QString(), banner);
    text->setWordWrap(true);
    column->addWidget(text);
    if (names) {
        *names = ui::plainLabel(QString(), banner);
        (*names)->setObjectName(QStringLiteral("contactBannerNames"));
        column->addWidget(*names);
    }
    row->addLayout(column, 1);
    return banner;
}

} // namespace

CustomerRequestsScreen::CustomerRequestsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("customerRequestsScreen"));
    auto* column = new QVBoxLayout(this);
    auto* header = new ui::PageHeader(QStringLiteral("Customer Requests"), ui::PageHeader::Back::None, this);
    auto* import = new QPushButton(ui::materialIcon(QStringLiteral("upload_file"), palette().color(QPalette::ButtonText), 18),
        QString(), header);
    import->setObjectName(QStringLiteral("importRequestsSheet"));
    import->setToolTip(QStringLiteral("Import from the spreadsheet"));
    connect(import, &QPushButton::clicked, this, [this] { importFromSheet(); });
    header->addBarWidget(import);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showCustomerRequestsHelp(this); });
    column->addWidget(header);

    contactBanner_ = requestsBanner(QStringLiteral("phone_missed"), QColor(0xff, 0x98, 0x00), contactText_, &contactNames_, this);
    contactText_->setObjectName(QStringLiteral("contactBannerText"));
    column->addWidget(contactBanner_);
    staleBanner_ = requestsBanner(QStringLiteral("hourglass_empty"), QColor(0x7d, 0x52, 0x60), staleText_, nullptr, this);
    staleText_->setObjectName(QStringLiteral("staleBannerText"));
    column->addWidget(staleBanner_);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("requestSearch"));
    search_->setPlaceholderText(QStringLiteral("Search product, customer, phone or supplier…"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_.search = text;
        refilter();
    });
    column->addWidget(search_);
    chipsRow_ = new QWidget(this);
    chips_ = new ui::FlowLayout(chipsRow_, 6);
    column->addWidget(chipsRow_);
    auto* countsRow = new QHBoxLayout;
    counts_ = ui::plainLabel(QString(), this);
    counts_->setObjectName(QStringLiteral("requestCounts"));
    countsRow->addWidget(counts_);
    needSupplier_ = ui::plainLabel(QString(), this);
    needSupplier_->setObjectName(QStringLiteral("needSupplier"));
    needSupplier_->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    countsRow->addWidget(needSupplier_);
    countsRow->addStretch(1);
    column->addLayout(countsRow);

    stack_ = new QStackedWidget(this);
    empty_ = new QWidget(stack_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyTitle_ = ui::boldPlainLabel(QString(), empty_);
    emptyTitle_->setObjectName(QStringLiteral("requestsEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyHint_ = ui::plainLabel(QString(), empty_);
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    emptyColumn->addWidget(emptyHint_);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty_);
    list_ = rowListView(QStringLiteral("requestCards"), stack_);
    model_ = new RequestCardModel(list_);
    delegate_ = new RequestCardDelegate(*model_, list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    connect(delegate_, &RequestCardDelegate::actionPressed, this,
        [this](const QString& id, RequestCardAction action) { act(id, action); });
    connect(delegate_, &RequestCardDelegate::headingPressed, this, [this](int row) { model_->toggleExpanded(row); });
    stack_->addWidget(list_);
    column->addWidget(stack_, 1);

    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* add = new QPushButton(
        ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18), QStringLiteral("New request"), this);
    add->setObjectName(QStringLiteral("newRequest"));
    connect(add, &QPushButton::clicked, this, [this] { newRequest(); });
    foot->addWidget(add);
    column->addLayout(foot);

    ui::follow(this, container_, customerRequestsProvider, [this](const auto&) { listChanged(); }, ui::Now::No);
    ui::follow(this, container_, requestsNeedingContactProvider, [this](const auto&) { showBanners(); }, ui::Now::No);
    ui::follow(this, container_, staleRequestsProvider, [this](const auto&) { showBanners(); }, ui::Now::No);
    listChanged();
}

void CustomerRequestsScreen::setFilter(RequestListFilter filter)
{
    const bool searchChanged = filter.search != filter_.search;
    filter_ = std::move(filter);
    if (searchChanged)
        search_->setText(filter_.search);
    rebuildChips();
    refilter();
}

void CustomerRequestsScreen::listChanged()
{
    index_ = RequestSearchIndex(container_.read(customerRequestsProvider), index_);
    rebuildChips();
    showBanners();
    refilter();
}

void CustomerRequestsScreen::refilter()
{
    const QList<CustomerRequest>& all = container_.read(customerRequestsProvider);
    const QList<int> rows = index_.shown(filter_);
    const int needing = requestsNeedingSupplier(all, rows);
    counts_->setText(QStringLiteral("%1 shown").arg(rows.size()));
    const bool any = !rows.isEmpty();
    model_->setShown(all, rows);
    needSupplier_->setVisible(needing > 0);
    needSupplier_->setText(QStringLiteral("%1 need a supplier").arg(needing));
    if (any) {
        stack_->setCurrentWidget(list_);
        return;
    }
    stack_->setCurrentWidget(empty_);
    if (all.isEmpty()) {
        emptyTitle_->setText(QStringLiteral("No customer requests yet"));
        emptyHint_->setText(QStringLiteral("When a customer asks for something you're out of — or don't normally stock but "
                                           "could get — record it here so it isn't forgotten at ordering time."));
        emptyHint_->setVisible(true);
    } else {
        emptyTitle_->setText(QStringLiteral("Nothing matches those filters"));
        emptyHint_->setVisible(false);
    }
}

void CustomerRequestsScreen::rebuildChips()
{
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<CustomerRequest>& all = container_.read(customerRequestsProvider);
    const std::array<int, 7> counts = requestStatusCounts(all);
    auto chip = [this](const QString& text, bool checked, auto onClick) {
        auto* button = new QPushButton(text, chipsRow_);
        button->setObjectName(QStringLiteral("requestChip"));
        button->setCheckable(true);
        button->setChecked(checked);
        connect(button, &QPushButton::clicked, this, onClick);
        chips_->addWidget(button);
    };
    for (RequestStatus status : kRequestStatuses) {
        const int count = counts[std::size_t(status)];
        if (count == 0)
            continue;
        chip(QStringLiteral("%1 %2").arg(requestStatusLabel(status)).arg(count), filter_.status == status, [this, status] {
            RequestListFilter next = filter_;
            next.status = filter_.status == status ? std::nullopt : std::optional<RequestStatus>(status);
            setFilter(next);
        });
    }
    if (const int longTerm = longTermRequestCount(all)) {
        chip(QStringLiteral("Long-term %1").arg(longTerm), filter_.showLongTerm, [this] {
            RequestListFilter next = filter_;
            next.showLongTerm = !next.showLongTerm;
            setFilter(next);
        });
    }
    chip(QStringLiteral("Show finished"), filter_.showFinished, [this] {
        RequestListFilter next = filter_;
        next.showFinished = !next.showFinished;
        setFilter(next);
    });
}

QStringList CustomerRequestsScreen::chipTexts() const
{
    QStringList texts;
    for (int i = 0; i < chips_->count(); ++i) {
        if (auto* button = qobject_cast<QPushButton*>(chips_->itemAt(i)->widget()))
            texts.append(button->text());
    }
    return texts;
}

void CustomerRequestsScreen::showBanners()
{
    const QList<CustomerRequest>& waiting = container_.read(requestsNeedingContactProvider);
    contactBanner_->setVisible(!waiting.isEmpty());
    contactText_->setText(contactBannerText(int(waiting.size())));
    const QString names = contactBannerNames(waiting);
    contactNames_->setText(names);
    contactNames_->setVisible(!names.isEmpty());
    const QList<CustomerRequest>& stale = container_.read(staleRequestsProvider);
    staleBanner_->setVisible(!stale.isEmpty());
    staleText_->setText(staleBannerText(int(stale.size())));
}

void CustomerRequestsScreen::report(const QString& message)
{
    ui::showTransientMessage(this, message, ui::MessageTone::Error, 6000);
}

QCoro::Task<> CustomerRequestsScreen::act(QString requestId, RequestCardAction action)
{
    std::optional<CustomerRequest> request;
    for (const CustomerRequest& each : container_.read(customerRequestsProvider)) {
        if (each.id == requestId)
            request = each;
    }
    // A card already at work takes no second action: a press that reached here before
    // the card was drawn busy ends at once.
    if (!request || model_->isBusyWith(requestId))
        co_return;
    const QPointer<CustomerRequestsScreen> self(this);
    model_->setBusy(requestId, true);
    const auto idle = qScopeGuard([model = QPointer<RequestCardModel>(model_), requestId] {
        if (model)
            model->setBusy(requestId, false);
    });
    CustomerRequestsNotifier& requests = container_.notifier(customerRequestsProvider);
    try {
        switch (action) {
        case RequestCardAction::contacted:
        case RequestCardAction::logContact:
            co_await requests.markContacted(requestId);
            break;
        case RequestCardAction::addToOrder:
            co_await addToOrder(*request);
            break;
        case RequestCardAction::markArrived:
            co_await requests.setStatus(requestId, RequestStatus::arrived);
            break;
        case RequestCardAction::note: {
            const std::optional<QString> note = co_await askRequestNote(this);
            if (self && note && !note->isEmpty())
                co_await requests.addAction(requestId, *note);
            break;
        }
        case RequestCardAction::chooseSupplier: {
            const QList<Supplier> suppliers = container_.read(suppliersProvider);
            const std::optional<RequestSupplierChoice> choice
                = co_await askRequestSupplier(this, suppliers, request->supplierId.has_value());
            if (self && choice)
                co_await requests.setSupplier(requestId, choice->supplierId);
            break;
        }
        case RequestCardAction::toggleLongTerm:
            co_await requests.setLongTerm(requestId, !request->longTerm);
            break;
        case RequestCardAction::complete:
            co_await requests.setStatus(requestId, RequestStatus::completed);
            break;
        case RequestCardAction::unavailable:
            co_await requests.setStatus(requestId, RequestStatus::unavailable);
            break;
        case RequestCardAction::cancel:
            co_await requests.setStatus(requestId, RequestStatus::cancelled);
            break;
        }
    } catch (const std::exception& e) {
        if (self)
            self->report(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> CustomerRequestsScreen::addToOrder(CustomerRequest request)
{
    if (!request.supplierId) {
        ui::showTransientMessage(this, QStringLiteral("Choose a supplier for this request first"), ui::MessageTone::Normal, 4000);
        co_return;
    }
    const QPointer<CustomerRequestsScreen> self(this);
    std::optional<SupplierOrder> draft = requestDraftCandidate(container_.read(supplierOrdersProvider), *request.supplierId);
    if (draft) {
        const QString supplierName = request.supplierName.value_or(*request.supplierId);
        const std::optional<bool> existing = co_await askAddToExistingDraft(this, supplierName);
        if (!self || !existing)
            co_return;
        if (!*existing)
            draft.reset();
    }
    state::ProviderContainer& container = container_;
    const SupplierOrder order = co_await putRequestOnOrder(container, request, draft);
    if (!self)
        co_return;
    const QString path = QStringLiteral("/suppliers/orders/") + order.id;
    ui::showStayingMessage(this, QStringLiteral("Added to a draft order for ") + request.supplierName.value_or(*request.supplierId),
        QStringLiteral("View"), [&container, path] { container.notifier(tabManagerProvider).openOrFocus(path); });
}

QCoro::Task<> CustomerRequestsScreen::importFromSheet()
{
    QSet<QString> held;
    for (const CustomerRequest& request : container_.read(customerRequestsProvider))
        held.insert(request.id);
    auto* dialog = new RequestImportDialog(held, container_.read(clockProvider), this);
    auto result = std::make_shared<std::optional<RequestSheetParse>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, result] { *result = dialog->result(); });
    const QPointer<CustomerRequestsScreen> self(this);
    co_await ui::awaitDialog(dialog);
    if (!self || !*result || (*result)->requests.isEmpty())
        co_return;
    const RequestSheetParse parse = **result;
    try {
        const int added = co_await container_.notifier(customerRequestsProvider).importAll(parse.requests);
        if (self)
            ui::showTransientMessage(self, requestImportDoneText(parse, added), ui::MessageTone::Normal, 6000);
    } catch (const std::exception& e) {
        if (self)
            self->report(QStringLiteral("Could not import the requests: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> CustomerRequestsScreen::newRequest()
{
    co_await showAddCustomerRequestSheet(container_, this);
}

} // namespace ravelin::purchasing
