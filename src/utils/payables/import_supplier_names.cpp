/*
 * Links supplier names found in an imported file to known suppliers, by exact comparison or by a
 * looser key meant for a suggestion. The exact look-up and the alias test compare names in the
 * same way, trimmed and ignoring case, so a name already resolved to a supplier is not a new alias
 * for it.
 */
#include "utils/payables/import_supplier_names.h"

namespace ravelin {

namespace {

// Reduces a name to its telling words: "Smith & Sons (UK) Ltd." becomes "smith sons uk".
QString importNameKey(const QString& name)
{
    static const QStringList dropped = {QStringLiteral("ltd"), QStringLiteral("limited"), QStringLiteral("plc"),
        QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("co")};
    QString spaced;
    for (const QChar c : name.toLower())
        spaced.append(c.isLetterOrNumber() ? c : QChar(u' '));
    QStringList words = spaced.split(QChar(u' '), Qt::SkipEmptyParts);
    words.removeIf([](const QString& word) { return dropped.contains(word); });
    return words.join(QChar(u' '));
}

} // namespace

std::optional<Supplier> resolveImportSupplier(const QString& csvName, const QList<Supplier>& suppliers)
{
    const QString name = csvName.trimmed();
    for (const Supplier& supplier : suppliers) {
        if (supplier.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return supplier;
    }
    // Aliases wait for a second pass so that a supplier's own name, even late in the list, wins
    // over another's alias.
    for (const Supplier& supplier : suppliers) {
        for (const QString& alias : supplier.csvNameAliases) {
            if (alias.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return supplier;
        }
    }
    return std::nullopt;
}

std::optional<Supplier> nearImportSupplier(const QString& csvName, const QList<Supplier>& suppliers)
{
    const QString key = importNameKey(csvName);
    // A name made only of dropped words has an empty key, which every text contains. The minimum
    // of 3 keeps such keys from matching everything.
    if (key.size() < 3)
        return std::nullopt;
    for (const Supplier& supplier : suppliers) {
        const QString other = importNameKey(supplier.name);
        // Holding is by characters, not whole words, and the first hit wins, not the closest.
        if (other.size() >= 3 && (other == key || other.contains(key) || key.contains(other)))
            return supplier;
    }
    return std::nullopt;
}

bool isNewImportAlias(const Supplier& supplier, const QString& csvName)
{
    const QString name = csvName.trimmed();
    if (supplier.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
        return false;
    for (const QString& alias : supplier.csvNameAliases) {
        if (alias.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

} // namespace ravelin
