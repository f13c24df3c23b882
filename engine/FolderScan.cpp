// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderScan.h"

#include "FolderChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <thread>

namespace scratchwell {

namespace {

bool IsRecycled(std::string_view name)
{
    constexpr std::string_view recycled = "recycled";
    return name.size() == recycled.size() && std::equal(name.begin(), name.end(), recycled.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

void EnsureTrailingSlash(std::string& path)
{
    if (!path.ends_with('/')) path += '/';
}

}  // namespace

bool IsWatchablePath(std::string_view path)
{
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

std::string_view FolderScan::relative(std::string_view path) const
{
    path.remove_prefix(std::min(watchedLength_, path.size()));
    if (path.ends_with('/')) path.remove_suffix(1);
    return path;
}

const FolderListing& FolderScan::read(int fd, const std::string& path)
{
    for (;;) {
        const FolderListing* listing = &listing_;
        if (cache_ != nullptr) listing = &cache_->listing(fd, relative(path));
        else
            ReadFolderListing(fd, listing_);
        if (!OutOfDescriptors(listing->error) || !releaseDescriptors()) return *listing;
    }
}

bool FolderScan::releaseDescriptors()
{
    if (ahead_ != nullptr) {
        ahead_.reset();  // joins the readers, which close their chains
        return true;
    }
    return chain_ != nullptr && chain_->shed();
}

unsigned FolderScan::DefaultReaders(bool ages)
{
    const unsigned most = ages ? 12 : 6;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores, most);
}

// A sub-folder is entered when it is on its watched folder's mount and is no watched folder.
// Safe on several threads at once: it reads only what a scan of one watched folder keeps.
bool FolderScan::enters(const TreeReadAhead::Subfolder& subfolder) const
{
    if (!subfolder.known) return subfolder.error != ENOENT;  // a folder gone meanwhile adds nothing
    return subfolder.identity.sameMount(top_) &&
           std::none_of(watched_.begin(), watched_.end(),
                        [&subfolder](const FolderIdentity& w) { return w.sameFolder(subfolder.identity); });
}

bool FolderScan::entersKnown(const std::string& path, std::string_view name, const TreeReadAhead::Subfolder& subfolder)
{
    const bool entered = enters(subfolder);
    if (!entered && subfolder.known && cache_ != nullptr) {
        std::string left(relative(path));
        if (!left.empty()) left += '/';
        cache_->leftOut(left.append(name), subfolder.identity);
    }
    return entered;
}

void FolderScan::identify(int fd, const char* name, TreeReadAhead::Subfolder& subfolder)
{
    subfolder.known = IdentityAt(fd, name, subfolder.identity);
    subfolder.error = subfolder.known ? 0 : errno;
}

FolderScan::KeptFiles FolderScan::listFolder(int fd, const std::string& path, FoundPaths::Node node,
                                             FoundPaths* foundFolders, const TreeReadAhead::Subfolder& own,
                                             const TreeReadAhead::Folder* ahead, const BeforeJudging* beforeJudging)
{
    const FolderListing& listing = ahead == nullptr ? read(fd, path)
                                   : cache_ != nullptr
                                       ? cache_->listingRead(relative(path), ahead->stamp, ahead->listing)
                                       : ahead->listing;
    // The listing's names in the cache's store, one after another in the listing's order, when
    // the cache kept them there: the lists' entries then take them from there.
    NameStore::Position placed = sharedNames_ ? cache_->lastPlaced() : NameStore::NoPosition;
    listedAhead_ = ahead != nullptr && &listing == &ahead->listing;
    // A listing cut short by a read error: what was read is listed, and the folder is named.
    if (listing.error != 0) unlisted_.push_back({path, listing.error});
    // The folder's identity as its parent's listing read it: no second stat of the folder. Only
    // when that read failed is the folder itself asked (opened again, when it was read ahead).
    if (keeper_ != nullptr && keeper_->wantsFolders()) {
        if (own.known) {
            keeper_->beginFolder(EntryId{own.identity.device, own.identity.inode}, node);
        } else if (ahead == nullptr) {
            keeper_->beginFolder(fd, node);
        } else if (const int opened = chain_->open(std::string_view(path).substr(watchedLength_)); opened >= 0) {
            keeper_->beginFolder(opened, node);
        }
    }
    const auto verdict = [&](const FolderListing::Item& item, std::string_view name) {
        return keeper_ != nullptr ? keeper_->judge(path, node, name, item.inode, item.folder())
                                  : ScanKeeper::Verdict::List;
    };
    KeptFiles kept{keptPlaces_.size(), 0, node, true};
    // The ages the readers read, when they read this very listing (a cache may hand back
    // another it holds); the others are read once the walk is done.
    const bool agesRead = ageRule_ != nullptr && ahead != nullptr && ahead->ages.size() == listing.items.size() &&
                          (&listing == &ahead->listing || listing.names == ahead->listing.names);
    // Deep down, where nothing is read ahead, each entry is read here while the folder is open:
    // reading it later would open the folder again from the top and name it by its whole path.
    const bool agesHere = ageRule_ != nullptr && !agesRead && ahead == nullptr && fd >= 0 &&
                          relative(path).size() >= TreeReadAhead::DeepestAhead;
    const auto ageOf = [&](std::size_t index, std::string_view name) {
        if (agesRead) return ahead->ages[index];
        if (!agesHere) return AgeUnread;
        const std::string entry(name);
        return ageRule_->check(fd, entry.c_str(), nullptr, false);
    };
    std::string entry;
    TreeReadAhead::Subfolder subfolder;
    // The folders entered first, in the listing's order; none of them is judged to stay with
    // its contents (only a file is), so their names are those the list receives.
    entered_.clear();
    std::vector<std::string> enteredNames;
    std::size_t folderItem = 0;  // ordinal among the listing's folders, as the readers count them
    for (const FolderListing::Item& item : listing.items) {
        if (!item.folder()) continue;
        const std::size_t ordinal = folderItem++;
        const std::string_view name = listing.name(item);
        bool entered = false;
        if (foundFolders != nullptr && !IsRecycled(name)) {
            if (ahead != nullptr) {
                subfolder = ahead->subfolders[ordinal];
            } else {
                entry.assign(name);
                identify(fd, entry.c_str(), subfolder);
            }
            entered = entersKnown(path, name, subfolder);
            if (entered) {
                enteredIds_.push_back(subfolder);
                if (beforeJudging != nullptr) enteredNames.push_back(std::string(name) + '/');
            }
        }
        entered_.push_back(entered ? 1 : 0);
    }
    if (beforeJudging != nullptr) (*beforeJudging)(!listing.items.empty(), enteredNames);
    folderItem = 0;
    for (std::size_t index = 0; index < listing.items.size(); ++index) {
        const FolderListing::Item& item = listing.items[index];
        const std::string_view name = listing.name(item);
        const NameStore::Position at = placed;
        if (placed != NameStore::NoPosition) placed += name.size();
        if (item.folder()) {
            const std::size_t ordinal = folderItem++;
            // A folder that stays but not with its contents is still found, and searched; the
            // keeper takes it out of the list once the scan is done.
            if (entered_[ordinal] != 0) {
                const ScanKeeper::Verdict judged = verdict(item, name);
                const FoundPaths::Node added = foundFolders->pushFolder(node, name);
                if (judged == ScanKeeper::Verdict::KeepInside) keeper_->stays(added);
                if (ageRule_ != nullptr) ages_.folders.push_back(ageOf(index, name));
            }
        } else if (exclusions_.excludes(name)) {
            if (keeper_ != nullptr) keeper_->excluded(path, name);
        } else if (verdict(item, name) != ScanKeeper::Verdict::Keep) {
            keptPlaces_.push_back(at != NameStore::NoPosition ? FoundPaths::PlaceOf(at, name.size())
                                                              : foundFolders->placeName(name));
            if (ageRule_ != nullptr) keptAges_.push_back(ageOf(index, name));
            if (kept.count == UINT32_MAX) throw std::length_error("more files in a folder than a scan can list");
            ++kept.count;
        }
    }
    keptCount_ += kept.count;
    return kept;
}

void FolderScan::ListSubfolders(std::string& path, int root, FoundPaths& foundFolders)
{
    EnsureTrailingSlash(path);
    watchedLength_ = path.size();
    folders_ = &foundFolders;
    sharedNames_ = cache_ != nullptr && foundFolders.usesNames(cache_->names());
    if (!IdentityAt(root, "", top_)) {
        if (cache_ != nullptr) cache_->unsure();
        return;
    }
    {
        FolderChain chain(root, nullptr, false);
        chain_ = &chain;
        // The readers go before the chain, also when the walk ends by an exception.
        struct WalkEnd {
            FolderScan& scan;
            ~WalkEnd()
            {
                scan.ahead_.reset();
                scan.chain_ = nullptr;
            }
        } walkEnd{*this};
        // Positions [next, end) of foundFolders still to be descended into, one range per level
        // of the descent; the top range belongs to the deepest folder listed so far.
        // Each range's folders are in the one whose path is folder's first parentLength bytes:
        // the path of each folder is made from its parent's, not from the top.
        // Each range's folders' identities, as their parent's listing read them, stand in
        // enteredIds_ from firstId on, one for each, in order.
        struct Range {
            std::size_t next;
            std::size_t end;
            std::size_t parentLength;
            std::size_t firstId;
            std::size_t nextId;
            bool ahead;  // its folders were asked of the readers
        };
        std::vector<Range> pending;
        std::string folder = path;
        std::size_t before = foundFolders.size();
        // Before the watched folder's own entries are judged (the first judgement waits for
        // what is open), what is open starts to be read, when anything could be, and, without
        // a cache or with one that holds nothing yet (every folder is read), a few threads
        // start reading ahead of this walk: all three go on side by side.
        const BeforeJudging startReading = [&](bool anyEntry, const std::vector<std::string>& below) {
            if (keeper_ != nullptr && anyEntry) keeper_->startReading();
            if ((cache_ == nullptr || cacheWasEmpty_) && readers_ > 0 && !below.empty()) {
                ahead_ = std::make_unique<TreeReadAhead>(
                    root, [this](std::string_view, const TreeReadAhead::Subfolder& s) { return enters(s); },
                    [](std::string_view name) { return IsRecycled(name); }, readers_, cache_ != nullptr, ageRule_);
                ahead_->start(below);
            }
        };
        enteredIds_.clear();
        const TreeReadAhead::Subfolder topId{true, 0, top_};
        keptTops_.emplace_back(
            path, listFolder(root, path, foundFolders.topNode(path), &foundFolders, topId, nullptr, &startReading));
        const auto descend = [&](std::size_t firstId, bool ahead) {
            if (foundFolders.size() > before)
                pending.push_back({before, foundFolders.size(), folder.size(), firstId, firstId, ahead});
        };
        descend(0, ahead_ != nullptr);
        const auto keep = [this](std::size_t position, KeptFiles kept) {
            if (keptBelow_.size() <= position) keptBelow_.resize(position + 1);
            keptBelow_[position] = kept;
        };

        while (!pending.empty()) {
            if (stop_.stop_requested()) throw ScanStopped{};
            Range& range = pending.back();
            if (range.next == range.end) {
                enteredIds_.resize(range.firstId);
                pending.pop_back();
                continue;
            }
            const std::size_t position = range.next++;
            const TreeReadAhead::Subfolder own = enteredIds_[range.nextId++];
            const std::size_t firstId = enteredIds_.size();
            folder.resize(range.parentLength);
            folder.append(foundFolders.nameOf(position));
            const std::string_view below = std::string_view(folder).substr(path.size());
            if (range.ahead && ahead_ != nullptr && below.size() < TreeReadAhead::DeepestAhead) {
                if (auto early = ahead_->take(below)) {
                    if (early->error != 0) {
                        unlisted_.push_back({folder, early->error});
                        if (cache_ != nullptr) cache_->unopened(root, relative(folder), early->error, folder);
                        keep(position, {0, 0, foundFolders.nodeOf(position), true});
                        ahead_->giveBack(std::move(early));
                        continue;
                    }
                    before = foundFolders.size();
                    keep(position,
                         listFolder(-1, folder, foundFolders.nodeOf(position), &foundFolders, own, early.get()));
                    descend(firstId, listedAhead_);
                    // Nothing of it is held on to: the lists and the cache took copies.
                    if (ahead_ != nullptr) ahead_->giveBack(std::move(early));
                    continue;
                }
            }
            int fd = chain.open(below);
            while (fd < 0 && OutOfDescriptors(errno) && releaseDescriptors()) fd = chain.open(below);
            if (fd < 0) {
                unlisted_.push_back({folder, errno});
                if (cache_ != nullptr) cache_->unopened(root, relative(folder), errno, folder);
                // Cannot be listed: no files, and nothing below it is found.
                keep(position, {0, 0, foundFolders.nodeOf(position), true});
                continue;
            }
            before = foundFolders.size();
            keep(position, listFolder(fd, folder, foundFolders.nodeOf(position), &foundFolders, own));
            descend(firstId, false);
        }
    }
}

void FolderScan::handOut(KeptFiles& kept, std::string_view path, FoundPaths& foundFiles)
{
    if (!kept.pending) return;  // never listed, or handed out already
    kept.pending = false;
    const bool byNode = foundFiles.sharesTreeWith(*folders_);
    for (std::size_t n = 0; n < kept.count; ++n) {
        const FoundPaths::NamePlace place = keptPlaces_[kept.first + n];
        if (byNode) foundFiles.pushPlacedFile(kept.node, place);
        else
            foundFiles.push_back(path, folders_->placedName(place));
        if (ageRule_ != nullptr) ages_.files.push_back(keptAges_[kept.first + n]);
    }
    keptCount_ -= kept.count;
}

void FolderScan::reserveKept(FoundPaths& foundFiles) const
{
    foundFiles.reserveMore(keptCount_, 0);  // the names are in place already
}

void FolderScan::ListFiles(std::string& path, FoundPaths& foundFiles)
{
    EnsureTrailingSlash(path);
    for (auto& [top, kept] : keptTops_)
        if (top == path) return handOut(kept, path, foundFiles);
    if (folders_ == nullptr) return;
    std::string folder;
    for (std::size_t position = 0; position < keptBelow_.size() && position < folders_->size(); ++position) {
        folders_->pathInto(position, folder);
        if (folder == path) return handOut(keptBelow_[position], path, foundFiles);
    }
}

void FolderScan::ListFilesAt(std::size_t position, FoundPaths& foundFiles)
{
    if (folders_ == nullptr || position >= keptBelow_.size() || !keptBelow_[position].pending) return;
    std::string folder;  // needed only for a list that does not share the folders' tree
    if (!foundFiles.sharesTreeWith(*folders_)) folders_->pathInto(position, folder);
    handOut(keptBelow_[position], folder, foundFiles);
}

bool ScanWatchedFolders(std::vector<std::string>& watched, const ExclusionMatcher& exclusions, FoundPaths& foundFolders,
                        FoundPaths& foundFiles, std::vector<ScannedFolder>& scanned, const KeepRule* keep,
                        std::vector<KeptEntry>* kept, ScanCache* cache, const ScanCache::ListsMark* held,
                        KeptCounts* counts, std::stop_token stop)
{
    scanned.clear();
    // All watched folders are opened first, so that one met below another is known by identity.
    std::vector<int> fds;
    std::vector<FolderIdentity> identities;
    std::vector<ScanCache::WatchedMark> marks;
    for (std::string& folder : watched) {
        if (!IsWatchablePath(folder)) continue;
        EnsureTrailingSlash(folder);
        OpenedFolder opened = OpenWatchedFolder(folder);
        ScannedFolder entry{folder, opened.identity, opened.refusal, false, {}};
        if (opened.fd >= 0) {
            entry.repeated = std::any_of(identities.begin(), identities.end(), [&opened](const FolderIdentity& seen) {
                return seen.sameFolder(opened.identity);
            });
            identities.push_back(opened.identity);
        }
        if (entry.repeated) {
            ::close(opened.fd);
            opened.fd = -1;
        }
        fds.push_back(opened.fd);
        marks.push_back({entry.path, entry.identity, entry.refusal, entry.repeated});
        scanned.push_back(std::move(entry));
    }
    const auto closeAll = [&fds] {
        for (int& fd : fds)
            if (fd >= 0) ::close(std::exchange(fd, -1));
    };
    // Also when the scan ends by an exception (out of memory).
    struct ClosedAtExit {
        std::vector<int>& fds;
        ~ClosedAtExit()
        {
            for (const int fd : fds)
                if (fd >= 0) ::close(fd);
        }
    } closedAtExit{fds};
    if (cache != nullptr) {
        cache->beginScan(exclusions.endings());
        if (cache->unchanged(marks, fds, held != nullptr ? *held : ScanCache::MarkOf(foundFolders, foundFiles), keep)) {
            closeAll();
            for (std::size_t n = 0; n < scanned.size(); ++n)
                for (const auto& [path, error] : cache->lastUnlisted()[n]) scanned[n].unlisted.push_back({path, error});
            if (held != nullptr) {
                foundFolders.clear();
                foundFiles.clear();
            }
            return true;
        }
    }

    // The lists write their names where the cache keeps its listings' names: each held once.
    if (cache != nullptr) foundFolders.useNames(cache->beginNames());
    else
        foundFolders.clear();
    foundFiles.shareTreeWith(foundFolders);
    ScanKeeper keeper(keep, kept);
    // Never entered either: the home folder, the folders above it and the system folders, met
    // through another mount of their file system.
    std::vector<FolderIdentity> neverEntered = identities;
    const ForbiddenFolders forbidden = ReadForbiddenFolders();
    neverEntered.insert(neverEntered.end(), forbidden.home.begin(), forbidden.home.end());
    neverEntered.insert(neverEntered.end(), forbidden.system.begin(), forbidden.system.end());
    FolderScan scan(exclusions, std::move(neverEntered), keep != nullptr ? &keeper : nullptr, cache,
                    FolderScan::DefaultReaders(keeper.ageRule() != nullptr));
    scan.stopWhen(stop);
    for (std::size_t n = 0; n < scanned.size(); ++n) {
        if (stop.stop_requested()) throw ScanStopped{};
        if (fds[n] < 0) continue;
        if (cache != nullptr) cache->beginWatched(n);
        scan.ListSubfolders(scanned[n].path, fds[n], foundFolders);
        scanned[n].unlisted = scan.takeUnlisted();
        scan.ListFiles(scanned[n].path, foundFiles);
    }
    scan.reserveKept(foundFiles);
    const std::size_t count = foundFolders.size();
    for (std::size_t k = 0; k < count; ++k) scan.ListFilesAt(k, foundFiles);
    scan.dropKept();
    // The watched folders stay open until what stays has been read relative to them.
    if (stop.stop_requested()) throw ScanStopped{};
    std::vector<OpenRoot> roots;
    for (std::size_t n = 0; n < scanned.size(); ++n) roots.push_back({scanned[n].path, fds[n]});
    keeper.prune(foundFolders, foundFiles, roots, scan.takeAges());
    if (counts != nullptr) *counts = keeper.counts();
    closeAll();
    foundFolders.shrink_to_fit();
    foundFiles.shrink_to_fit();
    if (cache != nullptr) cache->endScan(marks, ScanCache::MarkOf(foundFolders, foundFiles), keep);
    return false;
}

}  // namespace scratchwell
