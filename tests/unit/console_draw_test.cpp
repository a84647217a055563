/*
 * Checks how an 80 by 25 text memory becomes terminal output, first with the renderer alone and
 * then with the whole console on a pseudo-terminal. The renderer tests pass the strings from Frame
 * to TermModel, which plays them onto a grid whose cells, cursor and counters are then compared
 * with the memory. The renderer remembers what it sent, so each expected result depends on the
 * Frame, Invalidate and Leave calls before it. In the console tests the console works on a
 * duplicate of the slave side, while the test reads its output from the master and its mode
 * through its own slave descriptor.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_tty.h"
#include "platform/tty_renderer.h"
#include "platform/video.h"

namespace {

using platform::TerminalSize;
using platform::TtyRenderer;
using platform::VideoMemory;

// A strict model of the terminal the console writes to: it knows only the
// sequences a console needs (cursor position, SGR colours, erase, autowrap,
// cursor visibility) and fails on any other. With autowrap on, writing the
// last column wraps at once, as terminals without the deferred wrap do, and
// wrapping past the last row scrolls, which the model records.
struct Cell {
  // Colour 0 is no SGR colour code. It means that none was set since the last reset, so an
  // untouched cell differs from one drawn in explicit black, which has bg 40.
  std::string glyph = " ";
  int fg = 0, bg = 0;
  bool blink = false;
};

class TermModel {
 public:
  explicit TermModel(int rows = 25, int cols = 80)
      : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows * cols)) {}

  // Cursor and colours carry over from one call to the next, but a half-read sequence does not, so
  // each string must end on a whole sequence or character.
  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\x1b') {
        i = Sequence(s, i);
      } else {
        // The lead byte gives the length: U+2588 is E2 96 88, and 0xE2 is below 0xF0, so three
        // bytes go to Put as one glyph.
        size_t len = Utf8Length(static_cast<uint8_t>(s[i]));
        Put(s.substr(i, len));
        i += len;
      }
    }
  }

  // Rows and columns count from 1 as in the cursor sequence, so At(25, 80) on the full size reads
  // index 24 * 80 + 79 = 1999, the last of 2000.
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  std::string Text(int row) const {
    std::string t;
    for (int c = 1; c <= cols_; ++c) t += At(row, c).glyph;
    return t;
  }

  int row = 1, col = 1;
  bool cursorVisible = true, autowrap = true, scrolled = false;
  // Counts characters sent, not distinct cells, so a cell drawn twice counts twice. Tests set it
  // to 0 to measure a single frame.
  int glyphsWritten = 0, clears = 0;

 private:
  static size_t Utf8Length(uint8_t b) { return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }
  size_t Index(int r, int c) const { return static_cast<size_t>((r - 1) * cols_ + (c - 1)); }

  void Put(const std::string& glyph) {
    // A fatal assertion returns from Put alone: the byte is dropped, the test is marked failed and
    // Feed goes on with the next character.
    ASSERT_GE(static_cast<uint8_t>(glyph[0]), 0x20) << "control byte sent as text";
    cells_[Index(row, col)] = Cell{glyph, fg_, bg_, blink_};
    ++glyphsWritten;
    // After the last column the cursor stays put when autowrap is off, and the next glyph would
    // overwrite that cell. With it on, a glyph at 25;80 makes row 26, which sets scrolled and puts
    // the cursor back on row 25; the cells themselves are not moved.
    if (col < cols_) {
      ++col;
    } else if (autowrap) {
      col = 1;
      if (++row > rows_) {
        scrolled = true;
        row = rows_;
      }
    }
  }

  // Returns the index just past the final byte, where Feed continues. It uses EXPECT and
  // ADD_FAILURE because the fatal ASSERT macros work only in functions returning void.
  size_t Sequence(const std::string& s, size_t i) {
    EXPECT_EQ(s[i + 1], '[') << "not a CSI sequence";
    size_t j = i + 2;
    bool priv = s[j] == '?';
    if (priv) ++j;
    // Starting with one 0 makes an absent parameter count as 0: "1;31" gives {1, 31}, and a bare
    // "m" gives {0}, a reset.
    std::vector<int> params{0};
    for (; j < s.size() && (isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';'); ++j) {
      if (s[j] == ';') params.push_back(0);
      else params.back() = params.back() * 10 + (s[j] - '0');
    }
    char final = s[j];
    if (priv && (final == 'h' || final == 'l') && params[0] == 7) {
      autowrap = final == 'h';
    } else if (priv && (final == 'h' || final == 'l') && params[0] == 25) {
      cursorVisible = final == 'h';
    } else if (!priv && final == 'H') {
      // A missing column means 1, but a missing row stays 0 and fails the range check, so even the
      // home position has to be sent with its row.
      row = params[0], col = params.size() > 1 ? params[1] : 1;
      EXPECT_TRUE(row >= 1 && row <= rows_ && col >= 1 && col <= cols_) << row << ";" << col;
    } else if (!priv && final == 'J' && params[0] == 2) {
      // The erase fills with the colours in force and leaves the cursor where it is, so clearing
      // while a coloured background is active shows up in every cell not drawn afterwards.
      for (Cell& c : cells_) c = Cell{" ", fg_, bg_, blink_};
      ++clears;
    } else if (!priv && final == 'm') {
      // Order matters: in "0;97;40;5" the 0 comes first and clears the old colours; placed last it
      // would wipe the new ones.
      for (int p : params) Sgr(p);
    } else {
      ADD_FAILURE() << "unexpected sequence " << s.substr(i + 1, j - i);
    }
    return j + 1;
  }

  void Sgr(int p) {
    // Bold (1) and bright backgrounds (100 to 107) are not accepted, so bright text has to arrive
    // as 90 to 97.
    if (p == 0) fg_ = 0, bg_ = 0, blink_ = false;
    else if (p == 5) blink_ = true;
    else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) fg_ = p;
    else if (p >= 40 && p <= 47) bg_ = p;
    else ADD_FAILURE() << "unexpected SGR " << p;
  }

  int rows_, cols_;
  std::vector<Cell> cells_;
  int fg_ = 0, bg_ = 0;
  bool blink_ = false;
};

void PutCell(VideoMemory& v, int row, int col, uint8_t ch, uint8_t attr) {
  // Each cell takes two bytes, the character and then its attribute, so a row is 160 bytes. Row
  // 25, column 80 lands at 24 * 160 + 158 = 3998, with its attribute at 3999.
  size_t at = static_cast<size_t>((row - 1) * 160 + (col - 1) * 2);
  v.Bytes[at] = ch;
  v.Bytes[at + 1] = attr;
}

VideoMemory Blank() {
  VideoMemory v;
  platform::VideoReset(v);
  return v;
}

TEST(ConsoleDraw, AttributesBecomeSgrColours) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  // The low four bits are the foreground, the next three the background and the top bit blink. The
  // PC numbers blue 1 and red 4, while SGR has them the other way round: 0x1E is yellow (14) on
  // blue (1), hence 93 and 44. Each string begins with 0, so the result never depends on the
  // attribute before it.
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},   {0x01, "\x1b[0;34;40m"},   {0x04, "\x1b[0;31;40m"},
      {0x06, "\x1b[0;33;40m"},   {0x03, "\x1b[0;36;40m"},   {0x0C, "\x1b[0;91;40m"},
      {0x08, "\x1b[0;90;40m"},   {0x0F, "\x1b[0;97;40m"},   {0x1E, "\x1b[0;93;44m"},
      {0x64, "\x1b[0;31;43m"},   {0x8F, "\x1b[0;97;40;5m"}, {0xF0, "\x1b[0;30;47;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SgrForAttribute(c.attr), c.sgr) << int(c.attr);
}

TEST(ConsoleDraw, FirstFrameShowsEveryCellInCp437WithoutScrolling) {
  VideoMemory v = Blank();
  struct Glyph {
    uint8_t byte;
    const char* utf8;
  };
  // Bytes below 32 are pictures in video memory, not controls. Sent raw, 27 would start an escape
  // sequence and 13 would move the cursor; 0 is drawn as a space.
  const Glyph glyphs[] = {{0, " "},        {1, "\u263A"},    {13, "\u266A"},  {27, "\u2190"},
                          {31, "\u25BC"},  {'A', "A"},       {127, "\u2302"}, {0x80, "\u00C7"},
                          {0xB0, "\u2591"}, {0xC4, "\u2500"}, {0xDB, "\u2588"}, {0xFF, "\u00A0"}};
  int col = 1;
  for (const Glyph& g : glyphs) PutCell(v, 1, col++, g.byte, 0x07);
  PutCell(v, 3, 1, 0xC4, 0x0C);
  PutCell(v, 3, 2, 0xC4, 0x04);
  PutCell(v, 25, 80, 'Z', 0x9F);  // the last cell: a terminal would scroll after it
  v.CursorRow = 6;
  v.CursorCol = 1;

  TtyRenderer r;
  TermModel t;
  t.Feed(r.Frame(v, TerminalSize{}));
  // 25 * 80 cells: a first frame may not skip blanks, as nothing is known yet of what the terminal
  // shows.
  EXPECT_EQ(t.glyphsWritten, 2000);
  EXPECT_FALSE(t.scrolled);
  EXPECT_TRUE(t.autowrap) << "autowrap is given back after the frame";
  col = 1;
  for (const Glyph& g : glyphs) EXPECT_EQ(t.At(1, col++).glyph, g.utf8) << int(g.byte);
  EXPECT_EQ(t.At(3, 1).fg, 91);
  EXPECT_EQ(t.At(3, 2).fg, 31);
  EXPECT_EQ(t.At(25, 80).glyph, "Z");
  // 0x9F splits into blink, background 1 and foreground 15, giving 44 and 97. The neighbour
  // checked below must keep its black background.
  EXPECT_EQ(t.At(25, 80).fg, 97);
  EXPECT_EQ(t.At(25, 80).bg, 44);
  EXPECT_TRUE(t.At(25, 80).blink);
  EXPECT_EQ(t.At(25, 79).bg, 40);
  EXPECT_EQ(t.row, 6);
  EXPECT_EQ(t.col, 1);
  EXPECT_TRUE(t.cursorVisible);
}

TEST(ConsoleDraw, LaterFramesSendOnlyWhatChanged) {
  VideoMemory v = Blank();
  TtyRenderer r;
  TermModel t;
  t.Feed(r.Frame(v, TerminalSize{}));
  // The first frame counts as shown as soon as Frame has returned it; there is no acknowledgement,
  // so a caller that drops a string leaves the terminal behind.
  EXPECT_EQ(r.Frame(v, TerminalSize{}), "") << "nothing changed, nothing sent";

  PutCell(v, 10, 40, 'x', 0x07);  // a new character
  // The character is the same blank as before, so the comparison has to cover the attribute byte
  // too.
  PutCell(v, 25, 80, ' ', 0x70);  // a new colour only
  t.glyphsWritten = 0;
  t.Feed(r.Frame(v, TerminalSize{}));
  EXPECT_EQ(t.glyphsWritten, 2);
  EXPECT_EQ(t.At(10, 40).glyph, "x");
  EXPECT_EQ(t.At(25, 80).bg, 47);
  EXPECT_FALSE(t.scrolled);
  EXPECT_EQ(t.clears, 1);

  // Only the cursor moved: only the cursor is sent.
  v.CursorRow = 12;
  v.CursorCol = 7;
  // This string is compared but not fed, so the model's cursor is out of date until a later
  // position arrives.
  EXPECT_EQ(r.Frame(v, TerminalSize{}), "\x1b[12;7H");
  v.CursorVisible = false;
  t.Feed(r.Frame(v, TerminalSize{}));
  EXPECT_FALSE(t.cursorVisible);
  PutCell(v, 1, 1, 'q', 0x07);
  t.Feed(r.Frame(v, TerminalSize{}));
  EXPECT_FALSE(t.cursorVisible) << "a hidden cursor stays hidden while cells are drawn";

  // Handing the terminal back shows the cursor where the hardware cursor is.
  t.Feed(r.Leave());
  // The memory still says the cursor is hidden, yet Leave shows it. Leave is given no memory, so
  // the position 12;7 comes from what the renderer kept from earlier frames.
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_TRUE(t.autowrap);
  EXPECT_EQ(t.row, 12);
  EXPECT_EQ(t.col, 7);
}

TEST(ConsoleDraw, SmallerTerminalShowsWhatFitsAndAResizeRepaints) {
  VideoMemory v = Blank();
  for (int c = 1; c <= 80; ++c) PutCell(v, 19, c, static_cast<uint8_t>('a' + c % 26), 0x07);
  // This row would appear on the small terminal's row 20 if rows were copied straight across; the
  // status row must take its place.
  for (int c = 1; c <= 80; ++c) PutCell(v, 20, c, 'x', 0x07);
  for (int c = 1; c <= 6; ++c) PutCell(v, 25, c, static_cast<uint8_t>("Status"[c - 1]), 0x1F);
  v.CursorRow = 25;
  v.CursorCol = 80;
  TtyRenderer r;
  TermModel small(20, 60);  // the model fails on any position outside it
  small.Feed(r.Frame(v, TerminalSize{20, 60}));
  EXPECT_EQ(small.glyphsWritten, 20 * 60);
  EXPECT_FALSE(small.scrolled);
  EXPECT_EQ(small.Text(19).substr(0, 3), "bcd");
  // The last row the terminal has shows the status bar, row 25.
  EXPECT_EQ(small.Text(20).substr(0, 6), "Status");
  // The cursor at 25;80 lies outside 20 by 60: its row follows the status bar to 20 and its column
  // is held at 60.
  EXPECT_EQ(small.row, 20);
  EXPECT_EQ(small.col, 60);
  // A change on the status row reaches the terminal's last row.
  PutCell(v, 25, 1, 's', 0x1F);
  small.Feed(r.Frame(v, TerminalSize{20, 60}));
  EXPECT_EQ(small.Text(20).substr(0, 6), "status");

  // Grown to the full size: everything again, on a cleared screen.
  TermModel t;
  t.Feed(r.Frame(v, TerminalSize{25, 80}));
  EXPECT_EQ(t.glyphsWritten, 2000);
  EXPECT_EQ(t.clears, 1);
  // And after an invalidation (a shell, a resize signal) at the same size.
  t.glyphsWritten = 0;
  // Size and memory are unchanged here, so without this call the next frame would be empty.
  r.Invalidate();
  t.Feed(r.Frame(v, TerminalSize{25, 80}));
  EXPECT_EQ(t.glyphsWritten, 2000);
  EXPECT_FALSE(t.scrolled);
}

// The console on a pseudo-terminal, as it runs on the sysop's terminal.
class TtyConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    // Non-blocking, so a read in Output cannot hang the test when there is nothing to fetch.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave_, &found_);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // What the console wrote, once it stops writing.
  std::string Output() {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    // Output ends after 100 ms of silence, and what it returns is gone from the terminal, so tests
    // also call it just to discard earlier output.
    while (poll(&p, 1, 100) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  termios Mode() {
    termios t{};
    // The mode belongs to the terminal and not to a descriptor, so slave_ shows what the console
    // set through its duplicate, even from a child process.
    tcgetattr(slave_, &t);
    return t;
  }
  bool Raw() { return (Mode().c_lflag & (ICANON | ECHO | ISIG)) == 0 && (Mode().c_oflag & OPOST) == 0; }
  bool AsFound() {
    termios t = Mode();
    return t.c_lflag == found_.c_lflag && t.c_iflag == found_.c_iflag &&
           t.c_oflag == found_.c_oflag && t.c_cflag == found_.c_cflag;
  }

  int master_ = -1, slave_ = -1;
  termios found_{};
};

TEST_F(TtyConsoleTest, RawWhileRunningAndRestoredOnce) {
  {
    platform::TtyConsole console(dup(slave_));
    EXPECT_TRUE(Raw());
    EXPECT_EQ(console.PollFd() >= 0, true);
    VideoMemory v = Blank();
    PutCell(v, 2, 5, 'H', 0x0F);
    v.CursorRow = 4;
    console.Draw(v);
    TermModel t;
    t.Feed(Output());
    EXPECT_EQ(t.At(2, 5).glyph, "H");
    EXPECT_EQ(t.At(2, 5).fg, 97);
    EXPECT_FALSE(t.scrolled);

    console.Restore();
    EXPECT_TRUE(AsFound());
    t.Feed(Output());
    EXPECT_TRUE(t.cursorVisible);
    EXPECT_EQ(t.row, 4);
    console.Draw(v);  // after the end nothing more is drawn
    console.Restore();
    EXPECT_EQ(Output(), "");
  }
  EXPECT_TRUE(AsFound());
}

// Signals that nobody handles (a crash, SIGUSR1 or SIGALRM sent from
// outside) still end the door, but never with the terminal raw.
TEST_F(TtyConsoleTest, AFatalSignalStillRestoresTheTerminal) {
  for (int sig : {SIGUSR1, SIGALRM, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::TtyConsole console(dup(slave_));
      raise(sig);
      // Reached only if the signal did not end the child. _exit runs no destructors, so the
      // console's destructor cannot restore the mode in place of the signal handling.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the signal still ends the door";
    EXPECT_TRUE(AsFound());
    EXPECT_NE(Output().find("\x1b[?25h"), std::string::npos) << "the cursor is shown again";
  }
}

TEST_F(TtyConsoleTest, KeysTypedOnTheTerminal) {
  platform::TtyConsole console(dup(slave_));
  ASSERT_EQ(write(master_, "a\x1b[A\x1bx", 6), 6);
  usleep(20000);
  ASSERT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.ReadKey(), "a");
  // Extended keys come as a zero byte and a scan code. The length is given because a plain C
  // string would end at that zero.
  EXPECT_EQ(console.ReadKey(), std::string("\0H", 2));
  // Alt+X is still unread here, so AltHeld has to look at the key that is waiting, not at the last
  // one returned.
  EXPECT_TRUE(console.AltHeld());
  EXPECT_EQ(console.ReadKey(), std::string("\0\x2d", 2));
  EXPECT_FALSE(console.KeyWaiting()) << testing::PrintToString(console.ReadKey());
}

TEST_F(TtyConsoleTest, SuspendGivesTheFoundModeAndResumeRepaints) {
  platform::TtyConsole console(dup(slave_));
  VideoMemory v = Blank();
  console.Draw(v);
  Output();
  console.Suspend();
  EXPECT_TRUE(AsFound());
  Output();
  console.Draw(v);
  EXPECT_EQ(Output(), "") << "nothing is drawn over the shell";
  // The memory has not changed since the first Draw, so the 2000 glyphs show that Resume forgets
  // what was on the screen.
  console.Resume(v);
  EXPECT_TRUE(Raw());
  TermModel t;
  t.Feed(Output());
  EXPECT_EQ(t.glyphsWritten, 2000);
}

TEST_F(TtyConsoleTest, AResizedTerminalIsRepainted) {
  platform::TtyConsole console(dup(slave_));
  VideoMemory v = Blank();
  console.Draw(v);
  Output();
  winsize ws{20, 60, 0, 0};
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
  // Nothing tells the console about the new size, so Draw has to notice it by itself and repaint,
  // although the memory is the same.
  console.Draw(v);
  TermModel t(20, 60);
  t.Feed(Output());
  EXPECT_EQ(t.glyphsWritten, 20 * 60);
  EXPECT_FALSE(t.scrolled);
}

}  // namespace
