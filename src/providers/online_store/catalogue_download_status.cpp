/*
 * Tracks the outcome of catalogue downloads that may overlap. begin hands out a rising ticket, and
 * fail or finish changes the state if that ticket is still the latest.
 */
#include "providers/online_store/catalogue_download_status.h"

namespace ravelin {

const state::NotifierProvider<CatalogueDownloadNotifier> catalogueDownloadProvider(
    QStringLiteral("catalogueDownloadProvider"));

int CatalogueDownloadNotifier::begin()
{
    // Starting from the current state keeps the previous product count and message while the new
    // download runs.
    CatalogueDownloadStatus next = state();
    next.phase = CatalogueDownloadStatus::Phase::running;
    setState(std::move(next));
    return ++latest_;
}

void CatalogueDownloadNotifier::fail(int ticket, QString message)
{
    if (ticket != latest_)
        return;
    setState({.phase = CatalogueDownloadStatus::Phase::failed, .message = std::move(message)});
}

void CatalogueDownloadNotifier::finish(int ticket, qsizetype products)
{
    if (ticket != latest_)
        return;
    setState({.phase = CatalogueDownloadStatus::Phase::done, .products = products});
}

} // namespace ravelin
