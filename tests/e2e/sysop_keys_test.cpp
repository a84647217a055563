// The sysop's keys on a real console: the built door runs in an 80 x 25
// tmux pane (its console) for a caller on a TCP socket, whose screen is
// read through libvterm. The pane's bash plays the board: it connects the
// caller's socket, hands it to the door as --socket=3, keeps its own copy,
// and writes to the caller once the door has ended.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// ANSI colour number 2, compared with the background of screen cells in YahChosen.
constexpr int Green = 2;
// Sent by the pane's bash after the door has ended, so its arrival proves that the connection
// outlived the door.
constexpr const char* BoardText = "back at the board";

// The shell the sysop drops to: it notes the terminal mode it runs in,
// writes on the console, and exits once the test lets it.
constexpr const char* ShellScript =
    "#!/bin/sh\n"
    "stty -g > shell-mode\n"
    "printf 'SHELL WAS HERE'\n"
    "i=0\n"
    "while [ ! -e shell-go ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
    "echo ran > shell-ran\n"
    "exit 0\n";

// Quotes a string as one shell word. A quote inside closes the word, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'. This also holds when nested, as SetUp needs for paths inside
// the bash -c command.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The flags of a terminal's mode, as far as raw mode is concerned.
struct TtyMode {
  tcflag_t Input = 0, Output = 0, Local = 0;
  // Compares the three flag words only; control characters and speeds are not part of it.
  bool operator==(const TtyMode&) const = default;
  bool Raw() const { return (Local & (ICANON | ECHO | ISIG)) == 0; }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The test plays both people: the sysop through tmux keys and captures, the caller through the
// accepted socket and an emulated screen. The caller's screen advances only when Pump reads the
// socket, which the tests do through WaitFor.
class SysopConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Config("DOOR.SYS", "Demo Sysop");
    dir_.DoorSys("Demo Caller");
    dir_.Write("shell.sh", ShellScript);
    fs::permissions(dir_.Path() / "shell.sh", fs::perms::owner_all);
    // The port has to be known before the board's command is built. An ASSERT inside Listen leaves
    // only Listen, so this wrapper is what stops SetUp.
    ASSERT_NO_FATAL_FAILURE(Listen());
    std::string shell = Quote((dir_.Path() / "shell.sh").string());
    // bash opens the connection as descriptor 3, which the door inherits, and notes the terminal's
    // path for PaneMode. It ignores SIGPIPE so that writing to a caller who is gone cannot kill it
    // before it exits with the door's status; status 9 means that the connection failed.
    std::string board = "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port_) + " || exit 9; tty > pane-tty; SHELL=" +
                        shell + " " + SCRAWLX_BINARY + " scrawlx.cfg --console --socket=3 2> " +
                        Quote(dir_.StderrPath().string()) + "; st=$?; trap '' PIPE; printf '" + BoardText +
                        "' >&3; exit $st";
    ASSERT_TRUE(console_.Start(dir_.Path(), "bash -c " + Quote(board)));
    // Bounds the wait to ten seconds; accept alone would block for good if the command failed
    // before connecting.
    pollfd p{listener_, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1) << "the board never connected the caller";
    caller_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(caller_, 0);
  }

  // Runs even when SetUp stopped early, so a descriptor may still be -1.
  void TearDown() override {
    if (caller_ >= 0) close(caller_);
    if (listener_ >= 0) close(listener_);
  }

  void Listen() {
    listener_ = e2e::ListenOnLoopback(1, port_);
    ASSERT_GE(listener_, 0);
  }

  // The sysop's keys as the terminal sends them: Alt-C is Escape, "c".
  void SysopBytes(const std::string& hex) { console_.Keys("-H " + hex); }
  // With -l tmux takes the text literally, so a word that is also a key name is typed out.
  void SysopTypes(const std::string& text) { console_.Keys("-l " + Quote(text)); }
  void CallerTypes(const std::string& text) {
    // MSG_NOSIGNAL turns a closed connection into a failed assertion instead of a SIGPIPE that
    // ends the test program.
    ASSERT_EQ(send(caller_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }

  std::string ConsoleRow(int row) {
    e2e::Screen s(25, 80);
    console_.Capture(s);
    return s.Row(row);
  }
  // Takes a new capture on each call. Rows are joined with newlines, so a text that wraps from one
  // row to the next is not found by Contains.
  std::string Console() {
    e2e::Screen s(25, 80);
    console_.Capture(s);
    std::string all;
    for (int r = 1; r <= 25; ++r) all += s.Row(r) + "\n";
    return all;
  }
  std::string CallerScreen() const {
    std::string all;
    for (int r = 1; r <= 24; ++r) all += callerScreen_.Row(r) + "\n";
    return all;
  }
  // The pane's terminal mode while the door runs.
  TtyMode PaneMode() {
    // The board wrote this path before it started the door; tty ends it with a newline, which is
    // no part of the name.
    std::string tty = dir_.Read("pane-tty");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    TtyMode mode;
    // Opened only to query the mode: no keys are read away from the door, and O_NOCTTY keeps the
    // pane from becoming the test's controlling terminal.
    int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0 && tcgetattr(fd, &t) == 0) mode = TtyMode{t.c_iflag, t.c_oflag, t.c_lflag};
    if (fd >= 0) close(fd);
    return mode;
  }

  // Reads what reached the caller, waiting at most `ms` for it.
  void Pump(int ms) {
    // Makes at most one read per call, so a caller waiting for a longer text has to loop, as
    // WaitFor does.
    pollfd p{caller_, POLLIN, 0};
    if (callerClosed_ || poll(&p, 1, ms) != 1) return;
    char buf[4096];
    ssize_t n = recv(caller_, buf, sizeof buf, 0);
    if (n <= 0) {
      // End of stream and a receive error both count as the line being gone, which is what the
      // Alt-H test waits for.
      callerClosed_ = true;
      return;
    }
    received_.append(buf, static_cast<size_t>(n));
    callerScreen_.FeedCp437(std::string_view(buf, static_cast<size_t>(n)));
    std::string replies = callerScreen_.TakeReplies();  // the door's question answered
    if (!replies.empty()) send(caller_, replies.data(), replies.size(), MSG_NOSIGNAL);
  }
  // Tests the condition, then reads the caller's socket for up to 30 ms, and looks once more after
  // the deadline. Waits on the console, on files or on the exit status go through here too, so
  // that the door's output keeps being read and its questions answered meanwhile.
  bool WaitFor(const std::function<bool()>& seen, int ms = 10000) {
    auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (SteadyClock::now() < until) {
      if (seen()) return true;
      Pump(30);
    }
    return seen();
  }
  bool CallerSees(const std::string& text) {
    return WaitFor([&] { return Contains(CallerScreen(), text); });
  }
  bool ConsoleShows(const std::string& text) {
    return WaitFor([&] { return Contains(Console(), text); });
  }
  // The console is looked at only after the caller has the text, and each side has its own ten
  // seconds.
  bool BothSee(const std::string& text) { return CallerSees(text) && ConsoleShows(text); }
  // The pane's status is the one bash passes on from the door. Nothing is returned on a timeout,
  // and an empty optional never equals 0, so comparing the result with 0 fails then as well.
  std::optional<int> DoorStatus(int ms) {
    std::optional<int> status;
    WaitFor([&] { return (status = console_.ExitStatus(0)).has_value(); }, ms);
    return status;
  }

  void WaitForTheWall() {
    ASSERT_TRUE(CallerSees("do you wanna post on the wall?")) << CallerScreen();
    ASSERT_TRUE(ConsoleShows("do you wanna post on the wall?")) << Console();
    // The bar on row 22 is awaited besides the question, so that no key is sent before the choice
    // is on the screen.
    ASSERT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(22), "yah  nah"); })) << CallerScreen();
  }
  // Looks at one cell of each word: "yah" and two spaces put "nah" five columns on, at 39 instead
  // of 34. Checking both rejects a row that is green throughout.
  bool YahChosen() const { return callerScreen_.At(22, 34).Bg == Green && callerScreen_.At(22, 39).Bg != Green; }

  // Members are destroyed in reverse order, so the directory outlives the console that works in
  // it.
  e2e::DoorDir dir_;
  e2e::Tmux console_{80, 25};
  e2e::Screen callerScreen_{24, 80};
  int listener_ = -1, caller_ = -1, port_ = 0;
  bool callerClosed_ = false;
  // The raw bytes, kept because the emulated screen loses colour sequences and any text that is
  // later erased.
  std::string received_;
};

