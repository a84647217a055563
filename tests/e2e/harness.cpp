/*
 * Starts a program for an end-to-end test, plays the caller at the other end of its connection,
 * and keeps what that caller would see in a libvterm screen. A Launch describes the run. Session
 * forks the program from it, and Pump then moves arriving bytes into the received log and the
 * Screen and sends the emulator's replies back. There is no reader thread: output is taken in
 * while a test calls Pump, directly or through the wait methods, Send or ConnectionOpen. DoorDir
 * supplies the files the program reads, NullModem a pair of joined terminals for Link::Line, and
 * Tmux a separate way to run a command in a real terminal multiplexer. Each of these cleans up its
 * processes and scratch files in its destructor.
 */
#include "harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Code points of CP437 bytes 128 to 255.
constexpr char32_t HighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Picks the one, two or three byte form by size: U+2588 takes the last branch and becomes E2 96
// 88.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The default test comes first because a default colour may also carry a concrete value. A direct
// RGB colour has no palette index, so it comes out as -1 too.
int ColourIndex(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
}

bool Elapsed(Clock::time_point until) { return Clock::now() >= until; }

// Clamped at 0 because the result is used as a poll timeout, where a negative number means waiting
// without limit.
int MsLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Single-quotes a string for the shell. A quote inside closes the quoting, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'. The result can itself be quoted again, which
// Tmux::Start relies on.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that is missing or cannot be opened reads as an empty string, so callers cannot tell it
// from an empty file.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// mkdtemp replaces the six X characters in place, hence the writable buffer. An empty path reports
// failure.
fs::path MakeScratch(const std::string& prefix) {
  std::string templ = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  char* made = mkdtemp(templ.data());
  return made ? fs::path(made) : fs::path();
}

// In the child: every descriptor above `keep` closed, so the program holds
// only what a board would hand it.
void CloseAbove(int keep) {
  // Closing a number that is not open merely fails, so the range up to 1023 is swept without
  // asking which ones are in use.
  for (int fd = keep + 1; fd < 1024; ++fd) close(fd);
}

// Runs in the forked child and does not come back. The directory changes first, so a relative
// Program is looked up from l.Dir. Failures show up in WaitExit as status 126 (directory) or 127
// (program). _exit is used so that the child does not run the test process's exit handlers or
// flush its copied stdio buffers.
[[noreturn]] void Exec(const Launch& l) {
  if (chdir(l.Dir.c_str()) != 0) _exit(126);
  std::vector<const char*> argv{l.Program.c_str()};
  for (const std::string& a : l.Args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  execv(l.Program.c_str(), const_cast<char* const*>(argv.data()));
  _exit(127);
}

int OpenStderr(const Launch& l) {
  return open(l.Stderr.empty() ? "/dev/null" : l.Stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

}  // namespace

// One CP437 byte is a whole character, so input may be cut anywhere between calls. For example,
// byte 0xDB is entry 0x5B (91) of the table, U+2588.
std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else
      AppendUtf8(HighHalf[b - 0x80], out);
  }
  return out;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  // Text of blanks alone ends here; below, both searches are sure to find a character.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// ---- Screen

Screen::Screen(int rows, int cols) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // The hard reset puts the emulator's cells and state in order before the first input.
  vterm_screen_reset(screen_, 1);
}

// screen_ belongs to vt_ and is freed along with it.
Screen::~Screen() { vterm_free(vt_); }

void Screen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

// The emulator's answers are drained after each write, 256 bytes at a time until none are left,
// and add up in replies_ until TakeReplies empties it.
void Screen::FeedUtf8(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  char reply[256];
  for (size_t n; (n = vterm_output_read(vt_, reply, sizeof reply)) > 0;) replies_.append(reply, n);
}

std::string Screen::TakeReplies() {
  std::string taken;
  taken.swap(replies_);
  return taken;
}

Cell Screen::At(int row, int col) const {
  VTermScreenCell c{};
  // Rows and columns are 1-based here and 0-based in libvterm, so At(1, 1) asks for cell 0, 0.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  Cell out;
  if (c.chars[0] == 0) {
    out.Glyph = " ";
  } else {
    // A cell can hold a base character followed by combining ones. The list ends at a zero or at
    // the array's full length.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) AppendUtf8(c.chars[i], out.Glyph);
  }
  out.Fg = ColourIndex(c.fg, true);
  out.Bg = ColourIndex(c.bg, false);
  out.Bold = c.attrs.bold != 0;
  out.Blink = c.attrs.blink != 0;
  return out;
}

// A glyph may take several bytes, so an offset found in this text is not a column number.
std::string Screen::Row(int row) const {
  std::string text;
  for (int c = 1; c <= cols_; ++c) text += At(row, c).Glyph;
  return text;
}

