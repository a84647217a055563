// The start-up error screens on the sysop's console: the real program run
// in an 80 x 25 tmux pane, the pane read back through libvterm.
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// ANSI palette indexes that libvterm reports for the PC colours the
// screens use.
constexpr int Grey = 7, White = 15, LightRed = 9, Red = 1, Yellow = 11, Black = 0;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Cell {
  std::string glyph;
  int fg = -1, bg = -1;  // palette index, -1 for the terminal's default
};

// The pane as an 80 x 25 grid of cells.
class Screen {
 public:
  explicit Screen(const std::string& capture) {
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    std::string lines;
    for (char c : capture) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The last line ends without a line end, which would scroll.
    while (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0) lines.resize(lines.size() - 2);
    vterm_input_write(vt, lines.data(), lines.size());
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        Cell& out = cells_[r][c];
        out.glyph = Utf8(cell.chars[0]);
        out.fg = VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? cell.fg.indexed.idx : -1;
        out.bg = VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? cell.bg.indexed.idx : -1;
      }
    }
    vterm_free(vt);
  }

  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  std::string Text(int row) const {
    std::string t;
    for (int c = 1; c <= 80; ++c) t += At(row, c).glyph;
    return t;
  }

 private:
  static std::string Utf8(uint32_t c) {
    if (c == 0) return " ";
    std::string s;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
  }
  Cell cells_[25][80];
};

// A private tmux server with one 80 x 25 pane and no status line.
class TmuxPane : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_FAIL() << "tmux is not installed";
    dir_ = fs::temp_directory_path() / ("scrawlx-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\nset -g default-terminal screen\n";
    NewServer();
  }
  void TearDown() override {
    Tmux("kill-server >/dev/null 2>&1");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Each run gets a server of its own, its socket in the test's directory
  // (removed with it): one that is still shutting down must not meet the
  // next.
  void NewServer() {
    static int serial = 0;
    socket_ = Quote((dir_ / ("tmux-" + std::to_string(++serial))).string());
  }

  int Tmux(const std::string& args) {
    return std::system(("tmux -S " + socket_ + " -f " + Quote((dir_ / "tmux.conf").string()) + " " + args).c_str());
  }
  std::string TmuxOut(const std::string& args) {
    std::string cmd = "tmux -S " + socket_ + " " + args;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // Runs the door with `args` in the pane, from the test's directory, and
  // waits (at most 15 s) for it to end. The terminal's mode is recorded
  // before and after; the pane then stays as the door left it.
  bool RunDoor(const std::string& args) {
    std::string d = Quote(dir_.string());
    std::string script = "cd " + d + " && stty -g > before && " + std::string(SCRAWLX_BINARY) + " " + args +
                         " 2> stderr; echo $? > status.tmp; stty -g > after; mv status.tmp status; sleep 60";
    if (Tmux("new-session -d -x 80 -y 25 " + Quote("sh -c " + Quote(script))) != 0) {
      ADD_FAILURE() << "tmux did not start";
      return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!fs::exists(dir_ / "status") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (fs::exists(dir_ / "status")) return true;
    ADD_FAILURE() << "the door did not end";
    return false;
  }

  // Ends the pane of the last run, for another in the same test.
  void NextRun() {
    Tmux("kill-server >/dev/null 2>&1");
    NewServer();
    for (const char* f : {"status", "before", "after", "stderr"}) fs::remove(dir_ / f);
  }

  int Status() { return std::atoi(ReadAll(dir_ / "status").c_str()); }
  // The pane once tmux has taken in all the door wrote: two reads alike.
  Screen Capture() {
    std::string last = TmuxOut("capture-pane -p -e -N");
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      std::string now = TmuxOut("capture-pane -p -e -N");
      if (now == last) break;
      last = now;
    }
    return Screen(last);
  }
  std::string Cursor() { return TmuxOut("display -p '#{cursor_y},#{cursor_x} #{pane_width}x#{pane_height}'"); }

  void ExpectModeRestored() {
    std::string before = ReadAll(dir_ / "before"), after = ReadAll(dir_ / "after");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after) << "the terminal's mode was not restored";
  }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

  std::string socket_;
  fs::path dir_;
};

std::string Rule() {
  std::string s = " ";
  for (int i = 0; i < 78; ++i) s += "\u2500";
  return s + " ";
}