TEST_F(SysopConsole, ChatShowsBothSidesOnBothScreens) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  SysopBytes("1b 63");  // Alt-C
  EXPECT_TRUE(BothSee("sysop chat mode started")) << CallerScreen() << Console();
  EXPECT_TRUE(BothSee("hey demo caller, this is demo sysop!"));
  EXPECT_TRUE(ConsoleShows("press [ESC] to quit"));
  EXPECT_FALSE(Contains(CallerScreen(), "to quit")) << "the hint is for the sysop alone";

  CallerTypes("hello from the caller\r");
  EXPECT_TRUE(BothSee("hello from the caller")) << CallerScreen() << Console();
  SysopTypes("the sysop answers");
  EXPECT_TRUE(BothSee("the sysop answers")) << CallerScreen() << Console();

  SysopBytes("1b");  // Escape alone ends the chat
  // Searched in the raw bytes: the text includes a colour sequence, and the repainted wall may
  // already have wiped it from the screen.
  EXPECT_TRUE(WaitFor([&] { return Contains(received_, "later \x1B[1;37m...."); }));
  // The wall again on both screens, the chat gone from them.
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  EXPECT_TRUE(WaitFor([&] { return !Contains(CallerScreen(), "hello from the caller"); })) << CallerScreen();
  EXPECT_TRUE(WaitFor([&] { return !Contains(Console(), "the sysop answers"); })) << Console();
  EXPECT_EQ(callerScreen_.Row(2).substr(0, 5), " qwyx");
  EXPECT_TRUE(WaitFor([&] { return ConsoleRow(2).substr(0, 5) == " qwyx"; })) << Console();

  // Back in the wall's bar, which still takes the caller's keys.
  CallerTypes(" ");
  // The space moves the bar to "yah" and Enter then opens the post line, so both keys must have
  // reached the wall and not the ended chat.
  EXPECT_TRUE(WaitFor([&] { return YahChosen(); })) << CallerScreen();
  CallerTypes("\r");
  EXPECT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(22), "(demo caller) - "); })) << CallerScreen();
  EXPECT_FALSE(console_.ExitStatus(0).has_value());
}

