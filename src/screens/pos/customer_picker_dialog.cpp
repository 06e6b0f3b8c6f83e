/*
 * Lets staff find a customer by typing, or create one, and hands the choice to a waiting
 * coroutine. The provider's customers are filtered into shown_, which the list widget mirrors row
 * for row, and this is redone on each change of the search text or the provider. A clicked row and
 * a newly created customer both go through choose() and then done(), which announces the result.
 * The destructor announces too, so the coroutine is resumed even if the dialog is destroyed while
 * open.
 */
#include "screens/pos/customer_picker_dialog.h"

#include "design/widgets/material_icon.h"
#include "providers/orders/customers_provider.h"
#include "screens/pos/customer_search.h"
#include "screens/pos/new_customer_dialog.h"
#include "screens/pos/till_dialog_parts.h"
#include "state/provider_container.h"
#include "widgets/progress_ring.h"
#include "widgets/centred_column.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <coroutine>

namespace ravelin::pos {

namespace {

// Holds the second line of a row; sizeHint() and paint() both treat an empty string as a row with
// one line.
constexpr int kSubtitleRole = Qt::UserRole + 1;

// A row: the person icon, the display name and under it the e-mail and phone, all
// drawn as plain text.
class CustomerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Adds 8 pixels above and below the text and 2 between lines: with a font height of 16, a row
    // is 32 high without a subtitle and 50 with one. paint() uses the same figures, so change them
    // together.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int lines = index.data(kSubtitleRole).toString().isEmpty() ? 1 : 2;
        return {option.rect.width(), 16 + lines * option.fontMetrics.height() + (lines - 1) * 2};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With text and icon removed, the style draws only the row's background and selection;
        // otherwise they would appear twice, once from the style and once from the drawing below.
        background.text.clear();
        background.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);

