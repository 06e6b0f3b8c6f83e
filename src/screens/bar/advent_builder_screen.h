#pragma once

#include "models/pricing/advent_set.h"
#include "state/provider_container.h"
#include "utils/pricing/advent_picker.h"
#include "widgets/price_range_filter.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace ravelin {
class AdventSetEditor;
}

namespace ravelin::bar {

// One gift set being filled and costed: the live costing, the lines with their live
// figures, the picker of bottles in a price band, the set's own cost and margin, and
// its commit to stock. Every edit is written by itself shortly after (and when the
// screen goes); a refused write is shown and the edit kept for the next write.
class AdventBuilderScreen : public QWidget {
    Q_OBJECT
public:
    AdventBuilderScreen(state::ProviderContainer& container, QString setId, QWidget* parent = nullptr);
    ~AdventBuilderScreen() override;

    AdventSetEditor& editor() const { return *editor_; }
    QLabel* title() const { return title_; }
    QFrame* summary() const { return summary_; }
    // The value the summary card shows beside the label; empty without that row.
    QString summaryValue(const QString& label) const;
    QLabel* estimatedNote() const { return estimated_; }
    QLabel* fullMark() const { return full_; }
    QTableWidget* lines() const { return lines_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* commitButton() const { return commit_; }

    void openPicker();
    void openOverrides();
    void commit();

signals:
    void backRequested();

private:
    void redraw();
    void showSummary(const AdventSet& set);
    void showLines(const AdventSet& set);
    void add(const pricing::AdventPickerCandidate& candidate);
    static QCoro::Task<> abandonCommit(QPointer<AdventBuilderScreen> self, state::ProviderContainer& container, QString setId);
    static QCoro::Task<> runCommit(
        QPointer<AdventBuilderScreen> self, state::ProviderContainer& container, AdventSet set, AdventCosting costing);

    state::ProviderContainer& container_;
    AdventSetEditor* editor_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* banner_ = nullptr;
    QLabel* gone_ = nullptr;
    QWidget* body_ = nullptr;
    QFrame* summary_ = nullptr;
    QGridLayout* summaryRows_ = nullptr;
    QLabel* estimated_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* full_ = nullptr;
    QTableWidget* lines_ = nullptr;
    QLabel* noLines_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* commit_ = nullptr;
    QPushButton* abandon_ = nullptr;
    ui::PriceRange band_;
    bool committing_ = false;
};

} // namespace ravelin::bar
