// SPDX-License-Identifier: GPL-3.0-or-later
#include "EarlyCommandLine.h"

#include "BuildInfo.h"

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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
    "Each switch is a whole argument, in any case (\"/S\" counts too). Qt's own options\n"
    "(-platform, -display, -style, ...) are taken as well.\n"
    "Settings: $XDG_CONFIG_HOME/Scratchwell/Scratchwell.ini (by default under ~/.config).\n"
    "See also scratchwell(1) and scratchwell-cli(1).\n";

// Options that Qt's application object takes out of the arguments itself; those of the first
// list take a value (the next argument, or after "=").
constexpr std::string_view QtOptionsWithValue[] = {"platform",
                                                   "platformpluginpath",
                                                   "platformtheme",
                                                   "plugin",
                                                   "qwindowgeometry",
                                                   "qwindowicon",
                                                   "qwindowtitle",
                                                   "session",
                                                   "display",
                                                   "geometry",
                                                   "title",
                                                   "icon",
                                                   "name",
                                                   "visual",
                                                   "style",
                                                   "stylesheet",
                                                   "qmljsdebugger"};
constexpr std::string_view QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The option's name without its one or two dashes and without "=value"; empty when arg is
// no option.
std::string_view OptionName(std::string_view arg)
{
    if (!arg.starts_with('-') || arg == "-" || arg == "--") return {};
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

bool IsStartSwitch(std::string_view arg)
{
    return arg.size() == 2 && arg[0] == '/' && (arg[1] == 's' || arg[1] == 'S' || arg[1] == 'l' || arg[1] == 'L');
}

// The first argument that is neither a start switch nor one of Qt's options (nor the value of
// one).
std::optional<std::string_view> UnknownArgument(int argc, const char* const argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (IsStartSwitch(arg)) continue;
        const std::string_view name = OptionName(arg);
        if (std::ranges::find(QtFlags, name) != std::end(QtFlags) && arg.find('=') == std::string_view::npos) continue;
        if (std::ranges::find(QtOptionsWithValue, name) != std::end(QtOptionsWithValue)) {
            if (arg.find('=') == std::string_view::npos) ++i;
            continue;
        }
        return arg;
    }
    return std::nullopt;
}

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

// Where libwayland-client would connect: WAYLAND_DISPLAY (default wayland-0), relative to
// XDG_RUNTIME_DIR unless it is a full path.
std::string WaylandProblem()
{
    if (!Env("WAYLAND_SOCKET").empty()) return {};  // a connection handed over by the parent
    std::string_view name = Env("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    std::string path(name);
    if (!name.starts_with('/')) {
        const std::string_view runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty()) return "XDG_RUNTIME_DIR is not set for WAYLAND_DISPLAY=" + path;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string unanswered = "no Wayland compositor answers at WAYLAND_DISPLAY=" + std::string(name);
    if (path.size() >= sizeof address.sun_path) return unanswered;
    path.copy(address.sun_path, path.size());
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return unanswered;
    const bool answers = connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(socketFd);
    return answers ? std::string() : unanswered;
}

// Why the platform Qt is about to take (X11 unless told otherwise, Wayland when only a
// Wayland socket is named) cannot start; empty when it can or when another platform, or a
// list of them to fall back along, is to be used (then a failure is Qt's to report).
std::string DisplayProblem(int argc, const char* const argv[])
{
    const std::string_view platform = QtSetting(argc, argv, "platform", "QT_QPA_PLATFORM");
    const bool wayland = !Env("WAYLAND_DISPLAY").empty();
    const std::string display(QtSetting(argc, argv, "display", "DISPLAY"));
    if (platform.empty() ? wayland && display.empty() : platform == "wayland" || platform == "wayland-egl")
        return WaylandProblem();
    if (platform.empty() ? wayland : platform != "xcb") return {};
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
    if (const auto unknown = UnknownArgument(argc, argv)) {
        const bool option = unknown->starts_with('-') || unknown->starts_with('/');
        std::fprintf(stderr, "scratchwell: %s '%.*s'\nTry 'scratchwell --help'.\n",
                     option ? "unrecognized option" : "unexpected argument", static_cast<int>(unknown->size()),
                     unknown->data());
        return 2;
    }
    if (const std::string problem = DisplayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "scratchwell: cannot connect to a display: %s\n", problem.c_str());
        return EXIT_FAILURE;
    }
    return std::nullopt;
}

}  // namespace scratchwell
