/*
 * Builds the import wizard around one InvoiceImportSession, which is a child of the screen and is
 * handed to each step's section. Header taps, Continue and Back go to the session, and its changed
 * signal leads back to refresh, which sets the headers, bodies and controls from the session's
 * state. Two offers run beside this as detached coroutines: one to resume unfinished work soon
 * after opening, one when a PDF has loaded. They hold a QPointer to the screen, because it can be
 * destroyed while they wait.
 */
#include "screens/purchasing/invoice_import/invoice_import_screen.h"

#include "design/widgets/material_icon.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/invoice_import/help/invoice_import_help.h"
#include "screens/purchasing/invoice_import/invoice_ai_section.h"
#include "screens/purchasing/invoice_import/invoice_columns_section.h"
#include "screens/purchasing/invoice_import/compliance_offer_dialog.h"
#include "screens/purchasing/invoice_import/confirm_commit_section.h"
#include "screens/purchasing/invoice_import/invoice_intake_section.h"
#include "screens/purchasing/invoice_import/lines_needing_action_section.h"
#include "screens/purchasing/invoice_import/po_choice_section.h"
#include "screens/purchasing/invoice_import/price_review_section.h"
#include "screens/purchasing/invoice_import/stock_receipt_section.h"
#include "screens/purchasing/invoice_import/step_controls.h"
#include "state/provider_container.h"
#include "widgets/await_dialog.h"
#include "widgets/literal_text.h"
#include "widgets/page_header.h"
#include "widgets/transient_message.h"
#include "widgets/provider_follow.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

// A step's marker: its number, or a tick once complete; in the primary colour while
// the step is active.
QIcon markerIcon(int step, bool active, bool complete, const QPalette& palette)
{
    const QColor colour = active ? palette.color(QPalette::Highlight) : palette.color(QPalette::PlaceholderText);
    if (complete)
        return ui::materialIcon(QStringLiteral("check_circle"), colour, 24);
    // The icon names mix words and digits: step 0 gives "looks_one" and step 2 "looks_3". The list
    // has six entries, so step must be 0 to 5.
    return ui::materialIcon(QStringLiteral("looks_") + QStringList{"one", "two", "3", "4", "5", "6"}.at(step), colour, 24);
}

} // namespace

