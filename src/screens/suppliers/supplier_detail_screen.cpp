/*
 * Edits one supplier, new or stored, in a header over tabs and saves it by itself a short while
 * after the last edit. Input flows from the widgets into form_, either at once or through
 * readForm, and persist builds a Supplier from it and writes that, then its bank rules. markDirty
 * starts the timer, while dirty_, saving_, edits_ and failure_ carry the state of saving between
 * timer, hiding, closing and destruction. loading_ must be set while code fills the widgets, or
 * filling them would count as editing. Coroutines here check a QPointer after each wait, because
 * the screen can be closed meanwhile.
 */
#include "screens/suppliers/supplier_detail_screen.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "platform/crash_log.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/device_providers.h"
#include "providers/platform_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/price_list_freshness_providers.h"
#include "providers/suppliers/supplier_buying_tabs.h"
#include "providers/suppliers/supplier_payables.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/brands_prices_tab.h"
#include "screens/suppliers/catalogue_tab.h"
#include "screens/suppliers/compliance_tab.h"
#include "screens/suppliers/contacts_tab.h"
#include "screens/suppliers/help/supplier_help.h"
#include "screens/suppliers/invoice_tab.h"
#include "screens/suppliers/policy_tab.h"
#include "screens/suppliers/price_sheet_import_screen.h"
#include "state/provider_container.h"
#include "utils/suppliers/invoice_ref_pattern.h"
#include "utils/suppliers/supplier_links.h"
#include "widgets/confirm_action.h"
#include "widgets/help_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace ravelin::suppliers {

