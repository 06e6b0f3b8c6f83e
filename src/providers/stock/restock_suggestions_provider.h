#pragma once

#include "models/stock/suggested_item.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>

#include <optional>

namespace ravelin::restock {

// The restock list last made, kept for the application's run so that it survives
// leaving and reopening the restock screen; none at first.
class RestockSuggestionsNotifier : public state::Notifier<std::optional<QList<SuggestedItem>>> {
    Q_OBJECT
public:
    std::optional<QList<SuggestedItem>> build(state::Ref&) override { return std::nullopt; }

    void set(QList<SuggestedItem> lines) { setState(std::move(lines)); }
    void clear() { setState(std::nullopt); }
};

extern const state::NotifierProvider<RestockSuggestionsNotifier> restockSuggestionsProvider;

} // namespace ravelin::restock
