// SPDX-License-Identifier: GPL-3.0-or-later
#include "AgeCheck.h"

#include "FolderChain.h"
#include "WorkThreads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace scratchwell {

namespace {

// The entries of one folder to read.
struct FolderTask {
    std::size_t root;
    std::string relative;              // below the root: "" or "a/b/"
    std::vector<std::size_t> folders;  // positions in foundFolders
    std::vector<std::size_t> files;    // positions in foundFiles
};

std::string_view ParentOf(std::string_view path)
{
    const bool folder = path.ends_with('/');
    return path.substr(0, path.rfind('/', path.size() - (folder ? 2 : 1)) + 1);
}

std::string_view NameOf(std::string_view path)
{
    if (path.ends_with('/')) path.remove_suffix(1);
    return path.substr(path.rfind('/') + 1);
}

class TaskList final {
public:
    explicit TaskList(const std::vector<OpenRoot>& roots) : roots_(roots) {}

    // The task of the folder that holds path, made at its first entry.
    FolderTask* taskFor(std::string_view path)
    {
        const std::string_view parent = ParentOf(path);
        if (last_ != nullptr && parent == lastParent_) return last_;
        lastParent_.assign(parent);
        const auto found = index_.find(lastParent_);
        if (found != index_.end()) return last_ = &tasks_[found->second];
        // The watched folder that holds it: the longest one its path begins with.
        std::size_t root = roots_.size();
        for (std::size_t i = 0; i < roots_.size(); ++i)
            if (roots_[i].fd >= 0 && parent.starts_with(roots_[i].path) &&
                (root == roots_.size() || roots_[i].path.size() > roots_[root].path.size()))
                root = i;
        if (root == roots_.size()) return last_ = nullptr;
        index_.emplace(lastParent_, tasks_.size());
        tasks_.push_back({root, std::string(parent.substr(roots_[root].path.size())), {}, {}});
        return last_ = &tasks_.back();
    }

    std::vector<FolderTask>& tasks() { return tasks_; }

private:
    const std::vector<OpenRoot>& roots_;
    std::vector<FolderTask> tasks_;  // pointers into it stay valid only until the next new task
    std::unordered_map<std::string, std::size_t> index_;
    std::string lastParent_;
    FolderTask* last_ = nullptr;
};

}  // namespace

void ReadAgeReasons(const KeepRule& rule, const std::vector<OpenRoot>& roots, const FoundPaths& foundFolders,
                    const FoundPaths& foundFiles, AgeReasons& reasons)
{
    reasons.folders.resize(foundFolders.size(), AgeUnread);
    reasons.files.resize(foundFiles.size(), AgeUnread);
    const auto settle = [](std::vector<KeepReason>& list) {
        std::replace(list.begin(), list.end(), AgeUnread, KeepReason::None);
    };
    if (!rule.needsTimes()) {
        settle(reasons.folders);
        settle(reasons.files);
        return;
    }

    TaskList list(roots);
    for (std::size_t i = 0; i < foundFolders.size(); ++i)
        if (reasons.folders[i] == AgeUnread)
            if (FolderTask* task = list.taskFor(foundFolders[i])) task->folders.push_back(i);
    for (std::size_t i = 0; i < foundFiles.size(); ++i)
        if (reasons.files[i] == AgeUnread)
            if (FolderTask* task = list.taskFor(foundFiles[i])) task->files.push_back(i);
    // Those under no watched folder (none in a scan's own lists) go.
    settle(reasons.folders);
    settle(reasons.files);
    std::vector<FolderTask>& tasks = list.tasks();
    // Tasks of one watched folder next to each other, so each thread's chain is reused.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const FolderTask& a, const FolderTask& b) { return a.root < b.root; });

    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        std::unique_ptr<FolderChain> chain;
        std::size_t chainRoot = roots.size();
        std::string name;
        for (std::size_t t = next++; t < tasks.size(); t = next++) {
            const FolderTask& task = tasks[t];
            if (task.root != chainRoot) {
                chain = std::make_unique<FolderChain>(roots[task.root].fd, nullptr, false);
                chainRoot = task.root;
            }
            const int fd = chain->open(task.relative);
            // A folder that cannot be opened again keeps what it holds, unless it is gone.
            const KeepReason unread = fd < 0 && errno != ENOENT ? KeepReason::Newer : KeepReason::None;
            const auto judge = [&](const std::string& path) {
                if (fd < 0) return unread;
                name.assign(NameOf(path));
                return rule.check(fd, name.c_str(), nullptr, false);
            };
            for (const std::size_t i : task.folders) reasons.folders[i] = judge(foundFolders[i]);
            for (const std::size_t i : task.files) reasons.files[i] = judge(foundFiles[i]);
        }
    };
    constexpr std::size_t FoldersPerThread = 16;
    const std::size_t threads = std::clamp<std::size_t>(tasks.size() / FoldersPerThread, 1,
                                                        std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    RunPieces(threads, threads, [&](std::size_t) { work(); });
}

}  // namespace scratchwell