namespace {

// The order is that of the tabs of a stock supplier, so there a value is also a tab's position. A
// service supplier has just Contacts and Invoice, which puts Invoice at position 1 although
// tabInvoice is 4. Pages are therefore looked up with indexOf on tabPages_, not by these values.
enum Tab { tabContacts, tabPolicy, tabBrands, tabCatalogue, tabInvoice, tabStock, tabOrders, tabCompliance };
// This and the next count must equal the number of tabs rebuildTabs adds for each kind, because it
// compares them with the tabs present to decide whether to rebuild.
constexpr int kServiceTabs = 2;
constexpr int kStockTabs = 8;
// How long one wait for the save under way lasts before the screen is looked at again, so
// a screen closed meanwhile ends the wait.
constexpr std::chrono::seconds kSaveWait(1);
const QString kNoPayablesMessage = QStringLiteral("Bank rules cannot be saved: the accounts are not part of this program.");

// Brings the supplier's bank rules in line with its patterns: those of its patterns
// written (each keeping when it was first made), those of patterns it no longer has
// deleted.
QCoro::Task<> writeBankRules(
    std::shared_ptr<const SupplierPayables> payables, state::ProviderContainer& container, Supplier supplier)
{
    // Payables and supplier are held by value in the coroutine, so the work can go on after the
    // screen is gone; the container is a reference and must outlive it. The stored rules are read
    // on every run, so a run after a failed one works out its writes from what was really stored.
    QCoro::Task<QList<SupplierBankRule>> reading = payables->storedBankRules(container, supplier.id);
    const QList<SupplierBankRule> stored = co_await std::move(reading);
    const SupplierBankRuleWrites writes = supplierBankRuleWrites(supplier, stored, QDateTime::currentDateTimeUtc());
    // Saving comes before deleting. An exception from a write ends the run there, with the earlier
    // writes kept and the later ones not tried.
    for (const SupplierBankRule& rule : writes.save) {
        QCoro::Task<> writing = payables->saveBankRule(container, rule);
        co_await std::move(writing);
    }
    for (const QString& id : writes.remove) {
        QCoro::Task<> deleting = payables->deleteBankRule(container, id);
        co_await std::move(deleting);
    }
}

// The scroll area takes ownership of the content. Being resizable, it fits the content to its own
// width and scrolls just when the content needs more room.
QWidget* scrolled(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QLabel* wrapped(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// A new supplier gets its id here, before anything is stored, so the providers keyed by id can be
// followed from the start and the first save uses the same id. A missing id is what makes the
// screen one for a new supplier.
SupplierDetailScreen::SupplierDetailScreen(state::ProviderContainer& container, navigation::Router& router,
    std::optional<QString> id, QString tabId, SupplierTab opening, QWidget* parent)
    : QWidget(parent),
      container_(container),
      router_(router),
      supplierId_(id.value_or(platform::uuidV4())),
      tabId_(std::move(tabId)),
      opening_(opening),
      isNew_(!id)
{
    setObjectName(QStringLiteral("supplierDetailScreen"));
    // Each edit restarts this single-shot timer, so a save begins kAutoSaveMs after the last edit
    // rather than after the first.
    autoSave_.setSingleShot(true);
    autoSave_.setTimerType(Qt::PreciseTimer);
    autoSave_.setInterval(kAutoSaveMs);
    connect(&autoSave_, &QTimer::timeout, this, [this] {
        // Line edits and text boxes reach form_ just through readForm, so it must run before the
        // validity test or the test would judge old text. An incomplete form is left dirty and is
        // looked at again after the next edit.
        readForm();
        if (form_.isValidToSave())
            platform::startDetached(persist(), QStringLiteral("supplier autosave"));
    });
    // The widgets must exist before the followers below are set up, since refreshTabMarks uses
    // tabs_ and tabPages_.
    build();
    ui::follow(this, container_, priceListStandingForProvider(supplierId_),
        [this](const std::optional<PriceListStanding>&) { refreshTabMarks(); }, ui::Now::No);
    ui::follow(this, container_, supplierComplianceForProvider(supplierId_),
        [this](const std::optional<SupplierCompliance>&) { refreshTabMarks(); }, ui::Now::No);
    // Three ways to open: a new supplier shows the form at once, one already in the list is loaded
    // here, and otherwise the list is awaited while the message page shows.
    if (isNew_) {
        loading_ = false;
        rebuildTabs(opening_ == SupplierTab::compliance ? tabCompliance : 0);
    } else if (const std::optional<Supplier> held = stored()) {
        load(*held);
    } else {
        platform::startDetached(awaitSupplier(), QStringLiteral("supplier detail load"));
    }
    // An empty tab id means that no tab is to be guarded or renamed. The callback can be asked
    // after the screen is destroyed, and the tab may then close.
    if (!tabId_.isEmpty()) {
        QPointer self(this);
        container_.notifier(tabManagerProvider).setCanClose(tabId_, [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            co_return co_await self->mayClose();
        });
    }
}

// Last chance to save, reached with dirty_ still set when the screen goes without its changes
// being saved or discarded. The child widgets still exist here, as QWidget's destructor deletes
// them afterwards, so readForm can be used. The tasks started are given copies and the container
// rather than this screen, so they can finish without it.
SupplierDetailScreen::~SupplierDetailScreen()
{
    autoSave_.stop();
    if (dirty_ && !missing_) {
        readForm();
        if (form_.isValidToSave()) {
            const Supplier after = form_.build(supplierId_, stored());
            SuppliersNotifier& suppliers = container_.notifier(suppliersProvider);
            // baseline_ is set by load or by a completed save, the same two events that leave
            // isNew_ false, so it has a value whenever update is chosen.
            platform::startDetached(isNew_ ? suppliers.add(after) : suppliers.update(*baseline_, after),
                QStringLiteral("suppliers save on close"));
            const std::shared_ptr<const SupplierPayables> payables = this->payables();
            if (payables && supplierBankRulesChanged(rulesBaseline_, after))
                platform::startDetached(
                    writeBankRules(payables, container_, after), QStringLiteral("bank_category_rules save on close"));
        }
    }
    if (!tabId_.isEmpty())
        container_.notifier(tabManagerProvider).clearCanClose(tabId_);
    container_.notifier(supplierDetailDirtyProvider).set(false);
}

// Searches the current list by id. The result is empty while the list has not arrived as well as
// when the supplier is not in it, so a caller that must tell these apart waits for the list first.
std::optional<Supplier> SupplierDetailScreen::stored() const
{
    for (const Supplier& s : container_.read(suppliersProvider)) {
        if (s.id == supplierId_)
            return s;
    }
    return std::nullopt;
}

// Waits for the suppliers list, then loads the supplier or shows that it is gone. The lookup is
// made even if the wait failed, so a supplier that is in the list still opens.
QCoro::Task<> SupplierDetailScreen::awaitSupplier()
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await container_.notifier(suppliersProvider).listed();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (const std::optional<Supplier> held = stored())
        load(*held);
    else
        showMissing();
    if (failure)
        missingText_->setText(missingText_->text() + QStringLiteral("\n") + *failure);
}

// missing_ stays set from here on and turns off markDirty, persist and the save in the destructor,
// so an absent supplier is not written again from this form.
void SupplierDetailScreen::showMissing()
{
    missing_ = true;
    loading_ = false;
    missingText_->setText(QStringLiteral("This supplier no longer exists."));
    pages_->setCurrentIndex(0);
    refreshHeader();
}

// Fills the form and the widgets from a stored supplier and makes it the baseline for later
// updates. loading_ is set around the filling because each setText fires textChanged, which would
// otherwise mark the form dirty and start a save.
void SupplierDetailScreen::load(const Supplier& supplier)
{
    loading_ = true;
    baseline_ = supplier;
    // Kept apart from baseline_ because bank rules are written after the supplier and can fail
    // alone. It then stays at the last supplier whose rules were written.
    rulesBaseline_ = supplier;
    form_ = SupplierForm::of(supplier);
    // Fields without a line edit have a null slot here. The order notes and the registered address
    // are multi-line boxes and are filled separately.
    for (std::size_t i = 0; i < kFormTextCount; ++i) {
        if (lines_[i])
            lines_[i]->setText(form_.text[i]);
    }
    notes_->setPlainText(form_[FormText::orderProcessNotes]);
    if (address_)
        address_->setPlainText(form_[FormText::registeredAddress]);
    service_->setChecked(form_.isService);
    // Row 0 is the prompt, so a category's row is its index plus one: the third category, index 2,
    // is row 3. A category not in the list gives -1 + 1 = 0, the prompt.
    expense_->setCurrentIndex(form_.expenseType ? supplierExpenseCategories().indexOf(*form_.expenseType) + 1 : 0);
    policy_->setCasePolicy(form_.casePolicy);
    policy_->setPaymentTerms(form_.paymentTerms);
    refreshLists();
    // A service supplier has no Compliance tab, so a request to open there falls back to the first
    // tab.
    rebuildTabs(opening_ == SupplierTab::compliance && !form_.isService ? tabCompliance : 0);
    shareSupplierId();
    pages_->setCurrentIndex(1);
    loading_ = false;
    if (!tabId_.isEmpty()) {
        const QString name = supplier.name;
        // load can run inside the constructor, so the rename waits for the event loop. With this
        // as the context object, it is dropped if the screen is destroyed first.
        QTimer::singleShot(0, this, [this, name] { container_.notifier(tabManagerProvider).renameTab(tabId_, name); });
    }
    refreshHeader();
}

// Creates the widgets once. pages_ holds the message at index 0 and the form at index 1, and other
// methods switch between them by these numbers.
void SupplierDetailScreen::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QString(), ui::PageHeader::Back::None, this);
    header_ = header;
    indicator_ = ui::plainLabel(QString(), header);
    indicator_->setObjectName(QStringLiteral("saveIndicator"));
    header->addBarWidget(indicator_);
    connect(header, &ui::PageHeader::helpClicked, this, &SupplierDetailScreen::showHelp);
    column->addWidget(header);
    pages_ = new QStackedWidget(this);
    missingText_ = wrapped(QStringLiteral("Loading\u2026"), pages_);
    missingText_->setObjectName(QStringLiteral("supplierMissing"));
    missingText_->setAlignment(Qt::AlignCenter);
    pages_->addWidget(missingText_);
    auto* body = new QWidget(pages_);
    auto* form = new QVBoxLayout(body);
    // Makes a line edit and enters it in lines_, which is how load and readForm find it.
    const auto line = [this](FormText field, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        lines_[std::size_t(field)] = edit;
        connect(edit, &QLineEdit::textChanged, this, [this] { markDirty(); });
        return edit;
    };
    QLineEdit* name = line(FormText::name, body);
    name->setObjectName(QStringLiteral("companyName"));
    name->setPlaceholderText(QStringLiteral("Company Name *"));
    // The title of a stored supplier is the text of this field, so the header follows each
    // keystroke, including the one made when load fills it.
    connect(name, &QLineEdit::textChanged, this, &SupplierDetailScreen::refreshHeader);
    form->addWidget(name);
    service_ = new QCheckBox(QStringLiteral("Service supplier"), body);
    form->addWidget(service_);
    form->addWidget(wrapped(QStringLiteral("Non-stock (accountant, rent, software\u2026). Costs post to operating expenses; "
                                           "invoices are added by PDF upload."),
        body));
    expense_ = new QComboBox(body);
    expense_->setObjectName(QStringLiteral("expenseType"));
    expense_->addItem(QStringLiteral("Expense type *"));
    // Rows follow the order of supplierExpenseCategories(), and both the handler below and load
    // turn a row into a category by that order.
    for (BankCategory category : supplierExpenseCategories())
        expense_->addItem(bankCategoryLabel(category));
    expense_->setToolTip(
        QStringLiteral("Where this supplier's costs land in the P&L. Linked payments are validated against this."));
    expense_->hide();
    form->addWidget(expense_);
    connect(expense_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_)
            return;
        // Row 0, the prompt, clears the type; row 1 is the category at index 0.
        form_.expenseType = index > 0 ? std::optional(supplierExpenseCategories()[index - 1]) : std::nullopt;
        markDirty();
    });
    connect(service_, &QCheckBox::toggled, this, [this](bool on) {
        // Done before the loading_ test, because load relies on this handler to show the expense
        // box for a service supplier.
        expense_->setVisible(on);
        if (loading_)
            return;
        form_.isService = on;
        // The two kinds have different tab sets, so the old position could mean another tab; the
        // first is chosen instead.
        rebuildTabs(0);
        markDirty();
    });
    tabs_ = new QTabWidget(body);
    tabs_->setObjectName(QStringLiteral("supplierTabs"));
    form->addWidget(tabs_, 1);
    // These four pages hold widgets that load and readForm use, so they are made once and kept
    // even while their tabs are not shown. The remaining pages are made in rebuildTabs.
    tabPages_[tabContacts] = buildContacts();
    tabPages_[tabPolicy] = buildPolicy();
    tabPages_[tabBrands] = buildBrands();
    tabPages_[tabCompliance] = buildCompliance();
    pages_->addWidget(body);
    pages_->setCurrentIndex(isNew_ ? 1 : 0);
    column->addWidget(pages_, 1);
    refreshHeader();
}

