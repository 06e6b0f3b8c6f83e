#pragma once

#include <QFrame>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// The invoice a ledger line is matched to, as the categorising dialog shows it: its
// number (else its supplier), supplier and amount, red with " · OVERDUE" when overdue,
// and "View", which runs the host's action. A link to an invoice the list does not hold
// is stale: "Clear" removes the line's matched invoice (nothing else) and then closes the
// host dialog if it is still open.
class LinkedInvoiceCard : public QFrame {
    Q_OBJECT
public:
    LinkedInvoiceCard(state::ProviderContainer& container, QString lineId, QString invoiceId, std::function<void()> view,
        QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* detail() const { return detail_; }
    QPushButton* actionButton() const { return action_; }
    bool stale() const { return stale_; }

private:
    void redraw();
    QCoro::Task<> clearLink();

    state::ProviderContainer& container_;
    QString lineId_;
    QString invoiceId_;
    std::function<void()> view_;
    bool stale_ = false;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* action_ = nullptr;
};

} // namespace ravelin::payables
