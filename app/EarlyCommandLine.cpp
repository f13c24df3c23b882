#include "EarlyCommandLine.h"

#include "BuildInfo.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace scratchwell {

namespace {

constexpr const char* HelpText =
    "Usage: scratchwell [/s] [/l] [Qt options]\n"
    "\n"
    "Watches the temporary folders chosen in its options dialog, shows what they hold in a\n"
    "small status window and in the tray, and on command (Clear Folders) deletes all of it\n"
    "except the excluded files and the watched folders themselves.\n"
    "\n"
    "  /s          show the status window at start (otherwise only the tray icon shows it)\n"
    "  /l          show the splash screen only; Escape ends the program\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "The switches are found anywhere in the arguments and in any case (\"/S\" counts too).\n"
    "Settings: $XDG_CONFIG_HOME/Scratchwell/Scratchwell.ini (by default under ~/.config).\n"
    "See also scratchwell(1) and scratchwell-cli(1).\n";

std::string_view Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// The value of Qt's option "-name value" (or "--name value"), else of the environment variable.
std::string_view QtSetting(int argc, const char* const argv[], std::string_view option, const char* variable)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg.starts_with('-') && arg.substr(1) == option) return argv[i + 1];
    }
    return Env(variable);
}

bool XServerAnswers(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// Why Qt's X11 platform, the one it takes unless told otherwise, cannot start; empty when
// it can or when another platform is to be used (then its failure is Qt's to report).
std::string DisplayProblem(int argc, const char* const argv[])
{
    const std::string_view platform = QtSetting(argc, argv, "platform", "QT_QPA_PLATFORM");
    const bool wayland = !Env("WAYLAND_DISPLAY").empty();
    if (platform.empty() ? wayland : platform != "xcb") return {};
    const std::string display(QtSetting(argc, argv, "display", "DISPLAY"));
    if (display.empty())
        return wayland || !platform.empty() ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (!XServerAnswers(display)) return "no X server answers at DISPLAY=" + display;
    return {};
}

}  // namespace

std::optional<int> HandleEarlyCommandLine(int argc, const char* const argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(HelpText, stdout);
            return EXIT_SUCCESS;
        }
        if (arg == "--version") {
            std::printf("scratchwell %s\n", build::VersionText);
            return EXIT_SUCCESS;
        }
    }
    if (const std::string problem = DisplayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "scratchwell: cannot connect to a display: %s\n", problem.c_str());
        return EXIT_FAILURE;
    }
    return std::nullopt;
}

}  // namespace scratchwell