// Takes over a line edit made by a tab, so that it is loaded, read and watched like the screen's
// own. A field left out of lines_ would be neither filled by load nor read before a save.
void SupplierDetailScreen::ownField(FormText field, QLineEdit* edit)
{
    lines_[std::size_t(field)] = edit;
    connect(edit, &QLineEdit::textChanged, this, [this] { markDirty(); });
}

QWidget* SupplierDetailScreen::buildContacts()
{
    contacts_ = new ContactsTab(this);
    const ContactsTab::Fields& fields = contacts_->fields();
    ownField(FormText::baName, fields.firstName);
    ownField(FormText::baPhone, fields.firstPhone);
    ownField(FormText::baEmail, fields.firstEmail);
    ownField(FormText::ordersName, fields.ordersName);
    ownField(FormText::ordersPhone, fields.ordersPhone);
    ownField(FormText::ordersEmail, fields.ordersEmail);
    return scrolled(contacts_, this);
}

// The tab reports what the user does through these callbacks, and the screen changes form_ and
// marks it dirty. The tab's line edits are owned fields instead and are read at save time.
QWidget* SupplierDetailScreen::buildPolicy()
{
    PolicyTab::Actions actions;
    actions.casePolicy = [this](std::optional<CasePolicy> policy) {
        form_.casePolicy = policy;
        markDirty();
    };
    actions.paymentTerms = [this](std::optional<PaymentTermsPolicy> terms) {
        form_.paymentTerms = terms;
        policy_->setPaymentTerms(terms);
        markDirty();
    };
    actions.addAlias = [this] { addVendorAlias(); };
    actions.removeAlias = [this](const QString& alias) { removeVendorAlias(alias); };
    actions.openWebsite = [this] { openOrderWebsite(); };
    actions.addPattern = [this](const QString& pattern) { addPattern(pattern); };
    actions.removePattern = [this](const QString& pattern) { removePattern(pattern); };
    actions.suggestPattern = [this] { return suggestPattern(); };
    policy_ = new PolicyTab(container_, std::move(actions), this);
    const PolicyTab::Fields& fields = policy_->fields();
    ownField(FormText::moq, fields.moq);
    ownField(FormText::moqValue, fields.moqValue);
    ownField(FormText::leadTimeDays, fields.leadTimeDays);
    ownField(FormText::paymentTermsNote, fields.paymentTermsNote);
    ownField(FormText::onlineOrderUrl, fields.onlineOrderUrl);
    notes_ = fields.orderProcessNotes;
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] { markDirty(); });
    // What is typed in the two entries is an edit too: it starts the save timer.
    for (QLineEdit* entry : {fields.aliasEntry, fields.patternEntry})
        connect(entry, &QLineEdit::textChanged, this, [this] { markDirty(); });
    return scrolled(policy_, this);
}

