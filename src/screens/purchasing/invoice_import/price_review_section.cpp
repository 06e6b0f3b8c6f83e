/*
 * Shows the price changes an invoice would bring and lets the user select, round and override
 * them. The model turns the session's lines into table rows, and edits go to the session by line
 * position, not by row. Costs, sell prices and pack sizes are edited in dialogs awaited by
 * coroutines, while a price chip writes its amount directly. The session's changed signal then
 * rebuilds the rows and sets the controls again.
 */
#include "screens/purchasing/invoice_import/price_review_section.h"

#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_session.h"
#include "screens/purchasing/invoice_import/price_review_table.h"
#include "screens/purchasing/invoice_import/review_dialogs.h"
#include "widgets/await_dialog.h"
#include "widgets/icon_beside.h"
#include "widgets/plain_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

constexpr int kReviewTableHeight = 480;

// The rounding segments in the order shown, with their modes.
const std::array<std::pair<const char*, pricing::RoundMode>, 4> kRoundSegments = {{{"\u00a31", pricing::RoundMode::p1},
    {"50p", pricing::RoundMode::p50}, {"25p", pricing::RoundMode::p25}, {"None", pricing::RoundMode::none}}};

// Opens the review dialog and gives what it answered once it has gone.
template <typename Dialog>
auto reviewAnswerOf(Dialog* dialog) -> QCoro::Task<decltype(dialog->answer())>
{
    // Lives in the coroutine's frame, which stays in place during the wait, so the handler may
    // write to it by reference. The answer is taken when the dialog finishes, because the dialog
    // may no longer exist after the wait. If it goes without finishing, the answer stays empty.
    decltype(dialog->answer()) answer;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &answer] { answer = dialog->answer(); });
    co_await ui::awaitDialog(dialog);
    co_return answer;
}

} // namespace

PriceReviewSection::PriceReviewSection(InvoiceImportSession& session, QWidget* parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("priceReviewSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    noChanges_ = ui::plainLabel(QStringLiteral("No price changes detected."), this);
    column->addWidget(noChanges_);

    controls_ = new QWidget(this);
    auto* controlColumn = new QVBoxLayout(controls_);
    controlColumn->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    selectAll_ = new QPushButton(QStringLiteral("Select all"), controls_);
    none_ = new QPushButton(QStringLiteral("None"), controls_);
    connect(selectAll_, &QPushButton::clicked, this, [this] { session_.selectAllReview(); });
    connect(none_, &QPushButton::clicked, this, [this] { session_.selectNoneReview(); });
    buttons->addWidget(selectAll_);
    buttons->addWidget(none_);
    QLabel* hint = ui::plainLabel(QStringLiteral("Tap prices to override"), controls_);
    hint->setObjectName(QStringLiteral("overrideHint"));
    hint->setToolTip(QStringLiteral("Tap any New Cost or Prop. Sell value to override it.\nCheck Old Cost/Sell carefully \u2014 "
                                    "if they look wrong for the\nproduct size shown, the catalogue mapping may need updating."));
    buttons->addWidget(ui::iconBeside(QStringLiteral("info_outline"), hint, controls_));
    buttons->addStretch();
    controlColumn->addLayout(buttons);

    auto* roundRow = new QHBoxLayout;
    roundRow->addWidget(ui::plainLabel(QStringLiteral("Round to"), controls_));
    // A button group is exclusive by default, so checking one segment releases the previous one.
    auto* group = new QButtonGroup(this);
    // Indexed by the mode's numeric value, not by the order on screen, so that refresh() can find
    // a segment from the session's mode. The four modes must therefore have the values 0 to 3.
    rounding_.resize(4);
    for (const auto& [label, mode] : kRoundSegments) {
        auto* segment = new QToolButton(controls_);
        segment->setText(QString::fromUtf8(label));
        segment->setCheckable(true);
        group->addButton(segment);
        // A plain copy for the lambda, as structured bindings cannot be captured before C++20.
        const pricing::RoundMode chosen = mode;
        connect(segment, &QToolButton::clicked, this, [this, chosen] { session_.setRoundMode(chosen); });
        rounding_[int(mode)] = segment;
        roundRow->addWidget(segment);
    }
    ignoreSmall_ = new QCheckBox(QStringLiteral("Ignore rises under 25p"), controls_);
    connect(ignoreSmall_, &QCheckBox::clicked, this, [this](bool on) { session_.setIgnoreSmallRises(on); });
    roundRow->addWidget(ignoreSmall_);
    roundRow->addStretch();
    controlColumn->addLayout(roundRow);
    column->addWidget(controls_);

    model_ = new PriceReviewModel(session_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("priceReviewTable"));
    table_->setModel(model_);
    sellDelegate_ = new SellCandidatesDelegate(table_);
    // Presses in this column arrive through the delegate's two signals, which tell a chip from the
    // proposed price. That is why the table's clicked handler below leaves the column out.
    table_->setItemDelegateForColumn(PriceReviewModel::propSell, sellDelegate_);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->verticalHeader()->hide();
    // Room for three lines of text and 8 pixels more: a font height of 16 gives rows of 56.
    table_->verticalHeader()->setDefaultSectionSize(3 * fontMetrics().height() + 8);
    // The figures take the room they need and the product the rest, so that the table
    // fits the step and a line's flag is read whole.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise set this column back to fit its
    // contents.
    table_->horizontalHeader()->setSectionResizeMode(PriceReviewModel::product, QHeaderView::Stretch);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setMinimumHeight(kReviewTableHeight);
    column->addWidget(table_);
    // The row is turned into a line position at the moment of the press, while it still matches
    // what the user sees.
    connect(sellDelegate_, &SellCandidatesDelegate::chipPressed, this,
        [this](int row, double amount) { session_.pickSellPrice(model_->positionAt(row), amount); });
    connect(sellDelegate_, &SellCandidatesDelegate::proposedPressed, this,
        [this](int row) { platform::startDetached(editSell(row), QStringLiteral("invoice-review-sell")); });
    // Opens an editor for the new cost in any row, but for the pack only where the row allows it.
    // Clicks on other columns do nothing here.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == PriceReviewModel::newCost)
            platform::startDetached(editCost(index.row()), QStringLiteral("invoice-review-cost"));
        else if (index.column() == PriceReviewModel::pack && model_->rows().at(index.row()).packEditable)
            platform::startDetached(editPack(index.row()), QStringLiteral("invoice-review-pack"));
    });
    connect(&session_, &InvoiceImportSession::changed, this, &PriceReviewSection::refresh);
    refresh();
}

