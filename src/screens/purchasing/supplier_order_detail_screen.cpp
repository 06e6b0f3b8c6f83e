#include "screens/purchasing/supplier_order_detail_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/branding_provider.h"
#include "providers/device_providers.h"
#include "providers/kernel_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/supplier_order_email.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_payables.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_settings.h"
#include "screens/purchasing/order_status_pill.h"
#include "services/online_store/shopify_exception.h"
#include "utils/export_service/document_output.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/purchasing/order_receiving.h"
#include "utils/purchasing/purchasing_documents.h"
#include "utils/purchasing/reorder_lines.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_delete.h"
#include "widgets/help_dialog.h"
#include "widgets/page_header.h"
#include "widgets/pdf_printing.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

QString detailMoney(double pounds) { return money::total(pence::fromPounds(pounds)); }
QString detailDate(const QDateTime& time) { return time.toString(QStringLiteral("dd/MM/yyyy")); }

QFrame* detailCard(QWidget* parent, const QString& name)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

QLabel* detailToned(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// "2 cases", "1 bottle".
QString detailQuantityText(const SupplierOrderLine& line)
{
    const bool one = line.casesOrdered == 1;
    const QString unit = line.packSize == 1 ? (one ? QStringLiteral("bottle") : QStringLiteral("bottles"))
                                            : (one ? QStringLiteral("case") : QStringLiteral("cases"));
    return QString::number(line.casesOrdered) + u' ' + unit;
}

const QString kMarkedSentText = QStringLiteral("Marked as sent. Nothing was sent to the supplier.");

// The shop the order is from, as the settings name it.
OrderSender orderSenderOf(state::ProviderContainer& container)
{
    return {container.read(brandingProvider).shopName, container.read(businessAddressProvider)};
}

// "PO ABCDEF12 · Ward Wines": told apart from the supplier's own tab.
QString supplierOrderTabTitle(const SupplierOrder& order, const QString& supplierName)
{
    return QStringLiteral("PO ") + supplierOrderRef(order) + QStringLiteral(" \u00b7 ") + supplierName;
}

} // namespace

SupplierOrderDetailScreen::SupplierOrderDetailScreen(
    state::ProviderContainer& container, QString orderId, QString tabId, QWidget* parent)
    : QWidget(parent), container_(container), orderId_(std::move(orderId)), tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("supplierOrderDetailScreen"));
    auto* column = new QVBoxLayout(this);
    header_ = new ui::PageHeader(QStringLiteral("Supplier Order"), ui::PageHeader::Back::None, this);
    export_ = new QToolButton(header_);
    export_->setObjectName(QStringLiteral("exportOrder"));
    export_->setToolTip(QStringLiteral("Export"));
    export_->setIcon(ui::materialIcon(QStringLiteral("download"), palette().color(QPalette::ButtonText), 20));
    export_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(export_);
    connect(menu->addAction(QStringLiteral("Export PDF")), &QAction::triggered, this, [this] { exportAs(true); });
    connect(menu->addAction(QStringLiteral("Export Excel")), &QAction::triggered, this, [this] { exportAs(false); });
    export_->setMenu(menu);
    header_->addBarWidget(export_);
    exportBusy_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), header_);
    exportBusy_->hide();
    header_->addBarWidget(exportBusy_);
    connect(header_, &ui::PageHeader::helpClicked, this, &SupplierOrderDetailScreen::showHelp);
    column->addWidget(header_);

    stack_ = new QStackedWidget(this);
    notFound_ = ui::plainLabel(QStringLiteral("Order not found"), stack_);
    notFound_->setObjectName(QStringLiteral("orderNotFound"));
    notFound_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(notFound_);
    scroll_ = new QScrollArea(stack_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    stack_->addWidget(scroll_);
    column->addWidget(stack_, 1);

    ui::follow(this, container_, supplierOrdersProvider, [this](const auto&) { rebuild(); }, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, [this](const auto&) { rebuild(); }, ui::Now::No);
    rebuild();
}

std::optional<SupplierOrder> SupplierOrderDetailScreen::order() const
{
    for (const SupplierOrder& each : container_.read(supplierOrdersProvider)) {
        if (each.id == orderId_)
            return each;
    }
    return std::nullopt;
}