// A chat while the caller types a post: afterwards the wall, the name and
// what was typed are back, and the post goes on from there.
TEST_F(SysopConsole, ChatDuringAPostGivesTheWallAndTheTypedTextBack) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  CallerTypes(" \r");
  ASSERT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(22), "(demo caller) - "); })) << CallerScreen();
  CallerTypes("half");
  ASSERT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(22), "- half"); })) << CallerScreen();
  SysopBytes("1b 63");  // Alt-C
  EXPECT_TRUE(BothSee("sysop chat mode started")) << CallerScreen() << Console();
  SysopTypes("a word");
  EXPECT_TRUE(CallerSees("a word"));
  SysopBytes("1b");
  EXPECT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(22), "(demo caller) - half"); })) << CallerScreen();
  EXPECT_TRUE(WaitFor([&] { return Contains(ConsoleRow(22), "(demo caller) - half"); })) << Console();
  EXPECT_EQ(callerScreen_.Row(2).substr(0, 5), " qwyx");
  EXPECT_FALSE(Contains(CallerScreen(), "a word"));
  // Typing "way" after "half" gives "halfway"; three cursor-left keys go back to just before the
  // "w", and the space makes it "half way". This works only if the text and the cursor position
  // both survived the chat.
  CallerTypes("way\x1B[D\x1B[D\x1B[D \r");
  EXPECT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(20), "half way - (demo caller)"); })) << CallerScreen();
  EXPECT_FALSE(console_.ExitStatus(0).has_value());
}

