// Drives the whole wall door, from start-up to its end, over the fakes of
// the platform layer: the fuzzer's bytes are the caller's name and time,
// then the caller's keys, pauses, clock jumps, hang-ups and stop signals.
// It checks that the door ends within a bounded number of ticks and soon
// after the caller's time is up, leaves a wall of exactly 17 CR LF lines
// without a byte below 32 or 127, and stores a line whose Enter reached an
// open post field in the moment the caller hung up.
//
// Input: a header (flags: bits 0-1 the wall at the start (none, the door's
// own, or hand-edited with CR-only ends and an overlong line), bits 2-3 the
// graphics level, bit 4 a grant of millions of minutes, bit 5 a caller who
// speaks telnet (the keys pass the telnet decoder); a byte of minutes;
// a name length and the name's bytes), then steps, each an opcode byte:
//   0-3  the next byte is a key          4  a run: a length, then the keys
//   5    a pause of 4 x the next byte ticks
//   6    a jump of the clock by 256 x the next byte ticks
//   7    the next byte b: below 128, even: the caller hangs up; odd: a stop
//        signal; from 128 on, a generated step of kind b & 3, shaped by
//        b's bits 2-4 (each kind's function below says how):
//          0 a telnet flood: a count byte and an option byte follow
//          1 a subnegotiation, long, ended or not: a length byte, an option
//            byte and a filler byte follow
//          2 ESC [ and parameter bytes trickled across pauses and clock
//            jumps: a count byte and a gap byte follow
//          3 a complete line and at once a hang-up: a label byte follows
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/admission.h"
#include "app/app.h"
#include "app/command_line.h"
#include "app/main_line.h"
#include "app/post_text.h"
#include "app/wall_file.h"
#include "app/wall_screen.h"
#include "doorkit/call/call_parts_internal.h"
#include "doorkit/door.h"
#include "doorkit/call/open_close.h"
#include "fakes/fake_platform.h"
#include "platform/telnet_stream.h"

namespace {

// Ticks a door may take after the last step: the inactivity limit (360 s),
// its hang-up and the pauses around it, with room to spare.
constexpr int64_t EndWithinTicks = 8000;
// Ticks a door may take once the time limit has passed: its notice and
// the wait of one key's sequence, with room to spare.
constexpr int64_t TimeLimitTicks = 400;

void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

struct Bytes {
  const uint8_t* at;
  size_t left;
  bool Empty() const { return left == 0; }
  uint8_t Next() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
};

void WriteFile(const char* name, const std::string& text) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return {};
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool Exists(const char* name) { return access(name, F_OK) == 0; }

std::string HandEditedWall() {
  std::string wall = std::string(400, 'w') + "\r";
  for (int i = 2; i <= 12; ++i) wall += "line " + std::to_string(i) + "\r";
  return wall;
}

void StartWall(int kind) {
  unlink("SCRAWLX.DAT");
  if (kind == 1) {
    std::string wall;
    for (const std::string& line : scrawlx::PlaceholderWall()) wall += line + "\r\n";
    WriteFile("SCRAWLX.DAT", wall);
  } else if (kind >= 2) {
    WriteFile("SCRAWLX.DAT", HandEditedWall());
  }
}

void WriteDropFile(std::string_view name, int graphics, const std::string& minutes) {
  WriteFile("DORINFO1.DEF", "FUZZ BOARD\r\nFUZZ\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n 0\r\n" + std::string(name) +
                                "\r\nDOE\r\nFUZZVILLE\r\n" + std::to_string(graphics) + "\r\n100\r\n" + minutes +
                                "\r\n");
}

// 17 lines, each ended by CR LF, none holding a control byte.
void CheckWall(const std::string& wall) {
  int lines = 0;
  for (size_t i = 0; i < wall.size(); ++i) {
    auto b = static_cast<uint8_t>(wall[i]);
    if (b == '\r' && i + 1 < wall.size() && wall[i + 1] == '\n') {
      ++lines;
      ++i;
    } else if (b < 32 || b == 127) {
      Fail("a control byte in the wall");
    }
  }
  if (lines != 17) Fail("the wall does not hold 17 lines");
  if (wall.size() < 2 || wall.substr(wall.size() - 2) != "\r\n") Fail("the wall's last line has no end");
}

constexpr uint8_t Iac = 255, Sb = 250, Se = 240, Esc = 27;
constexpr uint8_t Verbs[4] = {253, 251, 254, 252};  // DO, WILL, DONT, WONT

std::string Byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }

// The caller's side of the run: each step schedules what the caller does
// at tick `at` of the script; `jumped` sums the clock's jumps.
struct Script {
  fakes::FakePlatform& fake;
  const scrawlx::App* app;
  const doorkit::Door* door;
  int32_t startTicks;  // the tick count the run starts at
  bool telnet;  // the caller's bytes pass the telnet decoder
  int64_t at = 0, jumped = 0;
  int64_t lastKeys = -1, lastJump = -1;  // the ticks of the last keys and the last jump
  int64_t jumpedPastLimit = 0;  // ticks of the jumps that carried the clock past the time limit, or on
  int owed = 0;  // the post count a line owed before the hang-up makes, 0 for none