void SupplierOrderDetailScreen::rebuild()
{
    const std::optional<SupplierOrder> shown = order();
    export_->setVisible(shown && !exporting_);
    exportBusy_->setVisible(shown && exporting_);
    if (!shown) {
        stack_->setCurrentWidget(notFound_);
        return;
    }
    std::optional<Supplier> supplier;
    for (const Supplier& each : container_.read(suppliersProvider)) {
        if (each.id == shown->supplierId) {
            supplier = each;
            break;
        }
    }
    header_->setTitle(supplier ? supplier->name : QStringLiteral("Supplier Order"));
    if (!tabTitled_ && !tabId_.isEmpty() && supplier) {
        tabTitled_ = true;
        // The supplier's own tab is titled by its name: this one by the order too.
        QTimer::singleShot(0, this, [this, name = supplierOrderTabTitle(*shown, supplier->name)] {
            container_.notifier(tabManagerProvider).renameTab(tabId_, name);
        });
    }
    buildBody(*shown, supplier);
    stack_->setCurrentWidget(scroll_);
}

void SupplierOrderDetailScreen::buildBody(const SupplierOrder& order, const std::optional<Supplier>& supplier)
{
    auto* body = new QWidget(scroll_);
    auto* column = new QVBoxLayout(body);
    const QColor grey = palette().color(QPalette::Mid).darker(130);

    QFrame* status = detailCard(body, QStringLiteral("orderStatusCard"));
    auto* statusColumn = new QVBoxLayout(status);
    auto* titleRow = new QHBoxLayout;
    QLabel* name = ui::boldPlainLabel(supplier ? supplier->name : QStringLiteral("Unknown Supplier"), status);
    name->setObjectName(QStringLiteral("orderSupplierName"));
    QFont large = name->font();
    if (large.pointSizeF() > 0)
        large.setPointSizeF(large.pointSizeF() * 1.3);
    name->setFont(large);
    titleRow->addWidget(name, 1);
    titleRow->addWidget(orderStatusPill(order.status, status));
    statusColumn->addLayout(titleRow);
    statusColumn->addWidget(detailToned(ui::plainLabel(QStringLiteral("Created ") + detailDate(order.createdAt), status), grey));
    if (order.sentAt)
        statusColumn->addWidget(detailToned(ui::plainLabel(QStringLiteral("Sent ") + detailDate(*order.sentAt), status), grey));
    if (order.receivedAt)
        statusColumn->addWidget(
            detailToned(ui::plainLabel(QStringLiteral("Received ") + detailDate(*order.receivedAt), status), QColor(0x2E7D32)));
    if (supplier && supplier->leadTimeDays)
        statusColumn->addWidget(
            detailToned(ui::plainLabel(QStringLiteral("Lead time: %1 days").arg(*supplier->leadTimeDays), status), grey));
    if (supplier && supplier->moq)
        statusColumn->addWidget(detailToned(ui::plainLabel(QStringLiteral("MoQ: %1 cases").arg(*supplier->moq), status), grey));
    column->addWidget(status);

    QFrame* lines = detailCard(body, QStringLiteral("orderLinesCard"));
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->addWidget(ui::boldPlainLabel(QStringLiteral("Order Lines"), lines));
    for (int i = 0; i < order.lines.size(); ++i)
        linesColumn->addWidget(lineRow(order, i, lines));
    column->addWidget(lines);

    QFrame* total = detailCard(body, QStringLiteral("orderTotalCard"));
    auto* totalRow = new QHBoxLayout(total);
    totalRow->addWidget(ui::boldPlainLabel(QStringLiteral("Estimated Total"), total), 1);
    QLabel* amount = ui::boldPlainLabel(detailMoney(order.totalCost()), total);
    amount->setObjectName(QStringLiteral("orderTotal"));
    totalRow->addWidget(amount);
    column->addWidget(total);

    column->addWidget(actions(order, supplier, body));
    column->addStretch(1);
    // Later: a press on the old body may be what rebuilds it.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(body);
}

