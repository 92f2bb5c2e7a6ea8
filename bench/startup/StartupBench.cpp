// Start-up time as the operator sees it: from starting the process to a window of a given title
// being mapped on the X display, for the shop program (its splash, then its login dialog) and for a
// minimal Qt dialog program (the baseline), taking turns in the same run.
//
// Run under an X server (Xvfb is enough, with or without a window manager):
//   xvfb-run -a build/bin/startupbench [--runs N] [--program PATH] [--minimal PATH]
// The program defaults to VeldraShop beside this file (it opens its own Data/Database.mdb), the
// baseline to minimaldialog beside it. Each started process is ended once its window was seen.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // a window gone before we looked at it
}

std::string windowTitle(Display* dpy, Window w) {
    static const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) {
        XFree(data);
    }
    return title;
}

// When each watched title (and, first of all, any window) was mapped, in ms from the start.
struct Timing {
    std::optional<double> firstWindow;
    std::optional<double> target;
};

Timing runOnce(Display* dpy, const std::string& program, const std::string& title) {
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True); // drop what earlier runs left

    Timing timing;
    std::set<Window> mapped;
    pid_t pid = 0;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    const Clock::time_point t0 = Clock::now();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    const int fd = ConnectionNumber(dpy);
    while (!timing.target && msSince(t0) < 20000) {
        if (XPending(dpy) == 0) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == CreateNotify) {
            // A reparenting window manager maps the client inside its frame: watch the client.
            XSelectInput(dpy, e.xcreatewindow.window, StructureNotifyMask);
            continue;
        }
        if (e.type != MapNotify || !mapped.insert(e.xmap.window).second) {
            continue;
        }
        const double at = msSince(t0);
        const std::string name = windowTitle(dpy, e.xmap.window);
        XWindowAttributes attrs{};
        XGetWindowAttributes(dpy, e.xmap.window, &attrs);
        if (attrs.override_redirect == False && attrs.width <= 1 && attrs.height <= 1) {
            continue; // a frame or helper window, not something shown
        }
        if (!timing.firstWindow) {
            timing.firstWindow = at;
        }
        if (name == title) {
            timing.target = at;
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return timing;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::string program = (here / "VeldraShop").string();
    std::string minimal = (here / "minimaldialog").string();
    int runs = 11;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (key == "--program") {
            program = argv[i + 1];
        } else if (key == "--minimal") {
            minimal = argv[i + 1];
        }
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);

    std::vector<double> minimalShown;
    std::vector<double> splashShown;
    std::vector<double> loginShown;
    std::printf("%4s %12s %12s %12s\n", "run", "minimal_ms", "splash_ms", "login_ms");
    // One warm-up of each (disk cache, font cache), not counted.
    runOnce(dpy, minimal, "MinimalDialog");
    runOnce(dpy, program, "用户登陆");
    for (int r = 1; r <= runs; ++r) {
        const Timing m = runOnce(dpy, minimal, "MinimalDialog");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Timing p = runOnce(dpy, program, "用户登陆");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!m.target || !p.target || !p.firstWindow) {
            std::fprintf(stderr, "run %d: a window did not come within 20 s\n", r);
            return 1;
        }
        minimalShown.push_back(*m.target);
        splashShown.push_back(*p.firstWindow);
        loginShown.push_back(*p.target);
        std::printf("%4d %12.1f %12.1f %12.1f\n", r, *m.target, *p.firstWindow, *p.target);
    }
    const double base = median(minimalShown);
    const double login = median(loginShown);
    std::printf("median: minimal dialog %.1f ms; shop splash %.1f ms, login %.1f ms\n", base,
                median(splashShown), login);
    std::printf("login beyond the 500 ms splash: %.1f ms = %.2f x the minimal dialog (aim: at most 1.5)\n",
                login - 500, (login - 500) / base);
    XCloseDisplay(dpy);
    return 0;
}
