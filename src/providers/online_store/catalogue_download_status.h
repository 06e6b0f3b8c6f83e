#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QString>

namespace ravelin {

// How this run's last catalogue download went, for the screens that show products
// (a failure there would otherwise look like a shop without products) and for the
// full data sync's summary.
struct CatalogueDownloadStatus {
    enum class Phase { none, running, failed, done };

    static inline const QString kNotConnected =
        QStringLiteral("No online store is connected: connect it in Settings to download the catalogue.");
    static inline const QString kFailedPrefix = QStringLiteral("The catalogue could not be downloaded: ");

    Phase phase = Phase::none;
    // Failed: what to show, kNotConnected or kFailedPrefix and the cause.
    QString message;
    // Done: how many products the store listed.
    qsizetype products = 0;

    bool operator==(const CatalogueDownloadStatus&) const = default;
};

// Downloads overlap freely; the status follows the last one started.
class CatalogueDownloadNotifier : public state::Notifier<CatalogueDownloadStatus> {
    Q_OBJECT
public:
    CatalogueDownloadStatus build(state::Ref&) override { return {}; }

    // A download starts; the ticket names it when it ends.
    int begin();
    // The download of the ticket failed with the message (shown as it is) or was done.
    // An outcome of a download overtaken by a later one changes nothing.
    void fail(int ticket, QString message);
    void finish(int ticket, qsizetype products);
    // Whether the ticket names the last download started.
    bool isLatest(int ticket) const { return ticket == latest_; }

private:
    int latest_ = 0;
};

extern const state::NotifierProvider<CatalogueDownloadNotifier> catalogueDownloadProvider;

} // namespace ravelin