std::pair<int, int> Screen::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

// ---- DoorDir

int ListenOnLoopback(int backlog, int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, which asks the system to choose one; getsockname then
  // reads back the choice. `port` is written on success alone.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// dir_ is built from base_, so base_ must stay declared before it in the class.
DoorDir::DoorDir() : base_(MakeScratch("scrawlx-e2e-")), dir_(base_ / "door") { fs::create_directories(dir_); }

DoorDir::~DoorDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor needs.
  fs::remove_all(base_, ignored);
}

void DoorDir::Write(const std::string& name, std::string_view content) const {
  // The temporary stream closes at the end of this statement, so the content is written out before
  // the program is started. Binary mode keeps CR LF as given.
  std::ofstream(dir_ / name, std::ios::binary) << content;
}

std::string DoorDir::Read(const std::string& name) const { return ReadFile(dir_ / name); }

std::string DoorDir::StderrText() const { return ReadFile(StderrPath()); }

bool DoorDir::Exists(const std::string& name) const { return fs::exists(dir_ / name); }

// "a\r\nb" gives "a" and "b". A final line end adds no empty line, while an empty line in the
// middle is kept.
std::vector<std::string> DoorDir::Lines(const std::string& name) const {
  std::string text = Read(name);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, stop - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> DoorDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // Directory iteration has no defined order; sorting lets tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

void DoorDir::Config(const std::string& dropFile, const std::string& sysop) const {
  Write("scrawlx.cfg", dropFile + "\r\nnot used\r\n" + sysop + "\r\n");
}

void DoorDir::Dorinfo(const std::string& first, const std::string& last, const std::string& graphics) const {
  Write("DORINFO1.DEF", "TEST BOARD\r\nTEST\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\n" + first + "\r\n" +
                            last + "\r\nTESTVILLE\r\n" + graphics + "\r\n100\r\n60\r\n");
}

void DoorDir::DoorSys(const std::string& name, const std::string& graphics) const {
  std::string text = "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n" + name + "\r\n";
  for (int line = 11; line <= 19; ++line) text += (line == 15 ? "100" : line == 19 ? "60" : "x") + std::string("\r\n");
  Write("DOOR.SYS", text + graphics + "\r\n");
}

// ---- Session

Launch InDir(const DoorDir& dir, std::string program, std::vector<std::string> args, Link via) {
  Launch l;
  l.Program = std::move(program);
  l.Args = std::move(args);
  l.Dir = dir.Path();
  l.Stderr = dir.StderrPath();
  l.Via = via;
  return l;
}

Launch Session::Door(const DoorDir& dir, std::vector<std::string> args, Link via) {
  // The 3 matches the default Launch::SocketFd; a test that changes that field must pass a
  // matching argument itself. Links other than Socket get --stdio.
  args.push_back(via == Link::Socket ? "--socket=3" : "--stdio");
  return InDir(dir, SCRAWLX_BINARY, std::move(args), via);
}

Session::Session(const Launch& l) : terminal_(l.Caller), mute_(l.Mute), screen_(l.Rows, l.Cols) {
  screen_.FeedUtf8(l.ScreenBefore);
  // Answers to the earlier screen content are dropped, or the first Pump would send them to a
  // program that never asked.
  screen_.TakeReplies();
  int callerEnd = -1, doorEnd = -1;
  if (l.Via == Link::Pty) {
    winsize size{static_cast<unsigned short>(l.Rows), static_cast<unsigned short>(l.Cols), 0, 0};
    termios mode = l.PtyMode.value_or(termios{});
    // Without PtyMode the null pointer leaves the system's default mode. If this fails, pid_ and
    // callerFd_ stay -1, so Pump returns false and WaitExit returns nothing.
    if (openpty(&callerEnd, &doorEnd, nullptr, l.PtyMode ? &mode : nullptr, &size) != 0) return;
    if (tcgetattr(doorEnd, &mode) == 0) ptyModeAtStart_ = mode;
  } else if (l.Via == Link::Line) {
    // The session closes this descriptor in the end. There is no door's end to keep here, so
    // ConnectionOpen is false for a Line.
    callerEnd = l.CallerFd;
  } else {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    callerEnd = pair[0];
    doorEnd = pair[1];
  }
  // TerminalMode reads callerFd_ and pty_, so they are set early, and the mode is recorded before
  // the fork, when the program cannot yet have changed it.
  if (l.Via == Link::Pty) {
    callerFd_ = callerEnd;
    pty_ = true;
    startMode_ = TerminalMode();
  }
  int err = OpenStderr(l);
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal: the door runs headless
    int null = open("/dev/null", O_RDWR);
    if (l.Via == Link::Pty) {
      // This works because setsid has just made the child a session leader without a terminal. It
      // makes the pty the controlling terminal, so a window change reaches the program as
      // SIGWINCH.
      ioctl(doorEnd, TIOCSCTTY, 0);
      dup2(doorEnd, 0);
      dup2(doorEnd, 1);
    } else if (l.Via == Link::Stdio) {
      dup2(doorEnd, 0);
      dup2(doorEnd, 1);
    } else {
      dup2(null, 0);
      dup2(null, 1);
    }
    // Done before SocketFd is filled: `err` may itself have that number and would be overwritten.
    dup2(err, 2);
    if (l.Via == Link::Socket) {
      // dup2 onto the same number does nothing and would leave close-on-exec set, so the program
      // would start without its socket; the flag is cleared instead.
      if (doorEnd == l.SocketFd)
        fcntl(doorEnd, F_SETFD, 0);
      else
        dup2(doorEnd, l.SocketFd);  // the copy does not close on exec
    }
    // With SocketFd 3 this closes 4 and up. On a pty it also drops the child's copy of the
    // caller's end, which would otherwise keep the line up after HangUp.
    CloseAbove(l.Via == Link::Socket ? std::max(2, l.SocketFd) : 2);
    // An ignored signal stays ignored across exec, so a test process that ignores SIGPIPE would
    // hand that on to the program.
    signal(SIGPIPE, SIG_DFL);
    Exec(l);
  }
  if (err >= 0) close(err);
  callerFd_ = callerEnd;
  pty_ = l.Via == Link::Pty;
  // Pump reads until EAGAIN and Send turns to Pump on EAGAIN; on a blocking descriptor both would
  // hang.
  fcntl(callerFd_, F_SETFL, fcntl(callerFd_, F_GETFL) | O_NONBLOCK);
  // The caller's end of a pty sees no end while a slave descriptor is open, so the parent must not
  // keep one. For a socket the copy is kept on purpose, since ConnectionOpen writes through it.
  if (l.Via == Link::Pty)
    close(doorEnd);  // a pty's slave stays open in the child only
  else
    boardFd_ = doorEnd;
}

