/*
 * Gives the bar tab screen tests a seeded shop, a loaded tab list and helpers to read back what a
 * screen did. SetUp adds the location and products before the container starts, then sets the bar,
 * waits for the tabs and signs the router in, so a test body never begins on a loading list. Tests
 * act through tabs() and compare with tab(), cartLine() or messages(), while the router connection
 * fills locations and handOff as navigation happens.
 */
#pragma once

#include "models/pos/pos_payment.h"
#include "navigation/router.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/area_registry.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "registry/application_areas.h"
#include "screens/pos/till_fixture.h"
#include "support/desktop_stand_ins.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace ravelin::test {

// The bar tab screens on the fake online store: a bar location, a gin at £4.35, a rum
// at £3.50 and a whisky of three sizes as bar products, the tabs loaded, and a signed-in router whose
// locations and payment hand-offs are recorded.
class BarTabScreensFixture : public TillFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        bar = shop.addLocation("Brindle's Bar");
        gin = shop.product(shop.addProduct("Brindle's Bar - Gin 2.5cl", {"4.35"})).variantIds[0];
        rum = shop.product(shop.addProduct("Brindle's Bar - Rum", {"3.50"})).variantIds[0];
        whisky = shop.product(shop.addProduct("Brindle's Bar - Whisky", {"3.00", "4.50", "6.00"})).variantIds;
        // The launcher replaces the real one as the container starts, and the fixture keeps a
        // pointer to it so that tests can read what was launched.
        startOnStore({state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(desktopLauncherProvider, launcher)});
        container->notifier(barLocationIdProvider).set(bar);
        ASSERT_TRUE(processUntil([&] { return !container->read(barTabsProvider).isLoading(); }));
        navigation::RouterState signedIn;
        signedIn.authStatus = AuthStatus::loggedIn;
        signedIn.hasActiveUser = true;
        router.setState(signedIn);
        QObject::connect(&router, &navigation::Router::locationChanged, &router, [this](const QString& at, const QVariant& args) {
            locations.append(at);
            // Navigation without payment arguments leaves handOff as it was, so it holds the
            // latest hand-off, not the latest navigation.
            if (args.canConvert<PosPaymentArgs>())
                handOff = args.value<PosPaymentArgs>();
        });
        window.show();
    }
    void TearDown() override
    {
        // Screens and pickers are made as children of the window and freed here, before the base
        // tears down. Direct children are enough: each deletes its own descendants, and listing
        // those too would delete them twice.
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        TillFixture::TearDown();
    }
    BarTabsNotifier& tabs() { return container->notifier(barTabsProvider); }
    std::optional<DraftOrder> tab(const QString& localId)
    {
        // A list without a value counts as empty, so nullopt means either that the tab is gone or
        // that no list is held.
        for (const DraftOrder& t : container->read(barTabsProvider).valueOr({})) {
            if (t.localId == localId)
                return t;
        }
        return std::nullopt;
    }
    static QStringList menuEntries(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out.append(action->isSeparator() ? QString("-") : action->text());
        return out;
    }
    static QStringList tooltips(const QList<QToolButton*>& buttons)
    {
        QStringList out;
        for (QToolButton* button : buttons)
            out.append(button->toolTip());
        return out;
    }
    static QStringList messages()
    {
        QStringList out;
        for (QWidget* widget : QApplication::allWidgets()) {
            // The cast to QLabel is unchecked and rests on the object name alone.
            if (widget->objectName() == "transientMessage" && widget->isVisible())
                out.append(static_cast<QLabel*>(widget)->text());
        }
        return out;
    }
    std::optional<PosCartItem> cartLine(const QString& variantId)
    {
        for (const PosCartItem& item : cart().state().items) {
            if (item.variantId == variantId)
                return item;
        }
        return std::nullopt;
    }

    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    navigation::Router router{routeTableOf(applicationAreas())};
    QStringList locations;
    std::optional<PosPaymentArgs> handOff;
    QString bar;
    QString gin;
    QString rum;
    QStringList whisky;
};

} // namespace ravelin::test
