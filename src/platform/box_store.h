#pragma once

#include "platform/box.h"

#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include <array>
#include <map>
#include <memory>

namespace ravelin::platform {

class SqliteDatabase;

// The boxes that start-up opens, in the order it opens them.
inline constexpr std::array<QStringView, 22> kStartupBoxes{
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
    u"pos_sale_journal",
    u"sales_by_hour",
    u"operation_journal",
};

// The boxes that only keep a copy of what the store or the online store holds, or of
// what can be worked out again. Their writes are not flushed to the disk one by one: a
// power cut may take such a box back to an earlier whole state, never a torn one, and a
// small write does not wait for the disk while it is busy.
inline constexpr std::array<QStringView, 3> kCacheBoxes{u"products_cache", u"supplier_catalogue", u"suggestion_cache"};

// A box file up to this size is checked page by page when it opens. A larger one has
// only its header and form checked then, so that start-up does not read every page of
// a large box before the first frame; its pages are checked later by checkBoxPages().
inline constexpr qint64 kPagesCheckedAtOpenBytes = 1 << 20;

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
    // file is sound (every page of a small file; the header and form of a large one).
    // A box that another connection holds is tried again a few times with a short
    // pause. Throws BoxOpenError.
    QCoro::Task<> open(QString name);
    // The boxes opened since the last call whose pages were not checked, in the order
    // they opened.
    QStringList takePagesUnchecked();

    // For a box that failed to open: a damaged file is renamed aside, with its journal
    // files, as "<file>.corrupt-<yyyyMMddTHHmmss>" so that it can still be examined by
    // hand, and the box is opened empty. A busy box or any other failure is never
    // renamed and throws BoxOpenError. Gives the path the damaged file was moved to,
    // or an empty text when the box opened without moving anything.
    QCoro::Task<QString> recover(QString name);

    // For a box whose pages, checked after it opened, are damaged: closes it, renames
    // its file aside as recover() does and opens it empty. Gives the path the damaged
    // file was moved to. Throws BoxOpenError.
    QCoro::Task<QString> setAside(QString name);

    // The handle on a box, whether open or not; a box opened later through open() or
    // recover() becomes usable through handles taken before.
    Box box(const QString& name);

private:
    std::shared_ptr<BoxSlot> slot(const QString& name);
    // Makes the opened file the box's, noting whether its pages were checked.
    void install(const QString& name, SqliteDatabase db, bool pagesChecked);

    QString folder_;
    QStringList pagesUnchecked_;
    std::map<QString, std::shared_ptr<BoxSlot>> slots_;
};

// The check of every page of the box file at `path`, for a box opened without it.
// Blocks on the file (through a connection of its own): run it off the UI thread.
// Throws BoxOpenError: Damaged with the message an open gives, Other when the file
// cannot be checked (held elsewhere, unreadable).
void checkBoxPages(const QString& path, const QString& name);

} // namespace ravelin::platform
