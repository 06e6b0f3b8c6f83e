/*
 * Looks up prices by product name or barcode and shows either the products found or one product's
 * offers. build() makes the widgets once; after that search(), loadOffers() and backToResults()
 * change the state fields, and redraw() picks the page to show from them. The two lookups are
 * coroutines that run detached and may overlap, so each notes a serial number and drops its answer
 * if the counter has moved on. A row's index in a list is also its index in products_ or offers_,
 * which is how a click finds its record.
 */
#include "screens/barcode/barcode_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "prices_api/prices_exception.h"
#include "providers/lookup/prices_service_provider.h"
#include "providers/platform_providers.h"
#include "screens/barcode/help/barcode_help.h"
#include "screens/find_product/remote_picture.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ravelin::lookup {

namespace {

QLabel* mutedCentred(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

// Empty parts are dropped before joining so that no stray separator is left: "In stock" and an
// empty delivery text give just "In stock".
QString joinedParts(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral(" \u00b7 "));
}

// A list row: the leading widget, the title and the subtitle (none when empty), and
// the trailing widget.
QWidget* priceLookupRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing)
{
    // The row starts without a parent. Adding the leading and trailing widgets to its layout makes
    // them its children, so callers may pass them without a parent and they are deleted with the
    // row.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(12);
    if (leading)
        line->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::plainLabel(title, row));
    if (!subtitle.isEmpty()) {
        QLabel* under = ui::plainLabel(subtitle, row);
        under->setStyleSheet(QStringLiteral("color: grey;"));
        texts->addWidget(under);
    }
    // The stretch gives the texts all the spare width, which keeps the trailing widget at the
    // right edge.
    line->addLayout(texts, 1);
    if (trailing)
        line->addWidget(trailing);
    return row;
}

void addListRow(QListWidget* list, QWidget* row)
{
    auto* item = new QListWidgetItem(list);
    // The list does not measure a widget set on an item, so without this hint the row would get
    // the height of an empty text item. setItemWidget() then hands the row to the list, whose
    // clear() deletes it.
    item->setSizeHint(row->sizeHint());
    list->setItemWidget(item, row);
}

} // namespace

BarcodeScreen::BarcodeScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("barcodeScreen"));
    // redraw() touches the widgets that build() creates, so the order is fixed. With no state set
    // yet, it shows the prompt.
    build();
    redraw();
}

void BarcodeScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ui::PageHeader(QStringLiteral("Price Lookup"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showBarcodeHelp(this); });
    column->addWidget(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->setSpacing(8);
    auto* fieldColumn = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Product name or barcode"), this);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    fieldColumn->addWidget(label);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("priceLookupField"));
    field_->setPlaceholderText(QStringLiteral("e.g. Heinz Baked Beans or 5000157024595"));
    field_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    fieldColumn->addWidget(field_);
    searchRow->addLayout(fieldColumn, 1);
    searchButton_ = new QPushButton(QStringLiteral("Search"), this);
    searchButton_->setDefault(true);
    searchRow->addWidget(searchButton_, 0, Qt::AlignBottom);
    column->addLayout(searchRow);
    // The slot returns at once while the search waits for its answer. Neither the field nor the
    // button is disabled meanwhile, so a second search can start before the first ends; search()
    // sorts that out with its serial.
    const auto run = [this] { platform::startDetached(search(), QStringLiteral("price-lookup-search")); };
    connect(field_, &QLineEdit::returnPressed, this, run);
    connect(searchButton_, &QPushButton::clicked, this, run);

    progress_ = new QProgressBar(this);
    // An equal minimum and maximum makes Qt draw a busy bar, as there is no progress to measure.
    progress_->setRange(0, 0);
    progress_->setFixedHeight(3);
    progress_->setTextVisible(false);
    column->addWidget(progress_);

    error_ = ui::plainLabel(QString(), this);
    error_->setObjectName(QStringLiteral("priceLookupError"));
    error_->setContentsMargins(12, 8, 12, 8);
    error_->setStyleSheet(QStringLiteral("background: #FFEBEE; color: #B71C1C; border-radius: 6px;"));
    auto* errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(12, 4, 12, 4);
    errorRow->addWidget(error_);
    column->addLayout(errorRow);

    area_ = new QStackedWidget(this);
    column->addWidget(area_, 1);
    // Shown while a search runs, and when an error stands without results.
    blank_ = new QWidget(area_);
    area_->addWidget(blank_);
    prompt_ = mutedCentred(QStringLiteral("Enter a product name or barcode to look up prices.\n\nTip: product names give "
                                          "better results than raw barcodes."),
        area_);
    area_->addWidget(prompt_);

    emptyPage_ = new QWidget(area_);
    auto* emptyColumn = new QVBoxLayout(emptyPage_);
    emptyColumn->addStretch();
    empty_ = mutedCentred(QStringLiteral("No products found.\nTry searching by product name instead of barcode."), emptyPage_);
    emptyColumn->addWidget(empty_);
    rawFrame_ = new QWidget(emptyPage_);
    rawFrame_->setObjectName(QStringLiteral("priceLookupRaw"));
    // The id selector keeps the background and rounded corners off the labels inside the frame.
    rawFrame_->setStyleSheet(QStringLiteral("#priceLookupRaw { background: rgba(127, 127, 127, 30); border-radius: 6px; }"));
    auto* rawColumn = new QVBoxLayout(rawFrame_);
    QLabel* rawHeading = ui::plainLabel(QStringLiteral("Raw API response:"), rawFrame_);
    QFont headingFont = rawHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(12);
    rawHeading->setFont(headingFont);
    rawColumn->addWidget(rawHeading);
    raw_ = ui::plainLabel(QString(), rawFrame_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(11);
    raw_->setFont(mono);
    raw_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rawColumn->addWidget(raw_);
    emptyColumn->addWidget(rawFrame_);
    emptyColumn->addStretch();
    area_->addWidget(emptyPage_);

    productList_ = new QListWidget(area_);
    productList_->setObjectName(QStringLiteral("priceLookupProducts"));
    connect(productList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Only the row number is passed on; loadOffers() checks it against products_ before using
        // it.
        platform::startDetached(loadOffers(productList_->row(item)), QStringLiteral("price-lookup-offers"));
    });
    area_->addWidget(productList_);

    offersPanel_ = new QWidget(area_);
    auto* offersColumn = new QVBoxLayout(offersPanel_);
    offersColumn->setContentsMargins(0, 0, 0, 0);
    auto* offersHeader = new QHBoxLayout;
    offersHeader->setContentsMargins(8, 4, 12, 4);
    back_ = new QToolButton(offersPanel_);
    back_->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), palette().color(QPalette::ButtonText), 20));
    back_->setToolTip(QStringLiteral("Back to results"));
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this, &BarcodeScreen::backToResults);
    offersHeader->addWidget(back_);
    auto* titles = new QVBoxLayout;
    offersTitle_ = ui::plainLabel(QString(), offersPanel_);
    QFont bold = offersTitle_->font();
    bold.setBold(true);
    offersTitle_->setFont(bold);
    titles->addWidget(offersTitle_);
    offersSource_ = ui::plainLabel(QString(), offersPanel_);
    offersSource_->setStyleSheet(QStringLiteral("color: grey;"));
    titles->addWidget(offersSource_);
    offersHeader->addLayout(titles, 1);
    offersColumn->addLayout(offersHeader);
    auto* divider = new QFrame(offersPanel_);
    divider->setFrameShape(QFrame::HLine);
    offersColumn->addWidget(divider);
    offersLoading_ = new QWidget(offersPanel_);
    auto* loadingColumn = new QVBoxLayout(offersLoading_);
    auto* offersProgress = new QProgressBar(offersLoading_);
    offersProgress->setRange(0, 0);
    offersProgress->setFixedHeight(3);
    offersProgress->setTextVisible(false);
    loadingColumn->addWidget(offersProgress);
    QLabel* wait = ui::plainLabel(QStringLiteral("Fetching live prices \u2014 this can take up to 30 seconds\u2026"), offersLoading_);
    wait->setStyleSheet(QStringLiteral("color: grey;"));
    loadingColumn->addWidget(wait);
    offersColumn->addWidget(offersLoading_);
    noOffers_ = mutedCentred(QStringLiteral("No offers found for this product."), offersPanel_);
    // This label and the offers list have the same stretch and take the same place; redraw() shows
    // at most one of them.
    offersColumn->addWidget(noOffers_, 1);
    offersList_ = new QListWidget(offersPanel_);
    offersList_->setObjectName(QStringLiteral("priceLookupOffers"));
    connect(offersList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openOffer(offersList_->row(item)); });
    offersColumn->addWidget(offersList_, 1);
    area_->addWidget(offersPanel_);
}

