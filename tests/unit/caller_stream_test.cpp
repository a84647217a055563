/*
 * Checks which stream DoorSelectStream attaches to the serial layer for a given mix of switches,
 * drop-file fields and port, and what error text it gives when it can attach none. A table feeds
 * one parameterized test: each row is turned into real descriptors, the selection runs, byte 255
 * is sent, and the far end of the expected descriptor is read to see what arrived. Further tests
 * cover a device path and TCP connections to a listener on loopback. The fixture opens a fresh
 * socket pair, standard-I/O pair and pseudo-terminal for each test, and detaches the stream before
 * closing them.
 */
#include "doorkit/call/caller_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <vector>

#include "doorkit/call/caller_stream_internal.h"
#include "fakes/fake_platform.h"
#include "platform/stream_connect.h"
#include "unit/stream_test_helpers.h"

namespace {

using doorkit::DoorSwitches;
using doorkit::DropFileStream;
using streamtest::ReadFor;

// The descriptors a case may name: the door's end of a socket, a terminal
// device, a descriptor that is not open, or -1.
enum class Handle { None, Socket, Terminal, Closed };
// What the caller then hears when the door sends byte 255.
enum class Reaches { Nothing, Socket, SocketTelnet, Terminal, Stdio };

// The defaults describe a start with no switch and no drop file, so a row names just what differs.
// Designated initializers must follow the order of declaration, so moving a field here breaks the
// rows that use it.
struct Case {
  const char* Name;
  Handle SocketSwitch = Handle::None;  // --socket=
  bool Stdio = false;
  bool Telnet = false;
  bool Door32 = false;
  int CommType = 0;
  Handle Door32Handle = Handle::None;
  int Port = 0;
  Reaches Want = Reaches::Nothing;
  const char* Error = "";  // %d stands for the named descriptor
};

// gtest names a failing case by this, not by a dump of its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

// The rows fix the order of precedence: a socket switch wins over what the drop file says, and
// --stdio rescues a telnet drop file whose handle is -1. A serial port is named one lower than its
// number, so port 200 asks for /dev/ttyS199; that row relies on the machine having no such usable
// device.
const Case Cases[] = {
    {.Name = "NoSwitchPortZeroIsLocal", .Port = 0},
    {.Name = "SocketSwitch", .SocketSwitch = Handle::Socket, .Want = Reaches::Socket},
    {.Name = "SocketSwitchIsRemoteAtPortZero", .SocketSwitch = Handle::Socket, .Port = 0,
     .Want = Reaches::Socket},
    {.Name = "SocketSwitchWithTelnet", .SocketSwitch = Handle::Socket, .Telnet = true,
     .Want = Reaches::SocketTelnet},
    {.Name = "SocketSwitchNotOpen", .SocketSwitch = Handle::Closed, .Error = "Socket %d Not Open!"},
    {.Name = "StdioSwitch", .Stdio = true, .Port = 1, .Want = Reaches::Stdio},
    {.Name = "Door32LocalIsLocal", .Door32 = true, .CommType = 0, .Port = 1},
    {.Name = "Door32LocalWithSocketSwitchIsRemote", .SocketSwitch = Handle::Socket, .Door32 = true,
     .CommType = 0, .Want = Reaches::Socket},
    {.Name = "Door32SerialHandle", .Door32 = true, .CommType = 1, .Door32Handle = Handle::Terminal,
     .Port = 1, .Want = Reaches::Terminal},
    {.Name = "Door32SerialHandleNotATerminal", .Door32 = true, .CommType = 1,
     .Door32Handle = Handle::Socket, .Port = 1,
     .Error = "Serial Handle %d Not Open! Give --device=PATH"},
    {.Name = "Door32SerialLosesToSocketSwitch", .SocketSwitch = Handle::Socket, .Door32 = true,
     .CommType = 1, .Door32Handle = Handle::Terminal, .Port = 1, .Want = Reaches::Socket},
    {.Name = "Door32TelnetHandleSpeaksTelnet", .Door32 = true, .CommType = 2,
     .Door32Handle = Handle::Socket, .Port = 1, .Want = Reaches::SocketTelnet},
    {.Name = "Door32TelnetHandleNotOpen", .Door32 = true, .CommType = 2, .Door32Handle = Handle::None,
     .Port = 1, .Error = "Socket -1 Not Open! Give --stdio or --connect=HOST:PORT"},
    {.Name = "Door32TelnetMinusOneBesideStdio", .Stdio = true, .Door32 = true, .CommType = 2,
     .Door32Handle = Handle::None, .Port = 1, .Want = Reaches::Stdio},
    {.Name = "Door32TelnetBesideSocketNoTelnet", .SocketSwitch = Handle::Socket,
     .Door32 = true, .CommType = 2, .Door32Handle = Handle::Closed, .Port = 1,
     .Want = Reaches::Socket},
    {.Name = "ComPortWithoutADevice", .Port = 200, .Error = "/dev/ttyS199 Not Available!"},
};

// Standard input and output moved onto a socket for one case.
class StdioOnSocket {
 public:
  // The originals are duplicated before dup2 overwrites them; dup gives -1 for a descriptor that
  // was closed. The caller still owns fd, since only copies of it land on 0 and 1.
  explicit StdioOnSocket(int fd) : in_(dup(0)), out_(dup(1)) {
    dup2(fd, 0);
    dup2(fd, 1);
  }
  ~StdioOnSocket() {
    RestoreOne(in_, 0);
    RestoreOne(out_, 1);
  }

