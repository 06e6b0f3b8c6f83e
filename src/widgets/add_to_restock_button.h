#pragma once

#include "models/restock_origin.h"

#include <QString>
#include <QWidget>

#include <memory>

class QToolButton;

namespace ravelin {
class RestockListToggle;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {

// The one-tap way to put a shop variant on the supplier restock list, and to take it
// off again. It follows the list of the container its window carries, through the
// area that keeps the list (RestockListToggle in the registry's services), so every
// button of a variant changes at once when the variant is added or removed on any
// device. It takes no room while the variant is neither on the list nor in the cached
// catalogue, and without a container or a list.
//
// The quantity is passed on with an add as the units sold (0 or less: none); quiet is
// the till's mode, a larger tap target and no message after an add; the display title
// names the product in the message.
class AddToRestockButton : public QWidget {
    Q_OBJECT
public:
    AddToRestockButton(QString variantId, RestockSource source, RestockReason reason, qint64 quantity, bool quiet,
        QString displayTitle, QWidget* parent = nullptr);
    ~AddToRestockButton() override;

    const QString& variantId() const { return variantId_; }
    RestockSource source() const { return source_; }
    RestockReason reason() const { return reason_; }
    bool quiet() const { return quiet_; }
    qint64 quantity() const { return quantity_; }
    const QString& displayTitle() const { return displayTitle_; }

    QToolButton* button() const { return button_; }
    // Whether the variant was on the list when the button was last drawn.
    bool shownOnList() const { return onList_; }
    // Follows the list of this container from now on (the window's is found by itself).
    void attach(state::ProviderContainer& container);

    // A tap: takes the variant off the list when it is on it, else puts it on and,
    // unless quiet, says what was added.
    void toggle();

protected:
    bool event(QEvent* event) override;

private:
    void attachToWindow();
    void showLook(bool onList, bool restockable);

    QString variantId_;
    RestockSource source_;
    RestockReason reason_;
    qint64 quantity_;
    bool quiet_;
    QString displayTitle_;
    QToolButton* button_ = nullptr;
    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<const RestockListToggle> toggle_;
    bool onList_ = false;
};

} // namespace ravelin::ui
