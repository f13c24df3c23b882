// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeReadAhead.h"

#include "FolderChain.h"
#include "WorkThreads.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <new>

namespace scratchwell {

namespace {

// Whether folder a comes before b in the walk's order (depth first, the names of each folder
// in byte order): "/" ends a name, so it sorts before every byte of one.
bool WalkOrder(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto key = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c); };
        return key(x) < key(y);
    });
}

// The folders a reader takes from the queue at a time, when it has none: the first ones in
// the walk's order, often small folders side by side.
constexpr std::size_t Chunk = 8;

// queue and the range [from, to) are in the walk's order backwards (the first one last).
template <typename Iterator>
void Enqueue(std::vector<std::string>& queue, Iterator from, Iterator to)
{
    const auto middle = static_cast<std::ptrdiff_t>(queue.size());
    queue.insert(queue.end(), std::make_move_iterator(from), std::make_move_iterator(to));
    std::inplace_merge(queue.begin(), queue.begin() + middle, queue.end(),
                       [](const std::string& a, const std::string& b) { return WalkOrder(b, a); });
}

// Empties a folder given back, keeping the room its buffers have.
void Refill(TreeReadAhead::Folder& folder)
{
    folder.error = 0;
    folder.unread = false;
    folder.listing.names.clear();
    folder.listing.items.clear();
    folder.listing.error = 0;
    folder.subfolders.clear();
    folder.ages.clear();
    folder.stamp = {};
}

void TakeFirst(std::vector<std::string>& queue, std::vector<std::string>& mine, std::size_t most)
{
    const auto from = queue.end() - static_cast<std::ptrdiff_t>(std::min(most, queue.size()));
    mine.insert(mine.end(), std::make_move_iterator(from), std::make_move_iterator(queue.end()));
    queue.erase(from, queue.end());
}

}  // namespace

TreeReadAhead::TreeReadAhead(int root, Enters enters, Skips skips, unsigned readers, bool stamps, const KeepRule* ages)
    : root_(root),
      enters_(std::move(enters)),
      skips_(std::move(skips)),
      readerCount_(readers),
      stamps_(stamps),
      ages_(ages)
{
}

TreeReadAhead::~TreeReadAhead()
{
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    readers_.clear();  // joins
}

void TreeReadAhead::start(const std::vector<std::string>& relatives)
{
    if (relatives.empty()) return;
    {
        const std::lock_guard guard(lock_);
        queue_.assign(relatives.begin(), relatives.end());
        std::sort(queue_.begin(), queue_.end(),
                  [](const std::string& a, const std::string& b) { return WalkOrder(b, a); });
    }
    // All readers start at once, so that a narrow top fans out at once.
    readers_ =
        StartThreads(readerCount_, [this](const std::stop_token& stop) { run(stop); });  // fewer: the same result
    if (readers_.empty()) {  // none to be had: the scan reads everything itself
        const std::lock_guard guard(lock_);
        queue_.clear();
    }
}