 private:
  // A saved value of -1 means there was nothing open to put back, so closing fd returns it to that
  // state and drops the copy of the socket.
  static void RestoreOne(int saved, int fd) {
    if (saved >= 0) {
      dup2(saved, fd);
      close(saved);
    } else {
      close(fd);
    }
  }
  int in_, out_;
};

// Standard descriptors that CI leaves closed hold /dev/null meanwhile, so
// that no descriptor of a case lands on them.
class StandardFdsTaken {
 public:
  StandardFdsTaken() {
    // Going upward matters: open returns the lowest free number, so with 0 and 2 closed the first
    // open lands on 0 and the second on 2. The dup2 branch covers an open that lands elsewhere.
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) >= 0) continue;
      int null = open("/dev/null", O_RDWR);
      if (null != fd) {
        dup2(null, fd);
        close(null);
      }
      filled_.push_back(fd);
    }
  }
  // Closes just the numbers filled here, so the process is left as it was found.
  ~StandardFdsTaken() {
    for (int fd : filled_) close(fd);
  }

 private:
  std::vector<int> filled_;
};

// The TEST_F cases below share this fixture without a parameter, so they must not call GetParam.
class SelectStream : public ::testing::TestWithParam<Case> {
 protected:
  // Declared first so that it is built before the fake platform and before SetUp opens anything,
  // and destroyed last. Moved lower, it could let an earlier member's descriptor take 0, 1 or 2.
  StandardFdsTaken standard;
  void SetUp() override {
    // Starting without a stream lets HasStream tell afterwards whether the selection attached one.
    fake.serial.Attach(nullptr);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sock), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stdio), 0);
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // Far above what the case opens meanwhile, so nothing reuses it.
    closed = 900;
    ASSERT_LT(fcntl(closed, F_GETFD), 0);
  }
  void TearDown() override {
    // The stream goes first, so none is left holding a descriptor that the loop below has closed.
    fake.serial.Attach(nullptr);
    for (int fd : {sock[0], sock[1], stdio[0], stdio[1], master, slave}) close(fd);
  }
  // None becomes -1, the value a drop file without a usable handle carries. The return after the
  // switch serves only a value outside the enumerators.
  int Fd(Handle h) const {
    switch (h) {
      case Handle::Socket: return sock[0];
      case Handle::Terminal: return slave;
      case Handle::Closed: return closed;
      case Handle::None: return -1;
    }
    return -1;
  }

  fakes::FakePlatform fake;
  doorkit::Door door{fake.Os()};
  int sock[2] = {-1, -1}, stdio[2] = {-1, -1};
  // The door is given the slave side; what it writes there is read back from the master.
  int master = -1, slave = -1, closed = -1;
};