QWidget* SupplierOrderDetailScreen::lineRow(const SupplierOrder& order, int index, QWidget* parent)
{
    const SupplierOrderLine& line = order.lines[index];
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("orderLine"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(ui::plainLabel(line.title(), row));
    QStringList parts;
    if (line.supplierCode && !line.supplierCode->isEmpty())
        parts.append(*line.supplierCode);
    if (line.packSize != 1)
        parts.append(QStringLiteral("×%1 per case").arg(line.packSize));
    if (line.unitPrice > 0)
        parts.append(detailMoney(line.unitPrice) + (line.packSize == 1 ? QStringLiteral("/bottle") : QStringLiteral("/case")));
    const QColor grey = palette().color(QPalette::Mid).darker(130);
    if (!parts.isEmpty()) {
        QLabel* detail = detailToned(ui::plainLabel(parts.join(QStringLiteral("  ·  ")), row), grey);
        detail->setObjectName(QStringLiteral("orderLineDetail"));
        column->addWidget(detail);
    }
    auto* third = new QHBoxLayout;
    if (line.unitPrice > 0) {
        QLabel* lineTotal = detailToned(ui::plainLabel(QStringLiteral("Total: ") + detailMoney(line.lineTotal()), row), grey);
        lineTotal->setObjectName(QStringLiteral("orderLineTotal"));
        third->addWidget(lineTotal);
    }
    third->addStretch(1);
    if (order.status == SupplierOrderStatus::draft) {
        auto* minus = new QToolButton(row);
        minus->setObjectName(QStringLiteral("lineMinus"));
        minus->setText(QStringLiteral("−"));
        minus->setEnabled(line.casesOrdered >= 2);
        connect(minus, &QToolButton::clicked, this, [this, index, q = line.casesOrdered] { updateLine(index, q - 1); });
        QLabel* quantity = ui::plainLabel(QString::number(line.casesOrdered), row);
        quantity->setObjectName(QStringLiteral("lineQuantity"));
        auto* plus = new QToolButton(row);
        plus->setObjectName(QStringLiteral("linePlus"));
        plus->setText(QStringLiteral("+"));
        connect(plus, &QToolButton::clicked, this, [this, index, q = line.casesOrdered] { updateLine(index, q + 1); });
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("lineRemove"));
        remove->setIcon(ui::materialIcon(QStringLiteral("delete_outline"), QColor(0xE57373), 18));
        remove->setToolTip(QStringLiteral("Remove"));
        connect(remove, &QToolButton::clicked, this, [this, index] { removeLine(index); });
        for (QWidget* control : {static_cast<QWidget*>(minus), static_cast<QWidget*>(quantity), static_cast<QWidget*>(plus),
                 static_cast<QWidget*>(remove)})
            third->addWidget(control);
    } else {
        QLabel* quantity = ui::plainLabel(detailQuantityText(line), row);
        quantity->setObjectName(QStringLiteral("lineQuantity"));
        third->addWidget(quantity);
    }
    column->addLayout(third);
    return row;
}

