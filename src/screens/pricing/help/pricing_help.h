#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::pricing {

// The help of the mark-up calculator, opened over its context without waiting.
QList<HelpSection> markupHelp();
void showMarkupHelp(QWidget* context);

// The help of the pricing screen, "Pricing".
QList<HelpSection> pricingHelp();
void showPricingHelp(QWidget* context);

// The help of the price labels screen, "Price Labels".
QList<HelpSection> priceLabelsHelp();
void showPriceLabelsHelp(QWidget* context);

} // namespace ravelin::pricing
