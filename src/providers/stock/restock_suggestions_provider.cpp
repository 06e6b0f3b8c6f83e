/*
 * Defines the one provider through which the last restock list is shared.
 */
#include "providers/stock/restock_suggestions_provider.h"

namespace ravelin::restock {

const state::NotifierProvider<RestockSuggestionsNotifier> restockSuggestionsProvider(
    QStringLiteral("restockSuggestionsProvider"));

} // namespace ravelin::restock
