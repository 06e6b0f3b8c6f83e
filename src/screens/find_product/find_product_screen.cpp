/*
 * Takes text from the scan bar to lookUp, which asks a prepared index and hands the outcome to
 * showOutcome, where the stacked pages are swapped. prepare builds that index on the thread pool
 * when the catalogue provider reports, and afterwards runs a look-up that came too early. Several
 * matches go into an item model whose rows a delegate paints, and painting is also what starts the
 * loading of a row's picture. Coroutines here can outlast the screen, so they test a QPointer
 * after each wait before they touch a member.
 */
#include "screens/find_product/find_product_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/remote_image_cache_provider.h"
#include "screens/find_product/help/find_product_help.h"
#include "screens/find_product/product_detail_view.h"
#include "services/remote_image.h"
#include "state/provider_container.h"
#include "utils/lookup/product_detail_figures.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/scan_barcode_dialog.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ravelin::lookup {

namespace {

constexpr int kScanBarWideFrom = 600;
constexpr int kResultThumb = 44;
constexpr int kResultRowHeight = 64;
// fillResults stores values under these three roles and the delegate's paint reads them back. The
// title needs no role of its own, since QStandardItem keeps its text under Qt::DisplayRole.
constexpr int kSkuRole = Qt::UserRole + 1;
constexpr int kPriceRole = Qt::UserRole + 2;
constexpr int kImageRole = Qt::UserRole + 3;

// One row of the results: the thumbnail, the title (two lines at most), the SKU in a
// small monospace type, and the first variant's price at the end.
class FindResultDelegate : public QStyledItemDelegate {
public:
    // The picture function is called from paint, so it must return at once; a null pixmap means
    // there is nothing to draw yet and gives the placeholder box.
    FindResultDelegate(std::function<QPixmap(const QString&)> picture, QObject* parent)
        : QStyledItemDelegate(parent), picture_(std::move(picture))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kResultRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view hands the same painter to one row after another, so the clip, fonts and pens
        // set below must be undone by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect.adjusted(12, 0, -12, 0);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        // In a row 64 high starting at y 0 the centre is 31, so the thumbnail runs from 9 to 52.
        const QRect thumb(row.left(), row.center().y() - kResultThumb / 2, kResultThumb, kResultThumb);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(thumb), 6, 6);
        painter->setClipPath(clip);
        const QPixmap pixmap = picture_(index.data(kImageRole).toString());
        if (!pixmap.isNull()) {
            painter->drawPixmap(thumb, pixmap);
        } else {
            painter->fillRect(thumb, QColor(127, 127, 127, 30));
            const QPixmap box = ui::materialPixmap(QStringLiteral("inventory_2"), 22, option.palette.color(QPalette::PlaceholderText));
            painter->drawPixmap(thumb.center() - QPoint(11, 11), box);
        }
        // The text lies outside the thumbnail, so with the clip still on none of it would appear.
        painter->setClipping(false);

