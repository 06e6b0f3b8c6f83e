#include "screens/suppliers/catalogue_tab.h"

#include "design/widgets/material_icon.h"
#include "models/online_store/shopify_product.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/catalogue_mapping_actions.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/add_shop_products_sheet.h"
#include "screens/suppliers/archived_supplier_products_dialog.h"
#include "screens/suppliers/catalogue_filter_chip.h"
#include "screens/suppliers/catalogue_list_model.h"
#include "screens/suppliers/catalogue_row_delegate.h"
#include "screens/suppliers/edit_supplier_product_dialog.h"
#include "screens/suppliers/mapping_sheet.h"
#include "screens/suppliers/rrp_prices_dialog.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/export_service/xlsx_reader.h"
#include "widgets/flow_layout.h"
#include "widgets/notice_dialog.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr int kIconSize = 18;
constexpr int kAgeRedrawMs = 30'000;

const QString kMappedChip = QStringLiteral("Mapped");
const QString kUnmappedChip = QStringLiteral("Unmapped");
const QString kStockedChip = QStringLiteral("Stocked");
const QString kNotStockedChip = QStringLiteral("Not Stocked");
const QString kAllChip = QStringLiteral("All");

const QList<QPair<QString, CatScoreFilter>> kScoreChips{{QStringLiteral("High"), CatScoreFilter::high},
    {QStringLiteral("Med"), CatScoreFilter::med}, {QStringLiteral("Low"), CatScoreFilter::low},
    {QStringLiteral("None"), CatScoreFilter::none}};

QColor greyOf(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

QPushButton* actionButton(const QString& icon, const QString& text, bool filled, QWidget* parent)
{
    auto* button = new QPushButton(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), kIconSize),
        text, parent);
    button->setAutoDefault(false);
    button->setDefault(filled);
    return button;
}

QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), kIconSize + 2));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QLabel* smallGrey(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(greyOf(parent).name()));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(20);
    return line;
}

// Reads a mapping file for the tab, away from the window's thread: refused by its size
// before anything is read, and when it is an older Excel workbook.
QByteArray readMappingFileBytes(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        throw Error(kOldExcelFormatMessage);
    requireReadableFileSize(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not open the file: ") + file.errorString());
    const QByteArray bytes = file.read(kMaxReadFileBytes + 1);
    requireReadableFileSize(bytes.size());
    return bytes;
}

} // namespace

