#pragma once

#include "platform/box.h"

#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <array>
#include <map>
#include <memory>

namespace ravelin::platform {

// The boxes that start-up opens, in the order it opens them.
inline constexpr std::array<QStringView, 20> kStartupBoxes{
    u"reorder_thresholds",
    u"suppliers",
    u"transfer_log",
    u"restock_draft",
    u"products_cache",
    u"bar_tabs",
    u"supplier_catalogue",
    u"suggestion_cache",
    u"parsing_templates",
    u"stock_take_draft",
    u"device_info",
    u"dashboard_prefs",
    u"nav_prefs",
    u"sales_history",
    u"overstock_sales",
    u"tab_prefs",
    u"parked_carts",
    u"invoice_import_draft",
    u"pos_cart_draft",
    u"sales_by_hour",
};

// Why a box could not be opened: its file is damaged (recover() can set it aside),
// another connection holds it (it is left alone), or anything else.
class BoxOpenError : public BoxError {
public:
    enum class Kind { Damaged, Busy, Other };

    BoxOpenError(QString message, Kind kind) : BoxError(std::move(message)), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

// The local key-value boxes: each box is one SQLite file in the folder "Ravelin" under
// the home folder given to init(), so a damaged box is set aside alone.
class BoxStore {
public:
    BoxStore() = default;
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    // Creates the box folder under the home folder; throws BoxError when it cannot.
    void init(const QString& homeFolder);
    // Empty until init() has succeeded.
    const QString& folder() const noexcept { return folder_; }
    QString filePath(const QString& name) const;

    // Opens the box, creating it empty when it has no file yet, and checks that its
    // file is sound. A box that another connection holds is tried again a few times
    // with a short pause. Throws BoxOpenError.
    QCoro::Task<> open(QString name);

    // For a box that failed to open: a damaged file is renamed aside, with its journal
    // files, as "<file>.corrupt-<yyyyMMddTHHmmss>" so that it can still be examined by
    // hand, and the box is opened empty. A busy box or any other failure is never
    // renamed and throws BoxOpenError. Gives the path the damaged file was moved to,
    // or an empty text when the box opened without moving anything.
    QCoro::Task<QString> recover(QString name);

    // The handle on a box, whether open or not; a box opened later through open() or
    // recover() becomes usable through handles taken before.
    Box box(const QString& name);

private:
    std::shared_ptr<BoxSlot> slot(const QString& name);

    QString folder_;
    std::map<QString, std::shared_ptr<BoxSlot>> slots_;
};

} // namespace ravelin::platform
