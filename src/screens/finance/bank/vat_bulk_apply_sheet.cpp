/*
 * Lets the user review an estimated VAT amount for each line and writes the kept ones in one
 * update. The constructor builds a row per line and fills rates_, included_ and vat_ in step with
 * lines_, so one index addresses a line in all four lists. Ticking a box leads to redrawCounts,
 * which keeps the button and the "Select all" box in line with the rows. On Apply, writes sorts
 * the ticked lines into amounts and exemptions, and applyAndTell sends them and reports the count.
 */
#include "screens/finance/bank/vat_bulk_apply_sheet.h"

#include "providers/payables/bank_providers.h"
#include "providers/payables/vat_category_rates_provider.h"
#include "screens/finance/bank/bank_line_texts.h"
#include "screens/finance/bank/category_chip.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/payables/typed_amount.h"
#include "utils/payables/vat_estimate.h"
#include "utils/pence.h"
#include "widgets/busy_button.h"
#include "widgets/dialog_title.h"
#include "widgets/elided_label.h"
#include "widgets/sheet_write.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

// A line's category rate as the sheet estimates it: a custom category as other, one
// without a rate at 20 %.
constexpr double kRateWithoutOne = 0.2;

// Takes everything by value and does not touch the sheet, so it does not depend on the sheet still
// being there. The message goes to the parent's window, if that still exists.
QCoro::Task<> applyAndTell(state::ProviderContainer* container, QMap<QString, double> vatOf, QStringList exemptIds,
    QPointer<QWidget> window)
{
    // Counted before the two collections are moved into the update, after which their sizes can no
    // longer be relied on.
    const int written = int(vatOf.size() + exemptIds.size());
    co_await container->notifier(bankLedgerProvider).bulkUpdateVat(std::move(vatOf), std::move(exemptIds));
    if (window)
        ui::showTransientMessage(window, VatBulkApplySheet::appliedText(written));
}

} // namespace

VatBulkApplySheet::VatBulkApplySheet(state::ProviderContainer& container, QList<BankLedgerEntry> lines, QWidget* parent)
    : QDialog(parent), container_(container), lines_(std::move(lines))
{
    setObjectName(QStringLiteral("vatBulkApplySheet"));
    const QString title = QStringLiteral("Review VAT Estimates");
    setWindowTitle(title);
    setMinimumSize(560, 480);
    const VatCategoryRates rates = container_.read(vatCategoryRatesProvider);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(ui::dialogTitle(title, this));
    titles->addWidget(new QLabel(QStringLiteral("Edit amounts if needed, then tap Apply."), this));
    header->addLayout(titles, 1);
    apply_ = new ui::BusyButton(QString(), this);
    apply_->setAutoDefault(false);
    header->addWidget(apply_, 0, Qt::AlignTop);
    column->addLayout(header);
    all_ = new QCheckBox(QStringLiteral("Select all (%1)").arg(lines_.size()), this);
    all_->setTristate(true);
    column->addWidget(all_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const BankLedgerEntry& line = lines_[i];
        const BankCategory category = line.customCategoryId ? BankCategory::other : line.categoryId;
        const std::optional<double> rate = rates.value(category);
        // The missing rate is kept as missing and not as the 20 % fallback, because writes must
        // tell "no rate" from a rate of 0.
        rates_.append(rate);
        if (i > 0) {
            auto* divider = new QFrame(body);
            divider->setFrameShape(QFrame::HLine);
            rows->addWidget(divider);
        }
        auto* row = new QHBoxLayout;
        auto* included = new QCheckBox(body);
        included->setChecked(true);
        row->addWidget(included);
        auto* texts = new QVBoxLayout;
        auto* description = new ui::ElidedLabel(line.description, body);
        texts->addWidget(description);
        auto* facts = new QHBoxLayout;
        facts->addWidget(new QLabel(unsignedLineAmount(line.amount) + QStringLiteral(" gross"), body));
        facts->addWidget(new CategoryChip(container_, line.categoryId, line.customCategoryId, body));
        facts->addStretch(1);
        texts->addLayout(facts);
        row->addLayout(texts, 1);
        row->addWidget(new QLabel(QStringLiteral("VAT  £"), body));
        auto* vat = new QLineEdit(body);
        vat->setObjectName(QStringLiteral("lineVat"));
        vat->setMaximumWidth(110);
        vat->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The fallback rate only fills the field; the user can overwrite the estimate before it is
        // written.
        const qint64 estimate = vatEstimatePence(pence::fromPounds(line.amount), rate.value_or(kRateWithoutOne));
        vat->setText(money::decimals(estimate));
        row->addWidget(vat);
        rows->addLayout(row);
        included_.append(included);
        vat_.append(vat);
        // An unticked line's amount becomes read-only but keeps its text, so ticking it again
        // brings back what was typed.
        connect(included, &QCheckBox::toggled, this, [this, vat](bool on) {
            vat->setReadOnly(!on);
            redrawCounts();
        });
    }
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // Connected to clicked, which setCheckState does not emit, so redrawCounts cannot set this
    // off. The box's own state is ignored here, since Qt has already moved it to its next state by
    // the time of the signal.
    connect(all_, &QCheckBox::clicked, this, [this] {
        // Empty includes every line; part ticked leaves every line out; ticked stays so.
        const int on = int(std::count_if(included_.cbegin(), included_.cend(), [](const QCheckBox* box) { return box->isChecked(); }));
        // Counted before the loop starts changing boxes. Of 5 lines, 0 or 5 ticked gives all 5
        // ticked, while 3 ticked gives none.
        const bool include = on == 0 || on == included_.size();
        for (QCheckBox* box : std::as_const(included_))
            box->setChecked(include);
        // Needed when every box was ticked already: no box toggles then, yet the click has changed
        // the state of "Select all", which must be put back.
        redrawCounts();
    });
    connect(apply_, &QPushButton::clicked, this, &VatBulkApplySheet::apply);
    redrawCounts();
}

