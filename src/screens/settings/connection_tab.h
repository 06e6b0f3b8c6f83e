#pragma once

#include "state/provider_container.h"

#include <QWidget>

namespace ravelin::ui {
class FormField;
}

namespace ravelin::settings {

class ChoiceField;
class ShopifyConnectionSection;

// The first tab: the online-store connection, the product auto-refresh and the two
// service keys (the price lookup's and the AI vendor's).
class ConnectionTab : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    ShopifyConnectionSection* shopifyConnection() const { return shopify_; }
    ChoiceField* autoRefresh() const { return autoRefresh_; }
    ui::FormField* pricesKey() const { return pricesKey_; }
    ui::FormField* anthropicKey() const { return anthropicKey_; }

private:
    void savePricesKey();
    void saveAnthropicKey();

    state::ProviderContainer& container_;
    ShopifyConnectionSection* shopify_ = nullptr;
    ChoiceField* autoRefresh_ = nullptr;
    ui::FormField* pricesKey_ = nullptr;
    ui::FormField* anthropicKey_ = nullptr;
};

} // namespace ravelin::settings
