#include "platform/box_read_ahead.h"

#include "platform/box_entry_copies.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>
#include <exception>
#include <memory>
#include <vector>

namespace ravelin::platform {

namespace {

using Visit = std::function<void(QUtf8StringView key, std::optional<QByteArrayView> bytes)>;

// A block is handed on once it holds this many bytes. A few blocks go round between
// the two threads, so the memory they use stays small and in the caches.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr int kBlocks = 3;

// Entries read and not yet visited.
struct Block {
    BoxEntryCopies entries;
    bool last = false; // no entries follow
};

// The blocks between the reading thread and the visiting one.
class Handover {
public:
    // Thrown to the reader once the visits have ended early.
    struct Stopped {};

    Handover() : spare_(kBlocks) {}

    // An empty block to fill; throws Stopped once the visits have ended.
    Block takeSpare()
    {
        QMutexLocker locker(&mutex_);
        while (spare_.empty() && !finished_)
            changed_.wait(&mutex_);
        if (finished_)
            throw Stopped{};
        Block block = std::move(spare_.back());
        spare_.pop_back();
        return block;
    }
    void hand(Block block)
    {
        QMutexLocker locker(&mutex_);
        filled_.push_back(std::move(block));
        changed_.wakeAll();
    }
    Block takeFilled()
    {
        QMutexLocker locker(&mutex_);
        while (filled_.empty())
            changed_.wait(&mutex_);
        Block block = std::move(filled_.front());
        filled_.pop_front();
        return block;
    }
    void giveBack(Block block)
    {
        block.entries.clear();
        QMutexLocker locker(&mutex_);
        spare_.push_back(std::move(block));
        changed_.wakeAll();
    }
    // The visits have ended, after the last entry or at a failure.
    void finish(std::exception_ptr failure)
    {
        QMutexLocker locker(&mutex_);
        finished_ = true;
        failure_ = std::move(failure);
        changed_.wakeAll();
    }
    // Waits for the visits to end; gives the failure that ended them, if any.
    std::exception_ptr waitFinished()
    {
        QMutexLocker locker(&mutex_);
        while (!finished_)
            changed_.wait(&mutex_);
        return failure_;
    }

private:
    QMutex mutex_;
    QWaitCondition changed_;
    std::vector<Block> spare_;
    std::deque<Block> filled_;
    bool finished_ = false;
    std::exception_ptr failure_;
};

void visitHanded(Handover& handover, const Visit& visit)
{
    std::exception_ptr failure;
    try {
        for (bool last = false; !last;) {
            Block block = handover.takeFilled();
            block.entries.forEach(visit);
            last = block.last;
            handover.giveBack(std::move(block));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    handover.finish(std::move(failure));
}

} // namespace

void forEachBytesReadingAhead(const Box& box, const QString& prefix, const Visit& visit)
{
    // Shared with the visiting thread, which may still be letting go of its lock when
    // this one has seen the visits end.
    const auto handover = std::make_shared<Handover>();
    if (!QThreadPool::globalInstance()->tryStart([handover, &visit] { visitHanded(*handover, visit); })) {
        box.forEachBytes(prefix, visit);
        return;
    }
    Block block;
    std::exception_ptr readFailure;
    try {
        block = handover->takeSpare();
        box.forEachBytes(prefix, [&](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
            block.entries.add(key, bytes);
            if (block.entries.byteSize() >= kBlockBytes) {
                handover->hand(std::move(block));
                block = handover->takeSpare();
            }
        });
    } catch (const Handover::Stopped&) {
        // A visit failed; its failure is the one to give.
    } catch (...) {
        readFailure = std::current_exception();
    }
    // The entries read before a failure to read are visited too, as Box::forEachBytes
    // would have visited them.
    block.last = true;
    handover->hand(std::move(block));
    if (const std::exception_ptr visitFailure = handover->waitFinished())
        std::rethrow_exception(visitFailure);
    if (readFailure)
        std::rethrow_exception(readFailure);
}

} // namespace ravelin::platform
