/*
 * Builds the controls that set the sales report's range, grouping and filters, with the dialogs
 * for ticking values and picking dates. The bar keeps no filter state of its own: a press or an
 * edit writes a changed copy of the shared filter to its provider, and the follow callbacks bring
 * the new value back to showFilter, which sets the controls from it. This does not loop, because
 * the writes hang on clicked, idClicked and textEdited, which setting a control from code does not
 * emit.
 */
#include "screens/finance/sales/sales_report_filter_bar.h"

#include "design/widgets/material_icon.h"
#include "providers/device_providers.h"
#include "providers/sales/sales_report_providers.h"
#include "state/provider_container.h"
#include "utils/sales/sales_report_texts.h"
#include "widgets/dialog_title.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

const QDate kEarliestReportDay(2020, 1, 1);

QIcon chipIcon(const QString& name, const QWidget* widget)
{
    return ui::materialIcon(name, widget->palette().color(QPalette::ButtonText), 18);
}

QPushButton* filterChip(const QString& text, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(true);
    return chip;
}

} // namespace

// Only options get a box, so a selected value missing from them cannot come back from selection():
// with options A and B, and B and X selected, Apply gives just B.
SalesMultiSelectDialog::SalesMultiSelectDialog(
    const QString& title, const QStringList& options, const QStringList& selected, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("salesMultiSelectDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::dialogTitle(title, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(kWidth);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setSpacing(0);
    for (const QString& option : options) {
        // A check box shows its text plainly.
        auto* box = new QCheckBox(option, list);
        box->setChecked(selected.contains(option));
        rows->addWidget(box);
        boxes_.append(box);
    }
    rows->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(this);
    none_ = buttons->addButton(QStringLiteral("None"), QDialogButtonBox::ResetRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    apply_ = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    connect(none_, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : boxes_)
            box->setChecked(false);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QStringList SalesMultiSelectDialog::selection() const
{
    QStringList chosen;
    for (const QCheckBox* box : boxes_) {
        if (box->isChecked())
            chosen.append(box->text());
    }
    return chosen;
}

SalesMultiSelectChip::SalesMultiSelectChip(const QString& icon, const QString& title, QWidget* parent)
    : QPushButton(title, parent), title_(title)
{
    setIcon(chipIcon(icon, this));
    setCheckable(true);
    setEnabled(false);
    connect(this, &QPushButton::clicked, this, [this] {
        // The click has already flipped the check mark, so it is put back to match the applied
        // selection. With two values chosen the chip goes unchecked on the press and is checked
        // again here, and it stays so if the dialog is cancelled.
        setChecked(!selected_.isEmpty());
        auto* dialog = new SalesMultiSelectDialog(title_, options_, selected_, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The deletion on close is deferred to the event loop, so the dialog can still be read
        // here. With the chip as context, nothing runs once the chip is gone.
        connect(dialog, &QDialog::accepted, this, [this, dialog] {
            if (onChange)
                onChange(dialog->selection());
        });
        dialog->open();
    });
}

// Shows the state without calling onChange. The count comes from the selection and the enabling
// from the options, so two chosen vendors with no options loaded read "Vendor (2)", checked but
// not pressable.
void SalesMultiSelectChip::setValues(const QStringList& options, const QStringList& selected)
{
    options_ = options;
    selected_ = selected;
    setText(selected.isEmpty() ? title_ : title_ + QStringLiteral(" (%1)").arg(selected.size()));
    setChecked(!selected.isEmpty());
    setEnabled(!options.isEmpty());
}

// Both fields run from the earliest day to today, and setDateRange moves a day outside those
// limits to the nearest one: a range ending on the 31st, opened on the 12th of that month, starts
// with the 12th as its last day.
SalesRangeDialog::SalesRangeDialog(const DateRange& shown, const QDate& today, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("salesRangeDialog"));
    setWindowTitle(QStringLiteral("Sales report dates"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [&](const QDate& day) {
        auto* field = new QDateEdit(day, this);
        field->setCalendarPopup(true);
        field->setDisplayFormat(QStringLiteral("d MMM yyyy"));
        field->setDateRange(kEarliestReportDay, today);
        return field;
    };
    first_ = edit(shown.first);
    last_ = edit(shown.last);
    form->addRow(QStringLiteral("From"), first_);
    form->addRow(QStringLiteral("To"), last_);
    layout->addLayout(form);
    // The last day is never before the first.
    connect(first_, &QDateEdit::dateChanged, this, [this](const QDate& day) { last_->setMinimumDate(day); });
    // dateChanged reports only later edits, so the starting limit is set by hand. Raising the
    // minimum also pulls the last day along: with 1 to 3 May shown, moving the first day to 10 May
    // makes the last 10 May too.
    last_->setMinimumDate(first_->date());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

DateRange SalesRangeDialog::range() const { return {first_->date(), last_->date()}; }

SalesFilterBar::SalesFilterBar(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("salesFilterBar"));
    auto* layout = new QVBoxLayout(this);

    auto* first = new QHBoxLayout;
    rangeChip_ = new QPushButton(chipIcon(QStringLiteral("date_range"), this), QString(), this);
    rangeChip_->setObjectName(QStringLiteral("salesRangeChip"));
    connect(rangeChip_, &QPushButton::clicked, this, &SalesFilterBar::pickRange);
    first->addWidget(rangeChip_);
    backToPeriod_ = new QToolButton(this);
    backToPeriod_->setIcon(chipIcon(QStringLiteral("close"), this));
    backToPeriod_->setToolTip(QStringLiteral("Back to the period chips"));
    connect(backToPeriod_, &QToolButton::clicked, this,
        [this] { container_.notifier(salesReportCustomRangeProvider).set(std::nullopt); });
    first->addWidget(backToPeriod_);
    first->addStretch();
    // The group is exclusive, so one segment at a time is checked. The loop index is the button's
    // id, which is cast to SalesGrouping on a click and compared with it in showFilter, so the
    // segments must stand in the enum's order.
    auto* groupings = new QButtonGroup(this);
    const char* const segments[] = {"Daily", "Weekly", "Monthly"};
    for (int i = 0; i < 3; ++i) {
        auto* segment = filterChip(QString::fromLatin1(segments[i]), this);
        groupings->addButton(segment, i);
        first->addWidget(segment);
        grouping_.append(segment);
    }
    connect(groupings, &QButtonGroup::idClicked, this,
        [this](int id) { change({.grouping = static_cast<SalesGrouping>(id)}); });
    clear_ = new QPushButton(chipIcon(QStringLiteral("filter_alt_off"), this), QString(), this);
    clear_->setFlat(true);
    // Starts from a default filter and carries over only the grouping, so clearing the filters
    // leaves the report daily, weekly or monthly as it was.
    connect(clear_, &QPushButton::clicked, this, [this] {
        const SalesReportFilter now = container_.read(salesReportFilterProvider);
        container_.notifier(salesReportFilterProvider).set(SalesReportFilter().copyWith({.grouping = now.grouping}));
    });
    first->addWidget(clear_);
    layout->addLayout(first);

    auto* second = new QWidget(this);
    auto* flow = new ui::FlowLayout(second, 6);
    search_ = new QLineEdit(second);
    search_->setObjectName(QStringLiteral("salesReportSearch"));
    search_->setFixedWidth(220);
    search_->setPlaceholderText(QStringLiteral("Product or SKU"));
    search_->addAction(chipIcon(QStringLiteral("search"), this), QLineEdit::LeadingPosition);
    // textEdited fires for typing but not for setText, so the text showFilter puts in is not
    // written back. An emptied field is sent as an empty optional, not as an empty string.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        change({.search = text.isEmpty() ? std::optional<QString>() : std::optional<QString>(text)});
    });
    flow->addWidget(search_);
    // showFilter casts a chip's place in streams_ to RevenueStream, so this order must match the
    // enum's values.
    for (const RevenueStream stream : {RevenueStream::shop, RevenueStream::bar, RevenueStream::online}) {
        QPushButton* chip = filterChip(revenueStreamLabel(stream), second);
        connect(chip, &QPushButton::clicked, this, [this, stream](bool on) {
            QList<RevenueStream> streams = container_.read(salesReportFilterProvider).streams;
            // Removing first keeps a stream from being listed twice, and a newly ticked one goes
            // to the end: shop and bar, with bar unticked and online ticked, become shop and
            // online.
            streams.removeAll(stream);
            if (on)
                streams.append(stream);
            change({.streams = streams});
        });
        flow->addWidget(chip);
        streams_.append(chip);
    }
    people_ = new SalesMultiSelectChip(QStringLiteral("person"), QStringLiteral("Salesperson"), second);
    people_->onChange = [this](QStringList values) { change({.salespeople = std::move(values)}); };
    categories_ = new SalesMultiSelectChip(QStringLiteral("category"), QStringLiteral("Category"), second);
    categories_->onChange = [this](QStringList values) { change({.productTypes = std::move(values)}); };
    vendors_ = new SalesMultiSelectChip(QStringLiteral("storefront"), QStringLiteral("Vendor"), second);
    vendors_->onChange = [this](QStringList values) { change({.vendors = std::move(values)}); };
    for (QWidget* chip : {static_cast<QWidget*>(people_), static_cast<QWidget*>(categories_), static_cast<QWidget*>(vendors_)})
        flow->addWidget(chip);
    fulfilled_ = filterChip(QStringLiteral("Fulfilled only"), second);
    // This chip sends true or an empty optional, never false, and showFilter shows both an empty
    // value and false as unticked.
    connect(fulfilled_, &QPushButton::clicked, this, [this](bool on) {
        change({.fulfilledOnly = on ? std::optional<bool>(true) : std::optional<bool>()});
    });
    flow->addWidget(fulfilled_);
    refunded_ = filterChip(QStringLiteral("Exclude refunded"), second);
    connect(refunded_, &QPushButton::clicked, this, [this](bool on) { change({.excludeRefunded = on}); });
    flow->addWidget(refunded_);
    layout->addWidget(second);

    // The label and the close button depend on both the effective range and the custom choice,
    // which are separate providers. Each of the two callbacks reads the other value afresh, so a
    // change in one alone is shown in full.
    ui::follow(this, container_, salesReportRangeProvider, [this](const DateRange& range) {
        const bool custom = container_.read(salesReportCustomRangeProvider).has_value();
        rangeChip_->setText(reportRangeText(range) + (custom ? QStringLiteral(" (custom)") : QString()));
        backToPeriod_->setVisible(custom);
    });
    ui::follow(this, container_, salesReportCustomRangeProvider, [this](const std::optional<DateRange>& custom) {
        backToPeriod_->setVisible(custom.has_value());
        rangeChip_->setText(reportRangeText(container_.read(salesReportRangeProvider)) + (custom ? QStringLiteral(" (custom)") : QString()));
    });
    ui::follow(this, container_, salesReportFilterProvider, [this](const SalesReportFilter& filter) { showFilter(filter); });
    ui::follow(this, container_, salesFilterOptionsProvider, [this](const state::AsyncValue<SalesFilterOptions>&) {
        showFilter(container_.read(salesReportFilterProvider));
    });
}

void SalesFilterBar::change(const SalesReportFilterChange& change)
{
    const SalesReportFilter now = container_.read(salesReportFilterProvider);
    container_.notifier(salesReportFilterProvider).set(now.copyWith(change));
}

void SalesFilterBar::showFilter(const SalesReportFilter& filter)
{
    for (int i = 0; i < grouping_.size(); ++i)
        grouping_[i]->setChecked(i == int(filter.grouping));
    clear_->setVisible(filter.isActive());
    clear_->setText(QStringLiteral("Clear ") + QString::number(filter.activeCount()));
    const QString search = filter.search.value_or(QString());
    // setText would move the cursor to the end. While the user types in the middle of a word the
    // filter comes back with the same text, and skipping it leaves the cursor where it was.
    if (search_->text() != search)
        search_->setText(search);
    for (int i = 0; i < streams_.size(); ++i)
        streams_[i]->setChecked(filter.streams.contains(static_cast<RevenueStream>(i)));
    const state::AsyncValue<SalesFilterOptions> options = container_.read(salesFilterOptionsProvider);
    // While the options are loading or have failed the lists are empty, which disables the chips
    // but keeps their counts.
    const SalesFilterOptions shown = options.isData() ? *options.valueOrNull() : SalesFilterOptions();
    people_->setValues(shown.salespeople, filter.salespeople);
    categories_->setValues(shown.productTypes, filter.productTypes);
    vendors_->setValues(shown.vendors, filter.vendors);
    fulfilled_->setChecked(filter.fulfilledOnly == true);
    refunded_->setChecked(filter.excludeRefunded);
}

// The dialog opens on the range in effect, custom or not, and only accepting it sets a custom
// range. Today is read from the clock provider at each opening, so the upper limit moves on with
// the day.
void SalesFilterBar::pickRange()
{
    const QDate today = container_.read(clockProvider)().date();
    auto* dialog = new SalesRangeDialog(container_.read(salesReportRangeProvider), today, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
        [this, dialog] { container_.notifier(salesReportCustomRangeProvider).set(dialog->range()); });
    dialog->open();
}

} // namespace ravelin::sales