QWidget* SupplierOrderDetailScreen::actions(const SupplierOrder& order, const std::optional<Supplier>& supplier, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const auto button = [box, column](const QString& text, const QString& name) {
        auto* made = new ui::BusyButton(text, box);
        made->setObjectName(name);
        column->addWidget(made);
        return made;
    };
    const std::optional<OperationEntry> unfinished = order_receiving::unfinished(container_, order.id);
    if (unfinished) {
        QLabel* note = detailToned(ui::plainLabel(QStringLiteral("Receiving this order did not finish on this device")
                                                + (unfinished->problem ? QStringLiteral(": ") + *unfinished->problem : QString())
                                                + QStringLiteral(". Finishing adds no stock twice."),
                                 box),
            QColor(0xC62828));
        note->setObjectName(QStringLiteral("unfinishedReceipt"));
        note->setWordWrap(true);
        column->addWidget(note);
        ui::BusyButton* finish = button(unfinished->outcome(QStringLiteral("stock")) == OperationStep::Outcome::done
                ? QStringLiteral("Record as Received")
                : QStringLiteral("Finish Receiving"),
            QStringLiteral("finishReceiving"));
        finish->setBusy(receiving_);
        connect(finish, &QPushButton::clicked, this, [this, reference = unfinished->label] { receiveAt(QString(), reference); });
        ui::BusyButton* giveUp = button(QStringLiteral("Give Up Receiving"), QStringLiteral("giveUpReceiving"));
        giveUp->setEnabled(!receiving_);
        connect(giveUp, &QPushButton::clicked, this, [this] {
            platform::startDetached(
                [](QPointer<SupplierOrderDetailScreen> self, state::ProviderContainer& container, QString id) -> QCoro::Task<> {
                    const QString why = QStringLiteral("Given up on the order's screen");
                    co_await order_receiving::giveUp(container, id, why);
                    if (self)
                        self->rebuild();
                }(QPointer(this), container_, orderId_),
                QStringLiteral("supplier-order-receipt"));
        });
        return box;
    }
    switch (order.status) {
    case SupplierOrderStatus::draft: {
        ui::BusyButton* send = button(QStringLiteral("Mark as Sent"), QStringLiteral("markSent"));
        send->setBusy(sending_);
        connect(send, &QPushButton::clicked, this, &SupplierOrderDetailScreen::markSent);
        ui::BusyButton* remove = button(QStringLiteral("Delete Draft"), QStringLiteral("deleteDraft"));
        remove->setStyleSheet(QStringLiteral("color: #C62828;"));
        connect(remove, &QPushButton::clicked, this, &SupplierOrderDetailScreen::deleteDraft);
        break;
    }
    case SupplierOrderStatus::sent: {
        ui::BusyButton* receive = button(QStringLiteral("Mark as Received"), QStringLiteral("markReceived"));
        receive->setBusy(receiving_);
        connect(receive, &QPushButton::clicked, this, [this, supplier] { markReceived(supplier); });
        ui::BusyButton* resend = button(QStringLiteral("Resend"), QStringLiteral("resend"));
        resend->setEnabled(!sending_);
        connect(resend, &QPushButton::clicked, this, &SupplierOrderDetailScreen::markSent);
        break;
    }
    case SupplierOrderStatus::received:
    case SupplierOrderStatus::partial: {
        const auto payables = container_.read(areaRegistryProvider)->services().find<SupplierPayables>();
        const OrderInvoiceRequest request{order.id, order.supplierId, supplier ? supplier->name : order.supplierId,
            order.receivedAt.value_or(container_.read(clockProvider)()), order.totalCost()};
        const std::function<void(QWidget*)> editor = payables ? payables->orderInvoiceEditor(container_, request) : nullptr;
        if (editor) {
            ui::BusyButton* invoice = button(QStringLiteral("Create / View Invoice"), QStringLiteral("orderInvoice"));
            connect(invoice, &QPushButton::clicked, this, [this, editor] { editor(this); });
        }
        break;
    }
    }
    return box;
}

std::optional<Supplier> SupplierOrderDetailScreen::supplierOf(const SupplierOrder& order) const
{
    for (const Supplier& each : container_.read(suppliersProvider)) {
        if (each.id == order.supplierId)
            return each;
    }
    return std::nullopt;
}

void SupplierOrderDetailScreen::fail(const QString& message) { ui::showTransientMessage(this, message, ui::MessageTone::Error); }

void SupplierOrderDetailScreen::updateLine(int index, int quantity)
{
    const std::optional<SupplierOrder> shown = order();
    if (!shown || index < 0 || index >= shown->lines.size())
        return;
    QList<SupplierOrderLine> lines = shown->lines;
    lines[index].casesOrdered = quantity;
    saveLines(*shown, std::move(lines));
}

void SupplierOrderDetailScreen::removeLine(int index)
{
    const std::optional<SupplierOrder> shown = order();
    if (!shown || index < 0 || index >= shown->lines.size())
        return;
    QList<SupplierOrderLine> lines = shown->lines;
    lines.removeAt(index);
    saveLines(*shown, std::move(lines));
}

void SupplierOrderDetailScreen::saveLines(SupplierOrder shown, QList<SupplierOrderLine> lines)
{
    platform::startDetached(
        [](QPointer<SupplierOrderDetailScreen> self, SupplierOrdersNotifier& orders, SupplierOrder shown,
            QList<SupplierOrderLine> lines) -> QCoro::Task<> {
            try {
                co_await orders.saveLines(shown, lines);
            } catch (const std::exception& e) {
                if (self)
                    self->fail(errorMessage(e));
            }
        }(QPointer(this), container_.notifier(supplierOrdersProvider), std::move(shown), std::move(lines)),
        QStringLiteral("supplier-order-lines"));
}

