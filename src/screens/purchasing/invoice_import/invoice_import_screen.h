#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::purchasing {

class ConfirmCommitSection;
class InvoiceAiSection;
class InvoiceColumnsSection;
class InvoiceIntakeSection;
class LinesNeedingActionSection;
class PoChoiceSection;
class PriceReviewSection;
class StepControls;
class StockReceiptSection;

// The supplier invoice import: "Import Invoice — " and the supplier's name over a
// vertical stepper of its six steps, the open step's content with its Continue and
// Back under it, and the help. Shown in a shell tab (tabId) or built by the router
// (no tab id).
class InvoiceImportScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSteps = 6;

    InvoiceImportScreen(state::ProviderContainer& container, navigation::Router* router, QString supplierId, QString tabId,
        QWidget* parent = nullptr);
    ~InvoiceImportScreen() override;

    InvoiceImportSession& session() const { return *session_; }
    QString title() const;
    QToolButton* stepHeader(int step) const { return steps_.at(step).header; }
    QString stepTitle(int step) const;
    bool stepShowsComplete(int step) const;
    bool stepShowsActive(int step) const;
    StepControls* controls(int step) const { return steps_.at(step).controls; }
    InvoiceIntakeSection* intake() const { return intake_; }
    InvoiceColumnsSection* columns() const { return columns_; }
    InvoiceAiSection* aiSection() const { return ai_; }
    StockReceiptSection* receipt() const { return receipt_; }
    PoChoiceSection* poChoice() const { return poChoice_; }
    PriceReviewSection* priceReview() const { return review_; }
    LinesNeedingActionSection* linesNeedingAction() const { return needingAction_; }
    ConfirmCommitSection* confirmCommit() const { return confirm_; }
    QToolButton* helpButton() const;

    // Closes the wizard: its tab, or, built by the router, its route for the supplier's
    // page it was opened from.
    void closeWizard();

private:
    struct Step {
        QToolButton* header = nullptr;
        QWidget* body = nullptr;
        StepControls* controls = nullptr;
    };
    void refresh();
    // The header and the tab titled by the session: "Import Invoice — Ward Wines".
    void titleTab();
    QCoro::Task<> offerResume();
    // The AWRS offer, then, once it is answered and the screen still shown, the VAT one.
    QCoro::Task<> offerCompliance(QStringList pages);

    state::ProviderContainer& container_;
    navigation::Router* router_;
    QString tabId_;
    // The title the tab was last given.
    QString tabTitle_;
    InvoiceImportSession* session_ = nullptr;
    ui::PageHeader* header_ = nullptr;
    QList<Step> steps_;
    InvoiceIntakeSection* intake_ = nullptr;
    InvoiceColumnsSection* columns_ = nullptr;
    InvoiceAiSection* ai_ = nullptr;
    StockReceiptSection* receipt_ = nullptr;
    PoChoiceSection* poChoice_ = nullptr;
    PriceReviewSection* review_ = nullptr;
    LinesNeedingActionSection* needingAction_ = nullptr;
    ConfirmCommitSection* confirm_ = nullptr;
};

} // namespace ravelin::purchasing
