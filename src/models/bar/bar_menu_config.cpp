/*
 * Holds the printed bar menus as a tree of plain values: a config has menus, a menu has sections,
 * a section has product types. Converting to or from a map runs down that tree, each level calling
 * the next one's toMap or fromMap. The built-in menus come with sections but no product types;
 * withTypeAssignedTo puts types in and withSectionAdded adds sections. Both work on a copy and
 * return it, so the caller must keep the result for the change to count.
 */
#include "models/bar/bar_menu_config.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {

// The form in which product types and headings are compared: " Rye " and "rye" are equal. It is
// used for comparing only; the text kept in a section is not lower-cased.
QString folded(const QString& text) { return text.trimmed().toLower(); }

// Serves menus and sections alike, as it needs only a toMap on the element. The order is kept, and
// an empty list gives an empty list.
QVariantList mapsOf(const auto& records)
{
    QVariantList list;
    for (const auto& record : records)
        list.append(record.toMap());
    return list;
}

// The text for the built-in menus. Inside BarMenuDef's methods the same name means that struct's
// map key, which hides this one; BarMenuConfig has no such member, so defaults() gets this text.
const QString kDisclaimer = QStringLiteral(
    "Please note we periodically reprint these menus and some drams may not be available and others not listed");

// Makes one section per heading, in the order given, all under the same group heading and without
// product types. Pass no group heading for sections that stand alone.
QList<BarMenuSection> group(const std::optional<QString>& heading, const QStringList& headings)
{
    QList<BarMenuSection> sections;
    for (const QString& h : headings)
        sections.append({heading, h, {}});
    return sections;
}

} // namespace

QVariantMap BarMenuSection::toMap() const
{
    QVariantMap map{{kHeading, heading}};
    stored::putText(map, kGroupHeading, groupHeading);
    if (!productTypes.isEmpty()) {
        QVariantList types;
        // Wraps each text in its own variant, so the map holds a list of variants and not a
        // QStringList.
        for (const QString& type : productTypes)
            types.append(type);
        map.insert(kProductTypes, types);
    }
    return map;
}

BarMenuSection BarMenuSection::fromMap(const QVariantMap& map)
{
    // The values are matched to the members by position, so they must follow the order in which
    // the struct declares them.
    return {stored::checkedText(map, kGroupHeading), stored::requiredText(map, kHeading),
        stored::textList(map, kProductTypes)};
}

QVariantMap BarMenuDef::toMap() const
{
    return {{kId, id}, {kTitle, title}, {kSubtitle, subtitle}, {kDisclaimer, disclaimer}, {kSections, mapsOf(sections)}};
}

BarMenuDef BarMenuDef::fromMap(const QVariantMap& map)
{
    BarMenuDef menu;
    menu.id = stored::requiredText(map, kId);
    menu.title = stored::text(map, kTitle);
    menu.subtitle = stored::text(map, kSubtitle);
    menu.disclaimer = stored::text(map, kDisclaimer);
    for (const QVariantMap& section : stored::mapList(map, kSections))
        menu.sections.append(BarMenuSection::fromMap(section));
    return menu;
}

QVariantMap BarMenuConfig::toMap() const { return {{kMenus, mapsOf(menus)}}; }

BarMenuConfig BarMenuConfig::fromMap(const QVariantMap& map)
{
    BarMenuConfig config;
    // An error thrown for one menu leaves this function, so the caller never gets a partly read
    // config.
    for (const QVariantMap& menu : stored::mapList(map, kMenus))
        config.menus.append(BarMenuDef::fromMap(menu));
    return config;
}