void SupplierOrderDetailScreen::markSent()
{
    const std::optional<SupplierOrder> shown = order();
    if (!shown || sending_)
        return;
    SupplierOrder sent = *shown;
    sent.status = SupplierOrderStatus::sent;
    sent.sentAt = container_.read(clockProvider)();
    sending_ = true;
    rebuild();
    platform::startDetached(
        [](QPointer<SupplierOrderDetailScreen> self, SupplierOrdersNotifier& orders, SupplierOrder sent,
            QList<SupplierOrderStatus> from, std::optional<Supplier> supplier) -> QCoro::Task<> {
            std::optional<QString> failure;
            try {
                co_await orders.saveStatus(sent, from);
            } catch (const std::exception& e) {
                failure = errorMessage(e);
            }
            if (!self)
                co_return;
            self->sending_ = false;
            self->rebuild();
            if (failure) {
                self->fail(*failure);
                co_return;
            }
            const std::optional<QString> address = supplier ? supplierOrderAddress(*supplier) : std::nullopt;
            if (!address) {
                ui::showTransientMessage(self, kMarkedSentText + QStringLiteral(" Send it to the supplier yourself."),
                    ui::MessageTone::Warning, 8000);
                co_return;
            }
            ui::showStayingMessage(self, kMarkedSentText + QStringLiteral(" E-mail its PDF to ") + *address + u'?',
                QStringLiteral("Email PDF"), [self, sent, supplier = *supplier, address = *address] {
                    if (self)
                        self->emailOrder(sent, supplier, address);
                });
        }(QPointer(this), container_.notifier(supplierOrdersProvider), sent, QList<SupplierOrderStatus>{shown->status},
            supplierOf(*shown)),
        QStringLiteral("supplier-order-sent"));
}

void SupplierOrderDetailScreen::emailOrder(SupplierOrder order, Supplier supplier, QString address)
{
    platform::startDetached(
        [](QPointer<SupplierOrderDetailScreen> self, state::ProviderContainer& container, SupplierOrder order,
            Supplier supplier, QString address) -> QCoro::Task<> {
            std::optional<QString> failure;
            try {
                // One e-mail for each time the order is marked sent: a retry sends no second.
                const QString emailId = QStringLiteral("supplier-order-") + order.id + u'-'
                    + QString::number(order.sentAt.value_or(order.createdAt).toSecsSinceEpoch());
                const QByteArray pdf = co_await buildSupplierOrderPdf(order, supplier, orderSenderOf(container));
                QCoro::Task<> queueing = queueSupplierOrderEmail(container,
                    SupplierOrderEmail{emailId, pdf, supplierOrderPdfName(order, supplier), address, reorderRowsOf(order), supplier.id});
                co_await std::move(queueing);
            } catch (...) {
                failure = errorMessage(std::current_exception());
            }
            if (!self)
                co_return;
            if (failure)
                self->fail(QStringLiteral("Could not email the order: ") + *failure);
            else
                ui::showTransientMessage(self, QStringLiteral("Order emailed to ") + address, ui::MessageTone::Success);
        }(QPointer(this), container_, std::move(order), std::move(supplier), std::move(address)),
        QStringLiteral("supplier-order-email"));
}

void SupplierOrderDetailScreen::markReceived(const std::optional<Supplier>& supplier)
{
    const std::optional<SupplierOrder> shown = order();
    if (!shown || receiving_)
        return;
    const QList<ShopifyLocation> locations = container_.read(locationsProvider).valueOr({});
    const ReceivingLocation where = receivingLocationFor(locations, container_.read(defaultReceivingLocationProvider));
    const QString reference = QStringLiteral("Received from ") + (supplier ? supplier->name : shown->supplierId);
    if (where.chosen) {
        receiveAt(*where.chosen, reference);
        return;
    }
    if (where.toChooseFrom.isEmpty())
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("receiveLocationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Select Receiving Location"));
    auto* form = new QFormLayout(dialog);
    auto* choice = new QComboBox(dialog);
    choice->setObjectName(QStringLiteral("receiveLocation"));
    for (const ShopifyLocation& location : where.toChooseFrom)
        choice->addItem(location.name, location.id);
    choice->setCurrentIndex(0);
    form->addRow(QStringLiteral("Location"), choice);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Confirm"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("confirmLocation"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, this, [this, choice, reference] { receiveAt(choice->currentData().toString(), reference); });
    dialog->open();
}

