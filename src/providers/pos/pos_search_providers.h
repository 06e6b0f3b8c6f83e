#pragma once

#include "services/pos/till_search_index.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QString>

#include <memory>

namespace ravelin {

// The till's search text: written by the product browser's field and by the cart
// panel's gift-card action. It outlives the till screen.
class PosProductSearchNotifier : public state::Notifier<QString> {
    Q_OBJECT
public:
    QString build(state::Ref&) override { return state(); }
    void set(QString text) { setState(std::move(text)); }
};
extern const state::NotifierProvider<PosProductSearchNotifier> posProductSearchProvider;

// Whether the product browser shows the inline camera scanner in place of its list.
class PosScanningNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return state(); }
    void set(bool scanning) { setState(scanning); }
};
extern const state::NotifierProvider<PosScanningNotifier> posScanningProvider;

// The till's search over the cached catalogue without the bar's products, with the
// shop and bar locations for its stock counts; built on the thread pool whenever one
// of them changes, the previous index kept while the next is built. None until the
// catalogue has first loaded; the catalogue's error when it cannot be read.
extern const state::FutureProvider<std::shared_ptr<const TillSearchIndex>> tillSearchIndexProvider;

} // namespace ravelin
