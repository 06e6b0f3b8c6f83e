#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the price-comparison service answers: products found by a search, each with
// the offers of online sellers. Every value is outside text, shown as plain text.
namespace ravelin {

struct PricesOffer {
    QString seller = QStringLiteral("Unknown");
    double price = 0;
    std::optional<QString> stock;
    std::optional<QString> deliveryInfo;
    std::optional<QString> url;

    bool operator==(const PricesOffer&) const = default;

    // Fails with ravelin::Error when a present value is of another JSON type than the
    // one read ("currency" is checked and not kept).
    static PricesOffer fromJson(const QJsonObject& json);
};

struct PricesProduct {
    // "pid", else "id", as text whatever its JSON type; empty without either.
    QString id;
    QString title = QStringLiteral("Unknown");
    std::optional<QString> source;
    std::optional<double> price;
    std::optional<QString> currency;
    std::optional<QString> image;
    QList<PricesOffer> offers;

    bool operator==(const PricesProduct&) const = default;

    // Fails as PricesOffer::fromJson does ("delivery" is checked and not kept).
    static PricesProduct fromJson(const QJsonObject& json);
};

} // namespace ravelin
