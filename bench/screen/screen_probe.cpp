// Times what a user sees on an X display, by reading the screen's pixels.
//
//   screen_probe start [--mark NAME=RRGGBB]... [--timeout-ms N] -- COMMAND [ARG...]
//       Starts COMMAND and reads the whole screen again and again until each marked colour has
//       appeared somewhere on it; prints the milliseconds from the start to each, then ends the
//       command. Exit 0 when every mark was seen, 1 otherwise.
//
//   screen_probe turns [--count N] [--settle-ms N] [--x X --y Y] [--keys KEY]
//       Sends Ctrl+Right (or KEY, an X key name such as "Next") N times to the window under
//       (X, Y), the centre of the screen unless given, and after each press reads the screen until
//       it has not changed for --settle-ms; prints for each press the milliseconds until the
//       first and until the last change, then the median and the 90th percentile of the last.
//
// The screen is read through the shared-memory extension when the server has it, so one read
// of a 1280 x 1024 screen is a copy, not a transfer over the socket.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The whole screen, read into one image again and again.
class Screen {
public:
    explicit Screen(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        root_ = RootWindow(display, screen);
        width_ = DisplayWidth(display, screen);
        height_ = DisplayHeight(display, screen);
        if (XShmQueryExtension(display)) {
            image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                     nullptr, &shm_, width_, height_);
            shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
            shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
            shm_.readOnly = False;
            XShmAttach(display, &shm_);
            XSync(display, False);
            shmctl(shm_.shmid, IPC_RMID, nullptr);
            shared_ = true;
        }
    }
    ~Screen() {
        if (shared_) {
            XShmDetach(display_, &shm_);
            image_->data = nullptr;
            XDestroyImage(image_);
            shmdt(shm_.shmaddr);
        } else if (image_) {
            XDestroyImage(image_);
        }
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Reads the screen now; false when it cannot be read.
    bool Read() {
        if (shared_) return XShmGetImage(display_, root_, image_, 0, 0, AllPlanes) != 0;
        if (image_) XDestroyImage(image_);
        image_ = XGetImage(display_, root_, 0, 0, width_, height_, AllPlanes, ZPixmap);
        return image_ != nullptr;
    }
    // The pixel rows as 32-bit words (a 24- or 32-bit screen), the same size from read to read.
    const std::uint32_t* Pixels() const { return reinterpret_cast<const std::uint32_t*>(image_->data); }
    std::size_t Words() const { return static_cast<std::size_t>(image_->bytes_per_line) / 4 * height_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Display* display_;
    Window root_ = 0;
    int width_ = 0;
    int height_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;
};

struct Mark {
    std::string name;
    std::uint32_t rgb = 0;
    double ms = -1;
};

bool HasColour(const Screen& screen, std::uint32_t rgb) {
    const std::uint32_t* p = screen.Pixels();
    const std::size_t n = screen.Words();
    for (std::size_t i = 0; i < n; ++i)
        if ((p[i] & 0xFFFFFFu) == rgb) return true;
    return false;
}

int Start(Display* display, std::vector<Mark> marks, int timeoutMs, char** command) {
    Screen screen(display);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    std::size_t seen = 0;
    while (seen < marks.size() && MsSince(start) < timeoutMs) {
        if (!screen.Read()) break;
        const double now = MsSince(start);
        for (Mark& m : marks)
            if (m.ms < 0 && HasColour(screen, m.rgb)) {
                m.ms = now;
                ++seen;
            }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (const Mark& m : marks) std::printf("%s_ms %.1f\n", m.name.c_str(), m.ms);
    return seen == marks.size() ? 0 : 1;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void Press(Display* display, KeySym modifier, KeySym key) {
    const KeyCode mod = modifier ? XKeysymToKeycode(display, modifier) : 0;
    const KeyCode code = XKeysymToKeycode(display, key);
    if (mod) XTestFakeKeyEvent(display, mod, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(display, mod, False, CurrentTime);
    XFlush(display);
}

int Turns(Display* display, int count, int settleMs, int x, int y, const std::string& keyName, bool control) {
    Screen screen(display);
    if (x < 0) x = screen.Width() / 2;
    if (y < 0) y = screen.Height() / 2;
    // The pointer over the window gives it the keyboard where no window manager does.
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    const KeySym key = XStringToKeysym(keyName.c_str());
    if (key == NoSymbol) {
        std::fprintf(stderr, "screen_probe: no key named %s\n", keyName.c_str());
        return 2;
    }
    std::vector<std::uint32_t> before;
    std::vector<double> firsts;
    std::vector<double> lasts;
    for (int turn = 0; turn < count; ++turn) {
        screen.Read();
        before.assign(screen.Pixels(), screen.Pixels() + screen.Words());
        const Clock::time_point start = Clock::now();
        Press(display, control ? XK_Control_L : 0, key);
        double first = -1;
        double last = -1;
        double lastChangeSeen = -1;
        while (true) {
            screen.Read();
            const double now = MsSince(start);
            if (std::memcmp(before.data(), screen.Pixels(), before.size() * 4) != 0) {
                if (first < 0) first = now;
                last = now;
                lastChangeSeen = now;
                before.assign(screen.Pixels(), screen.Pixels() + screen.Words());
            }
            // Before the first change the wait is long (a large page takes its time); after it, the
            // screen is done once it has stood still for the settling time.
            if (first >= 0 ? now - lastChangeSeen > settleMs : now > 10000) break;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        std::printf("turn %d first_ms %.1f last_ms %.1f\n", turn + 1, first, last);
        std::fflush(stdout);
        firsts.push_back(first);
        lasts.push_back(last);
    }
    std::printf("turns %d median_ms %.1f p90_ms %.1f max_ms %.1f (first change: median %.1f p90 %.1f)\n", count,
                Percentile(lasts, 0.5), Percentile(lasts, 0.9), Percentile(lasts, 1.0), Percentile(firsts, 0.5),
                Percentile(firsts, 0.9));
    return 0;
}

int Usage() {
    std::fputs(
        "usage: screen_probe start [--mark NAME=RRGGBB]... [--timeout-ms N] -- COMMAND [ARG...]\n"
        "       screen_probe turns [--count N] [--settle-ms N] [--x X --y Y] [--key KEY] [--no-control]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("screen_probe: no X display\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "start") {
        std::vector<Mark> marks;
        int timeoutMs = 20000;
        int i = 2;
        for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
            const std::string a = argv[i];
            if (a == "--mark" && i + 1 < argc) {
                const std::string m = argv[++i];
                const std::size_t eq = m.find('=');
                if (eq == std::string::npos) return Usage();
                marks.push_back(
                    {m.substr(0, eq), static_cast<std::uint32_t>(std::stoul(m.substr(eq + 1), nullptr, 16))});
            } else if (a == "--timeout-ms" && i + 1 < argc) {
                timeoutMs = std::atoi(argv[++i]);
            } else {
                return Usage();
            }
        }
        if (i + 1 >= argc || marks.empty()) return Usage();
        return Start(display, marks, timeoutMs, argv + i + 1);
    }
    if (mode == "turns") {
        int count = 49;
        int settle = 150;
        int x = -1;
        int y = -1;
        std::string key = "Right";
        bool control = true;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--count" && i + 1 < argc)
                count = std::atoi(argv[++i]);
            else if (a == "--settle-ms" && i + 1 < argc)
                settle = std::atoi(argv[++i]);
            else if (a == "--x" && i + 1 < argc)
                x = std::atoi(argv[++i]);
            else if (a == "--y" && i + 1 < argc)
                y = std::atoi(argv[++i]);
            else if (a == "--key" && i + 1 < argc)
                key = argv[++i];
            else if (a == "--no-control")
                control = false;
            else
                return Usage();
        }
        return Turns(display, count, settle, x, y, key, control);
    }
    return Usage();
}