PriceReviewSection::~PriceReviewSection() = default;

void PriceReviewSection::refresh()
{
    // Comes first, since the row count that decides between the table and the "no changes" text is
    // that of the rebuilt model.
    model_->rebuild();
    const bool any = model_->rowCount() > 0;
    noChanges_->setVisible(!any);
    controls_->setVisible(any);
    table_->setVisible(any);
    rounding_.at(int(session_.roundMode()))->setChecked(true);
    // The box says "ignore" while the session keeps "apply", hence the negation: when small rises
    // are not applied, the box is ticked.
    ignoreSmall_->setChecked(!session_.applySmallRises());
}

QCoro::Task<> PriceReviewSection::editCost(int row)
{
    const QPointer self(this);
    // Taken before the wait, because the rows may be rebuilt while the dialog is open and the same
    // row number could then mean another line. The line is copied for the same reason.
    const qsizetype position = model_->positionAt(row);
    const InvoiceLine line = session_.state().lines.at(position);
    auto* dialog = new PriceEditDialog(line.overrideCostPrice.has_value(), QStringLiteral("New Cost"), reviewNewCost(line), this);
    const ReviewAnswer<double> answer = co_await reviewAnswerOf(dialog);
    // An empty answer leaves the price as it was, which is different from ReviewCleared, where the
    // user asks for the override to be removed.
    if (!self || !answer)
        co_return;
    if (std::holds_alternative<ReviewCleared>(*answer))
        session_.setCostOverride(position, std::nullopt);
    else
        session_.setCostOverride(position, std::get<double>(*answer));
}

QCoro::Task<> PriceReviewSection::editSell(int row)
{
    const QPointer self(this);
    const qsizetype position = model_->positionAt(row);
    const InvoiceLine line = session_.state().lines.at(position);
    // The dialog starts from the proposed price at the current rounding, else from the current
    // sell price, else from 0. Without a proposal and with a current price of 12.50 it opens at
    // 12.50.
    const double start = reviewProposedSell(line, session_.roundMode()).value_or(line.currentSellPrice.value_or(0));
    auto* dialog = new PriceEditDialog(line.overrideSellPrice.has_value(), QStringLiteral("Sell Price"), start, this);
    const ReviewAnswer<double> answer = co_await reviewAnswerOf(dialog);
    if (!self || !answer)
        co_return;
    if (std::holds_alternative<ReviewCleared>(*answer))
        session_.clearSellOverride(position);
    else
        session_.pickSellPrice(position, std::get<double>(*answer));
}

QCoro::Task<> PriceReviewSection::editPack(int row)
{
    const QPointer self(this);
    const qsizetype position = model_->positionAt(row);
    const InvoiceLine line = session_.state().lines.at(position);
    // Starts from the pack size in effect, and tells the dialog whether an override exists
    // already.
    auto* dialog = new PackSizeDialog(line.productName, line.packSizeOverride.has_value(), line.effectivePackSize(), this);
    const ReviewAnswer<qint64> answer = co_await reviewAnswerOf(dialog);
    if (!self || !answer)
        co_return;
    // Passing nullopt withdraws the correction; a number replaces it. As with the prices, a dialog
    // left without an answer has already returned above.
    if (std::holds_alternative<ReviewCleared>(*answer))
        session_.correctPackSize(position, std::nullopt);
    else
        session_.correctPackSize(position, std::get<qint64>(*answer));
}

} // namespace ravelin::purchasing
