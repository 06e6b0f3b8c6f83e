#include "screens/suppliers/rrp_prices_dialog.h"

#include "design/widgets/material_icon.h"
#include "navigation/router.h"
#include "platform/crash_log.h"
#include "providers/online_store/products_provider.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/await_dialog.h"
#include "widgets/clamped_label.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

const QString kPriceLabelsPath = QStringLiteral("/price-labels");

QString labelOf(const RrpUpdateLine& line)
{
    if (line.variant.title == ProductVariant::kDefaultTitle)
        return line.product->title;
    return line.product->title + QStringLiteral(" · ") + line.variant.title;
}

QString changeOf(const RrpUpdateLine& line)
{
    return money::pounds(pence::fromPounds(line.oldPrice)) + QStringLiteral(" → ") +
        money::pounds(pence::fromPounds(*line.row.rrp));
}

QWidget* lineWidget(const RrpUpdateLine& line, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* name = new ui::ClampedLabel(labelOf(line), 1, row);
    name->setTextFormat(Qt::PlainText);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name, 1);
    layout->addWidget(ui::plainLabel(changeOf(line), row));
    return row;
}

QToolButton* segment(const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

RrpPricesDialog::RrpPricesDialog(const QList<RrpUpdateLine>& lines, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rrpPricesDialog"));
    setWindowTitle(QStringLiteral("Set RRP Prices"));
    setFixedWidth(480);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Set RRP Prices"), this));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    sellAt_ = segment(QStringLiteral("Sell at RRP"), QStringLiteral("local_offer"), this);
    compareAt_ = segment(QStringLiteral("Mark as RRP (sell below)"), QStringLiteral("compare_arrows"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(sellAt_);
    group->addButton(compareAt_);
    segments->addWidget(sellAt_);
    segments->addWidget(compareAt_);
    column->addLayout(segments);

    explanation_ = ui::plainLabel(QString(), this);
    explanation_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMaximumHeight(280);
    for (const RrpUpdateLine& line : lines) {
        auto* item = new QListWidgetItem(list_);
        QWidget* widget = lineWidget(line, list_);
        item->setSizeHint(widget->sizeHint());
        list_->setItemWidget(item, widget);
    }
    column->addWidget(list_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    update_ = new QPushButton(QStringLiteral("Update Prices"), this);
    update_->setDefault(true);
    actions->addWidget(cancel_);
    actions->addWidget(update_);
    column->addLayout(actions);

    connect(sellAt_, &QAbstractButton::clicked, this, [this] { setMode(PriceUpdateMode::sellAtRrp); });
    connect(compareAt_, &QAbstractButton::clicked, this, [this] { setMode(PriceUpdateMode::compareAtRrp); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(update_, &QPushButton::clicked, this, &QDialog::accept);
    setMode(PriceUpdateMode::sellAtRrp);
}

void RrpPricesDialog::setMode(PriceUpdateMode mode)
{
    mode_ = mode;
    const bool sellAt = mode == PriceUpdateMode::sellAtRrp;
    sellAt_->setChecked(sellAt);
    compareAt_->setChecked(!sellAt);
    explanation_->setText(sellAt ? QStringLiteral("Sets Shopify price = RRP. Clears any compare-at price.")
                                 : QStringLiteral("Sets compare-at price = RRP. Selling price stays the same."));
}

QCoro::Task<std::optional<PriceUpdateMode>> RrpPricesDialog::choose(QList<RrpUpdateLine> lines, QWidget* parent)
{
    auto* dialog = new RrpPricesDialog(lines, parent);
    std::optional<PriceUpdateMode> chosen;
    connect(dialog, &QDialog::finished, dialog, [dialog, &chosen](int result) {
        if (result == QDialog::Accepted)
            chosen = dialog->mode();
    });
    co_await ui::awaitDialog(dialog);
    co_return chosen;
}

QCoro::Task<RrpRun> setRrpPrices(state::ProviderContainer& container, navigation::Router& router, QString supplierId,
    QList<SupplierProduct> candidates, QWidget* tab, std::function<void(bool)> setUpdating)
{
    const Catalogue products = container.read(allProductsCachedProvider).valueOr({});
    const QList<RrpUpdateLine> lines = rrpUpdateLines(candidates, products);
    if (lines.isEmpty())
        co_return RrpRun::nothingToUpdate;
    QPointer<QWidget> shown(tab);
    const std::optional<PriceUpdateMode> mode = co_await RrpPricesDialog::choose(lines, tab);
    if (!mode || !shown)
        co_return RrpRun::cancelled;
    setUpdating(true);
    const RrpUpdateOutcome outcome = co_await applyRrpPrices(container, supplierId, lines, *mode);
    if (!shown) {
        // Nothing is left to show it on.
        if (outcome.failure)
            platform::CrashLog::breadcrumb(outcome.message());
        co_return outcome.failure ? RrpRun::failed : RrpRun::updated;
    }
    if (outcome.failure) {
        ui::showTransientMessage(tab, outcome.message(), ui::MessageTone::Error);
    } else {
        QPointer<navigation::Router> to(&router);
        ui::showStayingMessage(tab, outcome.message(), QStringLiteral("View Labels"), [to] {
            if (to)
                to->go(kPriceLabelsPath);
        });
    }
    setUpdating(false);
    co_return outcome.failure ? RrpRun::failed : RrpRun::updated;
}

} // namespace ravelin::suppliers
