#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// A write that runs on after the action that started it (a setting, a push to the
// shop's shared configuration, a sheet's save once the sheet has closed) has nobody
// waiting for its outcome: its failure is logged and reported here, and the
// application root shows each report over the window.
struct BackgroundFailure {
    QString message;
    // Rises with each report, so that the same failure twice is shown twice.
    int sequence = 0;

    bool operator==(const BackgroundFailure&) const = default;
};

class BackgroundFailuresNotifier : public state::Notifier<BackgroundFailure> {
    Q_OBJECT
public:
    BackgroundFailure build(state::Ref&) override { return {}; }
    void report(QString message) { setState({std::move(message), state().sequence + 1}); }
};

extern const state::NotifierProvider<BackgroundFailuresNotifier> backgroundFailuresProvider;

// Starts a write nobody awaits; a failure is logged under the source and reported as
// "<what>: <error>".
void startReportedWrite(state::ProviderContainer& container, QCoro::Task<> write, QString what, QString source);

// For a catch block of work that goes on without what failed: the exception being handled
// is logged under the source and reported as "<what>: <error>".
void reportCurrentFailure(state::ProviderContainer& container, const QString& what, const QString& source);

} // namespace ravelin
