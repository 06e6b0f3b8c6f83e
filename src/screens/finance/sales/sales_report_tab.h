#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

class SalesFilterBar;
class SalesReportBody;

// The sales report: the filter bar over the report of the effective range, as the
// state of the report gives it (a progress indicator while it is read, the error with
// a Retry, the empty result, or the report itself). It holds nothing of its own: the
// range, filter and breakdown live in their providers. Shown again, it reads the
// current range's orders again when they are stale.
class SalesReportTab : public QWidget {
    Q_OBJECT
public:
    explicit SalesReportTab(state::ProviderContainer& container, QWidget* parent = nullptr);

    SalesFilterBar* filterBar() const { return filterBar_; }
    // The report area's present content: the progress indicator, the error or empty
    // state ("salesReportError", "salesReportEmpty") or the report's body.
    QWidget* content() const { return content_; }
    // The body when the report is shown, else none.
    SalesReportBody* body() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showReport();

    state::ProviderContainer& container_;
    SalesFilterBar* filterBar_ = nullptr;
    QVBoxLayout* area_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace ravelin::sales
