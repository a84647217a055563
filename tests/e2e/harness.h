#pragma once
// End-to-end runs of a real program: a working directory of the test's own,
// the program spawned on a caller's connection (an inherited socket, its
// standard input/output, or a pseudo-terminal), and the caller's screen
// kept by libvterm, an emulator independent of the door's own. libvterm
// knows no CP437, so the caller's bytes reach it translated to UTF-8.
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

namespace fs = std::filesystem;

// Bounded waits take milliseconds; this one suits a door's screen.
inline constexpr int DefaultWaitMs = 5000;

// A door built with AddressSanitizer reserves terabytes of address space
// for its shadow and keeps freed blocks in quarantine, so memory bounds
// measured on it say nothing of the door: such tests skip there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizedDoor = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SanitizedDoor = true;
#else
inline constexpr bool SanitizedDoor = false;
#endif
#else
inline constexpr bool SanitizedDoor = false;
#endif

// What a door on the kit sends an ANSI caller first unless --encoding
// decides: the question whether the terminal speaks UTF-8 (two cursor
// position requests around a UTF-8 sample), then the wipe of its line.
inline const std::string EncodingQuestion = "\r\x1B[6n\xE2\xA0\xA4\xE2\xA0\xA4\x1B[6n\r\x1B[K";
// The same where nothing tells the caller's screen size: the cursor saved
// and sent to the far corner, a cursor position request there, the
// encoding question on that row, and the cursor put back.
inline const std::string SizeAndEncodingQuestion =
    "\x1B" "7\x1B[999;999H\x1B[6n" + EncodingQuestion + "\x1B" "8";

// The UTF-8 form of CP437 text; bytes below 128 are passed as they are, so
// control sequences reach the emulator untouched.
std::string Cp437ToUtf8(std::string_view bytes);

// One cell of the screen; colours are palette indexes, -1 the default.
struct Cell {
  std::string Glyph;  // UTF-8, a blank for an empty cell
  int Fg = -1;
  int Bg = -1;
  bool Bold = false;
  bool Blink = false;
};

// An 80 x 25 screen (by default) in libvterm, UTF-8 mode. What the
// emulator answers (cursor position reports) waits in TakeReplies.
class Screen {
 public:
  explicit Screen(int rows = 25, int cols = 80);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void FeedUtf8(std::string_view bytes);
  void FeedCp437(std::string_view bytes) { FeedUtf8(Cp437ToUtf8(bytes)); }

  // A row's text, one glyph a column, trailing blanks kept (1-based).
  std::string Row(int row) const;
  Cell At(int row, int col) const;
  // 1-based cursor row and column.
  std::pair<int, int> Cursor() const;
  // The emulator's answers since the last call, to send back to the program.
  std::string TakeReplies();
  // The terminal's window changes size.
  void Resize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

 private:
  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::string replies_;
};

// A row's text with the blanks at both ends removed.
std::string Trim(const std::string& text);

// A TCP socket listening on 127.0.0.1 at a port of the system's choosing
// (put in `port`), as a board waits for a door to connect; -1 on failure.
int ListenOnLoopback(int backlog, int& port);

// A scratch directory that the test runs the program in; removed at the
// end. The program's standard error goes to a file beside it, not in it.
class DoorDir {
 public:
  DoorDir();
  ~DoorDir();
  DoorDir(const DoorDir&) = delete;
  DoorDir& operator=(const DoorDir&) = delete;

  const fs::path& Path() const { return dir_; }
  fs::path StderrPath() const { return base_ / "stderr"; }
  std::string StderrText() const;
  fs::path Base() const { return base_; }

  void Write(const std::string& name, std::string_view content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The file's lines, CR LF (or LF) ended.
  std::vector<std::string> Lines(const std::string& name) const;
  std::vector<std::string> Entries() const;  // file names, sorted

  // scrawlx.cfg naming `dropFile`, with the sysop's name on line 3.
  void Config(const std::string& dropFile, const std::string& sysop = "Test Sysop") const;
  // A DORINFO1.DEF for the caller `first last` on COM1 at graphics level `graphics`.
  void Dorinfo(const std::string& first, const std::string& last, const std::string& graphics = "1") const;
  // A DOOR.SYS for `name` on COM1; line 20 `graphics` ("GR" for ANSI).
  void DoorSys(const std::string& name, const std::string& graphics = "GR") const;

 private:
  fs::path base_, dir_;
};

enum class Link {
  Socket,  // a connected socket inherited as descriptor SocketFd
  Stdio,   // a connected socket as standard input and output
  Pty,     // a pseudo-terminal as standard input/output and controlling terminal
  Line,    // a line of its own, such as a serial device: the caller's end is
           // CallerFd, the program's standard input/output are /dev/null
};

// The caller's terminal: a BBS terminal that shows CP437 one cell a byte
// (the caller's bytes go through the CP437 table), or a terminal of today
// that takes UTF-8 as it comes; either answers cursor position requests
// unless Mute.
enum class Terminal { Cp437, Utf8 };

struct Launch {
  std::string Program;  // path of the program; SCRAWLX_BINARY in the door's tests
  std::vector<std::string> Args;
  fs::path Dir;  // working directory
  fs::path Stderr;  // file for standard error; /dev/null when empty
  Link Via = Link::Socket;
  int SocketFd = 3;
  int CallerFd = -1;  // Line: the caller's end, which the session takes over
  std::optional<termios> PtyMode;  // Pty: the terminal's mode at the start
  Terminal Caller = Terminal::Cp437;
  bool Mute = false;  // the terminal never answers
  std::string ScreenBefore;  // fed to the caller's screen (UTF-8) before the program starts
  int Rows = 25, Cols = 80;  // the caller's screen, and a Pty's window size
};

// `program` with `args`, run in `dir` with its standard error in the file
// beside it, the caller on `via`.
Launch InDir(const DoorDir& dir, std::string program, std::vector<std::string> args, Link via = Link::Socket);

// The program and its caller. The board's copy of the door's end of the
// connection stays open, so that a test can tell whether the door shut the
// connection down (hung up) or only let go of it.
class Session {
 public:
  explicit Session(const Launch& launch);
  ~Session();  // kills the program if it still runs
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The door's usual set-up: SCRAWLX_BINARY in `dir` with `args`, the
  // caller on a socket (`--socket=3` is added).
  static Launch Door(const DoorDir& dir, std::vector<std::string> args, Link via = Link::Socket);