        QFont priceFont = option.font;
        priceFont.setBold(true);
        const QString price = index.data(kPriceRole).toString();
        // The price is measured before the title is laid out, because the title gets the width
        // that the price leaves over.
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price) + 8;
        painter->setFont(priceFont);
        painter->setPen(option.palette.color(QPalette::Highlight));
        painter->drawText(QRect(row.right() - priceWidth, row.top(), priceWidth, row.height()),
            Qt::AlignRight | Qt::AlignVCenter, price);

        const QString sku = index.data(kSkuRole).toString();
        // With an item 400 wide the row is 376; a price width of 60 leaves 376 - 44 - 24 - 60 =
        // 248 for the text. It starts 12 past the thumbnail and ends 12 before the price.
        const QRect text(thumb.right() + 12, row.top() + 6, row.width() - kResultThumb - 24 - priceWidth, row.height() - 12);
        QFont skuFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        skuFont.setPointSizeF(option.font.pointSizeF() * 0.85);
        // A row without a SKU reserves no height for it, so the title is centred alone.
        const int skuHeight = sku.isEmpty() ? 0 : QFontMetrics(skuFont).height();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics metrics(option.font);
        const QString title = index.data(Qt::DisplayRole).toString();
        // Two lines at most, the second cut with an ellipsis.
        QTextLayout layout(title, option.font);
        layout.beginLayout();
        QStringList lines;
        // createLine gives an invalid line once the title is used up, so a short title leaves the
        // loop with a single line.
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(text.width());
            lines << title.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // If the two lines hold 35 and 33 characters of a title of 90, 68 is less than 90 and the
        // second line is cut again from character 35 to the end. It has to start from the whole
        // remainder, as the wrapped piece fits the width and would get no ellipsis.
        if (lines.size() == 2 && lines[0].size() + lines[1].size() < title.size())
            lines[1] = metrics.elidedText(title.mid(lines[0].size()), Qt::ElideRight, text.width());
        const int titleHeight = int(lines.size()) * metrics.height();
        // The title lines and the SKU are centred as one block: in a text height of 52, two lines
        // of 16 and a SKU of 14 leave 6, so the block starts 3 down.
        int y = text.top() + (text.height() - titleHeight - skuHeight) / 2;
        for (const QString& line : lines) {
            painter->drawText(QRect(text.left(), y, text.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                line.trimmed());
            y += metrics.height();
        }
        if (!sku.isEmpty()) {
            painter->setFont(skuFont);
            painter->setPen(option.palette.color(QPalette::PlaceholderText));
            painter->drawText(QRect(text.left(), y, text.width(), skuHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("SKU ") + sku);
        }
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    std::function<QPixmap(const QString&)> picture_;
};

QLabel* centredText(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QLabel* bigIcon(const QString& name, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    icon->setAlignment(Qt::AlignHCenter);
    icon->setPixmap(ui::materialPixmap(name, 64, parent->palette().color(QPalette::PlaceholderText)));
    return icon;
}

// The parameters are taken by value, which puts them in the coroutine's frame; thumbnail has long
// returned when the image arrives.
QCoro::Task<> fetchThumbnail(QPointer<QWidget> owner, QNetworkAccessManager* network,
    std::shared_ptr<RemoteImageCache> cache, QString address, std::function<void(const QImage&)> done)
{
    const QUrl url(address);
    const QSize size(kResultThumb, kResultThumb);
    const QImage image = co_await loadRemoteImage(*network, url, size, cache);
    // The callback holds a plain pointer to the screen, so it may run only while the owner still
    // exists.
    if (owner)
        done(image);
}

} // namespace

FindProductScanBar::FindProductScanBar(QWidget* parent) : QWidget(parent)
{
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("findProductField"));
    field_->setPlaceholderText(QStringLiteral("e.g. 5000157024595 or \"Springbank\""));
    field_->setAccessibleName(QStringLiteral("Scan or type a barcode / SKU, or product name"));
    field_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    ui::keepLineEndsOut(field_);
    clear_ = field_->addAction(ui::materialIcon(QStringLiteral("clear"), palette().color(QPalette::ButtonText), 16),
        QLineEdit::TrailingPosition);
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setVisible(false);
    find_ = new QPushButton(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::HighlightedText), 18),
        QStringLiteral("Find"), this);
    find_->setDefault(true);
    // textChanged is also emitted for changes made by code, so the "Clear" action follows those as
    // well as typing.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    connect(clear_, &QAction::triggered, this, [this] {
        field_->clear();
        field_->setFocus();
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { emit submitted(field_->text()); });
    connect(find_, &QPushButton::clicked, this, [this] { emit submitted(field_->text()); });
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* label = new QLabel(QStringLiteral("Scan or type a barcode / SKU, or product name"), this);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(field_, 1, 0);
    grid->addWidget(find_, 1, 1);
}

void FindProductScanBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kScanBarWideFrom;
    // The grid is touched only when the width crosses the limit: going from 700 to 650 changes
    // nothing, from 600 to 599 moves the button. wide_ starts as true because the constructor lays
    // the button out beside the field.
    if (wide == wide_)
        return;
    wide_ = wide;
    // The cast relies on the constructor having installed a QGridLayout; another kind of layout
    // there must change this line too.
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->removeWidget(find_);
    if (wide)
        grid->addWidget(find_, 1, 1);
    else
        grid->addWidget(find_, 2, 0, 1, 2);
}

FindProductScreen::FindProductScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("findProductScreen"));
    build();
    ui::follow(this, container_, allProductsUnfilteredProvider, [this](const state::AsyncValue<Catalogue>&) {
        platform::startDetached(prepare(), QStringLiteral("find-product-prepare"));
    });
    ui::follow(this, container_, locationsProvider, [this](const auto&) {
        // Without an open product there is nothing to update, since showOutcome reads the
        // locations afresh for each view it makes.
        if (detail_)
            detail_->setLocations(locations());
    }, ui::Now::No);
    scanBar_->field()->setFocus();
    // The focus is asked for again once control is back in the event loop, as the screen may not
    // be in its window while it is being constructed. With the screen as context the call is
    // dropped if it is destroyed first.
    QTimer::singleShot(0, this, [this] { scanBar_->field()->setFocus(); });
}

