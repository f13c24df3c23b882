// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ContentsRow.h"
#include "FoundPaths.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace scratchwell {

// What a listing reads, copied from the shared state so that it can run off the window's thread.
struct ListingInput {
    QStringList watched;  // the configured folders, in order
    FoundPaths files;
    FoundPaths folders;
    QString folderMissing;  // the Type of a configured folder that is gone
};

struct ListingResult {
    std::vector<ContentsRow> rows;             // watched folders, then files, then sub-folders
    std::shared_ptr<const SharedTexts> texts;  // the folders and types the rows point to
    std::int64_t listedBytes = 0;
};

// Makes the rows of the contents list: sizes and type names, nothing of the window. Calls
// rowsDone after every row with the number of rows made so far; stops early (with the rows
// made so far) when stop is requested.
ListingResult MakeContentsRows(const ListingInput& input, const std::function<void(std::int64_t)>& rowsDone,
                               const std::stop_token& stop = {});

}  // namespace scratchwell
