/*
 * Lets the user pick the shop variant an invoice line belongs to, and asks before an existing
 * match is cleared. The result list works in two modes told apart by choosing_: while it is null
 * the rows stand for shown_, and once it is set they stand for variants_. A change of the search
 * text returns to the product mode. A pick starts link() or moves to the variant mode, and the
 * dialog accepts itself when the session's linking task has finished.
 */
#include "screens/purchasing/invoice_import/invoice_link_dialog.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_session.h"
#include "widgets/confirm_action.h"
#include "widgets/transient_message.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kLinkDialogWidth = 480;
constexpr int kLinkDialogHeight = 400;

} // namespace

// The search index is built once, from the products the session offers at this moment, so the
// dialog searches that set for as long as it is open.
InvoiceLinkDialog::InvoiceLinkDialog(InvoiceImportSession& session, qsizetype position, InvoiceLine line, QWidget* parent)
    : QDialog(parent), session_(session), position_(position), line_(std::move(line)), index_(session.linkableProducts())
{
    setObjectName(QStringLiteral("invoiceLinkDialog"));
    // Reads the member, because the parameter of nearly the same name has been moved from by now.
    setWindowTitle(QStringLiteral("Link: ") + line_.productName);
    auto* column = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    body->setFixedSize(kLinkDialogWidth, kLinkDialogHeight);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(body);
    search_->setObjectName(QStringLiteral("linkSearchField"));
    search_->setPlaceholderText(QStringLiteral("Search Shopify products\u2026"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::Text), 18),
        QLineEdit::LeadingPosition);
    content->addWidget(search_);
    results_ = new QListWidget(body);
    results_->setObjectName(QStringLiteral("linkResults"));
    content->addWidget(results_, 1);
    message_ = new QLabel(body);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    content->addWidget(message_, 1);
    column->addWidget(body);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    connect(search_, &QLineEdit::textChanged, this, &InvoiceLinkDialog::showProducts);
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(results_->row(item)); });
    // An empty field sends no textChanged of its own, so the first message is set by hand.
    showProducts(QString());
    search_->setFocus();
}

// Asks for visibility relative to the dialog, so the answer is right even before the dialog itself
// is on screen. The label keeps its old text while hidden, hence the check.
QString InvoiceLinkDialog::messageText() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

void InvoiceLinkDialog::showProducts(const QString& text)
{
    // Leaves the variant mode before the rows are replaced; otherwise pick() would read a product
    // row as a variant.
    choosing_.reset();
    results_->clear();
    shown_ = index_.search(text);
    if (text.size() < ProductLinkSearch::kShortestQuery)
        message_->setText(QStringLiteral("Type at least 2 characters"));
    else if (shown_.isEmpty())
        message_->setText(QStringLiteral("No products found"));
    for (const ProductRecord& product : shown_) {
        auto* item = new QListWidgetItem(product->title, results_);
        QFont font = item->font();
        font.setPointSize(13);
        item->setFont(font);
        // The count tells the user that a click will list variants instead of linking at once.
        if (product->variants.size() >= 2)
            item->setText(product->title + QStringLiteral("\n") + QString::number(product->variants.size())
                + QStringLiteral(" variants"));
    }
    // The list and the message share one space, and exactly one of them is visible after each
    // search.
    results_->setVisible(!shown_.isEmpty());
    message_->setVisible(shown_.isEmpty());
}

void InvoiceLinkDialog::showVariants(const ProductRecord& product)
{
    choosing_ = product;
    // Holds indexes into product->variants in the order shown, not the variants themselves. With
    // an order of 2, 0, 1, a click on row 0 picks variants.at(2).
    variants_ = linkVariantOrder(*product, line_.unitSize);
    results_->clear();
    for (const qsizetype i : variants_)
        new QListWidgetItem(product->title + QStringLiteral(" \u2014 ") + product->variants.at(i).title, results_);
}

void InvoiceLinkDialog::pick(int row)
{
    // While a link is under way further picks are ignored, so one dialog cannot start two at once.
    // A negative row means no item.
    if (linking_ || row < 0)
        return;
    if (choosing_) {
        if (row >= variants_.size())
            return;
        platform::startDetached(link(choosing_, choosing_->variants.at(variants_.at(row)).id), QStringLiteral("invoice-link"));
        return;
    }
    if (row >= shown_.size())
        return;
    const ProductRecord product = shown_.at(row);
    // A product without variants offers nothing to link to, so the click does nothing.
    if (product->variants.isEmpty())
        return;
    if (product->variants.size() == 1) {
        platform::startDetached(link(product, product->variants.first().id), QStringLiteral("invoice-link"));
        return;
    }
    showVariants(product);
}

// Takes its arguments by value: they live in the coroutine's frame and stay valid across the wait,
// whatever happens to the lists in the dialog.
QCoro::Task<> InvoiceLinkDialog::link(ProductRecord product, QString variantId)
{
    const QPointer self(this);
    linking_ = true;
    // Clears linking_ on every way out, an exception included, so that the user can pick again
    // after a failure. It goes through QPointer because the dialog may be gone by then.
    struct Done {
        QPointer<InvoiceLinkDialog> dialog;
        ~Done()
        {
            if (dialog)
                dialog->linking_ = false;
        }
    } done{self};
    // A failure leaves the dialog open and reaches the crash log.
    QCoro::Task<> linking = session_.linkLine(position_, line_, *product, variantId);
    co_await std::move(linking);
    if (self)
        accept();
}

// Returns at once, without waiting for a choice. The dialog deletes itself when closed, so a
// caller that keeps the pointer has to guard it.
InvoiceLinkDialog* showLinkDialog(InvoiceImportSession& session, qsizetype position, const InvoiceLine& line, QWidget* parent)
{
    auto* dialog = new InvoiceLinkDialog(session, position, line, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

QCoro::Task<> askToClearMatch(InvoiceImportSession& session, qsizetype position, InvoiceLine line, QWidget* parent)
{
    // The parent and the session may both be destroyed while the question is open, so each is
    // watched and checked again after the wait.
    const QPointer<QWidget> context(parent);
    const QPointer<InvoiceImportSession> alive(&session);
    const QString question = QLatin1Char('"') + line.productName
        + QStringLiteral("\" will go back to being unmatched, and the saved mapping for it will be cleared so it is not "
                         "matched this way again.\n\nYou can then link it to the correct product, or leave it out of "
                         "this import.");
    QCoro::Task<bool> asking
        = ui::askToConfirm(parent, QStringLiteral("Remove this match?"), question, QStringLiteral("Remove match"));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !context || !alive)
        co_return;
    // Only a text returned by the session is shown; without one the function ends silently.
    if (const std::optional<QString> said = session.clearMatch(position, line))
        ui::showTransientMessage(context, *said);
}

} // namespace ravelin::purchasing