void SupplierOrderDetailScreen::receiveAt(QString locationId, QString reference)
{
    if (receiving_)
        return;
    receiving_ = true;
    rebuild();
    platform::startDetached(
        [](QPointer<SupplierOrderDetailScreen> self, state::ProviderContainer& container, QString id, QString locationId,
            QString reference) -> QCoro::Task<> {
            std::optional<OrderReceived> received;
            QString failure;
            try {
                received = co_await order_receiving::receive(container, id, locationId, reference);
            } catch (const OrderStockAddedError& e) {
                failure = e.message();
            } catch (...) {
                failure = QStringLiteral("Failed to update inventory: ") + failureText(std::current_exception());
            }
            if (!self)
                co_return;
            self->receiving_ = false;
            self->rebuild();
            if (!received) {
                self->fail(failure);
                co_return;
            }
            QString text = QStringLiteral("Order marked received — %1 product(s) updated in Shopify").arg(received->productsUpdated);
            if (!received->notAdded.isEmpty())
                text += QStringLiteral(". Not added (add their stock by hand): ") + received->notAdded.join(QStringLiteral(", "));
            ui::showTransientMessage(self, text, received->notAdded.isEmpty() ? ui::MessageTone::Success : ui::MessageTone::Warning,
                received->notAdded.isEmpty() ? 4000 : 10000);
        }(QPointer(this), container_, orderId_, std::move(locationId), std::move(reference)),
        QStringLiteral("supplier-order-receipt"));
}

void SupplierOrderDetailScreen::deleteDraft()
{
    ui::confirmDelete(this, QStringLiteral("Delete Order"), QStringLiteral("Delete this draft order? This cannot be undone."), [this] {
        platform::startDetached(
            [](QPointer<SupplierOrderDetailScreen> self, state::ProviderContainer& container, QString id,
                QString tabId) -> QCoro::Task<> {
                try {
                    co_await container.notifier(supplierOrdersProvider).deleteDraft(id);
                } catch (const std::exception& e) {
                    if (self)
                        self->fail(errorMessage(e));
                    co_return;
                }
                if (!tabId.isEmpty())
                    co_await container.notifier(tabManagerProvider).closeTab(tabId);
            }(QPointer(this), container_, orderId_, tabId_),
            QStringLiteral("supplier-order-delete"));
    });
}

void SupplierOrderDetailScreen::exportAs(bool pdf)
{
    const std::optional<SupplierOrder> shown = order();
    if (!shown || exporting_)
        return;
    const std::optional<Supplier> supplier = supplierOf(*shown);
    exporting_ = true;
    rebuild();
    platform::startDetached(
        [](QPointer<SupplierOrderDetailScreen> self, std::shared_ptr<platform::DesktopLauncher> launcher, SupplierOrder order,
            std::optional<Supplier> supplier, OrderSender from, bool pdf) -> QCoro::Task<> {
            std::optional<QString> failure;
            try {
                if (pdf) {
                    const QByteArray bytes = co_await buildSupplierOrderPdf(order, supplier, std::move(from));
                    const QString fileName = supplierOrderPdfName(order, supplier);
                    if (self)
                        co_await ui::printPdf(bytes, self, fileName);
                } else {
                    const DocumentOutput output(launcher);
                    const QByteArray bytes = buildOrderExcel(order, supplier);
                    const QString fileName = orderExcelFileName(order);
                    co_await output.saveAndOpenPdf(bytes, fileName);
                }
            } catch (const std::exception& e) {
                failure = errorMessage(e);
            }
            if (!self)
                co_return;
            self->exporting_ = false;
            self->rebuild();
            if (failure)
                self->fail(QStringLiteral("Export failed: ") + *failure);
        }(QPointer(this), container_.read(desktopLauncherProvider), *shown, supplier, orderSenderOf(container_), pdf),
        QStringLiteral("supplier-order-export"));
}

void SupplierOrderDetailScreen::showHelp()
{
    showHelpDialog(this, QStringLiteral("Purchase Order"),
        {{QStringLiteral("Purpose"),
             QStringLiteral("View and manage a supplier purchase order. The order progresses through statuses: Draft → Sent → "
                            "Received (or Partial).")},
            {QStringLiteral("Exporting"), QStringLiteral("Use the download icon to export the order as a PDF or Excel spreadsheet.")},
            {QStringLiteral("Marking as Sent"),
                QStringLiteral("Once you have sent the order to the supplier, tap \"Mark as Sent\" to update the status and record "
                               "the sent date. Marking sends nothing by itself: where the supplier has an orders e-mail, you "
                               "are offered to e-mail the order's PDF there.")},
            {QStringLiteral("Recording Receipt"),
                QStringLiteral("When stock arrives, tap \"Mark as Received\". You will be prompted to choose the receiving "
                               "location, then the app will add the ordered quantities to Shopify inventory and mark the order "
                               "as received.")}});
}

} // namespace ravelin::purchasing