// The order of the tests matters. A running search hides everything else; then an unset products_
// means there is no answer to show, while an empty list means the search found nothing, and the
// two lead to different pages. selected_ decides between the results and the offers. The rows
// themselves are not rebuilt here: fillProducts() and fillOffers() do that, and must run when
// their data changes.
void BarcodeScreen::redraw()
{
    progress_->setVisible(loading_);
    error_->setText(errorText_.value_or(QString()));
    error_->setVisible(errorText_.has_value());
    if (loading_) {
        area_->setCurrentWidget(blank_);
    } else if (products_ && products_->isEmpty()) {
        raw_->setText(rawBody_.value_or(QString()));
        rawFrame_->setVisible(rawBody_.has_value());
        area_->setCurrentWidget(emptyPage_);
    } else if (products_ && !selected_) {
        area_->setCurrentWidget(productList_);
    } else if (products_ && selected_) {
        offersTitle_->setText(selected_->title);
        offersSource_->setText(selected_->source.value_or(QString()));
        offersSource_->setVisible(selected_->source.has_value());
        offersLoading_->setVisible(loadingOffers_);
        // offers_ is unset during a load and after a failed one, and counts as empty here. The
        // label also waits for loadingOffers_ to end, so it does not say "No offers" too early.
        const bool none = !offers_ || offers_->isEmpty();
        noOffers_->setVisible(!loadingOffers_ && none);
        offersList_->setVisible(!loadingOffers_ && !none);
        area_->setCurrentWidget(offersPanel_);
    } else if (!errorText_) {
        area_->setCurrentWidget(prompt_);
    } else {
        area_->setCurrentWidget(blank_);
    }
}

void BarcodeScreen::fillProducts()
{
    // Deletes the old rows with their widgets. This has to follow a change to products_, or a
    // click on a leftover row would pick a different product by its index.
    productList_->clear();
    if (!products_)
        return;
    for (const PricesProduct& product : *products_) {
        auto* picture = new RemotePicture(container_, product.image, QSize(52, 52),
            product.image ? QStringLiteral("broken_image") : QStringLiteral("inventory"), 52, 6);
        // A product without a currency is shown in pounds; one without a price gives an empty
        // string, which joinedParts() leaves out.
        const QString price = product.price
            ? product.currency.value_or(QStringLiteral("\u00a3")) + money::fixed(*product.price, 2)
            : QString();
        auto* chevron = new QLabel;
        chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), 20, palette().color(QPalette::PlaceholderText)));
        addListRow(productList_,
            priceLookupRow(picture, product.title, joinedParts({product.source.value_or(QString()), price}), chevron));
    }
}

void BarcodeScreen::fillOffers()
{
    offersList_->clear();
    if (!offers_)
        return;
    for (const PricesOffer& offer : *offers_) {
        QLabel* price = ui::plainLabel(QStringLiteral("\u00a3") + money::fixed(offer.price, 2), nullptr);
        QFont font = price->font();
        font.setBold(true);
        font.setPointSize(16);
        price->setFont(font);
        addListRow(offersList_, priceLookupRow(nullptr, offer.seller,
                                    joinedParts({offer.stock.value_or(QString()), offer.deliveryInfo.value_or(QString())}),
                                    price));
        // Leaves out the selectable flag, so a row with nothing to open does not highlight. It
        // still reports clicks, which openOffer() ignores.
        if (!offer.url)
            offersList_->item(offersList_->count() - 1)->setFlags(Qt::ItemIsEnabled);
    }
}

