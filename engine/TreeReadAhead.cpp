// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeReadAhead.h"

#include "FolderChain.h"
#include "WorkThreads.h"

#include <sys/stat.h>
#include <cerrno>
#include <new>

namespace scratchwell {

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
        queue_.assign(relatives.rbegin(), relatives.rend());
        asked_.insert(relatives.begin(), relatives.end());
    }
    // All readers start at once, so that a narrow top fans out at once.
    readers_ = StartThreads(readerCount_, [this](std::stop_token) { run(); });  // fewer: the same result
    if (readers_.empty()) {  // none to be had: the scan reads everything itself
        const std::lock_guard guard(lock_);
        queue_.clear();
        asked_.clear();
    }
}

std::unique_ptr<TreeReadAhead::Folder> TreeReadAhead::take(const std::string& relative)
{
    decltype(asked_)::node_type askedNode;  // freed once the lock is given back
    std::unique_lock guard(lock_);
    const auto asked = asked_.find(relative);
    if (asked == asked_.end()) return nullptr;
    askedNode = asked_.extract(asked);
    std::unique_ptr<Folder> folder;
    waitingFor_ = relative;
    if (!read_.contains(relative)) work_.notify_all();  // readers held back by the bound go on
    done_.wait(guard, [&] {
        if (outOfMemory_) return true;
        auto node = read_.extract(relative);
        if (node.empty()) return false;
        folder = std::move(node.mapped());
        return true;
    });
    waitingFor_.clear();
    // A reader ran out of memory: the walk stops as if it had itself.
    if (outOfMemory_) throw std::bad_alloc();
    // Room again for the readers held back by the bound, once half of it is free: waking them
    // for every folder taken would have them take turns at the lock, one folder each.
    const bool room = read_.size() == MostAhead / 2;
    guard.unlock();
    if (room) work_.notify_all();
    if (folder->unread) return nullptr;
    return folder;
}

void TreeReadAhead::run()
{
    try {
        readFolders();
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

void TreeReadAhead::readFolders()
{
    FolderChain chain(root_, nullptr, false);  // the mounts are judged by enters_
    std::vector<std::string> entered;
    // What one folder adds, made ready before the lock is taken and moved in without an
    // allocation under it: the lock is shared by all readers and the walk.
    decltype(read_) done;
    decltype(asked_) asked;
    // The first sub-folder of the folder read last, which this reader reads next itself
    // (depth first, as the walk goes): its chain of descriptors is open down to it already.
    std::string relative;
    bool own = false;
    std::unique_lock guard(lock_);
    for (;;) {
        work_.wait(guard, [&] {
            if (stopping_) return true;
            const bool walkWaits = !waitingFor_.empty() && !read_.contains(waitingFor_);
            if (!own && queue_.empty()) return busy_ == 0;  // all done when none is busy
            return read_.size() < MostAhead || walkWaits;
        });
        if (stopping_ || (!own && queue_.empty())) {
            work_.notify_all();  // nothing left for anyone: the others end too
            return;
        }
        if (!own) {
            relative = std::move(queue_.back());
            queue_.pop_back();
            ++busy_;
        }
        guard.unlock();

        auto folder = std::make_unique<Folder>();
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
                folder = std::make_unique<Folder>();
                folder->unread = true;
            }
        }
        asked.insert(entered.begin(), entered.end());
        own = !entered.empty();
        const auto key = done.emplace(std::move(relative), std::move(folder)).first->first;  // a copy, for the walk
        if (own) relative = std::move(entered.front());

        guard.lock();
        asked_.merge(asked);
        if (entered.size() > 1)
            queue_.insert(queue_.end(), std::make_move_iterator(entered.rbegin()),
                          std::make_move_iterator(entered.rend() - 1));
        read_.merge(done);
        if (!own) --busy_;
        // Wake only as many readers as there is new work for.
        const std::size_t wake = entered.size() > 1 ? std::min<std::size_t>(entered.size() - 1, readerCount_ - 1) : 0;
        const bool allDone = busy_ == 0 && queue_.empty();
        const bool walkWaits = key == waitingFor_;  // the walk wakes for its own folder only
        if (wake == 0 && !allDone && !walkWaits) continue;
        guard.unlock();
        for (std::size_t n = 0; n < wake; ++n) work_.notify_one();
        if (allDone) work_.notify_all();
        if (walkWaits) done_.notify_one();
        guard.lock();
    }
}

void TreeReadAhead::read(int fd, Folder& folder, const std::string& relative, std::vector<std::string>& entered) const
{
    if (stamps_) ScanCache::ReadStamp(fd, folder.stamp);  // before the listing, as the cache wants
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        folder.identified = true;
        folder.identity.device = st.st_dev;
        folder.identity.inode = st.st_ino;
    }
    ReadFolderListing(fd, folder.listing);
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
        if (relative.size() + name.size() < DeepestAhead) entered.push_back(relative + name + "/");
        if (ages_ != nullptr) folder.ages[i] = ages_->check(fd, name.c_str(), nullptr, false);
    }
}

}  // namespace scratchwell
