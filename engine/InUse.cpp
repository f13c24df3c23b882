#include "InUse.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// Adds what one process has open: the object behind each fd entry (stat follows the entry to
// the open object itself, whatever its path has become) and its working folder.
void AddProcess(int procFd, const char* pid, EntryIdSet& open)
{
    std::string entry(pid);
    const std::size_t pidLength = entry.size();
    struct stat st {};
    // The descriptors first: a process whose descriptors may not be looked at (another user's,
    // or gone) does not show its working folder either, and most of a machine's processes are
    // such to an ordinary user: one failed lookup each rather than two.
    const Descriptor fds(::openat(procFd, entry.append("/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fds.get() < 0) return;
    entry.resize(pidLength);
    if (::fstatat(procFd, entry.append("/cwd").c_str(), &st, 0) == 0) open.insert({st.st_dev, st.st_ino});
    ForEachName(fds.get(), [&](const dirent64& e) {
        if (!IsNumber(e.d_name)) return;
        // Sockets, pipes and other anonymous objects live on devices of their own: they never
        // match an entry below a folder, so they need no filtering.
        if (::fstatat(fds.get(), e.d_name, &st, 0) == 0) open.insert({st.st_dev, st.st_ino});
    });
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
    const std::string self = std::to_string(::getpid());
    std::vector<std::string> pids;
    ForEachName(listing.get(), [&](const dirent64& e) {
        if (!IsNumber(e.d_name) || self == e.d_name) return;
        if (memo != nullptr && memo->isKernelThread(proc.get(), e.d_name, e.d_ino)) return;
        pids.emplace_back(e.d_name);
    });
    if (memo != nullptr) memo->endRead();

    const std::size_t processesPerThread = memo != nullptr ? 256 : 32;
    const std::size_t threads =
        std::clamp<std::size_t>(pids.size() / processesPerThread, 1, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<EntryIdSet> found(threads);
    {
        std::vector<std::jthread> workers;
        for (std::size_t t = 1; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::size_t i = t; i < pids.size(); i += threads) AddProcess(proc.get(), pids[i].c_str(), found[t]);
            });
        for (std::size_t i = 0; i < pids.size(); i += threads) AddProcess(proc.get(), pids[i].c_str(), found[0]);
    }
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

template <typename T>
bool ParseNumber(std::string_view text, int base, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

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
    // "PID (COMMAND) STATE PPID PGRP SESSION TTY TPGID FLAGS ...": the command may hold blanks
    // and parentheses, the fields after its last ")" do not.
    char text[512];
    const Descriptor stat(::openat(procFd, (std::string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = stat.get() < 0 ? -1 : ::read(stat.get(), text, sizeof text);
    if (n <= 0) return false;  // gone: looked at as any other process, and found holding nothing
    std::string_view fields(text, static_cast<std::size_t>(n));
    const auto close = fields.rfind(')');
    if (close == std::string_view::npos) return false;
    fields.remove_prefix(close + 1);
    for (int skip = 0; skip < 6; ++skip) NextField(fields);
    unsigned long flags = 0;
    if (!ParseNumber(NextField(fields), 10, flags)) return false;
    const bool kernel = (flags & KernelThreadFlag) != 0;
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
    if (openFiles) ReadOpenFiles(set.open_, memo);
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