std::unique_ptr<TreeReadAhead::Folder> TreeReadAhead::take(std::string_view relative)
{
    if (readers_.empty()) return nullptr;
    Node node;
    std::unique_lock guard(lock_);
    for (Node& spare : givenBack_) {
        if (spares_.size() == MostSpares) break;
        spares_.push_back(std::move(spare));
    }
    auto found = read_.find(relative);
    if (found == read_.end()) {
        waitingFor_ = relative;
        // The readers hand in what they hold, and the one that holds it, or may take it from
        // the queue, goes on past the bound.
        waitedHash_.store(PathHash{}(relative), std::memory_order_relaxed);
        walkWaits_.fetch_add(1, std::memory_order_relaxed);
        if (heldBack_ > 0) work_.notify_all();
        // Once every reader is idle with nothing queued, no folder is still to come.
        done_.wait(guard, [&] {
            found = read_.find(relative);
            return outOfMemory_ || found != read_.end() || (busy_ == 0 && queue_.empty());
        });
        waitingFor_.clear();
        waitedHash_.store(0, std::memory_order_relaxed);
    }
    // A reader ran out of memory: the walk stops as if it had itself.
    if (outOfMemory_) throw std::bad_alloc();
    if (found == read_.end()) {
        guard.unlock();
        givenBack_.clear();
        return nullptr;
    }
    node = read_.extract(found);
    std::unique_ptr<Folder> folder = std::move(node.mapped());
    if (folder == nullptr) throw std::bad_alloc();
    const bool wasHalf = entriesAhead_ >= MostEntriesAhead / 2;
    entriesAhead_ -= folder->listing.items.size();
    ahead_.store(read_.size(), std::memory_order_relaxed);
    full_.store(full(), std::memory_order_relaxed);
    // Room again for the readers held back by the bound, once half of it is free: waking them
    // for every folder taken would have them take turns at the lock, one folder each.
    const bool room = read_.size() == MostAhead / 2 || (wasHalf && entriesAhead_ < MostEntriesAhead / 2);
    guard.unlock();
    if (room) work_.notify_all();
    givenBack_.clear();  // those beyond the spares' bound, freed without the lock
    lastTaken_ = std::move(node);
    if (folder->unread) return nullptr;
    return folder;
}

void TreeReadAhead::giveBack(std::unique_ptr<Folder> folder)
{
    if (lastTaken_.empty() || folder == nullptr || folder->listing.items.capacity() > SpareItems) return;
    lastTaken_.mapped() = std::move(folder);
    givenBack_.push_back(std::move(lastTaken_));
}

bool TreeReadAhead::claimWaited(std::vector<std::string>& mine)
{
    if (waitingFor_.empty() || read_.contains(waitingFor_)) return false;
    const auto own = std::find(mine.begin(), mine.end(), waitingFor_);
    if (own != mine.end()) {
        std::rotate(own, own + 1, mine.end());
        return true;
    }
    const auto queued = std::find(queue_.begin(), queue_.end(), waitingFor_);
    if (queued == queue_.end()) return false;
    mine.push_back(std::move(*queued));
    queue_.erase(queued);
    return true;
}

void TreeReadAhead::run(const std::stop_token& stop)
{
    try {
        readFolders(stop);
    } catch (const std::bad_alloc&) {
        // Ending the process here would leave the user without a word: the walk is told.
        {
            const std::lock_guard guard(lock_);
            outOfMemory_ = true;
            stopping_ = true;
        }
        work_.notify_all();
        done_.notify_all();
    }
}

