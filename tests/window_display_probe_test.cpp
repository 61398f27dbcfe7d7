// The display servers named are asked, with a deadline, whether they answer
// before the window system is started on them.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/window/display_probe.h"

namespace {

using namespace std::chrono_literals;
using Verdict = window::ProbeResult::Verdict;
namespace fs = std::filesystem;

// A text counts only if the whole of it is a number of seconds: the leading blank in " 5" and the
// unit in "5s" already rule it out. The cases accept 0.1 and 60 themselves and refuse 0.05 and 61.
// Fractions become milliseconds, so "2.25" gives 2250 ms.
TEST(DisplayProbe, WaitsAsLongAsVarnplotDisplayWaitSaysWithinItsRange) {
    struct Case {
        const char* text;
        std::chrono::milliseconds deadline;
    };
    // clang-format off
    const Case cases[] = {
        {"20", 20000ms}, {"0.1", 100ms}, {"60", 60000ms}, {"2.25", 2250ms},
        // Unset, not a number, or out of range: the default, never no wait at all.
        {"", window::kProbeDeadline}, {"0", window::kProbeDeadline}, {"0.05", window::kProbeDeadline},
        {"61", window::kProbeDeadline}, {"-5", window::kProbeDeadline}, {"5s", window::kProbeDeadline},
        {" 5", window::kProbeDeadline}, {"nan", window::kProbeDeadline}, {"inf", window::kProbeDeadline},
        {"1e3", window::kProbeDeadline},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(window::probeDeadline(c.text), c.deadline) << '"' << c.text << '"';
}

// A leading slash makes the text a socket path, with or without a display number after it; without
// one the number is 0. Otherwise the number follows the colon, and a screen suffix is checked but
// dropped: ":12.3" gives 12, while ":1." is refused because no screen follows the dot. Brackets
// around a host are stripped, so "[::1]:2" gives the host "::1". A number too large for an int
// makes the name unreadable instead of wrapping round.
TEST(DisplayProbe, ReadsTheDisplayNamesTheXLibraryReads) {
    // clang-format off
    const struct {
        const char* name;
        bool read;
        const char* protocol;
        const char* host;
        int number;
        const char* socketPath;
    } cases[] = {
        {":0",                  true,  "",     "",          0,  ""},
        {":12.3",               true,  "",     "",          12, ""},
        {"unix:5",              true,  "",     "unix",      5,  ""},
        {"localhost:10.0",      true,  "",     "localhost", 10, ""},
        {"tcp/example.org:3",   true,  "tcp",  "example.org", 3, ""},
        {"[::1]:2",             true,  "",     "::1",       2,  ""},
        {"/tmp/launch-x/org.x:0", true, "",    "",          0,  "/tmp/launch-x/org.x"},
        {"/tmp/socket",         true,  "",     "",          0,  "/tmp/socket"},
        {"host::0",             false, "",     "",          0,  ""},  // DECnet
        {"",                    false, "",     "",          0,  ""},
        {"localhost",           false, "",     "",          0,  ""},
        {":x",                  false, "",     "",          0,  ""},
        {":1.",                 false, "",     "",          0,  ""},
        {":99999999999",        false, "",     "",          0,  ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto parsed = window::parseX11Display(c.name);
        // A mismatch ends the test here, so a name that should be read but was not never reaches
        // the comparisons below. For refused names the remaining columns of the table are only
        // fillers.
        ASSERT_EQ(parsed.has_value(), c.read) << c.name;
        if (!parsed) continue;
        EXPECT_EQ(parsed->protocol, c.protocol) << c.name;
        EXPECT_EQ(parsed->host, c.host) << c.name;
        EXPECT_EQ(parsed->number, c.number) << c.name;
        EXPECT_EQ(parsed->socketPath, c.socketPath) << c.name;
    }
}

// A local server: a socket that listens and, if told to, answers each
// connection with one byte; otherwise it never says anything.
class Listener {
public:
    // The socket is bound and listening before the constructor returns, so a probe may connect at
    // once. The kernel completes connections into the backlog without an accept, which is why a
    // listener without a thread looks like a server that took the connection and then stays quiet.
    Listener(const fs::path& path, bool answers, int backlog = 8) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts out zeroed and the last byte is never written, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // bind fails on a name that already exists, even if no process listens there any more.
        fs::remove(path);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
        EXPECT_EQ(::listen(fd_, backlog), 0);
        if (answers)
            server_ = std::thread([this] {
                // One accept and one reply, then the thread ends. Each probe below that expects an
                // answer therefore gets a Listener of its own.
                const int client = ::accept(fd_, nullptr, nullptr);
                // This is the way out when the destructor shuts the socket down before a client
                // came.
                if (client < 0) return;
                char request[16];
                // The read blocks until the client sends something or closes, so a client has to
                // speak first to get the byte. What it sent does not matter.
                [[maybe_unused]] const ssize_t got = ::read(client, request, sizeof request);
                [[maybe_unused]] const ssize_t sent = ::write(client, "\x01", 1);
                ::close(client);
            });
    }
    ~Listener() {
        ::shutdown(fd_, SHUT_RDWR);
        // The shutdown above wakes a thread still blocked in accept; without it this join could
        // wait for ever. The descriptor is closed only after the join, so the thread cannot use a
        // number that has been given out again.
        if (server_.joinable()) server_.join();
        ::close(fd_);
        fs::remove(path_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    fs::path path_;
    int fd_ = -1;
    std::thread server_;
};

// Gives each test an empty folder for its sockets. The process id in the name keeps test processes
// running at the same time out of each other's folders.
class DisplayProbeAt : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("varn-probe-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(DisplayProbeAt, AWaylandSocketIsSilentAnswersOrIsNotThere) {
    {
        Listener silent(folder_ / "wayland-silent", false);
        const auto start = std::chrono::steady_clock::now();
        // The connection succeeds but no byte comes back, so the verdict has to come from the
        // deadline, which the message gives in seconds: 200 ms reads as 0.2 s.
        const window::ProbeResult probe = window::probeWayland("wayland-silent", folder_.c_str(), 200ms);
        EXPECT_EQ(probe.verdict, Verdict::Silent);
        EXPECT_NE(probe.why.find("did not answer within 0.2 s"), std::string::npos) << probe.why;
        EXPECT_NE(probe.why.find("WAYLAND_DISPLAY=wayland-silent"), std::string::npos) << probe.why;
        // Ten times the deadline: enough room for a busy machine, yet still proof that the probe
        // gave up by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
    {
        Listener answers(folder_ / "wayland-answers", true);
        EXPECT_EQ(window::probeWayland("wayland-answers", folder_.c_str(), 2s).verdict, Verdict::Answers);
    }
    {
        Listener answers(folder_ / "by-path", true);
        const std::string absolute = (folder_ / "by-path").string();
        // An absolute name is the socket path itself, so the runtime folder may be null.
        EXPECT_EQ(window::probeWayland(absolute, nullptr, 2s).verdict, Verdict::Answers);
    }
    const window::ProbeResult none = window::probeWayland("junk", folder_.c_str(), 200ms);
    EXPECT_EQ(none.verdict, Verdict::Unreachable);
    EXPECT_NE(none.why.find("No such file or directory"), std::string::npos) << none.why;
    // A relative name needs an absolute runtime folder to stand in. Null, empty and relative
    // folders all fail the same way, and the message names the variable to look at.
    for (const char* runtimeDir : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        const window::ProbeResult noFolder = window::probeWayland("junk", runtimeDir, 200ms);
        EXPECT_EQ(noFolder.verdict, Verdict::Unreachable);
        EXPECT_NE(noFolder.why.find("XDG_RUNTIME_DIR"), std::string::npos) << noFolder.why;
    }
    // An empty name points to no server, so the verdict is Unknown and not Unreachable.
    EXPECT_EQ(window::probeWayland("", folder_.c_str(), 200ms).verdict, Verdict::Unknown);
}

TEST_F(DisplayProbeAt, AServerThatTakesNoMoreConnectionsIsSilent) {
    // On Linux a backlog of 0 still lets one connection wait in the queue; the next one finds it
    // full.
    Listener full(folder_ / "full", false, 0);
    // The one connection the queue holds, never accepted.
    const int first = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (folder_ / "full").c_str(), sizeof address.sun_path - 1);
    // This has to succeed before the probe runs, or the probe would take the free place itself and
    // the test would no longer show a full queue.
    ASSERT_EQ(::connect(first, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const window::ProbeResult probe = window::probeWayland("full", folder_.c_str(), 200ms);
    EXPECT_EQ(probe.verdict, Verdict::Silent) << probe.why;
    ::close(first);
}

TEST_F(DisplayProbeAt, AnXServerAtASocketPathIsSilentOrAnswers) {
    {
        Listener silent(folder_ / "x-silent", false);
        // The message must quote the display name as given, with the ":0" that is not part of the
        // socket's path.
        const std::string display = (folder_ / "x-silent").string() + ":0";
        const window::ProbeResult probe = window::probeX11(display, 200ms);
        EXPECT_EQ(probe.verdict, Verdict::Silent);
        EXPECT_NE(probe.why.find("DISPLAY=" + display), std::string::npos) << probe.why;
    }
    {
        Listener answers(folder_ / "x-answers", true);
        EXPECT_EQ(window::probeX11((folder_ / "x-answers").string(), 2s).verdict, Verdict::Answers);
    }
    EXPECT_EQ(window::probeX11((folder_ / "x-none").string(), 200ms).verdict, Verdict::Unreachable);
    // The parser refuses this name, so there is no address to try and nothing can be said about a
    // server.
    EXPECT_EQ(window::probeX11("host::0", 200ms).verdict, Verdict::Unknown);
}

// The names come from the environment, where anyone who starts the program
// can put bytes that a terminal acts on: the messages spell them out.
TEST_F(DisplayProbeAt, MessagesSpellOutTheControlBytesTheEnvironmentHolds) {
    const fs::path oddFolder = folder_ / "runtime\x1b[2J";
    fs::create_directories(oddFolder);
    // Must be alive before the table below, because the probes run while the table is being
    // filled.
    Listener silent(oddFolder / "x", false);
    struct Case {
        const char* what;
        window::ProbeResult probe;
        std::string spelt;  // what the message holds instead
    };
    const Case cases[] = {
        {"a DISPLAY that retitles the terminal", window::probeX11("\x1b]0;pwned\a:9", 200ms),
         "DISPLAY=\\x1b]0;pwned\\x07:9"},
        {"a silent server at a socket path", window::probeX11((oddFolder / "x").string() + ":0", 200ms),
         "runtime\\x1b[2J/x"},
        {"a WAYLAND_DISPLAY with no socket", window::probeWayland("wl\u009b31m", folder_.c_str(), 200ms),
         "WAYLAND_DISPLAY=wl\\xc2\\x9b31m"},
        {"an XDG_RUNTIME_DIR with no socket", window::probeWayland("wl", oddFolder.c_str(), 200ms),
         "runtime\\x1b[2J/wl"},
        {"no XDG_RUNTIME_DIR", window::probeWayland("\x1b[31mred", nullptr, 200ms),
         "WAYLAND_DISPLAY=\\x1b[31mred"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.probe.why.find(c.spelt), std::string::npos) << c.what << ": " << c.probe.why;
        for (const char byte : c.probe.why) {
            // Where char is signed, a byte such as 0xC2 would be negative and count as below 0x20;
            // the cast prevents that.
            const auto u = static_cast<unsigned char>(byte);
            EXPECT_FALSE(u < 0x20 || u == 0x7F) << c.what << ": a raw control byte in " << c.probe.why;
        }
    }
}

}  // namespace
