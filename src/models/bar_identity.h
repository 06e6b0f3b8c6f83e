#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ravelin {

// Lower-cases the text, drops apostrophes and accent marks (' ‘ ’ ʼ ` ´), makes every
// run of characters outside a–z and 0–9 one blank and trims it.
QString normaliseBarText(const QString& text);

// How the bar's own products are recognised: by the bar's name in the title or by the
// bar tag. The configured one is part of the accounting settings (under "barIdentity").
struct BarIdentity {
    static inline const QString kDefaultBarName = QStringLiteral("Brindle's Bar");
    static inline const QString kDefaultBarTag = QStringLiteral("Bar");
    static inline const QString kBarName = QStringLiteral("barName");
    static inline const QString kBarTag = QStringLiteral("barTag");

    QString barName = kDefaultBarName;
    QString barTag = kDefaultBarTag;

    bool operator==(const BarIdentity&) const = default;

    // The identity with both defaults, used where no configured identity is at hand.
    static const BarIdentity& builtIn();

    BarIdentity copyWith(QString name, QString tag) const { return {std::move(name), std::move(tag)}; }

    // Both fields as held.
    QVariantMap toMap() const;
    // Each field trimmed; one that is absent, not text or blank takes its default.
    static BarIdentity fromMap(const QVariantMap& map);

    bool isBarTitle(const QString& title) const;
    bool hasBarTag(const QStringList& tags) const;
    bool isBarProduct(const QStringList& tags, const QString& title) const;
};

inline size_t qHash(const BarIdentity& identity, size_t seed = 0)
{
    return qHashMulti(seed, identity.barName, identity.barTag);
}

// An identity with its name and tag normalised once, for telling many products apart.
class BarMatcher {
public:
    explicit BarMatcher(const BarIdentity& identity);
    // The matcher of the built-in identity.
    static const BarMatcher& builtIn();

    bool isBarTitle(const QString& title) const;
    bool hasBarTag(const QStringList& tags) const;
    bool isBarProduct(const QStringList& tags, const QString& title) const
    {
        return isBarTitle(title) || hasBarTag(tags);
    }

private:
    QString name_;
    QString tag_;
};

} // namespace ravelin