TEST_F(SysopConsole, ShellBarsOnBothScreensThenTheCallGoesOn) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  // Taken before the shell starts, as the mode that has to be back once it has exited.
  TtyMode doorMode = PaneMode();
  EXPECT_TRUE(doorMode.Raw());
  SysopBytes("1b 6a");  // Alt-J
  EXPECT_TRUE(WaitFor([&] { return Contains(callerScreen_.Row(1), "SysOp is in DOS - Please Wait ..."); }))
      << CallerScreen();
  EXPECT_TRUE(ConsoleShows("Drop to DOS - Type EXIT to return")) << Console();
  EXPECT_TRUE(ConsoleShows("SHELL WAS HERE")) << Console();
  EXPECT_TRUE(WaitFor([&] { return dir_.Exists("shell-mode"); }));
  EXPECT_EQ(dir_.Read("shell-mode"), console_.ModeBefore()) << "the shell runs in the mode the door found";

  // The shell polls for this file 200 times at 0.05 seconds, about ten seconds, so the checks
  // above must finish before it gives up and exits by itself.
  dir_.Write("shell-go", "go");
  EXPECT_TRUE(WaitFor([&] { return dir_.Exists("shell-ran"); }));
  EXPECT_TRUE(WaitFor([&] { return callerScreen_.Row(1) == std::string(80, ' '); })) << CallerScreen();
  EXPECT_TRUE(WaitFor([&] { return !Contains(Console(), "SHELL WAS HERE"); })) << "not repainted:\n" << Console();
  // Read once, without waiting, so it has to come after the repaint has shown that the door is
  // running the console again.
  EXPECT_TRUE(PaneMode() == doorMode) << "the console is not back in raw mode";

  CallerTypes(" ");
  EXPECT_TRUE(WaitFor([&] { return YahChosen(); })) << CallerScreen();
  EXPECT_TRUE(WaitFor([&] { return Contains(ConsoleRow(22), "yah  nah"); })) << Console();
  EXPECT_FALSE(console_.ExitStatus(0).has_value());
}

TEST_F(SysopConsole, CallerWhoHangsUpDuringTheShellIsNoticedWhenItExits) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  SysopBytes("1b 6a");  // Alt-J
  ASSERT_TRUE(WaitFor([&] { return dir_.Exists("shell-mode"); }));
  shutdown(caller_, SHUT_RDWR);
  // Gives a door that ends too early the time to do so; without the pause the next check could
  // pass before it had reacted.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(console_.ExitStatus(0).has_value()) << "the door did not wait for the shell";
  dir_.Write("shell-go", "go");
  EXPECT_EQ(DoorStatus(10000), 0);
  // The script writes this file as its last step before exiting, so the shell ran to its end and
  // was not cut off by the hang-up.
  EXPECT_TRUE(dir_.Exists("shell-ran"));
}

TEST_F(SysopConsole, AltHHangsUpAtOnceThenTheDoorEnds) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  SysopBytes("1b 68");  // Alt-H
  // bash still holds its own copy of the socket, so the door's exit alone would not close the
  // connection; the caller sees the end only if the door shuts the line itself.
  EXPECT_TRUE(WaitFor([&] { return callerClosed_; })) << "the caller's connection stayed open";
  EXPECT_FALSE(console_.ExitStatus(0).has_value()) << "the line was dropped only when the door ended";
  EXPECT_EQ(DoorStatus(10000), 0);
  EXPECT_FALSE(Contains(received_, BoardText));
}

// Alt-X and Alt-R end the call and leave the connection to the board.
class SysopExitKey : public SysopConsole, public ::testing::WithParamInterface<const char*> {};

TEST_P(SysopExitKey, HandsTheCallerBackToTheBoard) {
  ASSERT_NO_FATAL_FAILURE(WaitForTheWall());
  SysopBytes(GetParam());
  EXPECT_EQ(DoorStatus(10000), 0);
  // The text can still be on its way when the pane's status is known, so it is waited for.
  EXPECT_TRUE(WaitFor([&] { return Contains(received_, BoardText); }))
      << "the caller's connection did not outlive the door";
}

// The parameters are hex bytes, Escape followed by "x" or "r". They contain a space, which a test
// name may not, so the name comes from the index.
INSTANTIATE_TEST_SUITE_P(Keys, SysopExitKey, ::testing::Values("1b 78", "1b 72"),
                         [](const auto& info) { return std::string(info.index == 0 ? "AltX" : "AltR"); });

}  // namespace