QWidget* SupplierDetailScreen::buildBrands()
{
    BrandsPricesTab::Actions actions{
        .addBrand = [this] { addBrand(); },
        .removeBrand = [this](const QString& brand) { removeBrand(brand); },
        .attach =
            [this] {
                // Opened without blocking, so no nested event loop runs. The dialog deletes itself
                // on closing, and its answer arrives through the signal.
                auto* dialog = new QFileDialog(this, QStringLiteral("Select Price List"));
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->setFileMode(QFileDialog::ExistingFile);
                dialog->setNameFilter(QStringLiteral("Price lists (*.pdf *.xlsx *.xls *.csv)"));
                connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { askPriceListLabel(path); });
                dialog->open();
            },
        .import =
            [this] { platform::startDetached(openImportScreen(std::nullopt), QStringLiteral("supplier-price-sheet")); },
        .reimport =
            [this](const QString& id) {
                platform::startDetached(openImportScreen(id), QStringLiteral("supplier-price-sheet"));
            },
        .openFile = [this](const QString& path) { openPriceList(path); },
        .removePriceList =
            [this](const QString& id) {
                // Takes the entry out of the form's list; the change reaches the stored supplier
                // with the next save.
                form_.priceLists.removeIf([&](const PriceListRef& ref) { return ref.id == id; });
                refreshLists();
                markDirty();
            },
    };
    brandsTab_ = new BrandsPricesTab(std::move(actions), [this] { return container_.read(clockProvider)(); }, this);
    ui::follow(brandsTab_, container_, priceListStandingForProvider(supplierId_),
        [tab = brandsTab_](const std::optional<PriceListStanding>& standing) { tab->setStanding(standing); });
    return brandsTab_;
}

