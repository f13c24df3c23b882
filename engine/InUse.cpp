// SPDX-License-Identifier: GPL-3.0-or-later
#include "InUse.h"

#include "WorkThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <thread>
#include <vector>

namespace scratchwell {

namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor final {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool IsNumber(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

template <typename T>
bool ParseNumber(std::string_view text, int base, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// Calls each(name) for the entries of the folder open at fd; a buffer on the stack, no DIR
// (whose 32 KiB buffer would be allocated for each process at every read).
template <typename Each>
void ForEachName(int fd, Each each)
{
    alignas(dirent64) char buffer[4096];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            each(*e);
            at += e->d_reclen;
        }
    }
}

// Adds the object behind the entry name of the folder open at dirFd.
void AddObject(int dirFd, const char* name, EntryIdSet& open)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, 0) == 0) open.insert({st.st_dev, st.st_ino});
}

// Adds the files open in the descriptor table listed at procFd/path (stat follows each entry to
// the open object itself, whatever its path has become). A folder open as a descriptor is no
// use of it: indexers, backup tools and other scans hold folders that way while they crawl;
// only a working folder keeps a folder, and an open file keeps the folders above it.
// Sockets, pipes and other anonymous objects live on devices of their own: they never match an
// entry below a folder, so they need no filtering. False when the table could not be listed.
bool AddDescriptors(int procFd, const std::string& path, EntryIdSet& open)
{
    const Descriptor fds(::openat(procFd, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fds.get() < 0) return false;  // another user's process, or gone
    ForEachName(fds.get(), [&](const dirent64& e) {
        if (!IsNumber(e.d_name)) return;
        struct stat st {};
        if (::fstatat(fds.get(), e.d_name, &st, 0) == 0 && !S_ISDIR(st.st_mode)) open.insert({st.st_dev, st.st_ino});
    });
    return true;
}

// Whether the tasks first and second share what kind names (KCMP_FILES: the descriptor table,
// KCMP_FS: working and root folder).
enum class Sharing { Shared, Apart, Unknown };
Sharing Compare(long first, long second, int kind)
{
    const long result = ::syscall(SYS_kcmp, static_cast<pid_t>(first), static_cast<pid_t>(second), kind, 0, 0);
    return result == 0 ? Sharing::Shared : result > 0 ? Sharing::Apart : Sharing::Unknown;
}

// Adds what the threads of the process pid hold beyond its main thread: a thread may have
// unshared its descriptor table or its working folder, and once the main thread has ended, its
// own entries show nothing at all. A thread that shares a table with one already read is not
// read again (most share everything with the main thread), when that can be told: the kernel
// compares tasks by the numbers of this process's own pid namespace (comparable: /proc numbers
// them alike), and only where it lets this process inspect both. Once a thread cannot be
// inspected, the others of the process are not tried either.
void AddThreads(int procFd, const char* pid, bool mainThreadGone, bool comparable, EntryIdSet& open)
{
    const std::string tasks = std::string(pid) + "/task";
    const Descriptor listing(::openat(procFd, tasks.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.get() < 0) return;
    long leader = 0;
    ParseNumber(std::string_view(pid), 10, leader);
    // The threads whose tables were read, a few at most: beyond them each thread is compared
    // with the last (threads that unshare one are rare).
    constexpr std::size_t Compared = 4;
    std::vector<long> filesRead, fsRead;
    if (!mainThreadGone) filesRead.push_back(leader), fsRead.push_back(leader);
    bool barred = false;
    ForEachName(listing.get(), [&](const dirent64& e) {
        long tid = 0;
        if (barred || !IsNumber(e.d_name) || !ParseNumber(std::string_view(e.d_name), 10, tid) || tid == leader) return;
        const auto readBefore = [&](std::vector<long>& read, int kind) {
            if (!comparable) return false;
            for (auto other = read.rbegin(); other != read.rend(); ++other) {
                const Sharing sharing = Compare(*other, tid, kind);
                if (sharing == Sharing::Shared) return true;
                if (sharing == Sharing::Unknown) return false;
            }
            return false;
        };
        const auto remember = [&](std::vector<long>& read) {
            if (read.size() == Compared) read.erase(read.begin() + (mainThreadGone ? 0 : 1));
            read.push_back(tid);
        };
        const std::string task = tasks + '/' + e.d_name;
        if (!readBefore(filesRead, KCMP_FILES)) {
            if (!AddDescriptors(procFd, task + "/fd", open)) {
                barred = errno == EACCES || errno == EPERM;
                return;
            }
            remember(filesRead);
        }
        if (!readBefore(fsRead, KCMP_FS)) {
            struct stat st {};
            if (::fstatat(procFd, (task + "/cwd").c_str(), &st, 0) == 0) {
                open.insert({st.st_dev, st.st_ino});
            } else if (errno == EACCES || errno == EPERM) {
                barred = true;
                return;
            }
            AddObject(procFd, (task + "/root").c_str(), open);
            remember(fsRead);
        }
    });
}

// Adds what one process has open: its descriptors, its working and root folders, and those of
// its threads where they differ. comparable: as for AddThreads.
void AddProcess(int procFd, const char* pid, bool comparable, EntryIdSet& open)
{
    std::string entry(pid);
    const std::size_t pidLength = entry.size();
    struct stat st {};
    const bool cwdRead = ::fstatat(procFd, entry.append("/cwd").c_str(), &st, 0) == 0;
    const int cwdError = cwdRead ? 0 : errno;
    if (cwdRead) open.insert({st.st_dev, st.st_ino});
    // Another user's process (or one that is not to be inspected): its root folder and the
    // objects behind its descriptors are out of reach alike.
    if (cwdError == EACCES || cwdError == EPERM) return;
    entry.resize(pidLength);
    AddObject(procFd, entry.append("/root").c_str(), open);
    // A main thread that has ended has no working folder any more while its process lives on.
    const bool mainThreadGone = cwdError == ENOENT;
    entry.resize(pidLength);
    if (!AddDescriptors(procFd, entry.append("/fd"), open) && !mainThreadGone) return;

    // The task folder has a link for each thread beside its own two: one stat tells a process
    // of one thread, most of them, which needs no more.
    entry.resize(pidLength);
    if (!mainThreadGone && (::fstatat(procFd, entry.append("/task").c_str(), &st, 0) != 0 || st.st_nlink <= 3)) return;
    AddThreads(procFd, pid, mainThreadGone, comparable, open);
}

// The processes are read by a few threads at once when there are many: looking at /proc costs
// kernel time per process and descriptor, and a cold /proc takes tens of milliseconds on one
// thread. Threads cost CPU time of their own: the reads of a running program's refreshes (those
// with a memo, off the window's thread) take one for a desktop's few hundred processes, while a
// one-off read (the command-line tool, a clear's second look) is waited for and spreads sooner.
void ReadOpenFiles(EntryIdSet& open, ProcessMemo* memo)
{
    const Descriptor proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (proc.get() < 0) return;
    const Descriptor listing(::openat(proc.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.get() < 0) return;
    // This process as the /proc mounted here numbers it, which need not be its own pid namespace.
    char selfLink[32] = {};
    const ssize_t selfLength = ::readlinkat(proc.get(), "self", selfLink, sizeof selfLink - 1);
    const std::string ownPid = std::to_string(::getpid());
    const std::string self = selfLength > 0 ? std::string(selfLink, static_cast<std::size_t>(selfLength)) : ownPid;
    const bool comparable = self == ownPid;
    std::vector<std::string> pids;
    ForEachName(listing.get(), [&](const dirent64& e) {
        if (!IsNumber(e.d_name) || self == e.d_name) return;
        if (memo != nullptr && memo->isKernelThread(proc.get(), e.d_name, e.d_ino)) return;
        pids.emplace_back(e.d_name);
    });
    if (memo != nullptr) memo->endRead();

    const std::size_t processesPerThread = memo != nullptr ? 256 : 32;
    const std::size_t threads = std::clamp<std::size_t>(
        pids.size() / processesPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<EntryIdSet> found(threads);
    RunPieces(threads, threads, [&](std::size_t t) {
        for (std::size_t i = t; i < pids.size(); i += threads)
            AddProcess(proc.get(), pids[i].c_str(), comparable, found[t]);
    });
    for (EntryIdSet& part : found) open.merge(part);
}

// The kernel's flag of a kernel thread in /proc/PID/stat.
constexpr unsigned long KernelThreadFlag = 0x00200000;

std::string ReadWholeFile(const char* path)
{
    std::string text;
    const Descriptor fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The next field separated by blanks, taken off the front of text.
std::string_view NextField(std::string_view& text)
{
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const auto end = text.find(' ');
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return field;
}

// Whether the fields of a /proc/PID/stat text mark a kernel thread.
bool IsKernelThreadStat(std::string_view fields)
{
    // "PID (COMMAND) STATE PPID PGRP SESSION TTY TPGID FLAGS ...": the command may hold blanks
    // and parentheses, the fields after its last ")" do not.
    const auto close = fields.rfind(')');
    if (close == std::string_view::npos) return false;
    fields.remove_prefix(close + 1);
    for (int skip = 0; skip < 6; ++skip) NextField(fields);
    unsigned long flags = 0;
    return ParseNumber(NextField(fields), 10, flags) && (flags & KernelThreadFlag) != 0;
}

// Adds the socket files that live sockets are bound to.
void AddBoundSockets(EntryIdSet& open)
{
    std::vector<std::string> paths = ParseBoundSocketPaths(ReadWholeFile("/proc/net/unix"));
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()),
                paths.end());  // a server's accepted connections repeat its path
    for (const std::string& path : paths) {
        // The file at that path now, never following a link: a stale socket file left in place
        // of one bound elsewhere is kept too (nothing tells the two apart by path).
        struct stat st {};
        if (path.starts_with('/') &&
            ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0 && S_ISSOCK(st.st_mode))
            open.insert({st.st_dev, st.st_ino});
    }
}

}  // namespace

std::vector<std::string> ParseBoundSocketPaths(std::string_view table)
{
    // "0000000012345678: 00000002 00000000 00010000 0001 01 23456 /run/user/1000/bus": the path
    // follows the inode after one blank; unnamed sockets have none, abstract ones begin with
    // "@". The kernel prints a path as it is, so a newline in it continues on the next line.
    std::vector<std::string> paths;
    bool inPath = false;
    while (!table.empty()) {
        const auto newline = table.find('\n');
        const std::string_view line = table.substr(0, newline);
        table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);

        std::string_view fields = line;
        const std::string_view number = NextField(fields);
        const bool record = number.size() > 1 && number.ends_with(':') &&
                            number.find_first_not_of("0123456789abcdefABCDEF") == number.size() - 1;
        if (!record) {
            if (inPath) paths.back().append("\n").append(line);
            continue;
        }
        inPath = false;
        for (int skip = 0; skip < 6; ++skip) NextField(fields);  // RefCount ... Inode
        if (fields.size() < 2 || fields.front() != ' ' || fields[1] == '@') continue;
        paths.emplace_back(fields.substr(1));
        inPath = true;
    }
    return paths;
}

ProcessSight ReadProcessSight()
{
    if (ReadWholeFile("/proc/self/stat").empty()) return ProcessSight::None;
    // The kernel's thread maker is pid 2 in the first pid namespace, and kernel threads show in
    // that namespace alone: seeing it means seeing every process.
    if (IsKernelThreadStat(ReadWholeFile("/proc/2/stat"))) return ProcessSight::All;
    // It is root's: hidden from other users when /proc is mounted with hidepid.
    const std::string mounts = ReadWholeFile("/proc/self/mountinfo");
    for (std::string_view rest = mounts; !rest.empty();) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        // "26 32 0:24 / /proc rw,relatime - proc proc rw,hidepid=invisible"
        NextField(line), NextField(line), NextField(line), NextField(line);
        if (NextField(line) != "/proc") continue;
        const auto separator = line.find(" - ");
        if (separator == std::string_view::npos) continue;
        std::string_view after = line.substr(separator + 3);
        if (NextField(after) != "proc") continue;
        NextField(after);
        for (std::string_view options = NextField(after); !options.empty();) {
            const auto comma = options.find(',');
            const std::string_view option = options.substr(0, comma);
            options.remove_prefix(comma == std::string_view::npos ? options.size() : comma + 1);
            if (option.starts_with("hidepid=") && option != "hidepid=0" && option != "hidepid=off")
                return ProcessSight::OtherUsersHidden;
        }
    }
    return ProcessSight::OwnNamespace;
}