CatalogueTab::CatalogueTab(
    state::ProviderContainer& container, navigation::Router& router, QString supplierId, QWidget* parent)
    : QWidget(parent), container_(container), router_(router), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("catalogueTab"));
    auto* column = new QVBoxLayout(this);
    buildHeader();

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Filter products…"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), greyOf(this), kIconSize), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        CatalogueFilter next = filter_;
        next.query = text;
        setFilter(next);
    });
    column->addWidget(search_);
    column->addWidget(buildChips());

    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    column->addWidget(progress_);

    body_ = new QStackedWidget(this);
    model_ = new CatalogueListModel(this);
    delegate_ = new CatalogueRowDelegate(this);
    list_ = new QListView(body_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setLayoutMode(QListView::Batched);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->addWidget(list_);

    empty_ = new QWidget(body_);
    empty_->setObjectName(QStringLiteral("catalogueEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* box = new QLabel(empty_);
    box->setPixmap(ui::materialIcon(QStringLiteral("inventory_2"), greyOf(this), 64).pixmap(64, 64));
    box->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(box);
    for (const QString& text : {QStringLiteral("No products imported yet."),
             QStringLiteral("Use \"Import Price Sheet\" in the Brands & Prices tab.")}) {
        QLabel* line = smallGrey(text, empty_);
        line->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(line);
    }
    emptyColumn->addStretch(2);
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    connect(delegate_, &CatalogueRowDelegate::selectToggled, this, &CatalogueTab::setRowSelected);
    connect(delegate_, &CatalogueRowDelegate::openRequested, this,
        [this](const QString& id) { start(openRow(id), QStringLiteral("catalogue-tab open row")); });
    connect(delegate_, &CatalogueRowDelegate::editRequested, this,
        [this](const QString& id) { start(editRow(id), QStringLiteral("catalogue-tab edit row")); });
    connect(delegate_, &CatalogueRowDelegate::headerClicked, this, [this] {
        showNotStocked_ = !showNotStocked_;
        relist();
    });

    ui::follow(this, container_, activeSupplierCatalogueProvider,
        [this](const QList<SupplierProduct>& rows) { showRows(rows); });
    ui::follow(this, container_, archivedSupplierCatalogueProvider,
        [this](const QList<SupplierProduct>& rows) { showArchived(rows); });
    ui::follow(this, container_, supplierSuggestionsProvider(supplierId_),
        [this](const QHash<QString, ProductMatch>& suggestions) { showSuggestions(suggestions); });
    ui::follow(this, container_, suggestionsMatchingProvider(supplierId_), [this](bool matching) {
        matchingNow_ = matching;
        redrawHeader();
    });
    ui::follow(this, container_, allProductsCachedProvider,
        [this](const state::AsyncValue<Catalogue>& products) { showProducts(products.valueOr({})); });

    ageTimer_.setInterval(kAgeRedrawMs);
    connect(&ageTimer_, &QTimer::timeout, this, &CatalogueTab::redrawCacheAge);
    ageTimer_.start();

    // Brings the supplier's rows into memory once the tab is up.
    QTimer::singleShot(0, this, [this] {
        start(container_.notifier(supplierCatalogueProvider).warmUpForSupplier(supplierId_),
            QStringLiteral("supplier_catalogue warm-up"));
    });
}

void CatalogueTab::buildHeader()
{
    auto* header = new QWidget(this);
    auto* line = new ui::FlowLayout(header, 8);
    line->setContentsMargins(0, 0, 0, 0);

    auto* left = new QWidget(header);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    headerBox_ = new QCheckBox(left);
    headerBox_->setTristate(true);
    headerBox_->setToolTip(QStringLiteral("Select all suggestions"));
    connect(headerBox_, &QCheckBox::clicked, this, [this] { setSelection(afterHeaderBox(selected_, suggestions_)); });
    leftRow->addWidget(headerBox_);
    headerGap_ = new QWidget(left);
    headerGap_->setFixedSize(headerBox_->sizeHint());
    leftRow->addWidget(headerGap_);
    mappedCount_ = smallGrey(QString(), left);
    leftRow->addWidget(mappedCount_);
    matching_ = new QWidget(left);
    auto* matchingRow = new QHBoxLayout(matching_);
    matchingRow->setContentsMargins(0, 0, 0, 0);
    matchingRow->addWidget(new ui::ProgressRing(12, greyOf(this), matching_));
    matchingRow->addWidget(smallGrey(QStringLiteral("matching…"), matching_));
    leftRow->addWidget(matching_);
    archived_ = actionButton(QStringLiteral("unarchive"), QString(), false, left);
    archived_->setFlat(true);
    connect(archived_, &QPushButton::clicked, this,
        [this] { start(reviewArchived(), QStringLiteral("catalogue-tab archived")); });
    leftRow->addWidget(archived_);
    line->addWidget(left);

    auto* right = new QWidget(header);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addStretch(1);
    busySpinner_ = new ui::ProgressRing(18, palette().color(QPalette::Highlight), right);
    rightRow->addWidget(busySpinner_);
    controls_ = new QWidget(right);
    auto* controlsRow = new ui::FlowLayout(controls_, 6);
    controlsRow->setContentsMargins(0, 0, 0, 0);
    accept_ = actionButton(QStringLiteral("check_circle"), QString(), true, controls_);
    notStocked_ = actionButton(QStringLiteral("block"), QString(), false, controls_);
    setRrp_ = actionButton(QStringLiteral("sell"), QString(), false, controls_);
    addShop_ = actionButton(QStringLiteral("add_shopping_cart"), QStringLiteral("Add shop products"), false, controls_);
    loadMapping_ = actionButton(QStringLiteral("upload_file"), QStringLiteral("Load mapping"), false, controls_);
    backup_ = actionButton(QStringLiteral("cloud_upload"), QStringLiteral("Back up to Shopify"), false, controls_);
    restore_ = actionButton(QStringLiteral("cloud_download"), QStringLiteral("Restore from Shopify"), false, controls_);
    redo_ = iconButton(QStringLiteral("refresh"), QStringLiteral("Redo suggestions"), controls_);
    autoMap_ = actionButton(QStringLiteral("auto_fix_high"), QStringLiteral("Auto-map"), true, controls_);
    cacheAge_ = smallGrey(QString(), controls_);
    refresh_ = iconButton(QStringLiteral("cloud_download"), QStringLiteral("Refresh catalogue from Firestore"), controls_);
    for (QWidget* control : std::initializer_list<QWidget*>{
             accept_, notStocked_, setRrp_, addShop_, loadMapping_, backup_, restore_, redo_, autoMap_, cacheAge_, refresh_})
        controlsRow->addWidget(control);
    rightRow->addWidget(controls_, 1);
    line->addWidget(right);

    connect(accept_, &QPushButton::clicked, this,
        [this] { start(acceptSelected(), QStringLiteral("catalogue-tab accept")); });
    connect(notStocked_, &QPushButton::clicked, this,
        [this] { platform::startDetached(markSelectedNotStocked(), QStringLiteral("catalogue not stocked")); });
    connect(setRrp_, &QPushButton::clicked, this,
        [this] { start(setRrpPrices(), QStringLiteral("catalogue-tab rrp prices")); });
    connect(addShop_, &QPushButton::clicked, this,
        [this] { start(addShopProducts(), QStringLiteral("catalogue-tab add shop products")); });
    connect(loadMapping_, &QPushButton::clicked, this, &CatalogueTab::pickMappingFile);
    connect(backup_, &QPushButton::clicked, this,
        [this] { start(backupToShopify(), QStringLiteral("catalogue-tab backup")); });
    connect(restore_, &QPushButton::clicked, this,
        [this] { start(restoreFromShopify(), QStringLiteral("catalogue-tab restore")); });
    connect(redo_, &QToolButton::clicked, this,
        [this] { start(redoSuggestions(), QStringLiteral("catalogue-tab redo suggestions")); });
    connect(autoMap_, &QPushButton::clicked, this,
        [this] { start(autoMapAll(), QStringLiteral("catalogue-tab auto-map")); });
    connect(refresh_, &QToolButton::clicked, this,
        [this] { start(refreshCatalogue(), QStringLiteral("catalogue-tab refresh")); });

    static_cast<QVBoxLayout*>(layout())->addWidget(header);
}

QWidget* CatalogueTab::buildChips()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(4);
    const auto add = [&](const QString& label, auto onTap) {
        auto* chip = new CatalogueFilterChip(label, strip);
        chips_.insert(label, chip);
        connect(chip, &QPushButton::clicked, this, [this, onTap] {
            CatalogueFilter next = filter_;
            onTap(next);
            setFilter(next);
        });
        row->addWidget(chip);
    };
    add(kMappedChip, [](CatalogueFilter& f) { f.mapping = toggled(f.mapping, CatMappingFilter::mapped); });
    add(kUnmappedChip, [](CatalogueFilter& f) { f.mapping = toggled(f.mapping, CatMappingFilter::unmapped); });
    row->addWidget(divider(strip));
    add(kStockedChip, [](CatalogueFilter& f) { f.stock = toggled(f.stock, CatStockFilter::stocked); });
    add(kNotStockedChip, [](CatalogueFilter& f) { f.stock = toggled(f.stock, CatStockFilter::notStocked); });
    row->addWidget(divider(strip));
    for (const auto& [label, score] : kScoreChips)
        add(label, [score](CatalogueFilter& f) { f.score = toggled(f.score, score); });
    row->addWidget(divider(strip));
    add(kAllChip, [](CatalogueFilter& f) { f.letter.reset(); });
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QChar chipLetter = QLatin1Char(letter);
        add(QString(chipLetter), [chipLetter](CatalogueFilter& f) { f.letter = toggled(f.letter, chipLetter); });
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    scroll->setFixedHeight(strip->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    redrawChips();
    return scroll;
}

CatalogueFilterChip* CatalogueTab::chip(const QString& label) const { return chips_.value(label, nullptr); }

void CatalogueTab::showRows(const QList<SupplierProduct>& active)
{
    index_ = CatalogueRowIndex(active, supplierId_);
    relist();
    redrawCacheAge();
}

void CatalogueTab::showArchived(const QList<SupplierProduct>& archived)
{
    archivedRows_.clear();
    for (const SupplierProduct& row : archived) {
        if (row.supplierId == supplierId_)
            archivedRows_.append(row);
    }
    std::stable_sort(archivedRows_.begin(), archivedRows_.end(),
        [](const SupplierProduct& a, const SupplierProduct& b) { return a.supplierName < b.supplierName; });
    redrawHeader();
}

void CatalogueTab::showSuggestions(QHash<QString, ProductMatch> suggestions)
{
    suggestions_ = std::move(suggestions);
    relist();
}

void CatalogueTab::showProducts(const Catalogue& products)
{
    productsById_ = productLookup(products);
    relist();
}

void CatalogueTab::setFilter(const CatalogueFilter& filter)
{
    filter_ = filter;
    redrawChips();
    relist();
}

void CatalogueTab::setRowSelected(const QString& id, bool selected)
{
    RowSelection next = selected_;
    next.set(id, selected);
    setSelection(std::move(next));
}

void CatalogueTab::setSelection(RowSelection selected)
{
    selected_ = prunedSelection(selected, index_, suggestions_);
    model_->setSelection(selected_);
    redrawHeader();
}

void CatalogueTab::setBusy(Busy flag, bool on)
{
    busy_[std::size_t(flag)] = on;
    redrawHeader();
}

void CatalogueTab::relist()
{
    const CatalogueGroups groups = filterCatalogueRows(index_, filter_, suggestions_);
    model_->setContent(index_, groups, suggestions_, productsById_, showNotStocked_);
    body_->setCurrentWidget(groups.isEmpty() ? empty_ : static_cast<QWidget*>(list_));
    setSelection(selected_);
}

void CatalogueTab::redrawHeader()
{
    const HeaderBox box = headerBoxState(selected_, suggestions_);
    headerBox_->setVisible(box != HeaderBox::hidden);
    headerGap_->setVisible(box == HeaderBox::hidden);
    {
        const QSignalBlocker quiet(headerBox_);
        headerBox_->setCheckState(box == HeaderBox::ticked ? Qt::Checked
                : box == HeaderBox::partial                ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
    }
    const QString mapped = mappedCountText(index_);
    mappedCount_->setText(mapped);
    mappedCount_->setVisible(!mapped.isEmpty());
    matching_->setVisible(matchingNow_);
    archived_->setText(QStringLiteral("Archived (%1)").arg(archivedRows_.size()));
    archived_->setVisible(!archivedRows_.isEmpty());

    const bool hiding = isBusy(Busy::loadingMapping) || isBusy(Busy::autoMapping) || isBusy(Busy::redoing)
        || isBusy(Busy::updatingPrices) || isBusy(Busy::refreshing);
    busySpinner_->setVisible(hiding);
    controls_->setVisible(!hiding);
    const int suggested = selectedWithSuggestion(selected_, suggestions_);
    accept_->setText(QStringLiteral("Accept %1").arg(suggested));
    notStocked_->setText(QStringLiteral("Not Stocked %1").arg(suggested));
    accept_->setVisible(suggested > 0);
    notStocked_->setVisible(suggested > 0);
    const qsizetype candidates = rrpCandidates(index_, selected_).size();
    setRrp_->setText(QStringLiteral("Set RRP Price (%1)").arg(candidates));
    setRrp_->setVisible(candidates > 0);
    backup_->setEnabled(!isBusy(Busy::syncingShopify));
    restore_->setEnabled(!isBusy(Busy::syncingShopify));
    autoMap_->setEnabled(std::any_of(index_.rows().cbegin(), index_.rows().cend(),
            [](const SupplierProduct& row) { return !row.shopifyProductId; }));

    const int stocked = index_.stockedCount();
    progress_->setVisible(stocked > 0);
    progress_->setRange(0, std::max(1, stocked));
    progress_->setValue(index_.mappedCount());
}

void CatalogueTab::redrawChips()
{
    chips_.value(kMappedChip)->setSelected(filter_.mapping == CatMappingFilter::mapped);
    chips_.value(kUnmappedChip)->setSelected(filter_.mapping == CatMappingFilter::unmapped);
    chips_.value(kStockedChip)->setSelected(filter_.stock == CatStockFilter::stocked);
    chips_.value(kNotStockedChip)->setSelected(filter_.stock == CatStockFilter::notStocked);
    for (const auto& [label, score] : kScoreChips)
        chips_.value(label)->setSelected(filter_.score == score);
    chips_.value(kAllChip)->setSelected(!filter_.letter);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        chips_.value(QString(QLatin1Char(letter)))->setSelected(filter_.letter == QLatin1Char(letter));
}

void CatalogueTab::redrawCacheAge()
{
    cacheAge_->setText(
        cacheAgeText(container_.notifier(supplierCatalogueProvider).cachedAt(), QDateTime::currentDateTimeUtc()));
}

void CatalogueTab::start(QCoro::Task<> action, const QString& source)
{
    platform::startDetached(std::move(action), source);
}

void CatalogueTab::showMessage(const QString& text) { ui::showTransientMessage(this, text); }

void CatalogueTab::showFailure(const QString& text) { ui::showTransientMessage(this, text, ui::MessageTone::Error); }

QCoro::Task<> CatalogueTab::openRow(QString id)
{
    const std::optional<qsizetype> place = index_.indexOf(id);
    if (!place)
        co_return;
    co_await MappingSheet::open(container_, index_.rows()[*place], this);
}

QCoro::Task<> CatalogueTab::editRow(QString id)
{
    const std::optional<qsizetype> place = index_.indexOf(id);
    if (!place)
        co_return;
    co_await EditSupplierProductDialog::edit(container_, index_.rows()[*place], this);
}

QFileDialog* CatalogueTab::pickMappingFile()
{
    setBusy(Busy::loadingMapping, true);
    auto* dialog = new QFileDialog(this, QStringLiteral("Load mapping"));
    dialog->setObjectName(QStringLiteral("mappingFilePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Mapping files (*.csv *.xlsx *.xls)"));
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& path) { start(loadMappingFile(path), QStringLiteral("catalogue-tab load mapping")); });
    connect(dialog, &QFileDialog::rejected, this, [this] { setBusy(Busy::loadingMapping, false); });
    dialog->open();
    return dialog;
}

QCoro::Task<> CatalogueTab::loadMappingFile(QString path)
{
    QPointer self(this);
    setBusy(Busy::loadingMapping, true);
    std::optional<QString> failure;
    std::optional<MappingCsvImportResult> result;
    try {
        auto read = [path] { return readMappingFileBytes(path); };
        const QByteArray bytes = co_await platform::runInBackground(std::move(read));
        if (!self)
            co_return;
        result = co_await applyMappingFile(container_, QFileInfo(path).fileName(), bytes, index_.rows());
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(Busy::loadingMapping, false);
    if (result)
        showMessage(mappingFileMessage(*result));
    else if (failure)
        showFailure(failure->startsWith(QLatin1String("Load mapping failed: "))
                ? *failure
                : QStringLiteral("Load mapping failed: ") + *failure);
}

QCoro::Task<> CatalogueTab::acceptSelected()
{
    QPointer self(this);
    DuplicateQuestion ask = [self](const SupplierProduct& duplicate, const QString& title) -> QCoro::Task<DuplicateAnswer> {
        SupplierProduct held = duplicate;
        QString productTitle = title;
        if (!self)
            co_return DuplicateAnswer::stop;
        const bool yes = co_await confirmDuplicateMapping(self, std::move(held), std::move(productTitle));
        if (!self)
            co_return DuplicateAnswer::stop;
        co_return yes ? DuplicateAnswer::mapAnyway : DuplicateAnswer::skip;
    };
    std::optional<AcceptedSuggestions> accepted;
    std::optional<QString> failure;
    try {
        accepted = co_await acceptSuggestions(container_, supplierId_, selected_.ids(), suggestions_, std::move(ask));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        showFailure(*failure);
        co_return;
    }
    setSelection({});
    showMessage(acceptedMessage(*accepted));
}

QCoro::Task<> CatalogueTab::markSelectedNotStocked()
{
    QPointer self(this);
    // Copies: the change relists the tab, which prunes the selection and replaces the rows.
    const QStringList ids = selected_.ids();
    std::optional<int> marked;
    std::optional<QString> failure;
    try {
        marked = co_await markRowsNotStocked(container_, ids);
    } catch (...) {
        failure = QStringLiteral("Marking as not stocked failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        showFailure(*failure);
        co_return;
    }
    setSelection({});
    showMessage(markedNotStockedMessage(*marked));
}

QCoro::Task<> CatalogueTab::autoMapAll()
{
    QPointer self(this);
    setBusy(Busy::autoMapping, true);
    std::optional<QString> failure;
    QList<RowMatch> mapped;
    try {
        mapped = co_await autoMapRows(
            container_, index_.rows(), vendorHintsOf(container_.read(suppliersProvider), supplierId_));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(Busy::autoMapping, false);
    if (failure) {
        showFailure(*failure);
        co_return;
    }
    RowSelection next = selected_;
    for (const RowMatch& match : mapped)
        next.set(match.rowId, false);
    setSelection(std::move(next));
    showMessage(autoMappedMessage(int(mapped.size())));
}

QCoro::Task<> CatalogueTab::redoSuggestions()
{
    QPointer self(this);
    setBusy(Busy::redoing, true);
    std::optional<QString> failure;
    try {
        co_await container_.notifier(supplierSuggestionsProvider(supplierId_)).recomputeAll();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(Busy::redoing, false);
    if (failure)
        showFailure(QStringLiteral("Redo suggestions failed: ") + *failure);
}

QCoro::Task<> CatalogueTab::backupToShopify()
{
    QPointer self(this);
    setBusy(Busy::syncingShopify, true);
    std::optional<QString> done;
    std::optional<QString> failure;
    try {
        done = backedUpMessage(co_await backupMappings(container_));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(Busy::syncingShopify, false);
    if (done)
        showMessage(*done);
    else if (failure)
        showFailure(*failure);
}

QCoro::Task<> CatalogueTab::restoreFromShopify()
{
    QPointer self(this);
    setBusy(Busy::syncingShopify, true);
    std::optional<MappingRestoreResult> result;
    std::optional<QString> failure;
    try {
        result = co_await restoreMappings(container_);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        setBusy(Busy::syncingShopify, false);
        showFailure(*failure);
        co_return;
    }
    if (result)
        co_await ui::awaitNotice(this, kRestoreTitle, restoredLines(*result).join(u'\n'));
    else
        co_await ui::awaitNotice(this, kRestoreNeedsProductsTitle, kRestoreNeedsProductsText);
    if (self)
        setBusy(Busy::syncingShopify, false);
}

QCoro::Task<> CatalogueTab::addShopProducts()
{
    QPointer self(this);
    const int added = co_await AddShopProductsSheet::open(container_, supplierId_, this);
    if (self && added > 0)
        showMessage(AddShopProductsSheet::addedMessage(added));
}

QCoro::Task<> CatalogueTab::setRrpPrices()
{
    QPointer self(this);
    std::function<void(bool)> setUpdating = [self](bool on) {
        if (self)
            self->setBusy(Busy::updatingPrices, on);
    };
    const RrpRun run = co_await suppliers::setRrpPrices(
        container_, router_, supplierId_, rrpCandidates(index_, selected_), this, std::move(setUpdating));
    if (self && run == RrpRun::updated)
        setSelection({});
}

QCoro::Task<> CatalogueTab::reviewArchived()
{
    co_await ArchivedSupplierProductsDialog::review(container_, archivedRows_, this);
}

QCoro::Task<> CatalogueTab::refreshCatalogue()
{
    QPointer self(this);
    setBusy(Busy::refreshing, true);
    std::optional<QString> failure;
    try {
        co_await container_.notifier(supplierCatalogueProvider).refresh();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(Busy::refreshing, false);
    redrawCacheAge();
    if (failure)
        showFailure(QStringLiteral("Refresh failed: ") + *failure);
}

} // namespace ravelin::suppliers