  pid_t Pid() const { return pid_; }
  void Send(std::string_view bytes);
  // The caller hangs up: the caller's end of the connection closes.
  void HangUp();
  // The caller's window changes size: the screen, and a Pty's window (the
  // program gets SIGWINCH).
  void Resize(int rows, int cols);
  // Reads what has arrived into the screen, waiting at most `ms` for the
  // first byte. False once the caller's side sees the connection end.
  bool Pump(int ms = 0);
  // Pumps until `done` holds or `ms` pass; whether it held.
  bool WaitUntil(const std::function<bool()>& done, int ms = DefaultWaitMs);
  // Until row `row` contains `text` (UTF-8).
  bool WaitRow(int row, std::string_view text, int ms = DefaultWaitMs);
  // Until nothing arrives for `quietMs` (bounded by `ms`).
  void WaitQuiet(int quietMs = 150, int ms = DefaultWaitMs);

  // The exit status, -1 when a signal ended it, nothing while it runs on
  // after `ms`. Pumps the caller's side meanwhile.
  std::optional<int> WaitExit(int ms = DefaultWaitMs);
  // Whether the caller's side saw the end of the connection.
  bool PeerClosed() const { return peerClosed_; }
  // Whether bytes written on the board's end still reach the caller: the
  // door let go of the connection without shutting it down.
  bool ConnectionOpen();

  // Pty: the terminal's mode now (read through the caller's end, so also
  // after the program has let go of it).
  std::optional<termios> PtyMode() const;
  // Pty: the terminal's mode as the program found it.
  std::optional<termios> PtyModeAtStart() const { return ptyModeAtStart_; }

  // For a pseudo-terminal link: its mode flags and control characters as
  // text, to compare before and after; empty for other links.
  std::string TerminalMode() const;
  // The mode the pseudo-terminal had before the program started.
  const std::string& TerminalModeAtStart() const { return startMode_; }

  const Screen& Caller() const { return screen_; }
  std::string Row(int row) const { return screen_.Row(row); }
  Cell At(int row, int col) const { return screen_.At(row, col); }
  // Everything the program sent, as bytes.
  const std::string& Received() const { return received_; }
  void ClearReceived() { received_.clear(); }

 private:
  void Reap(int options);

  pid_t pid_ = -1;
  int callerFd_ = -1;
  int boardFd_ = -1;  // the door's end, kept by the "board"
  bool peerClosed_ = false;
  bool pty_ = false;
  std::string startMode_;
  std::optional<int> status_;
  std::optional<termios> ptyModeAtStart_;
  std::string received_;
  Terminal terminal_ = Terminal::Cp437;
  bool mute_ = false;
  Screen screen_;
};

// Two pseudo-terminals joined by socat, as a null-modem cable joins two
// serial ports, in a scratch directory of their own: the door's end for
// --device, the caller's end for the test. socat is stopped at the end.
class NullModem {
 public:
  NullModem();
  ~NullModem();  // stops socat, removes the links
  NullModem(const NullModem&) = delete;
  NullModem& operator=(const NullModem&) = delete;

  // Whether both ends came up within `ms`.
  bool WaitReady(int ms = DefaultWaitMs);
  fs::path DoorEnd() const { return dir_ / "door"; }
  fs::path CallerEnd() const { return dir_ / "caller"; }
  fs::path Dir() const { return dir_; }
  // Gives the door's end the mode a new terminal starts in (line editing,
  // echo, output translation), as a serial port may be before the door
  // sets it up: socat leaves it raw.
  bool CookDoorEnd() const;
  // The caller's end opened raw, for Launch::CallerFd; -1 when it cannot be.
  int OpenCaller() const;
  // Pulls the cable: socat ends, and both lines hang up.
  void Cut();

 private:
  fs::path dir_;
  pid_t pid_ = -1;
};

// A private tmux server with one pane of the given size; killed at the end.
class Tmux {
 public:
  Tmux(int cols = 80, int rows = 25);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs `command` (a shell line) in `dir` in the pane; the pane stays as
  // the command left it until the end, and `ExitStatus` reads its status. Records the
  // terminal's mode before and after it in the scratch directory.
  bool Start(const fs::path& dir, const std::string& command);
  // tmux send-keys arguments, for example "Enter" or "-l text".
  void Keys(const std::string& args);
  // The pane as the terminal shows it.
  void Capture(Screen& into);
  bool WaitRow(int row, std::string_view text, int ms = DefaultWaitMs);
  std::optional<int> ExitStatus(int ms = DefaultWaitMs);
  // The terminal's mode (stty -g) before and after the command.
  std::string ModeBefore() const;
  std::string ModeAfter() const;
  // The pane's cursor as "row,col" (1-based).
  std::string Cursor();

 private:
  int Run(const std::string& args);
  std::string Output(const std::string& args);

  std::string socket_;
  fs::path scratch_;
  int cols_, rows_;
};

}  // namespace e2e
