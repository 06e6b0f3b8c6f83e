#pragma once

#include "models/online_store/shopify_product.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QPushButton;

namespace ravelin::bar {

// One row of the variant chooser: a variant's title and the line under it (none when
// empty).
struct VariantChoice {
    QString id;
    QString title;
    QString detail;
};

// The parts under a variant's title, joined by "  ·  ": "£" and its price text as
// stored (not when "0.00"), and its stock at the location (only with a location and
// a tracked variant).
QString variantDetail(const ProductVariant& variant, const std::optional<QString>& locationId);
// The product's variants that have an id, each with its detail.
QList<VariantChoice> variantChoices(const ShopifyProduct& product, const std::optional<QString>& locationId);

// A sheet at the foot of the window: a heading and one row per variant; tapping a row
// accepts with that variant's id, and dismissing it gives nothing.
class VariantChooser : public QDialog {
    Q_OBJECT
public:
    VariantChooser(const QString& heading, const QList<VariantChoice>& choices, QWidget* parent = nullptr);

    std::optional<QString> chosen() const { return chosen_; }
    QList<QPushButton*> rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QPushButton*> rows_;
    std::optional<QString> chosen_;
};

} // namespace ravelin::bar
