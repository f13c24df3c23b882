// SPDX-License-Identifier: GPL-3.0-or-later
// scratchwell-cli's own argument parsing: Qt's parser's values lined up with the bytes of argv,
// and the folders made absolute. Parsing only; nothing is scanned or cleared.
#include "FuzzArguments.h"
#include "RawArguments.h"

#include <QCommandLineParser>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scratchwell::fuzz::Arguments arguments("scratchwell-cli", data, size);
    QStringList texts;
    for (const std::string& text : arguments.texts) texts << QFile::decodeName(text.c_str());
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption exclude(QStringLiteral("exclude"), QString(), QStringLiteral("EXT"));
    parser.addOptions({folder, exclude});
    if (!parser.parse(texts)) return 0;
    for (const QCommandLineOption& option : {folder, exclude}) {
        const std::string name = option.names().constFirst().toStdString();
        const auto raw = scratchwell::RawOptionValues(arguments.argc(), arguments.argv(), name, parser.values(option));
        if (!raw) continue;
        for (const std::string& value : *raw) (void)scratchwell::AbsolutePath(value);
    }
    return 0;
}
