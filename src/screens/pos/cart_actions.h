#pragma once

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// The cart panel's actions. Each opens its dialog over the context (the panel) and,
// when the dialog returns, acts on the cart notifier or the parked carts; a dialog
// closed with its context changes nothing, and a message after one shows only while
// the context is still on screen.

// The customer picker; the customer chosen replaces the cart's.
void pickPosCustomer(QWidget* context, state::ProviderContainer& container);
// The discount dialog on the cart's discount: clear it, or apply the amount or share.
void openDiscountDialog(QWidget* context, state::ProviderContainer& container);
// The points dialog, while the cart has a loyalty account.
void redeemPoints(QWidget* context, state::ProviderContainer& container);
// A product of the bar, sold from the bar location.
void addBarItem(QWidget* context, state::ProviderContainer& container);
void addCustomSale(QWidget* context, state::ProviderContainer& container);
// Points the till's search at the gift-card product; adds nothing.
void addGiftCard(QWidget* context, state::ProviderContainer& container);
void redeemGiftCard(QWidget* context, state::ProviderContainer& container);
// Puts the cart aside under a label and clears the till cart.
void parkCart(QWidget* context, state::ProviderContainer& container);
// Brings a parked cart back in place of the till cart, asking first when that has lines.
void recallCart(QWidget* context, state::ProviderContainer& container);

} // namespace ravelin::pos