InvoiceImportScreen::InvoiceImportScreen(
    state::ProviderContainer& container, navigation::Router* router, QString supplierId, QString tabId, QWidget* parent)
    : QWidget(parent), container_(container), router_(router), tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("invoiceImportScreen"));
    // Made before the header and the sections, which need it. The supplier's id is moved in here,
    // so later code asks the session for it.
    session_ = new InvoiceImportSession(container_, std::move(supplierId), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    header_ = new ui::PageHeader(session_->title(), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showInvoiceImportHelp(this); });
    column->addWidget(header_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* stepper = new QWidget(scroll);
    auto* steps = new QVBoxLayout(stepper);
    steps->setContentsMargins(16, 8, 16, 16);
    intake_ = new InvoiceIntakeSection(*session_, stepper);
    for (int i = 0; i < kSteps; ++i) {
        Step step;
        step.header = new QToolButton(stepper);
        step.header->setObjectName(QStringLiteral("stepHeader%1").arg(i));
        step.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        step.header->setAutoRaise(true);
        step.header->setIconSize(QSize(24, 24));
        connect(step.header, &QToolButton::clicked, this, [this, i] { session_->tapStep(i); });
        steps->addWidget(step.header);
        step.body = new QWidget(stepper);
        auto* body = new QVBoxLayout(step.body);
        body->setContentsMargins(36, 0, 0, 8);
        if (i == 0) {
            // Adding it to this layout makes step.body its parent in place of stepper, so it hides
            // and shows with the first step.
            body->addWidget(intake_);
            columns_ = new InvoiceColumnsSection(*session_, step.body);
            body->addWidget(columns_);
            ai_ = new InvoiceAiSection(*session_, step.body);
            body->addWidget(ai_);
        } else if (i == 1) {
            poChoice_ = new PoChoiceSection(*session_, step.body);
            body->addWidget(poChoice_);
        } else if (i == 2) {
            review_ = new PriceReviewSection(*session_, step.body);
            body->addWidget(review_);
        } else if (i == 3) {
            needingAction_ = new LinesNeedingActionSection(*session_, step.body);
            body->addWidget(needingAction_);
        } else if (i == 4) {
            receipt_ = new StockReceiptSection(*session_, step.body);
            body->addWidget(receipt_);
        } else {
            confirm_ = new ConfirmCommitSection(*session_, step.body);
            connect(confirm_, &ConfirmCommitSection::closeRequested, this, &InvoiceImportScreen::closeWizard);
            body->addWidget(confirm_);
        }
        step.controls = new StepControls(step.body);
        connect(step.controls, &StepControls::continueClicked, session_, &InvoiceImportSession::continueStep);
        connect(step.controls, &StepControls::backClicked, session_, &InvoiceImportSession::back);
        body->addWidget(step.controls);
        steps->addWidget(step.body);
        // Appended in step order, since steps_ is indexed by step number everywhere else.
        steps_.append(step);
    }
    steps->addStretch();
    scroll->setWidget(stepper);
    column->addWidget(scroll, 1);

    connect(session_, &InvoiceImportSession::changed, this, &InvoiceImportScreen::refresh);
    connect(session_, &InvoiceImportSession::pdfLoaded, this, [this](const QStringList& pages) {
        // Runs the offer from the event loop, once the code that emitted the signal has returned.
        // The pages are copied into the lambda for that later call, which Qt drops if the screen
        // is destroyed first.
        QTimer::singleShot(0, this, [this, pages] {
            platform::startDetached(offerCompliance(pages), QStringLiteral("invoice-import-compliance"));
        });
    });
    // The supplier may not be known when the screen opens, so a change to the suppliers runs
    // titleTab again.
    ui::follow(this, container_, suppliersProvider, [this](const auto&) { titleTab(); }, ui::Now::No);
    titleTab();
    // The changed signal only reports later changes, so the starting state is applied here. Until
    // then the headers have no text and no step's body has been hidden.
    refresh();
    // The offer to resume comes after the first frame.
    QTimer::singleShot(0, this, [this] { platform::startDetached(offerResume(), QStringLiteral("invoice-import-resume")); });
}

// The pages are taken by value because the coroutine outlives the call that starts it. The session
// calls ask when it has a question to put, and returns a text to show, or nullopt for no message.
QCoro::Task<> InvoiceImportScreen::offerCompliance(QStringList pages)
{
    const QPointer self(this);
    InvoiceImportSession::ComplianceQuestion ask = [self](ComplianceOffer offer) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        QCoro::Task<bool> asking = askComplianceOffer(self, std::move(offer));
        const bool yes = co_await std::move(asking);
        // A yes counts only if the screen still exists when the answer arrives.
        co_return yes && self;
    };
    const std::optional<QString> urnSaved = co_await session_->offerScannedUrn(pages, ask);
    // The session is destroyed with the screen, so this test must come before session_ or this is
    // used again after a wait.
    if (!self)
        co_return;
    if (urnSaved)
        ui::showTransientMessage(this, *urnSaved);
    const std::optional<QString> vatSaved = co_await session_->offerScannedVatNumber(pages, ask);
    if (self && vatSaved)
        ui::showTransientMessage(this, *vatSaved);
}

