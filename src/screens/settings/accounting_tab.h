#pragma once

#include "state/provider_container.h"

#include <QWidget>

namespace ravelin::settings {

// The fifth tab: the store's accounting settings, gift-set costing and the tax
// authority's connection.
class AccountingTab : public QWidget {
    Q_OBJECT
public:
    explicit AccountingTab(state::ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace ravelin::settings