  void Type(std::string keys) {
    fakes::FakePlatform* f = &fake;
    lastKeys = at;
    fake.system.After(at++, [f, keys] { f->caller->Type(keys); });
  }
  // Later steps that the jump makes due run within it, their jumps too.
  void Jump(int64_t ticks) {
    jumped += ticks;
    lastJump = at;
    fake.system.After(at, [this, ticks] {
      std::optional<int64_t> limit = LimitAt();
      if (limit && fake.system.Elapsed() + ticks > *limit) jumpedPastLimit += ticks;
      fake.system.Advance(ticks);
    });
  }

  // The tick of the run by which the caller's time is up, once the call
  // clock has started: its budget counts from its own start, and the limit
  // acts once less than -1 second is left.
  std::optional<int64_t> LimitAt() const {
    if (CallOf(*door).Clock.BudgetTicks == 0) return std::nullopt;
    int64_t openedAt = ((CallOf(*door).Clock.StartTicks - startTicks) % platform::TicksPerDay + platform::TicksPerDay) %
                       platform::TicksPerDay;
    return openedAt + CallOf(*door).Clock.BudgetTicks + 40;
  }

  void Step(Bytes& in) {
    uint8_t op = in.Next() & 7;
    if (op <= 3) {
      Type(Byte(in.Next()));
    } else if (op == 4) {
      std::string keys;
      for (int n = in.Next() % 32; n > 0; --n) keys += static_cast<char>(in.Next());
      Type(keys);
    } else if (op == 5) {
      at += 4 * in.Next();
    } else if (op == 6) {
      Jump(256 * in.Next());
    } else {
      uint8_t b = in.Next();
      if (b >= 128)
        Generated(b, in);
      else if (b % 2 == 0)
        fake.system.After(at, [f = &fake] { f->caller->carrier = false; });
      else
        fake.system.After(at, [clock = &fake.system] { clock->stopRequested = true; });
    }
  }

  void Generated(uint8_t b, Bytes& in) {
    switch (b & 3) {
      case 0: TelnetFlood(b, in); break;
      case 1: Subnegotiation(b, in); break;
      case 2: Trickle(b, in); break;
      default: LineThenHangUp(in); break;
    }
  }

  // 16 to 4,096 option requests at once; bits 2-3 choose the verb, bit 4
  // steps the option from request to request.
  void TelnetFlood(uint8_t b, Bytes& in) {
    int count = 16 * (in.Next() + 1);
    uint8_t option = in.Next();
    std::string flood;
    for (int i = 0; i < count; ++i)
      flood += Byte(Iac) + Byte(Verbs[(b >> 2) & 3]) + Byte(b & 16 ? static_cast<uint8_t>(option + i) : option);
    Type(flood);
  }

  // IAC SB, the option, 16 x the length byte of the filler (an IAC filler
  // gives IAC pairs, or with an odd length a lone IAC), then with bit 2
  // IAC SE; bit 3 sends it in 16-byte pieces a tick apart.
  void Subnegotiation(uint8_t b, Bytes& in) {
    size_t length = 16 * static_cast<size_t>(in.Next());
    uint8_t option = in.Next(), filler = in.Next();
    std::string sub = Byte(Iac) + Byte(Sb) + Byte(option) + std::string(length, static_cast<char>(filler));
    if (b & 4) sub += Byte(Iac) + Byte(Se);
    size_t piece = b & 8 ? 16 : sub.size();
    for (size_t i = 0; i < sub.size(); i += piece) Type(sub.substr(i, piece));
  }

  // ESC [ and then up to 255 parameter bytes, one each gap-byte ticks;
  // bit 2 also jumps the clock by 64 x the gap before each, bit 3 ends the
  // sequence with a final byte.
  void Trickle(uint8_t b, Bytes& in) {
    int count = in.Next();
    int gap = in.Next();
    Type(Byte(Esc) + "[");
    static constexpr char Parameters[] = "0123456789;";
    for (int i = 0; i < count; ++i) {
      at += gap;
      if (b & 4) Jump(64 * gap);
      Type(Byte(static_cast<uint8_t>(Parameters[i % 11])));
    }
    if (b & 8) Type("~");
  }

  // A line and its Enter, and the caller gone in the same moment. When
  // the line reaches an open, empty post field with room for it, nothing
  // else ending the call at that moment, it is owed: it must be stored.
  // A telnet caller's line is led by IAC SE twice, which ends whatever
  // command or subnegotiation earlier bytes left open.
  void LineThenHangUp(Bytes& in) {
    std::string line = "hung up " + std::to_string(in.Next());
    std::string lead = telnet ? Byte(Iac) + Byte(Se) + Byte(Iac) + Byte(Se) : "";
    bool settled = lastJump < lastKeys && at - lastKeys < 1000;  // far from the inactivity limit
    fake.system.After(at, [this, line, lead, settled] {
      if (settled && FieldAwaits(line)) owed = app->Log.Posts + 1;
      fake.caller->Type(lead + line + "\r");
      fake.caller->carrier = false;
    });
    lastKeys = at++;
  }