// The session decides whether there is anything to resume. It is given ask to put the question and
// tell to report the result, and both do nothing visible once the screen is gone.
QCoro::Task<> InvoiceImportScreen::offerResume()
{
    const QPointer self(this);
    auto ask = [self](QString text) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Resume unfinished import?"), text,
            QMessageBox::NoButton, self);
        box->setObjectName(QStringLiteral("resumeImportDialog"));
        // Plain text shows any markup characters in the message as they are written.
        box->setTextFormat(Qt::PlainText);
        box->addButton(QStringLiteral("Discard"), QMessageBox::RejectRole);
        QPushButton* resume = box->addButton(QStringLiteral("Resume"), QMessageBox::AcceptRole);
        box->setDefaultButton(resume);
        bool resumed = false;
        // Only a click on Resume sets this to true; dismissing the box any other way leaves it
        // false, the same as Discard. The captured reference points into the coroutine's frame,
        // which lives on while the dialog is awaited.
        connect(box, &QMessageBox::finished, box, [box, resume, &resumed] { resumed = box->clickedButton() == resume; });
        co_await ui::awaitDialog(box);
        co_return resumed;
    };
    auto tell = [self](InvoiceImportSession::Resumed resumed) {
        if (self)
            ui::showTransientMessage(self, resumed.message, ui::MessageTone::Normal, resumed.longMessage ? 8000 : 4000);
    };
    QCoro::Task<> offering = session_->maybeOfferResume(std::move(ask), std::move(tell));
    co_await std::move(offering);
}

InvoiceImportScreen::~InvoiceImportScreen() = default;

QString InvoiceImportScreen::title() const { return header_->title(); }

// The header is retitled on every call. The tab is renamed only when there is a tab id, the
// supplier is known and the title differs from the last one given.
void InvoiceImportScreen::titleTab()
{
    const QString title = session_->title();
    header_->setTitle(title);
    // One supplier's import is told apart from another's, and from the picker's tab.
    if (tabId_.isEmpty() || !session_->supplier() || title == tabTitle_)
        return;
    tabTitle_ = title;
    // The rename waits until the constructor or provider callback that led here has returned.
    // Since tabTitle_ is already set, a second call with the same title queues nothing more.
    QTimer::singleShot(0, this, [this, title] { container_.notifier(tabManagerProvider).renameTab(tabId_, title); });
}

QString InvoiceImportScreen::stepTitle(int step) const
{
    // A button reads a single ampersand as a shortcut mark, so refresh sets the text in literal
    // form; this turns "A && B" back into "A & B".
    return steps_.at(step).header->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Reads the property that refresh stores on the header, so it tells what is shown rather than
// asking the session.
bool InvoiceImportScreen::stepShowsComplete(int step) const { return steps_.at(step).header->property("complete").toBool(); }

bool InvoiceImportScreen::stepShowsActive(int step) const { return steps_.at(step).header->property("active").toBool(); }

QToolButton* InvoiceImportScreen::helpButton() const { return header_->helpButton(); }

void InvoiceImportScreen::closeWizard()
{
    if (!tabId_.isEmpty()) {
        // With a tab id, closing the tab is enough and the router is left alone.
        platform::startDetached(container_.notifier(tabManagerProvider).closeTab(tabId_), QStringLiteral("invoice-import-close"));
        return;
    }
    const QString own = QStringLiteral("/suppliers/") + session_->supplierId() + QStringLiteral("/invoice-import");
    // Navigates only while the router is still on this wizard's own path, so someone who has
    // already moved elsewhere isn't pulled back. For supplier "42", "/suppliers/42/invoice-import"
    // becomes "/suppliers/42".
    if (router_ && navigation::pathOf(router_->location()) == own)
        router_->go(QStringLiteral("/suppliers/") + session_->supplierId());
}

void InvoiceImportScreen::refresh()
{
    const InvoiceImportState& s = session_->state();
    for (int i = 0; i < kSteps; ++i) {
        const Step& step = steps_.at(i);
        const bool active = s.stepActive(i);
        const bool complete = s.stepComplete(i);
        step.header->setText(ui::literalText(s.stepTitle(i)));
        step.header->setProperty("active", active);
        step.header->setProperty("complete", complete);
        step.header->setIcon(markerIcon(i, active, complete, palette()));
        QFont font = step.header->font();
        // Bold follows currentStep, while the marker's colour follows stepActive.
        font.setBold(i == s.currentStep);
        step.header->setFont(font);
        // Only the open step's controls act: a hidden step's buttons stay greyed.
        const bool open = i == s.currentStep;
        // Only the body is hidden; the header of each step stays in view and can be tapped.
        step.body->setVisible(open);
        step.controls->setStep(i, InvoiceImportState::kLastStep, open && s.canContinue(), open && s.canGoBack());
    }
}

} // namespace ravelin::purchasing