void VatBulkApplySheet::redrawCounts()
{
    const int on = int(std::count_if(included_.cbegin(), included_.cend(), [](const QCheckBox* box) { return box->isChecked(); }));
    apply_->setLabel(QStringLiteral("Apply %1").arg(on));
    // Disabled with nothing ticked, and kept disabled if a row is toggled during a write.
    apply_->setEnabled(on > 0 && !apply_->isBusy());
    const QSignalBlocker quiet(all_);
    all_->setCheckState(on == 0 ? Qt::Unchecked : on == included_.size() ? Qt::Checked : Qt::PartiallyChecked);
}

// A ticked line can end in neither list: without a positive amount it is written only if its
// category is rated exactly 0. A line at 20 % with a 0 in its field is therefore skipped, and so
// is one whose category has no rate, as an empty optional does not equal 0.0. The number written
// can thus be lower than the number on the button.
VatBulkApplySheet::Writes VatBulkApplySheet::writes() const
{
    Writes out;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (!included_[i]->isChecked())
            continue;
        const std::optional<qint64> typed = typedPence(vat_[i]->text());
        // A positive amount wins even for a category rated 0. It is read in whole pence, so 1234
        // is written as 12.34.
        if (typed && *typed > 0)
            out.vatOf.insert(lines_[i].id, double(*typed) / 100);
        else if (rates_[i] == 0.0)
            out.exemptIds.append(lines_[i].id);
    }
    return out;
}

QString VatBulkApplySheet::appliedText(int lines)
{
    return QStringLiteral("VAT applied to %1 transaction%2").arg(lines).arg(lines == 1 ? QString() : QStringLiteral("s"));
}

void VatBulkApplySheet::apply()
{
    if (apply_->isBusy())
        return;
    Writes chosen = writes();
    // Taken from the parent and not from the sheet, because the message is to appear after the
    // sheet has closed.
    QPointer<QWidget> window(parentWidget() ? parentWidget()->window() : nullptr);
    // Ticked lines may still leave nothing to write; the sheet then closes without an update and
    // says that 0 transactions were written.
    if (chosen.vatOf.isEmpty() && chosen.exemptIds.isEmpty()) {
        accept();
        if (window)
            ui::showTransientMessage(window, appliedText(0));
        return;
    }
    // Set before the write starts, so that a further click returns at the check above.
    apply_->setBusy(true);
    ui::startSheetWrite(this, apply_, applyAndTell(&container_, std::move(chosen.vatOf), std::move(chosen.exemptIds), window),
        QStringLiteral("Apply failed"), QStringLiteral("vat-bulk-apply"));
}

} // namespace ravelin::payables
