// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawArguments.h"

#include <unistd.h>
#include <QFile>
#include <climits>

namespace scratchwell {

// Collects an option's values as the bytes given in argv, because a file name that does not decode
// cleanly would be altered by a round trip through QString.
std::optional<std::vector<std::string>> RawOptionValues(int argc, char** argv, const std::string& name,
                                                        const QStringList& parsedValues)
{
    const std::string option = "--" + name;
    std::vector<std::string> values;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") break;
        // The next argument is taken whatever it looks like, so even "--" right after the option
        // becomes its value.
        if (argument == option && i + 1 < argc) values.emplace_back(argv[++i]);
        else if (argument.starts_with(option + "="))
            values.push_back(argument.substr(option.size() + 1));
    }
    // Values that differ from the parser's in number, order or decoded text give nullopt, not a
    // guess.
    if (values.size() != static_cast<std::size_t>(parsedValues.size())) return std::nullopt;
    for (std::size_t n = 0; n < values.size(); ++n)
        if (QFile::decodeName(QByteArray::fromStdString(values[n])) != parsedValues[static_cast<qsizetype>(n)])
            return std::nullopt;
    return values;
}

std::optional<std::string> AbsolutePath(const std::string& path)
{
    if (path.starts_with('/')) return path;
    std::string folder(PATH_MAX, '\0');
    if (::getcwd(folder.data(), folder.size()) == nullptr) return std::nullopt;
    // Cuts the zero padding after getcwd's result, which would otherwise sit between folder and
    // path.
    folder.resize(folder.find('\0'));
    return folder + "/" + path;
}

}  // namespace scratchwell
