/*
 * Lays out one customer's details once in the constructor; afterwards the widgets are only shown,
 * hidden, enabled or relabelled. Deletion passes through two flags: the first press of the delete
 * button sets confirming_, the second starts doDelete(), which holds deleting_ while the provider
 * call is pending. The close button takes back the confirming step before it will reject the
 * dialog. Success ends in accept(), while a failure gives the buttons back with the confirming
 * step still in force.
 */
#include "screens/customers/customer_detail_dialog.h"

#include "design/widgets/theme.h"
#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/orders/customers_provider.h"
#include "screens/customers/customer_list_model.h"
#include "state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::customers {

namespace {

const QColor kDetailAmber(0xFF, 0x8F, 0x00);
constexpr int kLabelWidth = 110;

} // namespace

// Rows for missing or empty values are left out; the order count, spend and creation date appear
// in every case. warning_ stays null without reasons and delete_ stays null for a customer with
// orders, so code using either must test it first.
CustomerDetailDialog::CustomerDetailDialog(
    state::ProviderContainer& container, ShopifyCustomer customer, QStringList reasons, QWidget* parent)
    : QDialog(parent), container_(container), customer_(std::move(customer))
{
    setObjectName(QStringLiteral("customerDetail"));
    setWindowTitle(customer_.displayName);
    auto* column = new QVBoxLayout(this);
    QLabel* title = ui::boldPlainLabel(customer_.displayName, this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    title->setFont(big);
    column->addWidget(title);

    auto* grid = new QGridLayout;
    // Returns the value's own layout so that a caller can put a further widget beside the text, as
    // the e-mail row does with its copy button.
    const auto addRow = [&](const QString& label, const QString& value) -> QHBoxLayout* {
        // An empty QGridLayout already counts one row, so the first pair lands in row 1 and each
        // later one in the next free row.
        const int row = grid->rowCount();
        QLabel* name = ui::boldPlainLabel(label, this);
        name->setFixedWidth(kLabelWidth);
        name->setWordWrap(false);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        auto* line = new QHBoxLayout;
        line->addWidget(ui::plainLabel(value, this), 1);
        grid->addLayout(line, row, 1);
        return line;
    };
    if (customer_.email && !customer_.email->isEmpty()) {
        QHBoxLayout* line = addRow(QStringLiteral("Email"), *customer_.email);
        auto* copy = new QToolButton(this);
        copy->setObjectName(QStringLiteral("copyEmail"));
        copy->setIcon(ui::materialIcon(QStringLiteral("content_copy"), palette().color(QPalette::WindowText), 18));
        copy->setToolTip(QStringLiteral("Copy email"));
        copy->setAutoRaise(true);
        // The e-mail can be dereferenced without a test because this button is made only when
        // there is one, and customer_ is not changed after construction.
        connect(copy, &QToolButton::clicked, this, [this] {
            QGuiApplication::clipboard()->setText(*customer_.email);
            ui::showTransientMessage(this, QStringLiteral("Email address copied"), ui::MessageTone::Normal, 2000);
        });
        line->addWidget(copy);
    }
    if (customer_.phone && !customer_.phone->isEmpty())
        addRow(QStringLiteral("Phone"), *customer_.phone);
    if (customer_.defaultAddress)
        addRow(QStringLiteral("Address"), *customer_.defaultAddress);
    addRow(QStringLiteral("Orders"), QString::number(customer_.numberOfOrders));
    addRow(QStringLiteral("Total spent"), customer_.currencyCode + u' ' + customer_.amountSpent);
    addRow(QStringLiteral("Customer since"), customerDate(customer_.createdAt));
    if (customer_.lastOrderAt)
        addRow(QStringLiteral("Last order"), customerDate(*customer_.lastOrderAt));
    if (!customer_.tags.isEmpty())
        addRow(QStringLiteral("Tags"), customer_.tags.join(QStringLiteral(", ")));
    column->addLayout(grid);

    if (!reasons.isEmpty()) {
        auto* line = new QHBoxLayout;
        auto* icon = new QLabel(this);
        icon->setPixmap(ui::materialPixmap(QStringLiteral("warning_amber"), 18, kDetailAmber));
        line->addWidget(icon, 0, Qt::AlignTop);
        warning_ = ui::plainLabel(QStringLiteral("Suspicious account: ") + reasons.join(QStringLiteral("; ")), this);
        warning_->setObjectName(QStringLiteral("suspiciousWarning"));
        warning_->setStyleSheet(QStringLiteral("color: %1;").arg(kDetailAmber.name()));
        line->addWidget(warning_, 1);
        column->addLayout(line);
    }

    const QString red = design::errorTextStyle(palette());
    confirm_ = ui::plainLabel(
        QStringLiteral("Permanently delete ") + customer_.displayName + QStringLiteral("? This cannot be undone."), this);
    confirm_->setStyleSheet(red);
    confirm_->hide();
    column->addWidget(confirm_);
    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("deleteError"));
    error_->setStyleSheet(red);
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    progress_ = new QProgressBar(this);
    // A range of 0 to 0 turns the bar into a busy indicator; a single deletion has no steps to
    // count.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(60);
    progress_->hide();
    buttons->addWidget(progress_);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    connect(close_, &QPushButton::clicked, this, [this] {
        // While confirming, this button reads "Cancel" and only steps back, so it takes a second
        // press to close the dialog.
        if (confirming_)
            setConfirming(false);
        else
            reject();
    });
    buttons->addWidget(close_);
    // The same condition as the list model's DeletableRole; the two have to agree, or the list and
    // the dialog would offer deletion for different customers.
    if (customer_.numberOfOrders == 0) {
        delete_ = new QPushButton(QStringLiteral("Delete"), this);
        delete_->setObjectName(QStringLiteral("deleteCustomer"));
        delete_->setStyleSheet(red);
        connect(delete_, &QPushButton::clicked, this, [this] {
            if (!confirming_)
                setConfirming(true);
            else
                platform::startDetached(doDelete(), QStringLiteral("customer-delete"));
        });
        buttons->addWidget(delete_);
    }
    column->addLayout(buttons);
}