// Asks for a label before the chosen file is added, offering the file name without its last
// extension: "acme.summer.xlsx" suggests "acme.summer". Cancelling adds nothing, since the entry
// is made just when a text is accepted.
void SupplierDetailScreen::askPriceListLabel(const QString& path)
{
    static const QRegularExpression lastExtension(QStringLiteral(R"(\.\w+$)"));
    QString suggested = QFileInfo(path).fileName();
    suggested.remove(lastExtension);
    auto* ask = new QInputDialog(this);
    ask->setObjectName(QStringLiteral("priceListLabel"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(QStringLiteral("Price List Label"));
    ask->setLabelText(QStringLiteral("Label"));
    ask->setTextValue(suggested);
    ask->setOkButtonText(QStringLiteral("Add"));
    ask->setCancelButtonText(QStringLiteral("Cancel"));
    connect(ask, &QInputDialog::textValueSelected, this, [this, path](const QString& label) {
        form_.priceLists << PriceListRef::create(path, label.trimmed());
        refreshLists();
        markDirty();
    });
    ask->open();
}

// Runs the import and then takes over price lists that the stored supplier has gained. Nothing is
// merged if the import did not happen or the screen was closed or hidden meanwhile.
QCoro::Task<> SupplierDetailScreen::openImportScreen(std::optional<QString> priceListId)
{
    const QPointer<SupplierDetailScreen> self(this);
    QCoro::Task<bool> shown = PriceSheetImportScreen::run(container_, form_.build(supplierId_, stored()), std::move(priceListId), this);
    const bool imported = co_await std::move(shown);
    if (!imported || !self || !self->isVisible())
        co_return;
    // The import may have added an entry; taking it is not an edit, and entries added
    // here but not yet saved stay.
    if (const std::optional<Supplier> now = self->stored()) {
        // Merged by id, without replacing entries already held: with a and an unsaved b in the
        // form and a and c stored, the form ends with a, b and c.
        for (const PriceListRef& ref : now->priceLists) {
            if (std::none_of(self->form_.priceLists.cbegin(), self->form_.priceLists.cend(),
                    [&](const PriceListRef& held) { return held.id == ref.id; }))
                self->form_.priceLists << ref;
        }
        self->refreshLists();
    }
}

QWidget* SupplierDetailScreen::buildCompliance()
{
    compliance_ = new ComplianceTab(container_, [this] { return savePending(); }, [this] { markDirty(); }, this);
    const ComplianceTab::Fields& fields = compliance_->fields();
    const std::array<std::pair<FormText, QLineEdit*>, 5> owned = {{{FormText::companyRegNumber, fields.companyRegNumber},
        {FormText::legalName, fields.legalName}, {FormText::tradingName, fields.tradingName},
        {FormText::awrsUrn, fields.awrsUrn}, {FormText::vatNumber, fields.vatNumber}}};
    for (const auto& [field, edit] : owned)
        ownField(field, edit);
    address_ = fields.registeredAddress;
    connect(address_, &QPlainTextEdit::textChanged, this, [this] { markDirty(); });
    return scrolled(compliance_, this);
}

// Hands the tabs an id just when a stored supplier stands behind it. It must run again after the
// first save, since until then they are told there is none although supplierId_ already has a
// value.
void SupplierDetailScreen::shareSupplierId()
{
    const std::optional<QString> saved = isNew_ || missing_ ? std::nullopt : std::optional<QString>(supplierId_);
    compliance_->setSupplierId(saved);
    policy_->setSupplierId(saved);
}

QWidget* SupplierDetailScreen::savedFirst(const QString& text)
{
    QLabel* label = wrapped(text, this);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The stock and order tabs come from a service looked up at run time. When it is not registered, a
// label with the tab's title takes the page's place.
QWidget* SupplierDetailScreen::buildBuying(bool stock)
{
    const auto tabs = container_.read(areaRegistryProvider)->services().find<SupplierBuyingTabs>();
    if (!tabs)
        return savedFirst(stock ? QStringLiteral("Stock") : QStringLiteral("Purchase Orders"));
    return stock ? tabs->stockTab(container_, supplierId_, this) : tabs->ordersTab(container_, supplierId_, this);
}

// Lays out the tabs for the supplier's kind and for whether it is stored, then selects current. A
// first save of a stock supplier keeps the count at 8 but turns isNew_ from true to false, so
// tabsLocked_ differs and the placeholders are replaced.
void SupplierDetailScreen::rebuildTabs(int current)
{
    const bool service = form_.isService;
    const int count = service ? kServiceTabs : kStockTabs;
    // The tabs are replaced only when their count changes, or when the first save
    // unlocks those that need a stored supplier.
    if (tabs_->count() == count && tabsLocked_ == isNew_)
        return;
    tabsLocked_ = isNew_;
    // Runs from the last tab to the first, so a removal does not shift those still to be visited.
    // removeTab leaves the page alive, so pages that are not reused have to be deleted here.
    for (int i = tabs_->count() - 1; i >= 0; --i) {
        QWidget* page = tabs_->widget(i);
        tabs_->removeTab(i);
        if (page != tabPages_[tabContacts] && page != tabPages_[tabPolicy] && page != tabPages_[tabBrands]
            && page != tabPages_[tabCompliance])
            page->deleteLater();
    }
    // Those pages are now due for deletion, so their pointers must not be kept. Where the new
    // layout has no such tab, the null stays.
    for (int i : {tabCatalogue, tabInvoice, tabStock, tabOrders})
        tabPages_[i] = nullptr;
    // While the supplier is new, make is not called, so no tab that works on stored data is
    // created for an id that is not stored yet.
    const auto saved = [this](const QString& text, const std::function<QWidget*()>& make) {
        return isNew_ ? savedFirst(text) : make();
    };
    contacts_->setService(service);
    tabs_->addTab(tabPages_[tabContacts], QStringLiteral("Contacts"));
    if (!service) {
        tabs_->addTab(tabPages_[tabPolicy], QStringLiteral("Policy"));
        // "&&" draws one "&" rather than marking a shortcut.
        tabs_->addTab(tabPages_[tabBrands], QStringLiteral("Brands && Prices"));
        tabPages_[tabCatalogue] = saved(QStringLiteral("Save the supplier first to manage catalogue."),
            [this] { return new CatalogueTab(container_, router_, supplierId_, this); });
        tabs_->addTab(tabPages_[tabCatalogue], QStringLiteral("Catalogue"));
    }
    tabPages_[tabInvoice] = saved(QStringLiteral("Save the supplier first to import invoices."),
        [this] { return new InvoiceTab(container_, supplierId_, this); });
    tabs_->addTab(tabPages_[tabInvoice], QStringLiteral("Invoice"));
    if (!service) {
        tabPages_[tabStock] = saved(QStringLiteral("Save the supplier first to view stock."),
            [this] { return buildBuying(true); });
        tabs_->addTab(tabPages_[tabStock], QStringLiteral("Stock"));
        tabPages_[tabOrders] = saved(QStringLiteral("Save the supplier first to raise purchase orders."),
            [this] { return buildBuying(false); });
        tabs_->addTab(tabPages_[tabOrders], QStringLiteral("Purchase Orders"));
        tabs_->addTab(tabPages_[tabCompliance], QStringLiteral("Compliance"));
    }
    // Imports need the supplier stored.
    brandsTab_->setImportable(!isNew_);
    // A position beyond the last tab becomes 0: position 7 asked of the two service tabs selects
    // Contacts.
    tabs_->setCurrentIndex(current < tabs_->count() ? current : 0);
    refreshTabMarks();
}

// Sets icon, colour and tooltip of the Brands and Compliance tabs from their providers. A tab not
// in the present layout has index -1 and is skipped. A new supplier has no standing to read, so
// both tabs get the neutral outlined icon and no tooltip.
void SupplierDetailScreen::refreshTabMarks()
{
    const int brands = tabs_->indexOf(tabPages_[tabBrands]);
    if (brands >= 0) {
        const std::optional<PriceListStanding> standing =
            isNew_ ? std::nullopt : container_.read(priceListStandingForProvider(supplierId_));
        QString icon = QStringLiteral("sell_outlined");
        StatusTone tone = StatusTone::neutral;
        if (standing) {
            // Ageing keeps the icon of a current list and differs by colour, while stale and
            // missing also change the icon.
            switch (standing->freshness) {
            case PriceListFreshness::current:
                icon = QStringLiteral("sell");
                tone = StatusTone::good;
                break;
            case PriceListFreshness::ageing:
                icon = QStringLiteral("sell");
                tone = StatusTone::warning;
                break;
            case PriceListFreshness::stale:
                icon = QStringLiteral("running_with_errors");
                tone = StatusTone::warning;
                break;
            case PriceListFreshness::missing:
                icon = QStringLiteral("price_change");
                tone = StatusTone::warning;
                break;
            }
        }
        // The neutral tone takes the palette's text colour, so an unmarked tab looks like its own
        // label.
        const QColor colour = tone == StatusTone::neutral ? palette().color(QPalette::Text) : statusBase({}, tone);
        tabs_->setTabIcon(brands, ui::materialIcon(icon, colour, 16));
        tabs_->setTabToolTip(brands, standing ? standing->message(container_.read(clockProvider)()) : QString());
    }
    const int compliance = tabs_->indexOf(tabPages_[tabCompliance]);
    if (compliance >= 0) {
        const std::optional<SupplierCompliance> held =
            isNew_ ? std::nullopt : container_.read(supplierComplianceForProvider(supplierId_));
        QString icon = QStringLiteral("shield_outlined");
        QString tip;
        StatusTone tone = StatusTone::neutral;
        if (held) {
            switch (held->status(QDateTime::currentDateTime())) {
            case ComplianceStatus::verified:
                icon = QStringLiteral("verified_user");
                tone = StatusTone::good;
                tip = QStringLiteral("Checks passed and up to date");
                break;
            case ComplianceStatus::partial:
                icon = QStringLiteral("gpp_maybe");
                tone = StatusTone::warning;
                tip = QStringLiteral("Partly verified \u2014 work outstanding");
                break;
            case ComplianceStatus::problem:
                icon = QStringLiteral("remove_moderator");
                tone = StatusTone::bad;
                tip = QStringLiteral("Not verified \u2014 needs attention");
                break;
            }
        }
        const QColor colour = tone == StatusTone::neutral ? palette().color(QPalette::Text) : statusBase({}, tone);
        tabs_->setTabIcon(compliance, ui::materialIcon(icon, colour, 16));
        tabs_->setTabToolTip(compliance, tip);
    }
}

// Empty for a service supplier, which has no such tab; the Brands counterpart below works the same
// way.
QString SupplierDetailScreen::complianceTabToolTip() const
{
    const int compliance = tabs_->indexOf(tabPages_[tabCompliance]);
    return compliance >= 0 ? tabs_->tabToolTip(compliance) : QString();
}

QString SupplierDetailScreen::brandsTabToolTip() const
{
    const int brands = tabs_->indexOf(tabPages_[tabBrands]);
    return brands >= 0 ? tabs_->tabToolTip(brands) : QString();
}

// Undoes the doubled ampersand needed for drawing, so "Brands && Prices" is returned as "Brands &
// Prices".
QStringList SupplierDetailScreen::tabTitles() const
{
    QStringList titles;
    for (int i = 0; i < tabs_->count(); ++i)
        titles << tabs_->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return titles;
}

// Copies the typed text into form_. Check box, choices and lists are not read here because their
// handlers write to form_ directly. Callers must run this before they test or build the form.
void SupplierDetailScreen::readForm()
{
    for (std::size_t i = 0; i < kFormTextCount; ++i) {
        if (lines_[i])
            form_.text[i] = lines_[i]->text();
    }
    form_[FormText::orderProcessNotes] = notes_->toPlainText();
    if (address_)
        form_[FormText::registeredAddress] = address_->toPlainText();
}

// Records an edit and restarts the save timer. Changes made while loading, or for a supplier that
// is gone, do not count. The shared dirty flag is set just on the first edit after a clean state.
void SupplierDetailScreen::markDirty()
{
    if (loading_ || missing_)
        return;
    if (!dirty_)
        container_.notifier(supplierDetailDirtyProvider).set(true);
    dirty_ = true;
    // Counting edits lets persist tell whether something changed while it was waiting, which
    // dirty_ cannot show because it is already true then.
    ++edits_;
    autoSave_.start();
    refreshHeader();
}

// Writes the form as it stands, one save at a time. The supplier goes first and its bank rules
// second, so a failure in the second step leaves a stored supplier and an error to show. An
// exception ends up in failure_ rather than with the caller, who looks there for the outcome.
QCoro::Task<> SupplierDetailScreen::persist()
{
    if (missing_)
        co_return;
    QPointer self(this);
    // A call made during a save does not start a second one. It asks the running save to go round
    // again and waits, so that edits made since that save began are written too before the caller
    // continues.
    if (saving_) {
        saveAgain_ = true;
        while (self && self->saving_)
            co_await qCoro(self.data(), &SupplierDetailScreen::saveEnded, kSaveWait);
        co_return;
    }
    readForm();
    if (!form_.isValidToSave())
        co_return;
    saving_ = true;
    // Remembered before the first wait, for comparison when the writes are done.
    const int editsAtStart = edits_;
    // One copy serves the whole save, so supplier, bank rules and new baseline agree even if the
    // user types on meanwhile.
    const Supplier after = form_.build(supplierId_, stored());
    const bool creating = isNew_;
    const bool writeRules = supplierBankRulesChanged(rulesBaseline_, after);
    SuppliersNotifier& suppliers = container_.notifier(suppliersProvider);
    const std::shared_ptr<const SupplierPayables> payables = this->payables();
    std::optional<QString> failure;
    try {
        if (creating)
            co_await suppliers.add(after);
        else
            co_await suppliers.update(*baseline_, after);
        if (!self)
            co_return;
        // Moved on before the rules are written: if those fail, the supplier is stored all the
        // same, and the next attempt must update it instead of adding it again.
        baseline_ = after;
        isNew_ = false;
        if (writeRules) {
            // Reached when the supplier is already saved, so the message concerns just the bank
            // rules. rulesBaseline_ stays behind, and the next save still sees the rules as
            // changed.
            if (!payables)
                throw Error(kNoPayablesMessage);
            QCoro::Task<> writing = writeBankRules(payables, container_, after);
            co_await std::move(writing);
            if (!self)
                co_return;
            rulesBaseline_ = after;
        }
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    saving_ = false;
    failure_ = failure;
    // Tests isNew_ rather than failure, because a new supplier whose rules failed is stored and
    // its tabs can be unlocked. Passing the current index keeps the user on the same tab.
    if (creating && !isNew_) {
        rebuildTabs(tabs_->currentIndex());
        shareSupplierId();
    }
    if (!tabId_.isEmpty() && !isNew_)
        container_.notifier(tabManagerProvider).renameTab(tabId_, after.name);
    // The form is clean just when the save succeeded and nothing was edited during it. With edits_
    // at 5 at the start and 6 now, the later edit is not in what was written, so the form stays
    // dirty.
    if (!failure && edits_ == editsAtStart) {
        dirty_ = false;
        container_.notifier(supplierDetailDirtyProvider).set(false);
    }
    refreshHeader();
    // Goes round again when another call asked for it, or when edits came in during a successful
    // save and no timer is running to pick them up. A failure alone does not repeat the save,
    // which would otherwise loop on a lasting error.
    if (saveAgain_ || (!failure && dirty_ && !autoSave_.isActive())) {
        // Cleared before the nested call, which would otherwise find the request still set and
        // repeat itself.
        saveAgain_ = false;
        co_await persist();
        if (!self)
            co_return;
    }
    // Wakes the calls waiting above; they test saving_ again before going on.
    emit saveEnded();
}

// Writes now what the timer would have written later, and joins a save already under way. An
// incomplete form is not written, as persist returns without saving it.
QCoro::Task<> SupplierDetailScreen::savePending()
{
    autoSave_.stop();
    if (dirty_ || saving_)
        co_await persist();
}

// Answers whether the tab may close, with true meaning yes. Changes are saved first if the form is
// complete; if that fails or the form is incomplete, the user decides whether to lose them.
QCoro::Task<bool> SupplierDetailScreen::mayClose()
{
    autoSave_.stop();
    if (!dirty_ || missing_)
        co_return true;
    QPointer self(this);
    readForm();
    if (form_.isValidToSave()) {
        co_await persist();
        // persist does not throw on a failed write, so its outcome is read from failure_. If the
        // screen was destroyed during the wait, nothing is left to ask about.
        if (!self || !failure_)
            co_return true;
    }
    const QString why = failure_ ? QStringLiteral("The last changes could not be saved: ") + *failure_
                                 : QStringLiteral("This supplier needs a company name")
            + (form_.isService ? QStringLiteral(" and an expense type") : QString()) + QStringLiteral(" to be saved.");
    const bool discard = co_await ui::askToConfirm(this, QStringLiteral("Discard unsaved changes?"),
        why + QStringLiteral("\n\nClose and discard the changes?"), QStringLiteral("Discard"));
    if (discard && self) {
        // Without this the destructor would still find the form dirty and save what the user has
        // just chosen to discard.
        dirty_ = false;
        container_.notifier(supplierDetailDirtyProvider).set(false);
    }
    co_return discard;
}

// Leaving the screen saves at once instead of waiting for the timer. An active timer means an edit
// has no save started for it yet; if it is idle, there is nothing to bring forward.
void SupplierDetailScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (dirty_ && !missing_ && autoSave_.isActive()) {
        autoSave_.stop();
        platform::startDetached(persist(), QStringLiteral("supplier save on leaving"));
    }
}

// For a stored supplier the title is the name as typed, saved or not, and it is empty until the
// supplier is loaded.
QString SupplierDetailScreen::title() const
{
    if (missing_)
        return QStringLiteral("Supplier");
    return isNew_ ? QStringLiteral("Add Supplier") : lines_[std::size_t(FormText::name)]->text().trimmed();
}

QLineEdit* SupplierDetailScreen::brandInput() const { return brandsTab_->brandInput(); }

QString SupplierDetailScreen::saveIndicatorText() const { return indicator_->text(); }

// Updates title and save state together. A failure is shown just while changes are unsaved, and it
// comes before the plain dirty state, which would otherwise hide it.
void SupplierDetailScreen::refreshHeader()
{
    header_->setTitle(title());
    if (missing_)
        indicator_->setText(QString());
    else if (failure_ && dirty_)
        indicator_->setText(QStringLiteral("Not saved: ") + *failure_);
    else if (dirty_)
        indicator_->setText(QStringLiteral("Saving\u2026"));
    else
        // A new supplier not yet written has nothing saved to speak of.
        indicator_->setText(isNew_ ? QString() : QStringLiteral("Saved"));
}

// Shows the lists of form_ again. The list handlers change form_ and then call this, so the
// widgets do not hold the lists' true state.
void SupplierDetailScreen::refreshLists()
{
    policy_->setPatterns(form_.invoiceRefPatterns);
    policy_->setAliases(form_.shopifyVendors);
    brandsTab_->showLists(form_.brands, form_.priceLists);
}

// The input is cleared even when the brand is empty or already listed, so a repeat just
// disappears. Sorting compares character codes, which puts "Zed" before "acme".
void SupplierDetailScreen::addBrand()
{
    const QString brand = brandInput()->text().trimmed();
    brandInput()->clear();
    if (brand.isEmpty() || form_.brands.contains(brand))
        return;
    form_.brands << brand;
    std::sort(form_.brands.begin(), form_.brands.end());
    refreshLists();
    markDirty();
}

void SupplierDetailScreen::removeBrand(const QString& brand)
{
    form_.brands.removeAll(brand);
    refreshLists();
    markDirty();
}

// Patterns are compared exactly. One already listed changes nothing and leaves the entry as typed.
void SupplierDetailScreen::addPattern(const QString& pattern)
{
    if (form_.invoiceRefPatterns.contains(pattern))
        return;
    form_.invoiceRefPatterns << pattern;
    policy_->fields().patternEntry->clear();
    refreshLists();
    markDirty();
}

void SupplierDetailScreen::removePattern(const QString& pattern)
{
    form_.invoiceRefPatterns.removeAll(pattern);
    refreshLists();
    markDirty();
}

// Here the entry is cleared just when the alias is taken, so a repeated one stays visible, unlike
// a repeated brand.
void SupplierDetailScreen::addVendorAlias()
{
    QLineEdit* entry = policy_->fields().aliasEntry;
    const QString alias = entry->text().trimmed();
    if (alias.isEmpty() || form_.shopifyVendors.contains(alias))
        return;
    form_.shopifyVendors << alias;
    entry->clear();
    refreshLists();
    markDirty();
}

void SupplierDetailScreen::removeVendorAlias(const QString& alias)
{
    form_.shopifyVendors.removeAll(alias);
    refreshLists();
    markDirty();
}

// Gives no suggestion for a supplier not stored yet or without the payables service. Otherwise the
// supplier's invoice numbers are compared with payment descriptions, which are requested without a
// supplier id.
std::optional<QString> SupplierDetailScreen::suggestPattern() const
{
    const std::shared_ptr<const SupplierPayables> payables = this->payables();
    if (isNew_ || !payables)
        return std::nullopt;
    return suggestInvoiceRefPattern(
        payables->invoiceNumbers(container_, supplierId_), payables->supplierPaymentDescriptions(container_));
}

// Looked up on each use. The result can be null, so callers test it before use: persist reports an
// error then, while the destructor leaves the rules out.
std::shared_ptr<const SupplierPayables> SupplierDetailScreen::payables() const
{
    return container_.read(areaRegistryProvider)->services().find<SupplierPayables>();
}

// Uses the text in the field, so an address can be tried before it is saved. An empty field does
// nothing, while one that gives no URL or does not open is named in the message as typed.
void SupplierDetailScreen::openOrderWebsite()
{
    const QString typed = lines_[std::size_t(FormText::onlineOrderUrl)]->text().trimmed();
    if (typed.isEmpty())
        return;
    const std::optional<QUrl> url = orderWebsiteUrl(typed);
    if (!url || !container_.read(desktopLauncherProvider)->openUrl(*url))
        ui::showTransientMessage(this, QStringLiteral("Could not open ") + typed, ui::MessageTone::Error);
}

// A path that gives no URL and a launcher that fails lead to the same message.
void SupplierDetailScreen::openPriceList(const QString& path)
{
    const std::optional<QUrl> url = priceListFileUrl(path);
    if (!url || !container_.read(desktopLauncherProvider)->openUrl(*url))
        ui::showTransientMessage(this, QStringLiteral("Could not open file: ") + path, ui::MessageTone::Error);
}

void SupplierDetailScreen::showHelp() { showHelpDialog(this, QStringLiteral("Supplier Detail"), supplierDetailHelp()); }

} // namespace ravelin::suppliers
