/*
 * Opens the settings screen on a signed-in test device and lets tests find its controls and read
 * back what was stored. A test calls open first, since the lookups go through the screen that it
 * builds after starting the container and signing in.
 */
#include "settings_fixture.h"

#include "support/wait.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace ravelin::test {

void SettingsFixture::TearDown()
{
    screen.reset();
    SignedInStore::TearDown();
}

void SettingsFixture::open(QList<ShopifyLocation> locations)
{
    // The list is captured by value, so the provider can be built, or built again, after open has
    // returned.
    start({state::overrideProvider(locationsProvider,
        [locations](state::Ref&) { return std::make_unique<FixedLocations>(locations); })});
    signIn();
    screen = std::make_unique<settings::SettingsScreen>(*container);
    screen->resize(1280, 800);
    screen->show();
    settle();
}

void SettingsFixture::settle()
{
    processFor(50);
    QCoreApplication::processEvents();
}

settings::SwitchRow* SettingsFixture::switchRow(const QString& tab, const QString& title) const
{
    for (auto* row : screen->tab(tab)->findChildren<settings::SwitchRow*>()) {
        if (row->toggle()->text() == title)
            return row;
    }
    ADD_FAILURE() << "no switch " << title.toStdString();
    return nullptr;
}

QAbstractButton* SettingsFixture::button(const QString& tab, const QString& text) const
{
    for (auto* button : screen->tab(tab)->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

QVariant SettingsFixture::stored(const QString& key) const
{
    // The first getter that finds a value decides the type of the result. A key with no value
    // gives an invalid QVariant.
    if (const auto v = prefs->getInt(key))
        return *v;
    if (const auto v = prefs->getBool(key))
        return *v;
    if (const auto v = prefs->getDouble(key))
        return *v;
    if (const auto v = prefs->getString(key))
        return *v;
    return {};
}

QVariantMap SettingsFixture::document()
{
    return await(store->get("stores/" + kStoreId + "/_config/main")).data;
}

} // namespace ravelin::test
