/*
 * Sorts the bar's products into the sections of the configured menus and gathers what no section
 * takes. For each product renderBarMenus checks stock, then tries the sections in order with
 * sectionMatchesType; the first that fits gets a line with a tidied name and a price in pence. A
 * second pass drops empty sections, sorts the lines and builds the menus. Types are compared in a
 * normalised form, so case and spacing in the shop's data do not matter.
 */
#include "services/bar/bar_menu_render.h"

#include "utils/exact_decimal.h"

#include <QRegularExpression>

#include <algorithm>

namespace ravelin {

namespace {

QString normalisedType(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().toLower().replace(blanks, QStringLiteral(" "));
}

// A text of four or more characters ending in "s" without its last character.
QString pluralFolded(const QString& text)
{
    return text.size() >= 4 && text.endsWith(u's') ? text.chopped(1) : text;
}

bool matchesHeading(const QString& type, const QStringList& candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&](const QString& candidate) {
        // Both sides are folded, so the plural may stand on either: type "gins" folds to "gin" and
        // meets the heading "gin", which is too short to be folded.
        return type == candidate || pluralFolded(type) == pluralFolded(candidate);
    });
}

std::optional<qint64> linePrice(const ShopifyProduct& product)
{
    if (product.variants.isEmpty())
        return std::nullopt;
    const std::optional<ExactDecimal> price = readExactDecimal(product.variants.first().price);
    if (!price)
        return std::nullopt;
    // Scaling to two places turns pounds into pence: "4.5" gives 450.
    return price->scaledTo(2);
}

bool outOfBarStock(const ShopifyProduct& product, const std::optional<QString>& barLocationId)
{
    // Without a bar location there is no stock to look up, so nothing is left out.
    if (!barLocationId || barLocationId->isEmpty())
        return false;
    const bool tracked =
        std::any_of(product.variants.begin(), product.variants.end(), [](const ProductVariant& v) { return v.tracked; });
    // One tracked variant is enough for the stock test to apply. A product with none is kept
    // whatever its count.
    return tracked && product.totalAvailableAt(*barLocationId) < 1;
}

} // namespace

bool sectionMatchesType(const BarMenuSection& section, const QString& type)
{
    const QString wanted = normalisedType(type);
    // A blank type must stop here: a heading that is only a noun, such as "Gin", leaves an empty
    // candidate below, which a blank type would match.
    if (wanted.isEmpty())
        return false;
    if (std::any_of(section.productTypes.begin(), section.productTypes.end(),
            [&](const QString& listed) { return normalisedType(listed) == wanted; }))
        return true;
    static const QRegularExpression noun(
        QStringLiteral("\\s*(gin|rum|whisky|whiskey|vodka|wine)$"), QRegularExpression::CaseInsensitiveOption);
    const QString heading = normalisedType(section.heading);
    QStringList candidates{heading};
    // "Islay Whisky" gives the candidates "islay whisky" and "islay", so a product typed just
    // "Islay" finds its section.
    const QString withoutNoun = QString(heading).remove(noun).trimmed();
    if (withoutNoun != heading)
        candidates.append(withoutNoun);
    if (matchesHeading(wanted, candidates))
        return true;
    static const QRegularExpression spacedDash(QStringLiteral("\\s+[-\u2013]\\s+"));
    if (!wanted.contains(spacedDash))
        return false;
    // "Whisky - Islay" is tried again as "islay". The dash needs blanks on both sides, so a
    // hyphenated word stays whole.
    return matchesHeading(wanted.split(spacedDash).last().trimmed(), candidates);
}

QString barMenuLineName(const QString& title)
{
    static const QRegularExpression barPrefix(
        QStringLiteral("^brindle'?s bar\\s*-\\s*"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression measure(
        QStringLiteral("\\b2\\.5\\s*cl\\b|\\b25\\s*ml\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"));
    // Trimmed first because the bar's name is only matched at the very start.
    QString name = title.trimmed();
    name.remove(barPrefix);
    name.remove(measure);
    // Blanks are joined last, since taking out a measure can leave two together: "Brindle's Bar -
    // House Gin 25ml Neat" becomes "House Gin  Neat", then "House Gin Neat".
    return name.replace(runs, QStringLiteral(" ")).trimmed();
}

BarMenusRender renderBarMenus(
    const BarMenuConfig& config, const Catalogue& barProducts, const std::optional<QString>& barLocationId)
{
    // The lines gathered per section, addressed by menu and section position.
    QList<QList<QList<BarMenuLine>>> lines;
    // Every section gets a list, even if it stays empty, so that the positions m and s below are
    // valid.
    for (const BarMenuDef& menu : config.menus)
        lines.append(QList<QList<BarMenuLine>>(menu.sections.size()));
    BarMenusRender render;
    for (const ProductRecord& record : barProducts) {
        const ShopifyProduct& product = *record;
        // Skipped before any matching, so a product out of stock is not counted as unassigned
        // either.
        if (outOfBarStock(product, barLocationId))
            continue;
        const QString type = product.productType.value_or(QString()).trimmed();
        bool placed = false;
        // Testing placed in both loops ends the search at the first match, so a product is never
        // printed twice.
        for (qsizetype m = 0; m < config.menus.size() && !placed; ++m) {
            const QList<BarMenuSection>& sections = config.menus[m].sections;
            for (qsizetype s = 0; s < sections.size() && !placed; ++s) {
                if (sectionMatchesType(sections[s], type)) {
                    lines[m][s].append({barMenuLineName(product.title), linePrice(product)});
                    placed = true;
                }
            }
        }
        if (placed)
            continue;
        // The type is counted as written apart from outer blanks, so "Rum Punch" and "rum punch"
        // are listed separately.
        const QString counted = type.isEmpty() ? UnassignedType::kNoType : type;
        auto entry = std::find_if(render.unassigned.begin(), render.unassigned.end(),
            [&](const UnassignedType& u) { return u.type == counted; });
        if (entry == render.unassigned.end())
            render.unassigned.append({counted, 1});
        else
            ++entry->count;
    }
    for (qsizetype m = 0; m < config.menus.size(); ++m) {
        BarMenuRender menu{config.menus[m], {}};
        for (qsizetype s = 0; s < config.menus[m].sections.size(); ++s) {
            QList<BarMenuLine>& sectionLines = lines[m][s];
            if (sectionLines.isEmpty())
                continue;
            std::stable_sort(sectionLines.begin(), sectionLines.end(),
                [](const BarMenuLine& a, const BarMenuLine& b) { return a.name.toLower() < b.name.toLower(); });
            const BarMenuSection& section = config.menus[m].sections[s];
            menu.sections.append({section.groupHeading, section.heading, std::move(sectionLines)});
        }
        // Added even without sections, so the rendered menus keep the number and order of the
        // configured ones.
        render.menus.append(std::move(menu));
    }
    // A stable sort leaves types with equal counts in the order they were first met.
    std::stable_sort(render.unassigned.begin(), render.unassigned.end(),
        [](const UnassignedType& a, const UnassignedType& b) { return a.count > b.count; });
    return render;
}

} // namespace ravelin