// Each reader goes depth first through folders of its own, as the walk goes, and takes the
// shared lock only to hand in a batch of them: when the batch is full, when the walk waits
// for a folder not handed in yet, when another reader has nothing to do (it is given the
// folders this one would reach last), and before it waits itself.
void TreeReadAhead::readFolders(const std::stop_token& stop)
{
    FolderChain chain(root_, nullptr, false);  // the mounts are judged by enters_
    std::vector<std::string> entered;
    // This reader's folders still to read, the next one last: its chain of descriptors is
    // open down to them already.
    std::vector<std::string> mine;
    // What it read and has not handed in, made ready outside the lock and moved in without an
    // allocation under it.
    decltype(read_) done;
    std::vector<Node> spares;  // taken from spares_ as this reader hands in
    std::size_t batched = 0;
    std::size_t batchedEntries = 0;
    unsigned walkWaitsSeen = 0;  // walkWaits_ when this reader last handed in
    bool busy = false;
    // Read what the walk waited for, or claimed it: what this reader reads next is what the
    // walk takes next, so the bound holds it back only far beyond.
    bool frontier = false;  // counted in busy_: holds folders to read, or read and not handed in
    std::unique_lock guard(lock_, std::defer_lock);

    // Under the lock: hands in the batch and gives hungry readers work; then, without it,
    // wakes whoever has something new.
    struct Wake {
        bool walk = false;
        std::size_t readers = 0;
        bool all = false;
    };
    const auto handIn = [&] {
        Wake wake;
        walkWaitsSeen = walkWaits_.load(std::memory_order_relaxed);
        if (batched != 0) {
            read_.merge(done);
            entriesAhead_ += batchedEntries;
            ahead_.store(read_.size(), std::memory_order_relaxed);
            full_.store(full(), std::memory_order_relaxed);
            batched = 0;
            batchedEntries = 0;
            wake.walk = !waitingFor_.empty() && read_.contains(waitingFor_);
        }
        if (spares.empty() && !spares_.empty()) {
            const auto from = spares_.end() - static_cast<std::ptrdiff_t>(std::min(Batch, spares_.size()));
            spares.insert(spares.end(), std::make_move_iterator(from), std::make_move_iterator(spares_.end()));
            spares_.erase(from, spares_.end());
        }
        // The readers keep to the first folders in the walk's order, so that the walk seldom
        // waits for one while the others read far ahead: this one takes the queue's first
        // folders when they come before its own next, and gives the others about half of the
        // folders it would read after its next when they wait for work and the queue holds
        // nothing before them.
        if (!queue_.empty() && !mine.empty() && WalkOrder(queue_.back(), mine.back())) {
            Enqueue(queue_, mine.begin(), mine.end());
            mine.clear();
            TakeFirst(queue_, mine, 1);
            wake.readers = hungry_.load(std::memory_order_relaxed);
        }
        const unsigned hungry = hungry_.load(std::memory_order_relaxed);
        if (mine.size() > 1 && (queue_.empty() || WalkOrder(mine[mine.size() - 2], queue_.back()))) {
            const std::size_t given = std::max<std::size_t>(1, (mine.size() - 1) / 2);
            const auto from = mine.end() - 1 - static_cast<std::ptrdiff_t>(given);
            Enqueue(queue_, from, mine.end() - 1);
            mine.erase(from, mine.end() - 1);
            wake.readers = std::min<std::size_t>(hungry, (given + Chunk - 1) / Chunk);
        }
        if (mine.empty() && busy) {
            busy = false;
            frontier = false;
            --busy_;
            wake.all = busy_ == 0 && queue_.empty();
        }
        return wake;
    };
    const auto wakeUp = [this](const Wake& wake) {
        if (wake.all) {
            work_.notify_all();
            done_.notify_all();  // a walk that waits for a folder never asked for waits no longer
        } else
            for (std::size_t n = 0; n < wake.readers; ++n) work_.notify_one();
        if (wake.walk) done_.notify_one();
    };
    // With the lock held: hands in what this reader has read and wakes whom it concerns, letting
    // go of the lock meanwhile.
    const auto handInAndWake = [&] {
        const Wake wake = handIn();
        if (wake.walk || wake.readers != 0) {
            guard.unlock();
            wakeUp(wake);
            guard.lock();
        } else if (wake.all) {
            work_.notify_all();
            done_.notify_all();
        }
    };

    for (;;) {
        if (stop.stop_requested()) return;
        if (mine.empty()) {
            guard.lock();
            handInAndWake();
            hungry_.fetch_add(1, std::memory_order_relaxed);
            work_.wait(guard, [&] { return stopping_ || !queue_.empty() || busy_ == 0; });
            hungry_.fetch_sub(1, std::memory_order_relaxed);
            if (stopping_ || queue_.empty()) {
                work_.notify_all();  // nothing left for anyone: the others end too
                return;
            }
            frontier = claimWaited(mine);
            if (!frontier) TakeFirst(queue_, mine, std::clamp<std::size_t>(queue_.size() / readerCount_, 1, Chunk));
            busy = true;
            ++busy_;
            guard.unlock();
        } else if (full_.load(std::memory_order_relaxed) &&
                   (!frontier || ahead_.load(std::memory_order_relaxed) >= 4 * MostAhead)) {
            guard.lock();
            handInAndWake();
            ++heldBack_;
            work_.wait(guard, [&] {
                frontier = claimWaited(mine);
                return stopping_ || !full() || frontier;
            });
            --heldBack_;
            const bool stopped = stopping_;
            guard.unlock();
            if (stopped) return;
        }

        std::string relative = std::move(mine.back());
        mine.pop_back();
        Node node;
        std::unique_ptr<Folder> folder;
        if (!spares.empty()) {
            node = std::move(spares.back());
            spares.pop_back();
            folder = std::move(node.mapped());
            Refill(*folder);
        } else {
            folder = std::make_unique<Folder>();
        }
        entered.clear();
        const int fd = chain.open(relative);
        if (fd < 0) {
            // Out of descriptors with several chains open: the scan's own chain may still do.
            if (OutOfDescriptors(errno)) folder->unread = true;
            else
                folder->error = errno;
        } else {
            read(fd, *folder, relative, entered);
            // Its listing failed for want of a descriptor, not for the folder: the scan reads
            // it itself rather than take it for empty.
            if (OutOfDescriptors(folder->listing.error)) {
                entered.clear();
                Refill(*folder);
                folder->unread = true;
            }
        }
        mine.insert(mine.end(), std::make_move_iterator(entered.rbegin()), std::make_move_iterator(entered.rend()));
        const std::size_t waited = waitedHash_.load(std::memory_order_relaxed);
        const bool isWaited = waited != 0 && PathHash{}(relative) == waited;
        if (isWaited) frontier = true;
        batchedEntries += folder->listing.items.size();
        if (node.empty()) {
            done.emplace(std::move(relative), std::move(folder));
        } else {
            node.key() = std::move(relative);
            node.mapped() = std::move(folder);
            done.insert(std::move(node));
        }
        ++batched;
        const bool handInNow = batched >= Batch || isWaited ||
                               walkWaits_.load(std::memory_order_relaxed) != walkWaitsSeen ||
                               (mine.size() > 1 && hungry_.load(std::memory_order_relaxed) > 0);
        if (!handInNow) continue;
        guard.lock();
        const Wake wake = handIn();
        guard.unlock();
        wakeUp(wake);
    }
}