TEST_P(SelectStream, OpensTheNamedStream) {
  const Case& c = GetParam();
  DoorSwitches sw;
  sw.Socket = c.SocketSwitch == Handle::None ? -1 : Fd(c.SocketSwitch);
  sw.Stdio = c.Stdio;
  sw.Telnet = c.Telnet;
  DropFileStream drop;
  drop.Door32 = c.Door32;
  drop.CommType = c.CommType;
  drop.Handle = Fd(c.Door32Handle);

  std::string error;
  std::string heard;
  {
    // Selection and sending both happen while 0 and 1 are the socket. The block ends before the
    // first expectation, so gtest's failure text goes to the real standard output and not into the
    // socket.
    StdioOnSocket redirect(stdio[0]);
    error = doorkit::DoorSelectStream(door, sw, drop, c.Port);
    if (fake.serial.HasStream()) {
      int irq = 0;
      fake.serial.SerialOpen(1, irq, 8, 0, 0, 0, 0, 0);
      // Byte 255 is telnet's IAC, which a telnet stream has to double and a raw stream passes
      // unchanged, so one byte tells the two apart.
      fake.serial.SerialSend("\xFF");
      fake.serial.SerialClose();
    }
  }
  switch (c.Want) {
    case Reaches::Socket: heard = ReadFor(sock[1]); break;
    case Reaches::SocketTelnet: heard = ReadFor(sock[1]); break;
    case Reaches::Terminal: heard = ReadFor(master); break;
    case Reaches::Stdio: heard = ReadFor(stdio[1]); break;
    case Reaches::Nothing: break;
  }

  std::string wantError = c.Error;
  // Descriptor numbers are known only at run time, so the two characters "%d" are replaced here:
  // for SocketSwitchNotOpen the text becomes "Socket 900 Not Open!". A socket switch is the named
  // one even when the drop file has a handle too.
  if (auto at = wantError.find("%d"); at != std::string::npos) {
    int named = c.SocketSwitch != Handle::None ? Fd(c.SocketSwitch) : Fd(c.Door32Handle);
    wantError.replace(at, 2, std::to_string(named));
  }
  EXPECT_EQ(error, wantError);
  EXPECT_LE(error.size(), 79u);
  EXPECT_EQ(fake.serial.HasStream(), c.Want != Reaches::Nothing);
  // Further telnet offers may lie between the first three bytes and the last two, so just the two
  // ends are compared.
  if (c.Want == Reaches::SocketTelnet) {
    // The offers first (IAC WILL ECHO), then the byte doubled.
    EXPECT_EQ(heard.substr(0, 3), "\xFF\xFB\x01");
    EXPECT_EQ(heard.substr(heard.size() - 2), "\xFF\xFF");
  } else if (c.Want != Reaches::Nothing) {
    EXPECT_EQ(heard, "\xFF");
  }
}

// The row's Name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SelectStream, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SelectStream, DeviceSwitchOpensThePathAndNamesItWhenItCannot) {
  DoorSwitches sw;
  sw.Device = ttyname(slave);
  EXPECT_EQ(doorkit::DoorSelectStream(door, sw, {}, 0), "");
  ASSERT_TRUE(fake.serial.HasStream());

  fake.serial.Attach(nullptr);
  // The path is 13 + 100 + 8 = 121 characters, far over the 79 allowed, so the message must
  // shorten it and still keep its end, the part that tells which device was meant.
  sw.Device = "/nonexistent/" + std::string(100, 'd') + "/ttyUSB0";
  std::string error = doorkit::DoorSelectStream(door, sw, {}, 1);
  EXPECT_LE(error.size(), 79u);
  std::string tail = "/ttyUSB0 Not Available!";
  EXPECT_EQ(error.substr(error.size() - tail.size()), tail);
  EXPECT_FALSE(fake.serial.HasStream());
}

// A listening socket on the loopback address and its port.
struct Listener {
  // The port is left at 0 in bind, so the kernel picks a free one, and getsockname reads it back.
  // With listen called, a connection completes before accept, which lets one thread play both
  // sides.
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 1);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  int port = 0;
};

TEST_F(SelectStream, ConnectReachesTheWaitingBoardWithoutNagle) {
  Listener board;
  auto stream = platform::ConnectTcp("127.0.0.1", board.port);
  ASSERT_NE(stream, nullptr);
  int on = 0;
  socklen_t len = sizeof on;
  getsockopt(stream->PollFd(), IPPROTO_TCP, TCP_NODELAY, &on, &len);
  EXPECT_NE(on, 0);
  stream.reset();
  // The first connection still waits in the queue. Unless it is accepted and dropped here, the
  // accept further down would return it in place of the door's own connection.
  close(accept(board.fd, nullptr, nullptr));

  DoorSwitches sw;
  sw.Connect = true;
  sw.ConnectHost = "127.0.0.1";
  sw.ConnectPort = board.port;
  EXPECT_EQ(doorkit::DoorSelectStream(door, sw, {}, 0), "");
  int caller = accept(board.fd, nullptr, nullptr);
  ASSERT_GE(caller, 0);
  int irq = 0;
  fake.serial.SerialOpen(1, irq, 8, 0, 0, 0, 0, 0);
  fake.serial.SerialSend("hi");
  fake.serial.SerialFlush();
  EXPECT_EQ(ReadFor(caller), "hi");
  close(caller);
}

TEST_F(SelectStream, ARefusedConnectIsAStartUpErrorNamingTheAddress) {
  int port;
  {
    // The listener closes at the end of this block, leaving a port number that was just valid and
    // on which nothing listens, so connecting to it is refused.
    Listener gone;
    port = gone.port;
  }
  DoorSwitches sw;
  sw.Connect = true;
  sw.ConnectHost = "127.0.0.1";
  sw.ConnectPort = port;
  EXPECT_EQ(doorkit::DoorSelectStream(door, sw, {}, 1),
            "Cannot Connect to 127.0.0.1:" + std::to_string(port) + "!");
  EXPECT_FALSE(fake.serial.HasStream());
}

}  // namespace