BarMenuConfig BarMenuConfig::defaults()
{
    BarMenuDef whisky{QStringLiteral("whisky"), QStringLiteral("Whisky Menu"),
        QStringLiteral("All prices are for a single shot of 25ml"), kDisclaimer, {}};
    whisky.sections += group(QStringLiteral("Whisky"), {QStringLiteral("Blend / Blended Malt / Grain")});
    whisky.sections += group(QStringLiteral("Single Malt \u2014 Independent Bottlers"),
        {QStringLiteral("Gordon & MacPhail"), QStringLiteral("Lady of the Glen"), QStringLiteral("Other Independent Bottlers")});
    whisky.sections += group(QStringLiteral("Scottish Whisky"),
        {QStringLiteral("Campbeltown"), QStringLiteral("Lowlands"), QStringLiteral("Highlands"), QStringLiteral("Islands"),
            QStringLiteral("Islay"), QStringLiteral("Speyside")});
    whisky.sections += group(QStringLiteral("World Whisky"),
        {QStringLiteral("American Whiskey"), QStringLiteral("Bourbon"), QStringLiteral("Rye"), QStringLiteral("Irish"),
            QStringLiteral("Japanese"), QStringLiteral("English"), QStringLiteral("Welsh"), QStringLiteral("Indian"),
            QStringLiteral("Israeli"), QStringLiteral("Australian and New Zealand"), QStringLiteral("Swedish"),
            QStringLiteral("South African"), QStringLiteral("Taiwanese"), QStringLiteral("French")});

    BarMenuDef other{QStringLiteral("other"), QStringLiteral("Everything except Whisky Menu"),
        QStringLiteral("All prices are for a single shot of 25ml unless stated"), kDisclaimer, {}};
    other.sections += group(QStringLiteral("Gin"),
        {QStringLiteral("London Dry Gin"), QStringLiteral("Flavoured Gin"), QStringLiteral("Old Tom Gin"),
            QStringLiteral("Low Alcohol / Alcohol Free")});
    other.sections += group(QStringLiteral("Rum"),
        {QStringLiteral("Dark / Gold"), QStringLiteral("Flavoured Rum"), QStringLiteral("White / Gold"),
            QStringLiteral("Spiced"), QStringLiteral("Gin / Rum Cross over")});
    // These sections belong to no group. They are added between Rum and Wine because the list's
    // order is the menu's order; Nibbles needs a call of its own below to come after Wine.
    other.sections += group(std::nullopt,
        {QStringLiteral("Thai Spirits"), QStringLiteral("Brandy / Calvados"), QStringLiteral("Vodka"),
            QStringLiteral("Flavoured Vodka"), QStringLiteral("Tequila"), QStringLiteral("Liqueurs"),
            QStringLiteral("Port / Sherry / Fortified Wine"), QStringLiteral("Tonics / Mixers / Soft drinks"),
            QStringLiteral("Ready To Drink Cans"), QStringLiteral("Beer / Cider"), QStringLiteral("Bottles of Sparkling")});
    other.sections += group(QStringLiteral("Wine"), {QStringLiteral("White"), QStringLiteral("Rose"), QStringLiteral("Red")});
    other.sections += group(std::nullopt, {QStringLiteral("Nibbles")});
    // The outer braces build the config, the inner ones its list of menus.
    return {{whisky, other}};
}

BarMenuConfig BarMenuConfig::withTypeAssignedTo(
    const QString& type, const std::optional<QString>& heading, const std::optional<QString>& menuId) const
{
    const QString trimmed = type.trimmed();
    if (trimmed.isEmpty())
        return *this;
    const QString wanted = trimmed.toLower();
    BarMenuConfig next = *this;
    // Looping by non-const reference detaches the copy's shared lists before they are changed, so
    // the config this was called on keeps its own.
    for (BarMenuDef& menu : next.menus) {
        for (BarMenuSection& section : menu.sections) {
            // False for every section when the menu id or the heading is absent, or when no
            // section has both exactly; the type is then taken out wherever it is listed and added
            // nowhere.
            const bool target = menuId && menu.id == *menuId && heading && section.heading == *heading;
            const bool listed =
                std::any_of(section.productTypes.begin(), section.productTypes.end(), [&](const QString& t) { return folded(t) == wanted; });
            // A target that already lists the type is left alone and keeps the entry's place and
            // spelling. For example, moving " Rye " from Bourbon to Rye removes each spelling of
            // it from Bourbon and appends "Rye" to the other.
            if (target && !listed)
                section.productTypes.append(trimmed);
            else if (!target && listed)
                section.productTypes.removeIf([&](const QString& t) { return folded(t) == wanted; });
        }
    }
    return next;
}

BarMenuConfig BarMenuConfig::withSectionAdded(const QString& menuId, const BarMenuSection& section) const
{
    BarMenuConfig next = *this;
    const QString wanted = folded(section.heading);
    for (BarMenuDef& menu : next.menus) {
        if (menu.id != menuId)
            continue;
        // Checked within this menu only, so the same heading may stand in another menu. With
        // "Islay" present, " islay" is refused; an accepted section is appended with its heading
        // as given. An id that no menu has gives back an equal copy.
        const bool taken = std::any_of(
            menu.sections.begin(), menu.sections.end(), [&](const BarMenuSection& s) { return folded(s.heading) == wanted; });
        if (!taken)
            menu.sections.append(section);
    }
    return next;
}

} // namespace ravelin