// Keeps the flag, the question and both button texts in step. Going back also drops the last
// failure, so the next attempt starts without an old message.
void CustomerDetailDialog::setConfirming(bool confirming)
{
    confirming_ = confirming;
    confirm_->setVisible(confirming);
    close_->setText(confirming ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    if (delete_)
        delete_->setText(confirming ? QStringLiteral("Confirm Delete") : QStringLiteral("Delete"));
    if (!confirming) {
        error_->clear();
        error_->hide();
    }
}

// Disabling the close button keeps "Cancel" from undoing the confirming step while a deletion is
// already on its way.
void CustomerDetailDialog::setDeleting(bool deleting)
{
    deleting_ = deleting;
    progress_->setVisible(deleting);
    close_->setEnabled(!deleting);
    if (delete_)
        delete_->setEnabled(!deleting);
}

QCoro::Task<> CustomerDetailDialog::doDelete()
{
    if (deleting_)
        co_return;
    // The dialog can be destroyed while the call is pending, for instance by Escape when it
    // deletes itself on close. The pointer lives in the coroutine's frame, so it can still be
    // asked after the await.
    const QPointer<CustomerDetailDialog> self(this);
    setDeleting(true);
    error_->clear();
    error_->hide();
    QString failure;
    try {
        co_await container_.notifier(customersProvider).deleteCustomer(customer_.id);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // This test comes before any use of a member, on the success path as well as the failure path.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        accept();
        co_return;
    }
    // confirming_ is left true, so the button still reads "Confirm Delete" and one more press
    // tries again.
    setDeleting(false);
    error_->setText(failure);
    error_->show();
}

} // namespace ravelin::customers