// Rows 2 and 3 of every start-up screen: the message in bright white
// ending in column 79 and the rule in light red and red on black.
void ExpectMessageAndRule(const Screen& s, const std::string& message) {
  int start = 80 - static_cast<int>(message.size());
  EXPECT_EQ(s.Text(2), std::string(static_cast<size_t>(start - 1), ' ') + message + " ");
  for (int c = start; c <= 79; ++c) {
    if (s.At(2, c).glyph == " ") continue;
    EXPECT_EQ(s.At(2, c).fg, White) << "row 2, column " << c;
    EXPECT_EQ(s.At(2, c).bg, Black) << "row 2, column " << c;
  }
  EXPECT_EQ(s.Text(3), Rule());
  const int lengths[] = {3, 12, 2, 11, 12, 6, 4, 7, 2, 6, 4, 4, 4, 3};
  int col = 1;
  for (int seg = 0; seg < 14; ++seg) {
    for (int i = 0; i < lengths[seg]; ++i, ++col) {
      EXPECT_EQ(s.At(3, col).fg, seg % 2 == 0 ? LightRed : Red) << "row 3, column " << col;
      EXPECT_EQ(s.At(3, col).bg, Black) << "row 3, column " << col;
    }
  }
  EXPECT_EQ(col, 81);
  EXPECT_EQ(s.Text(1), std::string(80, ' '));
}

void ExpectBlankFrom(const Screen& s, int firstRow) {
  for (int r = firstRow; r <= 25; ++r) EXPECT_EQ(s.Text(r), std::string(80, ' ')) << "row " << r;
}

// The three screens that differ only by their message; each leaves the
// cursor on row 6.
TEST_F(TmuxPane, MessageScreens) {
  struct Case {
    const char* args;
    const char* config;  // written to two.cfg when not null
    const char* message;
  };
  const Case cases[] = {
      {"", nullptr, " No Config File Specified!  Example: scrawlx scrawlx.cfg (/L)"},
      {"missing.cfg", nullptr, "missing.cfg Not Found!"},
      {"two.cfg", "/bbs/node1/door.sys\r\nline two\r\n", "Configuration Error!  two.cfg Needs 3 Lines, See scrawlx(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.config) Write("two.cfg", c.config);
    ASSERT_TRUE(RunDoor(c.args));
    EXPECT_EQ(Status(), 1);
    Screen s = Capture();
    ExpectMessageAndRule(s, c.message);
    ExpectBlankFrom(s, 4);
    EXPECT_EQ(Cursor(), "5,0 80x25\n");
    EXPECT_EQ(ReadAll(dir_ / "stderr"), "") << "with a console nothing goes to standard error";
    ExpectModeRestored();
    NextRun();
  }
}

TEST_F(TmuxPane, DropFileMissing) {
  Write("wall.cfg", "node1/door.sys\r\nunused\r\nThe Sysop\r\n");
  ASSERT_TRUE(RunDoor("wall.cfg"));
  EXPECT_EQ(Status(), 1);
  Screen s = Capture();
  ExpectMessageAndRule(s, "node1/door.sys Not Found!");
  const std::string help = " This door supports DOOR.SYS, DORINFOx.DEF and DOOR32.SYS -- Check your setup!  ";
  EXPECT_EQ(s.Text(4), help);
  struct Span {
    int from, to, fg;
  };
  const Span spans[] = {{1, 20, Grey},   {21, 28, Yellow}, {29, 30, Grey},
                        {31, 42, Yellow}, {43, 47, Grey},   {48, 57, Yellow}, {58, 79, Grey}};
  for (const Span& sp : spans) {
    for (int c = sp.from; c <= sp.to; ++c) {
      if (s.At(4, c).glyph == " ") continue;
      EXPECT_EQ(s.At(4, c).fg, sp.fg) << "row 4, column " << c;
    }
  }
  ExpectBlankFrom(s, 5);
  // The help text's line end and the empty line leave the cursor on row 6.
  EXPECT_EQ(Cursor(), "5,0 80x25\n");
  ExpectModeRestored();
}

TEST_F(TmuxPane, RedirectedStandardStreamsRunHeadless) {
  // As a board starts the door: the terminal it runs on is not the door's.
  ASSERT_TRUE(RunDoor("< /dev/null > stdout"));
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(ReadAll(dir_ / "stderr"), "scrawlx: No Config File Specified!  Example: scrawlx scrawlx.cfg (/L)\n");
  EXPECT_EQ(ReadAll(dir_ / "stdout"), "");
  ExpectBlankFrom(Capture(), 1);
  ExpectModeRestored();
}

}  // namespace
