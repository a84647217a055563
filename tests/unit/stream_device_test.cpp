/*
 * Checks the serial device stream on real terminals, first on a pseudo-terminal whose master plays
 * the modem, then on two joined by socat. Bytes written at the far end are received through the
 * kit, and bytes the kit sends and flushes are read back there. The first fixture keeps its own
 * descriptor on the slave, takes a snapshot of the mode before the door opens it and compares with
 * that after a close or the end hook. Both fixtures tidy up in TearDown, also when a test has
 * already closed its end or stopped socat.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/stream_device.h"
#include "unit/stream_test_helpers.h"

namespace {

using streamtest::OpenKit;
using streamtest::ReadFor;
using streamtest::Receive;
using streamtest::WriteAll;

// A serial line on a pseudo-terminal: the door opens the slave by its path,
// the test is the modem on the master.
struct DeviceCall : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    path = ttyname(slave);
    termios t{};
    tcgetattr(slave, &t);
    cfsetspeed(&t, B2400);  // the speed the board left
    tcsetattr(slave, TCSANOW, &t);
    // Read back from the terminal instead of copied from t, so it holds the settings that really
    // took effect.
    tcgetattr(slave, &before);
  }
  void TearDown() override {
    kit.Attach(nullptr);
    // The test that hangs up closes the master itself and leaves -1, so it is not closed twice.
    if (master >= 0) close(master);
    close(slave);
  }
  // The mode belongs to the terminal and not to a descriptor, so this one shows what the stream
  // set, even after the stream has closed.
  termios Now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }

  int master = -1, slave = -1;
  std::string path;
  termios before{};
  platform::SerialKit kit;
};

TEST_F(DeviceCall, RawEightNOneAtTheSpeedFoundAndRestoredOnClose) {
  auto stream = platform::DeviceStream::Open(path);
  ASSERT_NE(stream, nullptr);
  OpenKit(kit, std::move(stream), 2);
  termios t = Now();
  EXPECT_EQ(cfgetospeed(&t), B2400);
  // Under this mask CS8 alone means eight data bits, no parity and one stop bit.
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);

  // Flow 2 leaves XON/XOFF off and ISIG is off, so 0x11 and 0x03 arrive as data. CR LF arrives as
  // a single CR.
  WriteAll(master, "\x11\x03ok\r\n\r\0");
  EXPECT_EQ(Receive(kit, 5), std::string("\x11\x03ok\r\r", 6));
  kit.SerialSend("\xFF\r\n");
  kit.SerialFlush();
  EXPECT_EQ(ReadFor(master), "\xFF\r\n");

  kit.SerialClose();
  t = Now();
  EXPECT_EQ(t.c_lflag, before.c_lflag);
  EXPECT_EQ(t.c_iflag, before.c_iflag);
  EXPECT_EQ(t.c_cflag, before.c_cflag);
}

TEST_F(DeviceCall, FlowControlAsAsked) {
  struct {
    int Flow;
    // The flow number is two bits, 1 for XON/XOFF and 2 for RTS/CTS, so 3 asks for both.
    bool RtsCts, XonXoff;
  } const cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Flow);
    platform::SerialKit k;
    OpenKit(k, platform::DeviceStream::Open(path), c.Flow);
    termios t = Now();
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.RtsCts);
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.XonXoff);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.XonXoff);
    k.SerialClose();
  }
}

TEST_F(DeviceCall, ADeviceThatHangsUpIsCarrierLossWithoutModemLines) {
  auto stream = platform::DeviceStream::Open(path);
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(stream->HasModemLines());  // a pseudo-terminal has none
  OpenKit(kit, std::move(stream));
  EXPECT_EQ(kit.SerialCarrierLost(), 0);
  close(master);
  master = -1;
  // With no carrier line to ask, the loss has to show on the device itself.
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit));
  // poll() skips a negative descriptor, so a wait does not wake again and again on the dead line.
  EXPECT_EQ(kit.PollFd(), -1);
  kit.SerialSend("gone");
  kit.SerialFlush();  // returns at once
}

TEST_F(DeviceCall, TheEndHookRestoresTheMode) {
  auto stream = platform::DeviceStream::Open(path);
  // The hook is taken first because the move below leaves this pointer empty.
  auto hook = stream->EndHook();
  OpenKit(kit, std::move(stream));
  // Without this the last check would also hold if the mode had never changed.
  ASSERT_EQ(Now().c_lflag & ICANON, 0u);
  hook();
  EXPECT_EQ(Now().c_lflag, before.c_lflag);
}

TEST(DeviceStream, OnlyATerminalDeviceOpens) {
  EXPECT_EQ(platform::DeviceStream::Open("/nonexistent/ttyS0"), nullptr);
  // /dev/null does open, but it is not a terminal.
  EXPECT_EQ(platform::DeviceStream::Open("/dev/null"), nullptr);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_EQ(platform::DeviceStream::Inherit(p[0]), nullptr);
  close(p[0]);
  close(p[1]);
}

// A null-modem cable between two pseudo-terminals made by socat: the door
// on one end through the serial kit, the caller on the other.
class SocatLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown runs after a skip too; pid is then still -1 and dir empty, so it finds nothing to
    // do.
    if (std::system("command -v socat >/dev/null 2>&1") != 0) GTEST_SKIP() << "no socat";
    dir = std::filesystem::temp_directory_path() /
          ("socat-line-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    door = (dir / "door").string();
    caller = (dir / "caller").string();
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string a = "pty,raw,echo=0,link=" + door;
      std::string b = "pty,raw,echo=0,link=" + caller;
      execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
      // Reached when exec fails. _exit keeps the forked copy from running the test program's exit
      // handlers.
      _exit(127);
    }
    // socat makes the two links in its own time, so this waits up to 200 times 10 ms, two seconds.
    for (int i = 0; i < 200 && !(std::filesystem::exists(door) &&
                                 std::filesystem::exists(caller));
         ++i)
      usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(door) && std::filesystem::exists(caller));
  }
  void TearDown() override {
    StopSocat();
    std::filesystem::remove_all(dir);
  }
  // socat does not always end on SIGTERM (seen with no controlling
  // terminal), so it gets two seconds and then SIGKILL.
  void StopSocat() {
    // A test may have stopped socat before TearDown does. The check also matters because kill with
    // -1 would signal every process it may reach.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(10000);
    // 0 means still running. If the loop has already reaped the child this gives -1, and no
    // SIGKILL goes to a number that may be in use again.
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }

  std::filesystem::path dir;
  std::string door, caller;
  pid_t pid = -1;
};

TEST_F(SocatLine, ASerialCallSendsAndReceives) {
  platform::SerialKit kit;
  OpenKit(kit, platform::DeviceStream::Open(door));
  ASSERT_TRUE(kit.HasStream());
  // O_NOCTTY keeps the line from becoming the test's controlling terminal.
  int far = open(caller.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(far, 0);

  kit.SerialSend("\x1B[2JWelcome\r\n\xC4\xC4");
  kit.SerialFlush();
  std::string got;
  // The 15 bytes may come in several pieces, so reads are joined until all are there, 20 at most.
  for (int i = 0; i < 20 && got.size() < 15; ++i) got += ReadFor(far, 50);
  EXPECT_EQ(got, "\x1B[2JWelcome\r\n\xC4\xC4");

  WriteAll(far, "yah\r\n");
  // Five bytes are typed and four arrive, since CR LF is one Enter.
  EXPECT_EQ(Receive(kit, 4, 2000), "yah\r");

  close(far);
  StopSocat();  // the line goes away
  EXPECT_TRUE(streamtest::CarrierLostWithin(kit, 2000));
}

}  // namespace
