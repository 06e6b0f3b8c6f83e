#pragma once

#include "services/shell/keep_screen_awake.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::ui {
class TabFocus;
}

namespace ravelin::pos {

class CartPanel;
class ProductBrowser;

// The shop's till: the product browser beside the cart (600 pixels wide or more,
// the cart taking the device's share of the width) or above it (narrower), a header
// row of the till's tools, and the checkout that hands the cart to the tip or payment
// page. Its state lives in shared holders, so the tab may close and open again
// without losing anything. While it exists the till's idle watch runs; while its tab
// is hidden the browser rests.
class PosNewScreen : public QWidget, private KeepScreenAwake {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 600;
    static inline const QString kGiftCardNeedsCustomer
        = QStringLiteral("Attach a customer before selling a gift card — the card is registered to them.");

    PosNewScreen(state::ProviderContainer& container, navigation::Router& router, QWidget* parent = nullptr);
    ~PosNewScreen() override;

    bool isWideLayout() const { return wide_; }
    bool isBusy() const { return busy_; }
    ProductBrowser* browser() const { return browser_; }
    // The cart beside or under the browser (the wide layout's lines and footer, or the
    // phone layout's whole cart).
    CartPanel* cartPanel() const { return cartPanel_; }
    // The wide layout's actions under the product list; none in the phone layout.
    CartPanel* actionsPanel() const { return actions_; }
    QWidget* header() const { return header_; }
    // The amber strip shown while card payments are in test mode.
    QLabel* testModeStrip() const { return testMode_; }

    // Hands the cart to the tip or payment page, or says why it cannot.
    void checkout();
    // A sale journaled by an earlier run (the program ended part-way) is finished before
    // anything else: "Finishing sale #N…", then its receipt.
    void finishJournaledSale();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    QWidget* buildHeader(bool wide);
    QWidget* buildSplitToggle(QWidget* parent);
    QToolButton* buildCustomerDisplayButton(QWidget* parent);
    void applyShare();
    void setBusy(bool busy);
    void updatePanels();
    void fitPhonePanel();
    void followTabFocus();
    void onTabFocus(bool focused);

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    bool wide_ = true;
    bool busy_ = false;
    bool tabShown_ = true;
    QLabel* testMode_ = nullptr;
    QWidget* body_ = nullptr;
    QBoxLayout* row_ = nullptr;
    QWidget* header_ = nullptr;
    ProductBrowser* browser_ = nullptr;
    CartPanel* cartPanel_ = nullptr;
    CartPanel* actions_ = nullptr;
    QList<QToolButton*> chips_;
    QPointer<ui::TabFocus> focusFrame_;
};

} // namespace ravelin::pos
