/*
 * Lets the user give each store location a role and choose a default for a role that several
 * locations share. The rows are never patched in place: a change of the locations or of the roles
 * throws them all away and builds them again from the container. A choice in a drop-down goes to
 * the roles notifier first and is then copied to the older shop and bar settings, so that code
 * reading those stays in step. The first showing also triggers the one-time migration in the
 * opposite direction.
 */
#include "screens/settings/location_roles_section.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/accounts/location_roles_provider.h"
#include "screens/settings/settings_controls.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// This order is used twice: for the entries of each role drop-down and for the sequence of the
// default rows. A role left out here could be neither chosen nor given a default.
constexpr LocationRole kRoles[] = {LocationRole::shop, LocationRole::bar, LocationRole::warehouse};

QString roleLabel(LocationRole role)
{
    switch (role) {
    case LocationRole::shop: return QStringLiteral("Shop");
    case LocationRole::bar: return QStringLiteral("Bar");
    case LocationRole::warehouse: return QStringLiteral("Warehouse");
    }
    // Reached only by a value outside the three roles, which then gets an empty label.
    return {};
}

QComboBox* dropDown(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setMinimumHeight(32);
    return box;
}

QHBoxLayout* row(QWidget* content)
{
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    return layout;
}

} // namespace

LocationRolesSection::LocationRolesSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("locationRolesSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(heading(QStringLiteral("Locations"), this));
    layout->addSpacing(6);
    layout->addWidget(smallText(
        QStringLiteral("Tell the app what each Shopify location is. This drives where stock is received, restocked "
                       "from, and deducted \u2014 replacing name-based guessing. Each role can have several "
                       "locations; pick a default for any that do."),
        this));
    layout->addSpacing(12);
    auto* body = new QWidget(this);
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout->addWidget(body);

    // Either source may arrive first or change alone, and both lead to the same full rebuild, so
    // their order does not matter. The direct call below makes the first set of rows.
    const auto again = [this](const auto&, const auto&) { rebuild(); };
    watches_.push_back(container_.listen(locationsProvider, again, false, this));
    watches_.push_back(container_.listen(locationRolesProvider, again, false, this));
    rebuild();
}

void LocationRolesSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget receives a show event each time it reappears, for instance after a tab switch. The
    // exchange returns the old flag while setting it, so only the first showing gets past this
    // line.
    if (std::exchange(migrated_, true))
        return;
    // After the first frame: a device that has only the older shop and bar settings
    // gets its roles from them once.
    QTimer::singleShot(0, this, [this] { container_.notifier(locationRolesProvider).migrateIfNeeded(); });
}

// Loading, failure and a truly empty list can all come out as an empty list, which rebuild answers
// with one and the same message.
QList<ShopifyLocation> LocationRolesSection::locations() const
{
    const auto& value = container_.read(locationsProvider);
    return value.hasError() ? QList<ShopifyLocation>() : value.valueOr({});
}

void LocationRolesSection::rebuild()
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // A rebuild can be set off by a choice in one of these drop-downs, while that box is still
        // delivering its signal, so the widget is not deleted on the spot. The layout item is a
        // separate object that takeAt hands over, hence the delete below. Spacing items have no
        // widget and pass null here.
        ui::discardLater(item->widget());
        delete item;
    }
    const QList<ShopifyLocation> loaded = locations();
    if (loaded.isEmpty()) {
        rows_->addWidget(bodyText(QStringLiteral("No locations loaded. Connect to Shopify first."), this));
        return;
    }
    const LocationRoleConfig& config = container_.read(locationRolesProvider);
    for (const ShopifyLocation& location : loaded)
        addLocationRow(location, config);
    rows_->addSpacing(12);
    // A role with one location needs no choice. With two shops and one bar, for example, a single
    // row appears, for the shops, and since no warehouse is assigned the warning below follows it.
    for (const LocationRole role : kRoles)
        if (config.locationsForRole(role).size() >= 2)
            addDefaultRow(role, config, loaded);
    if (config.locationsForRole(LocationRole::warehouse).isEmpty()) {
        rows_->addSpacing(8);
        auto* warning = new QWidget(this);
        warning->setObjectName(QStringLiteral("noWarehouseWarning"));
        QHBoxLayout* line = row(warning);
        line->setSpacing(6);
        const QColor orange = statusForeground(design::statusThemeOf(palette()), StatusTone::warning);
        auto* icon = new QLabel(warning);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("warning"), 16, orange));
        line->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = smallText(QStringLiteral("No warehouse assigned yet \u2014 assign one so deliveries are "
                                                "received to the right place (not the bar or shop)."),
            warning);
        QPalette tinted = text->palette();
        tinted.setColor(QPalette::WindowText, orange);
        text->setPalette(tinted);
        line->addWidget(text, 1);
        rows_->addWidget(warning);
    }
}