Session::~Session() {
  // Once status_ is set the process has been reaped and its number may belong to another, so it
  // must not be signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    Reap(0);
  }
  if (callerFd_ >= 0) close(callerFd_);
  if (boardFd_ >= 0) close(boardFd_);
}

// With WNOHANG, waitpid returns 0 while the program runs and status_ stays empty. With 0 it blocks
// until the program ends.
void Session::Reap(int options) {
  int status = 0;
  pid_t r = waitpid(pid_, &status, options);
  if (r == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Send and Pump call each other: Pump sends the emulator's replies through here, and a full
// connection makes this pump, so that two sides both blocked on writing cannot lock up. After
// DefaultWaitMs, or on an error other than EAGAIN or EINTR, the rest of the bytes is dropped
// without a report.
void Session::Send(std::string_view bytes) {
  auto until = Clock::now() + std::chrono::milliseconds(DefaultWaitMs);
  while (!bytes.empty() && !Elapsed(until)) {
    ssize_t n = write(callerFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      Pump(10);  // the door reads slowly: take what it sent meanwhile
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

void Session::Resize(int rows, int cols) {
  screen_.Resize(rows, cols);
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
  // On other links the program is not told; the emulator's size alone changes.
  if (pty_) ioctl(callerFd_, TIOCSWINSZ, &size);
}

void Session::HangUp() {
  if (callerFd_ >= 0) close(callerFd_);
  callerFd_ = -1;
}

// True means the connection is still up, not that something arrived: a timeout returns true as
// well.
bool Session::Pump(int ms) {
  if (callerFd_ < 0 || peerClosed_) return false;
  pollfd p{callerFd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  char buf[8192];
  for (;;) {
    ssize_t n = read(callerFd_, buf, sizeof buf);
    if (n > 0) {
      std::string_view got(buf, static_cast<size_t>(n));
      // The log takes the bytes as sent, before any CP437 translation.
      received_.append(got);
      if (terminal_ == Terminal::Utf8)
        screen_.FeedUtf8(got);
      else
        screen_.FeedCp437(got);
      // Taken even when mute, so unsent replies do not pile up. Sending may pump again and read
      // newer bytes, which is in order because `got` is already in the log and on the screen.
      std::string replies = screen_.TakeReplies();
      if (!mute_ && !replies.empty()) Send(replies);
      continue;
    }
    // Besides a plain end of file, a read error counts as the end: Linux reports EIO on a pty
    // whose last slave has closed.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) peerClosed_ = true;
    return !peerClosed_;
  }
}

// The condition is tested before the clock, so even 0 ms gives it one try. Slices of at most 20 ms
// let it notice changes that bring no output, such as a file appearing.
bool Session::WaitUntil(const std::function<bool()>& done, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (Elapsed(until)) return false;
    // The Pump that finds the end may have read the last bytes first, so the condition is tested
    // once more.
    if (!Pump(std::min(20, MsLeft(until)))) return done();
  }
}

bool Session::WaitRow(int row, std::string_view text, int ms) {
  return WaitUntil([&] { return screen_.Row(row).find(text) != std::string::npos; }, ms);
}

void Session::WaitQuiet(int quietMs, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!Elapsed(until) && !peerClosed_) {
    size_t before = received_.size();
    Pump(std::min(quietMs, MsLeft(until)));
    // Silence is judged by the log not growing during one Pump.
    if (received_.size() == before) return;
  }
}

std::optional<int> Session::WaitExit(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!status_ && pid_ > 0) {
    Reap(WNOHANG);
    if (status_ || Elapsed(until)) break;
    // Pumping keeps a program that is blocked on output able to finish. On a closed connection
    // Pump returns at once, so the sleep stops this loop from spinning.
    if (!Pump(10)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Picks up what the program wrote between the last Pump and its exit.
  Pump(0);
  return status_;
}

std::optional<termios> Session::PtyMode() const {
  termios mode{};
  // On a socket tcgetattr fails, so other links give nothing without a check of pty_.
  if (callerFd_ < 0 || tcgetattr(callerFd_, &mode) != 0) return std::nullopt;
  return mode;
}

// Closing a socket drops one descriptor, while shutting it down ends the connection for all
// copies, the board's included. A probe written on the board's copy therefore arrives if the
// program merely closed its own.
bool Session::ConnectionOpen() {
  if (boardFd_ < 0 || peerClosed_) return false;
  const std::string probe = "\x1B[0m<still here>";
  if (write(boardFd_, probe.data(), probe.size()) != static_cast<ssize_t>(probe.size())) return false;
  size_t before = received_.size();
  WaitUntil([&] { return received_.find(probe, before) != std::string::npos; }, 1000);
  bool through = received_.find(probe, before) != std::string::npos;
  // Cuts the probe, and whatever came with it, out of the log. It has still been drawn on the
  // caller's screen.
  received_.resize(before);
  return through;
}

// ---- NullModem

NullModem::NullModem() : dir_(MakeScratch("scrawlx-line-")) {
  // socat makes the two links itself once its terminals exist, which is what WaitReady watches
  // for.
  std::string door = "pty,raw,echo=0,link=" + DoorEnd().string();
  std::string caller = "pty,raw,echo=0,link=" + CallerEnd().string();
  std::string log = (dir_ / "socat.log").string();
  pid_ = fork();
  if (pid_ == 0) {
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(out, 2);
    CloseAbove(2);
    execlp("socat", "socat", "-d", "-d", door.c_str(), caller.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

NullModem::~NullModem() {
  Cut();
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

bool NullModem::WaitReady(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (pid_ > 0 && !(fs::exists(DoorEnd()) && fs::exists(CallerEnd()))) {
    // socat ending early, for example with 127 when it is not installed, stops the wait before the
    // time is up.
    if (Elapsed(until) || waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pid_ > 0;
}

// Opens a short-lived terminal pair just to read the system's default mode, then applies it to the
// door's end. The mode belongs to the terminal rather than the descriptor, so closing `fd` does
// not undo it.
bool NullModem::CookDoorEnd() const {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  termios fresh{};
  bool read = tcgetattr(slave, &fresh) == 0;
  close(master);
  close(slave);
  int fd = open(DoorEnd().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool set = read && tcsetattr(fd, TCSANOW, &fresh) == 0;
  close(fd);
  return set;
}

int NullModem::OpenCaller() const {
  int fd = open(CallerEnd().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (fd < 0 || tcgetattr(fd, &mode) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  // Raw mode keeps the line from echoing or translating what passes between test and program.
  cfmakeraw(&mode);
  tcsetattr(fd, TCSANOW, &mode);
  return fd;
}

// socat gets two seconds to end on SIGTERM before it is killed. pid_ then becomes -1, so the
// destructor's call after a test's own Cut does nothing.
void NullModem::Cut() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto until = Clock::now() + std::chrono::seconds(2);
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (Elapsed(until)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
}

std::string Session::TerminalMode() const {
  termios t{};
  // After HangUp the descriptor is -1 and this gives an empty string too, so compare modes before
  // hanging up.
  if (!pty_ || tcgetattr(callerFd_, &t) != 0) return {};
  std::string mode = std::to_string(t.c_iflag) + ":" + std::to_string(t.c_oflag) + ":" +
                     std::to_string(t.c_cflag) + ":" + std::to_string(t.c_lflag);
  for (cc_t c : t.c_cc) mode += ":" + std::to_string(c);
  return mode;
}

// ---- Tmux

Tmux::Tmux(int cols, int rows) : scratch_(MakeScratch("scrawlx-tmux-")), cols_(cols), rows_(rows) {
  static std::atomic<int> serial{0};
  // The process number keeps parallel test programs apart and the counter keeps servers within one
  // apart, as in scrawlx-e2e-4321-1.
  socket_ = "scrawlx-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  // With the status line off, the pane gets all the rows asked for.
  std::ofstream(scratch_ / "tmux.conf") << "set -g status off\nset -g default-terminal screen\n";
}

Tmux::~Tmux() {
  // The server goes first, as the shell in its pane writes into the scratch directory.
  Run("kill-server >/dev/null 2>&1");
  std::error_code ignored;
  fs::remove_all(scratch_, ignored);
}

// `args` is shell text pasted in as it is, so callers quote what needs it.
int Tmux::Run(const std::string& args) {
  return std::system(("tmux -L " + socket_ + " -f " + Quote((scratch_ / "tmux.conf").string()) + " " + args).c_str());
}

// No configuration file is named here: tmux reads it when the server starts, which Start does
// through Run. A failed command gives empty text.
std::string Tmux::Output(const std::string& args) {
  std::string out;
  if (FILE* p = popen(("tmux -L " + socket_ + " " + args).c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool Tmux::Start(const fs::path& dir, const std::string& command) {
  std::string s = Quote(scratch_.string());
  // The parentheses keep an `exit` in the command from ending the script. The status goes to a
  // temporary name and is renamed last, so once `status` exists it is complete and `after` has
  // been written. The sleep holds the pane open for Capture.
  std::string script = "cd " + Quote(dir.string()) + " && stty -g > " + s + "/before; (" + command + ")" +
                       "; echo $? > " + s + "/status.tmp; stty -g > " + s + "/after; mv " + s + "/status.tmp " +
                       s + "/status; sleep 600";
  // Two layers of quoting: the inner one for sh -c inside tmux, the outer one for the shell that
  // runs tmux.
  return Run("new-session -d -x " + std::to_string(cols_) + " -y " + std::to_string(rows_) + " " +
             Quote("sh -c " + Quote(script))) == 0;
}

void Tmux::Keys(const std::string& args) { Run("send-keys " + args); }

void Tmux::Capture(Screen& into) {
  // -e keeps colours and attributes as escape sequences, and -N keeps trailing blanks.
  std::string text = Output("capture-pane -p -e -N");
  // Each row placed by itself, so nothing scrolls.
  std::string feed = "\x1B[0m\x1B[H\x1B[2J";
  int row = 1;
  size_t start = 0;
  while (row <= into.Rows() && start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    feed += "\x1B[0m\x1B[" + std::to_string(row) + ";1H" + line;
    if (end == std::string::npos) break;
    start = end + 1;
    ++row;
  }
  into.FeedUtf8(feed);
}

bool Tmux::WaitRow(int row, std::string_view text, int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // A new screen for each try, so nothing from an earlier capture can match.
    Screen s(rows_, cols_);
    Capture(s);
    if (s.Row(row).find(text) != std::string::npos) return true;
    if (Elapsed(until)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

std::optional<int> Tmux::ExitStatus(int ms) {
  auto until = Clock::now() + std::chrono::milliseconds(ms);
  // The file appears by rename, so its presence means the whole status can be read.
  while (!fs::exists(scratch_ / "status")) {
    if (Elapsed(until)) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::atoi(ReadFile(scratch_ / "status").c_str());
}

std::string Tmux::ModeBefore() const { return ReadFile(scratch_ / "before"); }
std::string Tmux::ModeAfter() const { return ReadFile(scratch_ / "after"); }

std::string Tmux::Cursor() {
  std::string yx = Output("display -p '#{cursor_y},#{cursor_x}'");
  int y = 0, x = 0;
  // tmux counts from 0, so "0,4" becomes "1,5". Output that does not parse, as when the server is
  // gone, gives an empty string.
  if (std::sscanf(yx.c_str(), "%d,%d", &y, &x) != 2) return {};
  return std::to_string(y + 1) + "," + std::to_string(x + 1);
}

}  // namespace e2e