FindProductScreen::~FindProductScreen() = default;

void FindProductScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ui::PageHeader(QStringLiteral("Find Product"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFindProductHelp(this); });
    column->addWidget(header);
    scanBar_ = new FindProductScanBar(this);
    connect(scanBar_, &FindProductScanBar::submitted, this, &FindProductScreen::lookUp);
    column->addWidget(scanBar_);

    // Three fixed pages are made here; the product's own page is made by showOutcome for each
    // product and added to the same stack.
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);

    prompt_ = new QWidget(pages_);
    auto* promptColumn = new QVBoxLayout(prompt_);
    promptColumn->addStretch();
    promptColumn->addWidget(bigIcon(QStringLiteral("qr_code_scanner"), prompt_));
    promptColumn->addWidget(centredText(QStringLiteral("Scan a barcode to find the product."), prompt_));
    promptColumn->addStretch();
    pages_->addWidget(prompt_);

    notFound_ = new QWidget(pages_);
    auto* missingColumn = new QVBoxLayout(notFound_);
    missingColumn->addStretch();
    missingColumn->addWidget(bigIcon(QStringLiteral("search_off"), notFound_));
    missingColumn->addWidget(centredText(QStringLiteral("No product found for"), notFound_));
    notFoundQuery_ = centredText(QString(), notFound_);
    notFoundQuery_->setObjectName(QStringLiteral("findProductMissing"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    notFoundQuery_->setFont(mono);
    notFoundQuery_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    missingColumn->addWidget(notFoundQuery_);
    QLabel* advice = centredText(QStringLiteral("If you expect a match, open Inventory and Download All to refresh the "
                                                "catalogue, then scan again."),
        notFound_);
    advice->setStyleSheet(QStringLiteral("color: grey;"));
    missingColumn->addWidget(advice);
    missingColumn->addStretch();
    pages_->addWidget(notFound_);

    resultsPage_ = new QWidget(pages_);
    auto* resultsColumn = new QVBoxLayout(resultsPage_);
    resultsColumn->setContentsMargins(0, 4, 0, 0);
    count_ = new QLabel(resultsPage_);
    count_->setObjectName(QStringLiteral("findProductCount"));
    count_->setContentsMargins(12, 0, 12, 0);
    count_->setStyleSheet(QStringLiteral("color: grey;"));
    resultsColumn->addWidget(count_);
    list_ = new QListView(resultsPage_);
    list_->setObjectName(QStringLiteral("findProductResults"));
    // The view may measure one row and use that for the rest, which holds because the delegate
    // gives each row the same height.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStandardItemModel(list_);
    list_->setModel(model_);
    // The list is the parent of both the model and the delegate, so they go with it and the
    // captured screen pointer does not outlive the screen.
    list_->setItemDelegate(new FindResultDelegate([this](const QString& address) { return thumbnail(address); }, list_));
    // A row number of the model is also an index into results_, because fillResults appends the
    // rows in that order. Sorting or filtering the list would break this.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openResult(index.row()); });
    resultsColumn->addWidget(list_, 1);
    pages_->addWidget(resultsPage_);
    pages_->setCurrentWidget(prompt_);
}

QWidget* FindProductScreen::shownPage() const { return pages_->currentWidget(); }

QCoro::Task<> FindProductScreen::prepare()
{
    // One build runs at a time. Changes that arrive during it only set the flag, so three of them
    // lead to a single further build, which takes the newest catalogue.
    if (preparing_) {
        changedMeanwhile_ = true;
        co_return;
    }
    preparing_ = true;
    QPointer<FindProductScreen> self(this);
    do {
        changedMeanwhile_ = false;
        // The worker gets its own copy and touches nothing of the screen. A catalogue without a
        // value counts as an empty one, so an index is still made and look-ups are no longer held
        // back.
        const Catalogue taking = container_.read(allProductsUnfilteredProvider).valueOr({});
        // Named, not a temporary of the co_await: the task's frame keeps it.
        QFuture<std::shared_ptr<const FindProductIndex>> working
            = QtConcurrent::run([taking] { return std::make_shared<const FindProductIndex>(taking); });
        std::shared_ptr<const FindProductIndex> made = co_await working;
        // The screen may have been destroyed during the wait, so this test comes before any member
        // is used.
        if (!self)
            co_return;
        // Until this line look-ups go on with the previous index, and the new one takes its place
        // in one step.
        index_ = std::move(made);
    } while (changedMeanwhile_);
    preparing_ = false;
    // The exchange empties pending_ before the look-up starts, so a text that was held back runs
    // once.
    if (const std::optional<QString> asked = std::exchange(pending_, std::nullopt))
        lookUp(*asked);
}

QList<ShopifyLocation> FindProductScreen::locations() const
{
    return container_.read(locationsProvider).valueOr({});
}

void FindProductScreen::lookUp(const QString& text)
{
    // Before the first index exists only the latest text is kept: after "123" and then "456", just
    // "456" is looked up. A blank text is dropped and leaves an earlier one waiting.
    if (!index_) {
        if (!text.trimmed().isEmpty())
            pending_ = text;
        return;
    }
    const std::optional<FindProductOutcome> outcome = index_->lookUp(text);
    // No outcome means that the shown page, the last query and the text in the field all stay as
    // they are.
    if (!outcome)
        return;
    // The query is stored before showOutcome, which puts it on the "not found" page.
    lastQuery_ = outcome->query;
    showOutcome(outcome->match, outcome->results);
    // The next scan replaces the text.
    scanBar_->field()->selectAll();
    scanBar_->field()->setFocus();
}

void FindProductScreen::openResult(int row)
{
    // Opening a product empties results_, so a row asked for after that is out of range and
    // ignored.
    if (row < 0 || row >= results_.size())
        return;
    showOutcome(ProductMatch{results_[row], 0}, {});
}

void FindProductScreen::showOutcome(const std::optional<ProductMatch>& match, Catalogue results)
{
    match_ = match;
    // match_ and results_ are not both filled: a match drops the results.
    results_ = match ? Catalogue() : std::move(results);
    // The old view is deleted only when control is back in the event loop, but detail_ is cleared
    // now so that a report of locations cannot reach a view on its way out.
    if (detail_) {
        pages_->removeWidget(detail_);
        detail_->deleteLater();
        detail_ = nullptr;
    }
    if (match_) {
        detail_ = new ProductDetailView(container_, *match_, locations(), pages_);
        pages_->addWidget(detail_);
        pages_->setCurrentWidget(detail_);
    } else if (!results_.isEmpty()) {
        fillResults();
        pages_->setCurrentWidget(resultsPage_);
    } else if (lastQuery_) {
        notFoundQuery_->setText(*lastQuery_);
        pages_->setCurrentWidget(notFound_);
    } else {
        pages_->setCurrentWidget(prompt_);
    }
}

void FindProductScreen::fillResults()
{
    count_->setText(QString::number(results_.size()) + QStringLiteral(" matches \u2014 tap one to open"));
    model_->clear();
    for (const ProductRecord& product : results_) {
        auto* item = new QStandardItem(product->title);
        const ProductVariant* first = product->variants.isEmpty() ? nullptr : &product->variants.first();
        // A missing or empty SKU leaves the role unset; paint then reads an empty string and draws
        // no SKU line.
        if (first && first->sku && !first->sku->isEmpty())
            item->setData(*first->sku, kSkuRole);
        item->setData(money::pounds(first ? storedPricePence(first->price).value_or(0) : 0), kPriceRole);
        item->setData(product->imageUrl.value_or(QString()), kImageRole);
        model_->appendRow(item);
    }
    list_->scrollToTop();
}

QPixmap FindProductScreen::thumbnail(const QString& address)
{
    if (address.trimmed().isEmpty())
        return {};
    // A null image is kept too, as a null pixmap, so its address is found here and not fetched a
    // second time.
    if (const auto kept = thumbnails_.constFind(address); kept != thumbnails_.constEnd())
        return *kept;
    QNetworkAccessManager* network = container_.read(networkAccessProvider);
    if (!network || fetching_.contains(address))
        return {};
    // The address is noted before the fetch starts, because each repaint of the row calls this
    // again and would otherwise start another one.
    fetching_.insert(address);
    QPointer<QWidget> self(this);
    platform::startDetached(fetchThumbnail(self, network, container_.read(remoteImageCacheProvider), address,
                                [this, address](const QImage& image) {
                                    thumbnails_.insert(address, QPixmap::fromImage(image));
                                    // Nothing in the model changes when a picture arrives, so the
                                    // repaint has to be asked for; the delegate then finds the
                                    // picture among the kept ones.
                                    list_->viewport()->update();
                                }),
        QStringLiteral("find-product-thumbnail"));
    return {};
}

} // namespace ravelin::lookup
