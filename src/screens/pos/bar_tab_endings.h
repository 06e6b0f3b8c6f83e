#pragma once

#include "models/bar/bar_tab_write_off.h"
#include "models/online_store/draft_order.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::pos {

// How both bar tab screens end a tab. Each action holds the tab's ending claim while it
// runs (a second action on the same tab is refused with a message, so the drinks never
// reach the till cart twice), works on the tab as the store holds it once its line
// changes have arrived, and speaks through transient messages over the context, each
// only while the context still exists.

// Copies the tab's lines into the till cart (a custom line as one custom line, a
// variant line unit by unit from its own source location, else the bar's), deletes the
// tab (a failure is said in orange; the drinks stay in the cart) and opens the till. In
// bar-tab mode, which opens no till, it says where the drinks wait. Gives whether the
// drinks went into the cart.
QCoro::Task<bool> transferTabToTill(state::ProviderContainer& container, QWidget* context, QString localId);

// Opens the tip page (tip prompt on) or else the payment page for the tab.
QCoro::Task<> takeTabPayment(
    state::ProviderContainer& container, navigation::Router& router, QWidget* context, QString localId);

// "Paid on Shopify POS?"; onConfirm runs only when confirmed.
void askToClosePaidOnPos(QWidget* context, std::function<void()> onConfirm);
// Closes the tab at £0 with its stock deducted and says so. Gives whether it closed.
QCoro::Task<bool> closeTabPaidOnPos(state::ProviderContainer& container, QWidget* context, QString localId);

// Asks the reason (the write-off dialog), then writes the tab off. Gives the record
// stored; none when cancelled or refused ("Write-off failed: …" said).
QCoro::Task<std::optional<BarTabWriteOff>> writeOffTabAsked(
    state::ProviderContainer& container, QWidget* context, DraftOrder tab);

// Deletes the tab; a failure is said. Gives whether it went.
QCoro::Task<bool> deleteBarTab(state::ProviderContainer& container, QWidget* context, QString localId);

} // namespace ravelin::pos