  bool FieldAwaits(const std::string& line) const {
    const std::string name = scrawlx::CleanPost(app->Setup.UserName).substr(0, scrawlx::PostNameLimit);
    const std::string prompt = " (" + name + ") - ";
    const std::string row = fake.Row(22);
    const platform::VideoMemory& video = fake.video;
    bool empty = row.starts_with(prompt) && row.find_first_not_of(' ', prompt.size()) == std::string::npos;
    bool room = scrawlx::PostNameLimit - static_cast<int>(name.size()) >= static_cast<int>(line.size());
    bool cursor = video.CursorRow == 22 && video.CursorCol == static_cast<int>(prompt.size()) + 1;
    std::optional<int64_t> limit = LimitAt();
    bool timeLeft = limit && fake.system.Elapsed() + 240 < *limit;
    return empty && room && cursor && timeLeft && fake.caller->inbound.empty() && fake.caller->carrier &&
           !fake.system.stopRequested;
  }
};

// The door's working directory, of this process alone, and the one the
// fuzzer was started in (its logs and findings stay there).
std::string workDir, startDir;

void RemoveWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(workDir, ignored);
}

// Runs the door in its working directory and goes back afterwards.
class InWorkDir {
 public:
  InWorkDir() {
    if (chdir(workDir.c_str()) != 0) Fail("no working directory");
  }
  ~InWorkDir() {
    if (chdir(startDir.c_str()) != 0) Fail("the start directory is gone");
  }
  InWorkDir(const InWorkDir&) = delete;
  InWorkDir& operator=(const InWorkDir&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Posts are written and flushed to disk: a memory file system keeps that cheap.
  workDir = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz-dialogue-XXXXXX");
  if (!mkdtemp(workDir.data())) Fail("no working directory");
  startDir = std::filesystem::current_path().string();
  std::atexit(RemoveWorkDir);
  InWorkDir in;
  WriteFile("scrawlx.cfg", "DORINFO1.DEF\r\nunused\r\nThe Sysop\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InWorkDir inWorkDir;
  Bytes in{data, size};
  const uint8_t flags = in.Next();
  const int wallKind = flags & 3;
  const int graphics = (flags >> 2) & 3;
  const std::string minutes = flags & 16 ? "3000000" : std::to_string(in.Next());
  std::string name;
  for (int n = in.Next() % 48; n > 0; --n) name += static_cast<char>(in.Next());
  StartWall(wallKind);
  WriteDropFile(name, graphics, minutes);
  const std::string wallBefore = ReadFile("SCRAWLX.DAT");

  fakes::FakePlatform fake;
  if (flags & 32) {
    auto inner = std::make_unique<fakes::FakeStream>();
    fake.caller = inner.get();
    fake.serial.Attach(std::make_unique<platform::TelnetStream>(std::move(inner)));
  }
  doorkit::Door door(fake.Os());
  scrawlx::App app(door);
  Script script{fake, &app, &door, fake.system.BiosTicks(), (flags & 32) != 0};
  while (!in.Empty()) script.Step(in);
  const int64_t at = script.at, jumped = script.jumped;
  fakes::FakeSystem& clock = fake.system;

  bool admitted = false;
  std::optional<int> status = fakes::EndStatus([&] {
    scrawlx::RunStartup(app, scrawlx::ParseCommandLine("scrawlx.cfg"));
    scrawlx::AdmitCaller(app, door);
    admitted = true;
    scrawlx::EnsureWallFile();
    scrawlx::WallDialogue(app, door);
    doorkit::DoorClose(door);
  });
  if (!status) Fail("the door returned without ending the program");
  if (clock.Elapsed() > at + jumped + EndWithinTicks) Fail("the door outlived its bound");
  // Jumps across more than one midnight between two of the door's looks
  // at the clock cost it a day, as the call clock's midnight rule counts.
  std::optional<int64_t> limit = script.LimitAt();
  bool oneDay = jumped < platform::TicksPerDay / 2;
  if (limit && oneDay && clock.Elapsed() > *limit + script.jumpedPastLimit + TimeLimitTicks)
    Fail("the door outlived the time limit");

  const std::string wall = ReadFile("SCRAWLX.DAT");
  // A hand-edited wall that nothing was stored on stays as it was made.
  bool handEdited = wallKind >= 2 && wall == wallBefore;
  if ((admitted || wallKind == 1) && !handEdited) CheckWall(wall);
  if (admitted && !Exists("SCRAWLX.DAT")) Fail("no wall after the call");
  if (script.owed != 0 && app.Log.Posts != script.owed) Fail("a line entered before the hang-up was not stored once");
  return 0;
}
