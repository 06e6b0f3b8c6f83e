#include "screens/stock_take/stock_take_screen_fixture.h"

#include "providers/alert_sound_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace ravelin::test {

void StockTakeScreenFixture::SetUp()
{
    SignedInStore::SetUp();
    for (const char* name : {"stock_take_draft", "products_cache", "device_info", "tab_prefs"})
        await(boxes.open(QString::fromLatin1(name)));
    shop = online.addLocation(QStringLiteral("Shop Floor"));
    bar = online.addLocation(QStringLiteral("Bar"));
    ShopifyTransport transport;
    transport.baseUrl = online.baseUrl();
    client = std::make_shared<ShopifyClient>(online.domain(), online.accessToken(), ShopifyClient::kApiVersion, transport);
}

void StockTakeScreenFixture::TearDown()
{
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    other.stop();
    SignedInStore::TearDown();
}

void StockTakeScreenFixture::startWith(const Catalogue& catalogue, std::vector<state::ProviderOverride> extra)
{
    await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
    extra.push_back(state::overrideWithValue(shopifyClientProvider, client));
    extra.push_back(state::overrideWithValue<std::shared_ptr<AlertSoundService>>(alertSoundServiceProvider, sounds));
    start(std::move(extra));
    signIn();
    window.resize(900, 900);
    window.show();
}

ProductRecord StockTakeScreenFixture::product(const QString& id, const QString& title,
    const QList<std::optional<qint64>>& atShop, const QString& shopId, const QString& status)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + id;
    p.title = title;
    p.status = status;
    for (qsizetype i = 0; i < atShop.size(); ++i) {
        ProductVariant v;
        v.id = QStringLiteral("gid://shopify/ProductVariant/%1%2").arg(id).arg(i);
        v.title = QStringLiteral("V%1").arg(i);
        v.barcode = QStringLiteral("50%1%2").arg(id).arg(i);
        v.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/%1%2").arg(id).arg(i);
        if (atShop[i])
            v.inventoryLevels.append({shopId, QStringLiteral("Shop Floor"), *atShop[i], *atShop[i]});
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

Catalogue StockTakeScreenFixture::onlineCatalogue()
{
    ShopifyCatalogueApi api(client);
    return await(api.getProducts({}));
}

StockTakeItem StockTakeScreenFixture::held(const QString& variantId)
{
    const StockTakeActiveState* state = engine().held();
    const StockTakeItem* item = state ? state->items.find(variantId) : nullptr;
    if (!item) {
        ADD_FAILURE() << "no item held for " << variantId.toStdString();
        return {};
    }
    return *item;
}

state::ProviderContainer& StockTakeScreenFixture::secondDevice()
{
    return other.start({store, kStoreId, [this] { return now; }, client, {QStringLiteral("stock_take_draft")}, {}});
}

void StockTakeScreenFixture::wedgeScan(const QString& code)
{
    QWidget* target = QApplication::focusWidget();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (!target || target->window() != modal))
        target = modal->focusWidget() ? modal->focusWidget() : modal;
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_TRUE(target) << "nothing holds the focus";
    QTest::keyClicks(target, code);
    QTest::keyClick(target, Qt::Key_Return);
}

bool StockTakeScreenFixture::messageShown(const QString& text)
{
    return processUntil([&] {
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->text() == text && label->isVisible())
                return true;
        return false;
    });
}

bool StockTakeScreenFixture::press(const QString& text)
{
    return processUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QPushButton* button : top->findChildren<QPushButton*>()) {
                if (button->text() == text && button->isVisible() && button->window() != &window) {
                    button->click();
                    return true;
                }
            }
        }
        return false;
    });
}

} // namespace ravelin::test
