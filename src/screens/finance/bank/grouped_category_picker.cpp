/*
 * Draws the category picker anew from the direction, the selection it holds and the
 * custom-category list as read at that moment. A tap does not change selection_ by itself; it
 * hands the row's selection to the owner, whose call to setSelection leads back to redraw. What
 * the user folded outlives a redraw, kept by title in opened_. Headers and rows are replaced whole
 * each time, so the pointers in headers_ and rows_ hold only until the next redraw.
 */
#include "screens/finance/bank/grouped_category_picker.h"

#include "platform/detached_task.h"
#include "providers/payables/bank_providers.h"
#include "screens/finance/bank/add_custom_category_dialog.h"
#include "state/provider_container.h"
#include "widgets/literal_text.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ravelin::payables {

GroupedCategoryPicker::GroupedCategoryPicker(state::ProviderContainer& container, CategorySelection selection,
    std::optional<MoneyDirection> direction, Change onChange, QWidget* parent)
    : QWidget(parent), container_(container), selection_(std::move(selection)), direction_(direction), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("groupedCategoryPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rowsHolder_ = new QWidget(this);
    body_ = new QVBoxLayout(rowsHolder_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(2);
    column->addWidget(rowsHolder_);
    addCategory_ = new QPushButton(QStringLiteral("Add category\u2026"), this);
    addCategory_->setObjectName(QStringLiteral("addCategoryRow"));
    addCategory_->setFlat(true);
    addCategory_->setAutoDefault(false);
    column->addWidget(addCategory_, 0, Qt::AlignLeft);
    connect(addCategory_, &QPushButton::clicked, this,
        [this] { platform::startDetached(addCategory(), QStringLiteral("category picker add")); });
    ui::follow(this, container_, bankCustomCategoriesProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

void GroupedCategoryPicker::setSelection(const CategorySelection& selection)
{
    selection_ = selection;
    redraw();
}

void GroupedCategoryPicker::redraw()
{
    sections_ = categorySections(direction_, container_.read(bankCustomCategoriesProvider));
    // The rows go once the event that may have come from one of them (a tap whose
    // change the owner gives back at once) has been handled.
    while (QLayoutItem* item = body_->takeAt(0)) {
        // deleteLater leaves the widget alive until control is back in the event loop, so it is
        // hidden first; otherwise old rows would stay visible among the new ones. takeAt hands
        // over the layout item as well, which is why that is deleted separately.
        if (QWidget* gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete item;
    }
    headers_.clear();
    rows_.clear();
    for (const CategorySection& section : std::as_const(sections_)) {
        const QString key = memoryKey(section.title);
        // A section's first state is decided once: with money out and an Income category selected,
        // Income starts open, otherwise folded. Later redraws find the key and keep its value, so
        // a new selection inside a folded section does not open it.
        if (section.collapsible && !opened_.contains(key))
            opened_.insert(key, holds(section, selection_));
        const bool open = !section.collapsible || opened_.value(key);
        if (section.collapsible) {
            auto* divider = new QFrame(rowsHolder_);
            divider->setFrameShape(QFrame::HLine);
            body_->addWidget(divider);
        }
        auto* header = new QPushButton(section.title.toUpper(), rowsHolder_);
        header->setObjectName(QStringLiteral("categorySection"));
        header->setFlat(true);
        header->setAutoDefault(false);
        header->setEnabled(section.collapsible);
        header->setStyleSheet(QStringLiteral("text-align: left; font-weight: 600;"));
        body_->addWidget(header);
        headers_.append(header);
        if (section.collapsible) {
            const QString title = section.title;
            connect(header, &QPushButton::clicked, this, [this, title] { toggleSection(title); });
        }
        if (!open)
            continue;
        for (const CategoryRow& row : section.rows) {
            auto* radio = new QRadioButton(ui::literalText(row.label), rowsHolder_);
            // With exclusivity off, a click on a marked row unchecks it for the moment; the queued
            // redraw below sets the mark again from selection_.
            radio->setAutoExclusive(false);
            const bool marked = marks(selection_, row);
            radio->setChecked(marked);
            if (marked)
                radio->setStyleSheet(QStringLiteral("color: palette(highlight); font-weight: 600;"));
            const CategorySelection chosen = row.selection;
            connect(radio, &QRadioButton::clicked, this, [this, chosen] {
                if (onChange_)
                    onChange_(chosen);
                // The owner gives the selection back; until then the rows show the one held.
                QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
            });
            body_->addWidget(radio);
            rows_.append(radio);
        }
    }
}

QStringList GroupedCategoryPicker::headers() const
{
    QStringList texts;
    for (const QPushButton* header : headers_)
        texts << header->text();
    return texts;
}

QStringList GroupedCategoryPicker::shownRows() const
{
    QStringList texts;
    for (const QRadioButton* row : rows_)
        texts << ui::shownText(row->text());
    return texts;
}

QStringList GroupedCategoryPicker::markedRows() const
{
    QStringList texts;
    for (const QRadioButton* row : rows_) {
        if (row->isChecked())
            texts << ui::shownText(row->text());
    }
    return texts;
}

// A title without an entry in opened_ reads as closed, even a fixed section whose rows are shown.
bool GroupedCategoryPicker::isOpen(const QString& title) const { return opened_.value(memoryKey(title)); }

void GroupedCategoryPicker::toggleSection(const QString& title)
{
    const QString key = memoryKey(title);
    opened_.insert(key, !opened_.value(key));
    redraw();
}

void GroupedCategoryPicker::tapRow(const QString& label)
{
    for (QRadioButton* row : std::as_const(rows_)) {
        if (ui::shownText(row->text()) == label) {
            // Returning right after the click matters: an owner that calls setSelection in its
            // callback makes redraw clear rows_, the list this loop walks. Rows of a folded
            // section do not exist, so their labels find nothing.
            row->click();
            return;
        }
    }
}

QCoro::Task<> GroupedCategoryPicker::addCategory()
{
    // The picker can be destroyed while the dialog is open, so self is tested after the await
    // before a member is touched. An empty result leaves the selection alone.
    QPointer self(this);
    const std::optional<BankCustomCategory> saved = co_await AddCustomCategoryDialog::ask(container_, std::nullopt, this);
    if (!self || !saved)
        co_return;
    // A custom category travels as BankCategory::other plus its id: one saved with id "c7" is
    // passed on as {other, "c7"}.
    if (self->onChange_)
        self->onChange_({BankCategory::other, saved->id});
}

} // namespace ravelin::payables