        const QRect area = option.rect.adjusted(12, 8, -12, -8);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(painter, QRect(area.left(), option.rect.center().y() - 12, 24, 24));
        // Leaves room for the 24-pixel icon and a 12-pixel gap.
        QRect text = area.adjusted(36, 0, 0, 0);
        const int line = option.fontMetrics.height();
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        const QString subtitle = index.data(kSubtitleRole).toString();
        if (!subtitle.isEmpty()) {
            QColor faded = option.palette.color(QPalette::Text);
            faded.setAlphaF(0.6);
            painter->setPen(faded);
            painter->drawText(QRect(text.left(), text.top() + line + 2, text.width(), line),
                Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(subtitle, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }
};

// Waits for the picker's one closedWith, and resumes from the event loop so that a
// picker destroyed with its parent never runs the caller inside that destruction.
struct PickerClosed {
    CustomerPickerDialog* dialog;
    std::optional<ShopifyCustomer> result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The lambda writes into this awaiter, so the awaiter must outlive the wait;
        // showCustomerPicker() keeps it as a local in the suspended coroutine.
        QObject::connect(dialog, &CustomerPickerDialog::closedWith, [this, waiting](const std::optional<ShopifyCustomer>& c) {
            result = c;
            QMetaObject::invokeMethod(qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    std::optional<ShopifyCustomer> await_resume() { return std::move(result); }
};

} // namespace

CustomerPickerDialog::CustomerPickerDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("customerPickerDialog"));
    setWindowTitle(QStringLiteral("Customer"));
    setMaximumSize(420, 520);
    resize(420, 520);
    const QColor ink = palette().color(QPalette::WindowText);
    auto* column = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("customerSearch"));
    search_->setPlaceholderText(QStringLiteral("Search name, email or phone…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), ink, 20), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    new_ = new QPushButton(ui::materialIcon(QStringLiteral("person_add"), palette().color(QPalette::ButtonText), 20),
        QStringLiteral("New"), this);
    new_->setObjectName(QStringLiteral("newCustomerButton"));
    // Stops Return in the search field from pressing New, as a dialog would otherwise do with an
    // auto-default button.
    new_->setAutoDefault(false);
    top->addWidget(search_, 1);
    top->addWidget(new_);
    column->addLayout(top);

    middle_ = new QStackedWidget(this);
    // The order of adding pages matters: 0 is the spinner, 1 the "No customers found" label and 2
    // the list. state() and refresh() rely on these indexes.
    middle_->addWidget(ui::centredColumn({new ui::ProgressRing(32, palette().color(QPalette::Highlight), this)}, middle_));
    auto* none = new QLabel(QStringLiteral("No customers found"), this);
    none->setObjectName(QStringLiteral("noCustomers"));
    none->setTextFormat(Qt::PlainText);
    middle_->addWidget(ui::centredColumn({none}, middle_));
    list_ = new QListWidget(middle_);
    list_->setObjectName(QStringLiteral("customerList"));
    list_->setItemDelegate(new CustomerRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Rows differ in height, depending on whether they have a subtitle.
    list_->setUniformItemSizes(false);
    middle_->addWidget(list_);
    column->addWidget(middle_, 1);
    cancel_ = addCancelRow(column, this);

    connect(search_, &QLineEdit::textChanged, this, &CustomerPickerDialog::refresh);
    connect(new_, &QPushButton::clicked, this, &CustomerPickerDialog::openNewCustomer);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        // The row number is an index into shown_, which holds because refresh() fills both in the
        // same order.
        if (row >= 0 && row < shown_.size())
            choose(shown_[row]);
    });
    watch_ = container_.listen(customersProvider, [this](const auto&, const auto&) { refresh(); }, false, this);
    refresh();
    search_->setFocus();
}

// Does nothing after a normal close, as done() has already announced. If the picker is destroyed
// while still open, chosen_ is empty and the waiting caller gets no customer.
CustomerPickerDialog::~CustomerPickerDialog() { announce(); }

QString CustomerPickerDialog::state() const
{
    switch (middle_->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("empty");
    default:
        return QStringLiteral("list");
    }
}

// Rebuilds the rows from scratch. Both shown_ and the list are emptied before the loading check,
// so no old row can be picked while the spinner is up.
void CustomerPickerDialog::refresh()
{
    const state::AsyncValue<QList<ShopifyCustomer>>& customers = container_.read(customersProvider);
    shown_.clear();
    list_->clear();
    if (customers.isLoading()) {
        middle_->setCurrentIndex(0);
        return;
    }
    const QString search = search_->text();
    if (!customers.hasError()) {
        for (const ShopifyCustomer& customer : customers.valueOr({})) {
            if (customerMatchesSearch(customer, search))
                shown_.append(customer);
        }
    }
    const QIcon person = ui::materialIcon(QStringLiteral("person"), palette().color(QPalette::Text), 24);
    for (const ShopifyCustomer& customer : shown_) {
        // Passing list_ to the constructor appends the item, which keeps item n in step with
        // shown_[n].
        auto* item = new QListWidgetItem(person, customer.displayName, list_);
        item->setData(kSubtitleRole, customerSubtitle(customer));
    }
    middle_->setCurrentIndex(shown_.isEmpty() ? 1 : 2);
}

void CustomerPickerDialog::choose(const ShopifyCustomer& customer)
{
    // Copied before accept(), because done() announces chosen_ before accept() returns.
    chosen_ = customer;
    accept();
}

void CustomerPickerDialog::openNewCustomer()
{
    // Allows one new-customer dialog at a time; the finished handler clears the pointer so that it
    // can be opened again.
    if (newCustomer_)
        return;
    auto* dialog = new NewCustomerDialog(container_, search_->text(), this);
    newCustomer_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // Takes a copy, since the dialog deletes itself once closed.
        const std::optional<ShopifyCustomer> created = dialog->created();
        newCustomer_ = nullptr;
        if (result != QDialog::Accepted || !created)
            return;
        // Invalidated first so that the list can take in the new customer. A refresh() set off by
        // this empties shown_, but created is a separate copy and remains valid for choose().
        container_.invalidate(customersProvider);
        choose(*created);
    });
    dialog->open();
}

// Accepting, cancelling and closing the window all arrive here. Any result but Accepted drops the
// choice. The base class hides the dialog before the announcement, and delete-on-close only
// schedules the deletion, so announce() can still use this object.
void CustomerPickerDialog::done(int result)
{
    if (result != QDialog::Accepted)
        chosen_.reset();
    QDialog::done(result);
    announce();
}

void CustomerPickerDialog::announce()
{
    if (announced_)
        return;
    // Set before the signal so that closedWith goes out once, whichever of done() and the
    // destructor comes first; a second one would resume a coroutine that has already moved on.
    announced_ = true;
    emit closedWith(chosen_);
}

QCoro::Task<std::optional<ShopifyCustomer>> showCustomerPicker(state::ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new CustomerPickerDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    PickerClosed closed{dialog, std::nullopt};
    // open() returns at once instead of blocking, so the co_await below connects to closedWith
    // before the user can close the dialog. An empty result means that no customer was chosen.
    dialog->open();
    co_return co_await closed;
}

} // namespace ravelin::pos
