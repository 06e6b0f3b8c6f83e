#pragma once

#include "models/pos_payment.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace ravelin::navigation {
class Router;
}

namespace ravelin::pos {

// The page the tip and payment routes show until taking payment is built: the sale's
// hand-off record as its amounts, and a way back to the till. A route opened without
// a record says so.
class SaleHandOffPage : public QWidget {
    Q_OBJECT
public:
    SaleHandOffPage(const QString& title, std::optional<PosPaymentArgs> args, navigation::Router& router,
        QWidget* parent = nullptr);

    const std::optional<PosPaymentArgs>& args() const { return args_; }
    QPushButton* backButton() const { return back_; }

private:
    std::optional<PosPaymentArgs> args_;
    QPushButton* back_ = nullptr;
};

} // namespace ravelin::pos