void LocationRolesSection::addLocationRow(const ShopifyLocation& location, const LocationRoleConfig& config)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("locationRow"));
    content->setProperty("locationId", location.id);
    QHBoxLayout* line = row(content);
    QLabel* name = bodyText(location.name + (location.isActive ? QString() : QStringLiteral(" (inactive)")), content);
    QFont font = name->font();
    font.setPixelSize(14);
    name->setFont(font);
    line->addWidget(name, 1);
    QComboBox* box = dropDown(content);
    box->setMinimumWidth(160);
    // The "none" entry carries no data, which is how the handler below tells it from a role. It
    // must stay first, because index 0 is selected for a location without a role; a bar is found
    // at index 2, after "none" and "Shop".
    box->addItem(QStringLiteral("\u2014 none \u2014"));
    for (const LocationRole role : kRoles)
        box->addItem(roleLabel(role), int(role));
    const std::optional<LocationRole> current = config.roleOf(location.id);
    box->setCurrentIndex(current ? box->findData(int(*current)) : 0);
    const QString id = location.id;
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the box during a rebuild writes nothing back. The id is captured by value because the
    // location belongs to a list that ends with the rebuild.
    connect(box, &QComboBox::activated, this, [this, box, id](int index) {
        const QVariant data = box->itemData(index);
        chooseRole(id, data.isValid() ? std::optional(LocationRole(data.toInt())) : std::nullopt);
    });
    line->addWidget(box);
    rows_->addWidget(content);
}

void LocationRolesSection::addDefaultRow(
    LocationRole role, const LocationRoleConfig& config, const QList<ShopifyLocation>& loaded)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("defaultRow"));
    content->setProperty("role", locationRoleName(role));
    QHBoxLayout* line = row(content);
    QLabel* label = bodyText(QStringLiteral("Default ") + roleLabel(role).toLower(), content);
    label->setWordWrap(false);
    label->setFixedWidth(160);
    line->addWidget(label);
    QComboBox* box = dropDown(content);
    // Long names end in an ellipsis instead of widening the row.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    for (const QString& id : config.locationsForRole(role)) {
        // The id stands in as the name when a location still has a role but is not among those
        // loaded, so it stays visible and selectable.
        QString name = id;
        for (const ShopifyLocation& location : loaded)
            if (location.id == id)
                name = location.name;
        box->addItem(name, id);
    }
    // With no default set, the empty string matches no entry, findData gives -1 and the box shows
    // no choice.
    box->setCurrentIndex(box->findData(config.defaultForRole(role).value_or(QString())));
    connect(box, &QComboBox::activated, this,
        [this, box, role](int index) { chooseDefault(role, box->itemData(index).toString()); });
    line->addWidget(box, 1);
    rows_->addWidget(content);
}

void LocationRolesSection::chooseRole(const QString& locationId, std::optional<LocationRole> role)
{
    // The role has to be set before the mirroring, which reads the defaults back from the
    // resulting config. Passing no role takes the location out of its present one.
    container_.notifier(locationRolesProvider).setRole(locationId, role);
    mirrorLegacy();
}

void LocationRolesSection::chooseDefault(LocationRole role, const QString& locationId)
{
    container_.notifier(locationRolesProvider).setDefault(role, locationId);
    mirrorLegacy();
}

// Copies the shop and bar defaults to the separate settings that hold one id each; the warehouse
// is not copied. Comparing first avoids needless writes: if the default shop moves from A to B and
// the bar stays the same, only the shop setting is written.
void LocationRolesSection::mirrorLegacy()
{
    const LocationRoleConfig& config = container_.read(locationRolesProvider);
    if (const auto shop = config.defaultShopId(); shop != container_.read(shopLocationIdProvider))
        container_.notifier(shopLocationIdProvider).set(shop);
    if (const auto bar = config.defaultBarId(); bar != container_.read(barLocationIdProvider))
        container_.notifier(barLocationIdProvider).set(bar);
}

} // namespace ravelin::settings
