// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scratchwell::fuzz {

// The input as a command line: arguments split at NUL bytes, the program's name first.
struct Arguments {
    Arguments(const char* program, const std::uint8_t* data, std::size_t size)
    {
        texts.emplace_back(program);
        std::string current;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                texts.push_back(current);
                current.clear();
            } else {
                current += static_cast<char>(data[i]);
            }
        }
        if (!current.empty()) texts.push_back(current);
        for (std::string& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(texts.size()); }
    char** argv() { return pointers.data(); }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

}  // namespace scratchwell::fuzz