QCoro::Task<> BarcodeScreen::search()
{
    // A blank query changes nothing, so earlier results stay on screen.
    const QString query = field_->text().trimmed();
    if (query.isEmpty())
        co_return;
    const std::shared_ptr<const PricesService> service = container_.read(pricesServiceProvider);
    if (!service) {
        errorText_ = pricesServiceMissing(container_);
        products_.reset();
        fillProducts();
        redraw();
        co_return;
    }
    // Raising both counters disowns any search or offers load still waiting: if search 4 is under
    // way and this one becomes 5, the answer to 4 fails the serial test below. The state is
    // cleared before the wait so that old results are not shown as if they answered the new query.
    const quint64 serial = ++searchSerial_;
    ++offersSerial_;
    loading_ = true;
    errorText_.reset();
    rawBody_.reset();
    products_.reset();
    selected_.reset();
    offers_.reset();
    loadingOffers_ = false;
    fillProducts();
    redraw();
    // The screen can be destroyed while the coroutine waits. The pointer then becomes null, and it
    // must be tested before any member is touched.
    QPointer<BarcodeScreen> self(this);
    // The raw body comes by this callback, apart from the parsed products. It may arrive while
    // loading_ is still set, so it is kept in rawBody_ and seen only if the search ends with an
    // empty list.
    const std::function<void(const QString&)> onRawBody = [self, serial](const QString& body) {
        if (!self || self->searchSerial_ != serial)
            return;
        self->rawBody_ = body;
        self->redraw();
    };
    // Stays unset when the search fails, which keeps a failure apart from a search that found
    // nothing.
    std::optional<QList<PricesProduct>> found;
    QString failure;
    try {
        found = co_await service->searchProducts(query, onRawBody);
    } catch (const PricesException& refused) {
        failure = refused.message();
    } catch (...) {
        failure = QStringLiteral("Search failed: ") + errorMessage(std::current_exception());
    }
    // A superseded search leaves without clearing loading_, because that flag now belongs to the
    // newer search.
    if (!self || self->searchSerial_ != serial)
        co_return;
    if (found)
        products_ = std::move(found);
    else
        errorText_ = failure;
    loading_ = false;
    fillProducts();
    redraw();
}

QCoro::Task<> BarcodeScreen::loadOffers(int row)
{
    if (!products_ || row < 0 || row >= products_->size())
        co_return;
    // Taken as a copy, since a new search can replace products_ during the wait.
    const PricesProduct product = (*products_)[row];
    // A product that already carries offers needs no request. The counter is still raised, so that
    // a slower load for another product cannot overwrite these offers when it returns.
    if (!product.offers.isEmpty()) {
        ++offersSerial_;
        selected_ = product;
        offers_ = product.offers;
        loadingOffers_ = false;
        fillOffers();
        redraw();
        co_return;
    }
    const std::shared_ptr<const PricesService> service = container_.read(pricesServiceProvider);
    if (!service)
        co_return;
    const quint64 serial = ++offersSerial_;
    selected_ = product;
    offers_.reset();
    loadingOffers_ = true;
    fillOffers();
    redraw();
    QPointer<BarcodeScreen> self(this);
    const QString id = product.id;
    std::optional<QList<PricesOffer>> found;
    QString failure;
    try {
        found = co_await service->getOffers(id);
    } catch (const PricesException& refused) {
        failure = refused.message();
    } catch (...) {
        failure = QStringLiteral("Failed to load offers: ") + errorMessage(std::current_exception());
    }
    // Going back, choosing another product or searching again raises the counter, so a late answer
    // is dropped and a late failure is not announced.
    if (!self || self->offersSerial_ != serial)
        co_return;
    // A failure goes to a passing message and not to errorText_, so the results stay as they were
    // behind the Back button. offers_ remains unset, and the page shows the no-offers label.
    if (found)
        offers_ = std::move(found);
    else
        ui::showTransientMessage(this, failure, ui::MessageTone::Error);
    loadingOffers_ = false;
    fillOffers();
    redraw();
}

void BarcodeScreen::backToResults()
{
    // Disowns a load still waiting, which would otherwise fill offers_ after the user has left the
    // page. products_ and its rows are left alone, so the results reappear without a new search.
    ++offersSerial_;
    selected_.reset();
    offers_.reset();
    loadingOffers_ = false;
    fillOffers();
    redraw();
}

void BarcodeScreen::openOffer(int row)
{
    if (!offers_ || row < 0 || row >= offers_->size())
        return;
    const std::optional<QString>& address = (*offers_)[row].url;
    if (!address)
        return;
    const QUrl url(address->trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Opens only http and https addresses that name a host; a bare path such as "/item/5" has no
    // scheme and is ignored. The scheme is lowercased first, so "HTTPS" passes as well.
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return;
    container_.read(desktopLauncherProvider)->openUrl(url);
}

} // namespace ravelin::lookup
