// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>
#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scratchwell {

// A file system object by device and inode, the only way to tell what a process holds open.
struct EntryId {
    dev_t device = 0;
    ino_t inode = 0;
    // By device, then inode.
    auto operator<=>(const EntryId&) const = default;
};

struct EntryIdHash {
    std::size_t operator()(const EntryId& id) const noexcept
    {
        return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.inode) * 0x9E3779B97F4A7C15ull ^
                                               static_cast<unsigned long long>(id.device));
    }
};

using EntryIdSet = std::unordered_set<EntryId, EntryIdHash>;

// What one read of /proc learnt that stays true while a process lives, for the next read:
// which processes are kernel threads. Those hold no descriptors and work in "/" (never below a
// watched folder), and a task is made one or not for life (helpers that run a program are made
// as user tasks), so each is looked at once instead of at every refresh. A process is known by
// its pid together with the inode of its /proc entry: a later process with the same pid gets
// an entry of its own. Belongs to whoever makes the reads; one read at a time uses it.
class ProcessMemo final {
public:
    // Whether the process behind the /proc entry pid (procFd: /proc) is a kernel thread.
    bool isKernelThread(int procFd, const char* pid, ino_t entryInode);
    // Forgets the processes the read now ending did not meet.
    void endRead();
    std::size_t size() const { return known_.size(); }

private:
    struct Known {
        ino_t entryInode;
        bool kernel;
        bool met;
    };
    std::unordered_map<long, Known> known_;
};

// What other programs use at one moment: the objects in use by any process this user may
// inspect (the files open in the descriptor tables of the process and of each of its threads,
// and their working and root folders, under /proc/PID, resolved to device and inode, never by
// path text; processes that cannot be inspected are skipped), the socket files that live Unix
// sockets are bound to (/proc/net/unix), and the objects that carry a BSD lock (flock) in the
// system's lock table. A folder open only as a descriptor is not in use. Reading takes no lock.
// This process's own descriptors are left out: they are the scan's and the clear's own folders.
class InUseSet final {
public:
    // openFiles / locks: which of the two tables to read. memo, when given, spares looking at
    // processes an earlier read found to be kernel threads.
    static InUseSet Read(bool openFiles, bool locks, ProcessMemo* memo = nullptr);

    bool isOpen(const EntryId& id) const { return mayHold(id) && open_.contains(id); }
    bool isLocked(const EntryId& id) const { return mayHold(id) && locked_.contains(id); }
    bool anyLocked() const { return !locked_.empty(); }
    // True when anything open lies on that device (few devices ever do).
    bool anyOpenOn(dev_t device) const
    {
        return std::find(openDevices_.begin(), openDevices_.end(), device) != openDevices_.end();
    }
    std::size_t openCount() const { return open_.size(); }
    const EntryIdSet& openIds() const { return open_; }
    std::size_t lockedCount() const { return locked_.size(); }

private:
    // One bit per hash bucket of either set: most entries of a scan are in neither, and one
    // look at this table tells so without a hash-set probe.
    static constexpr std::size_t FilterBits = 8192;
    static std::size_t filterBit(const EntryId& id) { return EntryIdHash{}(id) % FilterBits; }
    bool mayHold(const EntryId& id) const
    {
        const std::size_t bit = filterBit(id);
        return (filter_[bit / 64] >> (bit % 64) & 1u) != 0;
    }
    void fillFilter();

    EntryIdSet open_;
    EntryIdSet locked_;
    std::array<std::uint64_t, FilterBits / 64> filter_{};
    std::vector<dev_t> openDevices_;
};

// The paths in /proc/net/unix text that sockets are bound to (abstract names left out), in
// the table's order.
std::vector<std::string> ParseBoundSocketPaths(std::string_view table);

// How much of the system's processes this program sees, and so whose open files it can keep.
enum class ProcessSight {
    All,               // every process (those of other users only as far as it may inspect them)
    OtherUsersHidden,  // its user's own: /proc is mounted with hidepid
    OwnNamespace,      // those of its own pid namespace only, as in a sandbox or container
    None,              // none: /proc cannot be read
};
ProcessSight ReadProcessSight();

// The objects that hold a granted BSD lock in /proc/locks text; POSIX, open-file-description
// and lease entries, and waiters ("->"), do not count.
EntryIdSet ParseFlockTable(std::string_view table);

// The objects with a granted BSD lock now. Reading /proc/locks takes no file lock, but the kernel
// lets the lock operations in flight finish first, which can take tens of milliseconds: callers
// read it beside other work.
EntryIdSet ReadFlockTable();

}  // namespace scratchwell
