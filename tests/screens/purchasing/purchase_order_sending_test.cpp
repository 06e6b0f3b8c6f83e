#include "fakes/raw_http_server.h"
#include "platform/cloud/https_cloud_functions.h"
#include "providers/branding_provider.h"
#include "providers/kernel_settings.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "screens/purchasing/supplier_order_detail_screen.h"
#include "utils/purchasing/purchasing_documents.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::SupplierOrderDetailScreen;

namespace {

// The device's outbox is the embedded store and its sending function a local stand-in.
struct PurchaseOrderSending : SupplierBuyingFixture {
    std::vector<state::ProviderOverride> moreOverrides() override
    {
        const platform::IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        return {state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider,
            std::make_shared<platform::HttpsCloudFunctions>(functions.baseUrl().toString(), network, tokens))};
    }
    SupplierOrder putDraft(const QString& supplier)
    {
        const SupplierOrder order = SupplierOrder::create(
            {{std::nullopt, gin, "Hedgerow Gin", std::nullopt, "HG1", 2, 54.0, 6}}, supplier, now);
        await(store->set(collection("supplier_orders") + "/" + order.id, order.toMap()));
        EXPECT_TRUE(processUntil([&] {
            const QList<SupplierOrder> held = container->read(supplierOrdersProvider);
            return std::any_of(held.cbegin(), held.cend(), [&](const SupplierOrder& o) { return o.id == order.id; });
        }));
        return order;
    }
    void markSent(SupplierOrderDetailScreen& screen)
    {
        QPushButton* send = screen.findChild<QPushButton*>("markSent");
        ASSERT_NE(send, nullptr);
        send->click();
    }
    // The shown button of that text under the test's window, once there is one.
    QPushButton* shownButton(const QString& text)
    {
        QPushButton* found = nullptr;
        processUntil([&] {
            for (QPushButton* button : window.findChildren<QPushButton*>()) {
                if (button->isVisible() && button->text() == text)
                    found = button;
            }
            return found != nullptr;
        });
        return found;
    }

    QNetworkAccessManager network;
    fakes::RawHttpServer functions{[](const fakes::ReceivedRequest&) { return fakes::ScriptedReply::json(200, "{}"); }};
};

TEST_F(PurchaseOrderSending, MarkAsSentSaysNothingWasSentAndOffersToEmailThePdfWhereAnAddressIsSet)
{
    container->notifier(brandingProvider).set({.shopName = QStringLiteral("Kestrel Spirits")});
    // No orders e-mail for the supplier: the words say so and offer nothing.
    const SupplierOrder plain = putDraft("s2");
    {
        SupplierOrderDetailScreen screen(*container, plain.id, QString(), &window);
        screen.show();
        markSent(screen);
        EXPECT_TRUE(messageShown("Marked as sent. Nothing was sent to the supplier. Send it to the supplier yourself."));
    }

    Supplier speyside = container->read(suppliersProvider).first();
    for (const Supplier& each : container->read(suppliersProvider)) {
        if (each.id == "s1")
            speyside = each;
    }
    SupplierContact orders;
    orders.email = QStringLiteral("orders@speyside.test");
    speyside.ordersContact = orders;
    await(store->set(collection("suppliers") + "/s1", speyside.toMap()));
    ASSERT_TRUE(processUntil([&] {
        for (const Supplier& each : container->read(suppliersProvider)) {
            if (each.id == "s1")
                return each.ordersContact.has_value();
        }
        return false;
    }));
    const SupplierOrder order = putDraft("s1");
    SupplierOrderDetailScreen screen(*container, order.id, QString(), &window);
    screen.show();
    markSent(screen);
    EXPECT_TRUE(messageShown("Marked as sent. Nothing was sent to the supplier. E-mail its PDF to orders@speyside.test?"));
    QPushButton* email = shownButton("Email PDF");
    ASSERT_NE(email, nullptr);
    email->click();
    ASSERT_TRUE(messageShown("Order emailed to orders@speyside.test"));
    SupplierOrder sent;
    for (const SupplierOrder& held : container->read(supplierOrdersProvider)) {
        if (held.id == order.id)
            sent = held;
    }
    ASSERT_TRUE(sent.sentAt);
    const QString id = "supplier-order-" + order.id + "-" + QString::number(sent.sentAt->toSecsSinceEpoch());
    const auto record = await(store->get(collection("email_outbox/" + id)));
    ASSERT_TRUE(record.exists);
    EXPECT_EQ(record.data.value("category").toString(), "supplier_po");
    EXPECT_EQ(record.data.value("to").toList().value(0).toString(), "orders@speyside.test");
    EXPECT_TRUE(record.data.value("attachments").toList().value(0).toMap().value("filename").toString().startsWith(
        "purchase_order_" + supplierOrderRef(order) + "_Speyside_Traders"))
        << QVariant(record.data.value("attachments")).toString().toStdString();
}

TEST_F(PurchaseOrderSending, AnOrdersTabIsToldApartFromItsSuppliersTab)
{
    const SupplierOrder order = putDraft("s1");
    const QString path = "/suppliers/orders/" + order.id;
    container->notifier(tabManagerProvider).openOrFocus(path, QStringLiteral("Supplier Order"));
    QString tabId;
    for (const AppTab& tab : container->read(tabManagerProvider).tabs) {
        if (tab.path == path)
            tabId = tab.id;
    }
    ASSERT_FALSE(tabId.isEmpty());
    SupplierOrderDetailScreen screen(*container, order.id, tabId, &window);
    screen.show();
    const auto titleOf = [&] {
        for (const AppTab& tab : container->read(tabManagerProvider).tabs) {
            if (tab.id == tabId)
                return tab.title;
        }
        return QString();
    };
    EXPECT_TRUE(processUntil([&] { return titleOf() == "PO " + supplierOrderRef(order) + " \u00b7 Speyside Traders"; }))
        << titleOf().toStdString();
}

} // namespace