EntryIdSet ParseFlockTable(std::string_view table)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": major and minor in hex, inode decimal.
    EntryIdSet locked;
    while (!table.empty()) {
        const auto newline = table.find('\n');
        std::string_view line = table.substr(0, newline);
        table.remove_prefix(newline == std::string_view::npos ? table.size() : newline + 1);

        NextField(line);  // "1:"
        const std::string_view kind = NextField(line);
        if (kind != "FLOCK") continue;  // also "->", a waiter that holds nothing yet
        NextField(line);                // ADVISORY or MANDATORY
        NextField(line);                // READ or WRITE
        NextField(line);                // pid
        const std::string_view where = NextField(line);
        const auto first = where.find(':');
        const auto second = where.find(':', first == std::string_view::npos ? where.size() : first + 1);
        if (second == std::string_view::npos) continue;
        unsigned int major = 0, minor = 0;
        unsigned long long inode = 0;
        if (!ParseNumber(where.substr(0, first), 16, major) ||
            !ParseNumber(where.substr(first + 1, second - first - 1), 16, minor) ||
            !ParseNumber(where.substr(second + 1), 10, inode))
            continue;
        locked.insert({makedev(major, minor), static_cast<ino_t>(inode)});
    }
    return locked;
}

bool ProcessMemo::isKernelThread(int procFd, const char* pid, ino_t entryInode)
{
    long number = 0;
    if (!ParseNumber(std::string_view(pid), 10, number)) return false;
    const auto known = known_.find(number);
    if (known != known_.end() && known->second.entryInode == entryInode) {
        known->second.met = true;
        return known->second.kernel;
    }
    char text[512];
    const Descriptor stat(::openat(procFd, (std::string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = stat.get() < 0 ? -1 : ::read(stat.get(), text, sizeof text);
    if (n <= 0) return false;  // gone: looked at as any other process, and found holding nothing
    const std::string_view fields(text, static_cast<std::size_t>(n));
    if (fields.rfind(')') == std::string_view::npos) return false;
    const bool kernel = IsKernelThreadStat(fields);
    known_.insert_or_assign(number, Known{entryInode, kernel, true});
    return kernel;
}

void ProcessMemo::endRead()
{
    std::erase_if(known_, [](const auto& known) { return !known.second.met; });
    for (auto& [pid, known] : known_) known.met = false;
}

InUseSet InUseSet::Read(bool openFiles, bool locks, ProcessMemo* memo)
{
    InUseSet set;
    if (openFiles) {
        ReadOpenFiles(set.open_, memo);
        AddBoundSockets(set.open_);
    }
    if (locks) set.locked_ = ReadFlockTable();
    set.fillFilter();
    return set;
}

EntryIdSet ReadFlockTable()
{
    return ParseFlockTable(ReadWholeFile("/proc/locks"));
}

void InUseSet::fillFilter()
{
    for (const EntryId& id : open_)
        if (!anyOpenOn(id.device)) openDevices_.push_back(id.device);
    for (const EntryIdSet* ids : {&open_, &locked_})
        for (const EntryId& id : *ids) {
            const std::size_t bit = filterBit(id);
            filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
}

}  // namespace scratchwell