void TreeReadAhead::read(int fd, Folder& folder, const std::string& relative, std::vector<std::string>& entered) const
{
    if (stamps_) ScanCache::ReadStamp(fd, folder.stamp);  // before the listing, as the cache wants
    ReadFolderListing(fd, folder.listing, true);          // each folder is opened by one reader, once
    if (ages_ != nullptr) folder.ages.assign(folder.listing.items.size(), KeepReason::None);
    std::string name;
    for (std::size_t i = 0; i < folder.listing.items.size(); ++i) {
        const FolderListing::Item& item = folder.listing.items[i];
        const std::string_view view = folder.listing.name(item);
        if (!item.folder()) {
            // Every file's, excluded or not: the walk decides which it lists.
            if (ages_ != nullptr) {
                name.assign(view);
                folder.ages[i] = ages_->check(fd, name.c_str(), nullptr, false);
            }
            continue;
        }
        Subfolder& sub = folder.subfolders.emplace_back();
        if (skips_(view)) continue;
        name.assign(view);
        sub.known = IdentityAt(fd, name.c_str(), sub.identity);
        sub.error = sub.known ? 0 : errno;
        if (!enters_(view, sub)) continue;
        // Deep below the watched folder the walk reads on its own: paths held for every folder
        // read ahead would cost what a chain's depth costs, squared.
        if (relative.size() + name.size() + 1 < DeepestAhead) entered.push_back(relative + name + "/");
        if (ages_ != nullptr) folder.ages[i] = ages_->check(fd, name.c_str(), nullptr, false);
    }
}

}  // namespace scratchwell
