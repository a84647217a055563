// The harness itself, on small shell programs: each link carries bytes
// both ways, CP437 reaches the emulator as its glyphs, colours and exit
// statuses are read back.
#include "harness.h"

#include <gtest/gtest.h>

namespace {

using e2e::Link;
using e2e::Session;

e2e::Launch Shell(const e2e::DoorDir& dir, Link via, const std::string& script) {
  e2e::Launch l;
  l.Program = "/bin/sh";
  l.Args = {"-c", script};
  l.Dir = dir.Path();
  l.Stderr = dir.StderrPath();
  l.Via = via;
  return l;
}

TEST(Harness, EachLinkEchoesIntoTheEmulatorAndReportsTheExit) {
  e2e::DoorDir dir;
  // Row 2 from column 3: a bold green A, two CP437 line glyphs on blue, then a blinking red z at
  // column 6.
  const std::string bytes = "\x1B[2;3H\x1B[1;32mA\x1B[0;44m\xC4\xB3\x1B[5;31mz\x1B[0m   ";
  // head leaves after exactly this many bytes, so the script reaches its exit with the link still
  // open.
  const std::string echo = "head -c " + std::to_string(bytes.size());
  struct Case {
    Link via;
    std::string script;
  };
  // The socket is descriptor 3. The pty must be raw: the bytes hold no newline, so a line-buffered
  // terminal would never hand them to head.
  const Case cases[] = {
      {Link::Stdio, echo + "; exit 3"},
      {Link::Socket, echo + " <&3 >&3; exit 3"},
      {Link::Pty, "stty raw -echo; printf ready; " + echo + "; exit 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Session s(Shell(dir, c.via, c.script));
    if (c.via == Link::Pty) {
      ASSERT_TRUE(s.WaitRow(1, "ready"));  // raw before the bytes
    }
    s.Send(bytes);
    ASSERT_TRUE(s.WaitRow(2, "A─│z"));
    EXPECT_EQ(s.Row(2).substr(0, 2), "  ");
    e2e::Cell a = s.At(2, 3), rule = s.At(2, 4), z = s.At(2, 6);
    EXPECT_EQ(a.Fg, 2);
    EXPECT_TRUE(a.Bold);
    EXPECT_EQ(rule.Bg, 4);
    // The 0 in "0;44" ends the A's bold before the blue starts.
    EXPECT_FALSE(rule.Bold);
    EXPECT_EQ(z.Fg, 1);
    EXPECT_TRUE(z.Blink);
    EXPECT_EQ(s.WaitExit(), 3);
  }
}

TEST(Harness, TheBoardsEndOutlivesTheProgram) {
  e2e::DoorDir dir;
  Session gone(Shell(dir, Link::Socket, "printf bye >&3"));
  EXPECT_EQ(gone.WaitExit(), 0);
  EXPECT_TRUE(gone.ConnectionOpen());
  Session shut(Shell(dir, Link::Socket, "exec 3>&-; exit 0"));
  EXPECT_EQ(shut.WaitExit(), 0);
  EXPECT_TRUE(shut.ConnectionOpen()) << "closing its copy leaves the board's";
}

TEST(Harness, AProgramStillRunningIsKilled) {
  e2e::DoorDir dir;
  // Declared outside the block, since the Session's end at the brace is what must kill the sleep.
  pid_t pid;
  {
    Session s(Shell(dir, Link::Socket, "sleep 30"));
    pid = s.Pid();
    EXPECT_FALSE(s.WaitExit(50).has_value());
  }
  // Signal 0 only probes; an unreaped zombie would still answer 0, so the child must be reaped
  // too.
  EXPECT_NE(kill(pid, 0), 0);
}

TEST(Harness, TmuxPaneIsReadBackWithItsColours) {
  e2e::DoorDir dir;
  e2e::Tmux tmux;
  // The shell's printf decodes the doubled backslashes; read holds the pane open until Enter, so
  // the capture comes before exit 4.
  ASSERT_TRUE(tmux.Start(dir.Path(), "printf '\\033[3;5H\\033[1;32mhi\\033[0;44m \\033[0m'; read x; exit 4"));
  ASSERT_TRUE(tmux.WaitRow(3, "hi"));
  e2e::Screen s;
  tmux.Capture(s);
  // Four blanks, "hi" in columns 5 and 6, the blue blank in 7.
  EXPECT_EQ(s.Row(3).substr(0, 7), "    hi ");
  EXPECT_EQ(s.At(3, 5).Fg, 2);
  EXPECT_TRUE(s.At(3, 5).Bold);
  EXPECT_EQ(s.At(3, 7).Bg, 4);
  tmux.Keys("Enter");
  EXPECT_EQ(tmux.ExitStatus(), 4);
  EXPECT_EQ(tmux.ModeBefore(), tmux.ModeAfter());
}

}  // namespace
