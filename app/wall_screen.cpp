#include "app/wall_screen.h"

#include <algorithm>
#include <random>

#include "app/admission.h"
#include "app/fault_report.h"
#include "app/post_text.h"
#include "app/status_bar.h"
#include "app/wall_echo.h"
#include "app/wall_file.h"
#include "doorkit/call/door_system.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/repaint.h"
#include "doorkit/output/output_path.h"
#include "doorkit/prompts/line_editor.h"
#include "doorkit/prompts/text_utils.h"

namespace scrawlx {
namespace {

constexpr std::string_view DarkGrey = "\x1B[1;30m";

// The art group's word at both ends of the banner, the middle between the
// ornaments. Both together take 79 columns with the ten-column gaps.
constexpr std::string_view GroupWord = "qwyx";
constexpr std::string_view BannerMiddle = "scrawlbox lite v2.0L - scribbled by anon";
static_assert(1 + 2 * GroupWord.size() + 2 * 10 + 2 * 3 + 2 * 2 + BannerMiddle.size() == 79);

struct Tone {
  std::string_view Bright, Normal;
};

constexpr Tone Tones[BannerVariants] = {
    {"\x1B[1;37m", "\x1B[0;37m"},
    {"\x1B[1;32m", "\x1B[0;32m"},
    {"\x1B[1;36m", "\x1B[0;36m"},
    {"\x1B[1;35m", "\x1B[0;35m"},
};

// A word in three steps: its first third (rounded up) bright, its last
// third (rounded down) dark grey, the rest normal.
std::string ShadedWord(std::string_view word, const Tone& tone) {
  size_t dark = word.size() / 3, bright = (word.size() + 2) / 3;
  size_t normal = word.size() - bright - dark;
  return std::string(tone.Bright) + std::string(word.substr(0, bright)) + std::string(tone.Normal) +
         std::string(word.substr(bright, normal)) + std::string(DarkGrey) +
         std::string(word.substr(bright + normal));
}

std::string ShadedMiddle(const Tone& tone) {
  std::string out;
  std::string_view rest = BannerMiddle;
  while (!rest.empty()) {
    size_t blank = rest.find(' ');
    out += ShadedWord(rest.substr(0, blank), tone);
    if (blank == std::string_view::npos) break;
    out += ' ';
    rest.remove_prefix(blank + 1);
  }
  return out;
}

const std::string UpperRule =
    "\x1B[3;1H \x1B[37m\xC4\x1B[0m\xC4\xC4\x1B[1;30m-\x1B[0m\xC4\x1B[1;30m\xC4\xC4\xC4-----\xC4\xC4\xC4-----"
    "\xC4\xC4\xC4\xC4-\xC4-\xC4-\xC4-\xC4\xC4\xC4---\xC4\xC4\xC4-\xC4--\xC4\xC4\xC4\xC4\xC4---\xC4\xC4\xC4\xC4-"
    "\xC4---\xC4--\xC4\xC4\xC4\xC4-\xC4--\x1B[0m\xC4\x1B[1;30m\xC4\x1B[0m\xC4\xC4\x1B[1m\xC4\x1B[0m";

std::string LowerRule() { return "\x1B[21;1H" + UpperRule.substr(std::string_view("\x1B[3;1H").size()); }

constexpr std::string_view Question =
    " \x1B[0;1md\x1B[0mo \x1B[1my\x1B[0mo\x1B[1;30mu \x1B[37mw\x1B[0ma\x1B[1;30mnna \x1B[37mp\x1B[0mo\x1B[1;30mst "
    "\x1B[37mo\x1B[0mn \x1B[1mt\x1B[0mh\x1B[1;30me \x1B[37mw\x1B[0ma\x1B[1;30mll?";

constexpr std::string_view BarText[2] = {
    "\x1B[0;1;30;42m yah \x1B[0;1;30m nah ",
    "\x1B[0;1;30m yah \x1B[0;1;30;42m nah ",
};

// A banner variant from 1 to 4, each equally likely, from a generator
// seeded by the time of day.
int PickBanner(App& app) {
  const doorkit::DoorTime now = doorkit::DoorLocalTime(app.Door);
  std::mt19937 random(static_cast<unsigned>(now.Hour * 3600 + now.Minute * 60 + now.Second));
  int v = static_cast<int>(std::uniform_real_distribution<double>(0.0, 1.0)(random) * BannerVariants);
  return v == 0 ? BannerVariants : v;
}

// Told on row 23 when a post could not be stored, or the wall not read.
constexpr std::string_view NotStoredNotice = "your line was not stored - the wall could not be written";
constexpr std::string_view UnreadNotice = "the wall could not be read - posts are not stored for now";
constexpr std::string_view UnwritableNotice = "the wall cannot be written - posts are not stored for now";

// What one pass shows, kept so that the screen can be drawn again as it
// was after the sysop's chat or shell.
struct WallPass {
  int Variant = 1;
  WallLines Lines;
  std::string Notice;
  bool Posting = false;  // the input line, else the bar
  int Selection = 2;
};

void ShowWallLines(doorkit::Door& door, const WallLines& wall) {
  for (int i = 1; i <= WallLineCount; ++i) {
    // A wall written by hand or by an older door may hold control bytes.
    std::string line = WithoutControlBytes(wall[static_cast<size_t>(i - 1)]);
    // A line too long to centre starts at column 1. None is wider than a
    // row (a line read keeps WallLineColumns characters), so none wraps.
    int column = std::max(1, CentreColumn(static_cast<int>(line.size())));
    doorkit::DoorGotoXY(door, i + 3, column);
    doorkit::DoorSend(door, ColourWallLine(line));
  }
}

void ShowNotice(doorkit::Door& door, std::string_view notice) {
  if (notice.empty()) return;
  doorkit::DoorGotoXY(door, 23, CentreColumn(static_cast<int>(notice.size())));
  doorkit::DoorSend(door, "\x1B[0;1;31m" + std::string(notice) + "\x1B[0m");
}

// The rules place themselves, and the lower one leaves the cursor on row
// 22 for the question, wherever the notice left it.
void ShowWall(doorkit::Door& door, const WallPass& pass) {
  doorkit::DoorClearScreen(door);
  doorkit::DoorSendLine(door, "");
  doorkit::DoorSendLine(door, Banner(pass.Variant));
  ShowWallLines(door, pass.Lines);
  ShowNotice(door, pass.Notice);
  doorkit::DoorSendLine(door, UpperRule);
  doorkit::DoorSendLine(door, LowerRule());
  doorkit::DoorSend(door, Question);
}

void ShowBar(doorkit::Door& door, int row, int column, int selection) {
  doorkit::DoorGotoXY(door, row, column);
  doorkit::DoorSend(door, BarText[selection - 1]);
}

int RunBar(doorkit::Door& door, int row, int column, int& selection) {
  do ShowBar(door, row, column, selection);
  while (BarKey(door, selection, 2) != "\r");
  return selection;
}

// Row 22 blanked, then the caller's name before the input field.
void ShowName(doorkit::Door& door, const std::string& name) {
  doorkit::DoorSend(door, "\x1B[22;1H" + std::string(79, ' ') + "\x1B[22;2H\x1B[1;30m(\x1B[0;1m" + name +
                              "\x1B[1;30m) - ");
}

// The pass's screen again; the input line draws its field itself.
void Repaint(doorkit::Door& door, const WallPass& pass, const std::string& name) {
  ShowWall(door, pass);
  if (pass.Posting)
    ShowName(door, name);
  else
    ShowBar(door, 22, 33, pass.Selection);
}

// The caller's line after their name on row 22; empty when nothing is to
// be stored.
std::string TakePost(doorkit::Door& door, const std::string& name) {
  ShowName(door, name);
  return CleanPost(doorkit::DoorInputLine(door, "", 15, 0, PostNameLimit - static_cast<int>(name.size())));
}

}  // namespace

std::string Banner(int variant) {
  const Tone& tone = Tones[std::clamp(variant, 1, BannerVariants) - 1];
  const std::string red = "\x1B[0;31m", lightRed = "\x1B[1;31m";
  std::string group = std::string(DarkGrey) + std::string(GroupWord);
  return "\x1B[0m " + group + "\x1B[10C" + red + "." + lightRed + "%!  " + ShadedMiddle(tone) + "  " + lightRed +
         "!%" + red + "." + "\x1B[10C" + group;
}

std::string ColourWallLine(std::string_view line) {
  std::string result;
  std::string w = std::string(line) + " ";
  for (int i = 0; i < 80; ++i) {
    size_t blank = w.find(' ');
    std::string p = blank == std::string::npos ? std::string() : w.substr(0, blank + 1);
    w.erase(0, p.size());
    if (p.size() < 2) continue;  // a blank alone: a run of blanks, or nothing left
    result += "\x1B[0;1;32m";
    result += p[0];
    result += "\x1B[0;32m";
    if (p.size() == 2) {
      result += ' ';
    } else {
      result += p[1];
      result += DarkGrey;
      result += p.substr(2);
    }
  }
  return result;
}

std::string BarKey(doorkit::Door& door, int& selection, int count) {
  std::string key = doorkit::UpperText(doorkit::DoorGetKey(door));
  auto next = [&] { selection = selection >= count ? 1 : selection + 1; };
  auto previous = [&] { selection = selection <= 1 ? count : selection - 1; };
  if (key == " " || key == "6" || key == "2" || key == doorkit::KeyRight || key == doorkit::KeyDown) {
    next();
  } else if (key == "4" || key == "8" || key == doorkit::KeyLeft || key == doorkit::KeyUp) {
    previous();
  } else if (key == "\x1B") {
    doorkit::DoorPollKey(door);
    std::string letter = doorkit::DoorPollKey(door);
    if (letter == "B" || letter == "C") next();
    if (letter == "A" || letter == "D") previous();
  }
  return key;
}

void WallDialogue(App& app, doorkit::Door& door) {
  // The name is shown and stored as a post is, cleaned; a longer one would
  // leave the field no room at all.
  const std::string name = CleanPost(app.Setup.UserName).substr(0, PostNameLimit);
  std::string notice, reported;
  WallPass pass;
  // After the sysop's chat or shell, or on a new screen size: a screen too
  // small now ends the call at the caller's next key.
  doorkit::DoorSetRepaint(door, [&] {
    if (!ScreenFitsWall(door)) HandBackTooSmall(app, door, true);
    Repaint(door, pass, name);
  });
  struct Unhook {
    doorkit::Door& door;
    ~Unhook() { doorkit::DoorSetRepaint(door, nullptr); }
  } unhook{door};
  for (;;) {
    WallRead wall = ReadWall();
    std::string fault = wall.Fault;
    std::string_view faultNotice = UnreadNotice;
    if (fault.empty()) {  // a wall that cannot be written is told before the caller types a post
      fault = WallWriteFault();
      faultNotice = UnwritableNotice;
    }
    if (!fault.empty() && fault != reported) ReportFault(app, fault);
    reported = fault;  // a wall that stays unreadable or unwritable is logged once
    if (notice.empty() && !fault.empty()) notice = faultNotice;
    if (notice.empty()) notice = EchoNotice(app);  // the local wall's notices come first
    pass = WallPass{PickBanner(app), wall.Lines, notice};
    ShowWall(door, pass);
    notice.clear();
    if (RunBar(door, 22, 33, pass.Selection) != 1) return;
    pass.Posting = true;
    std::string post = TakePost(door, name);
    if (post.empty()) continue;
    WallStore store = StoreWallLine(WallPost(post, name));
    if (store.Stored) {
      ++app.Log.Posts;
      SendEchoLine(app, post);
      continue;
    }
    notice = NotStoredNotice;
    ReportFault(app, store.Fault);
    app.Log.StoreFault = store.Fault;  // the call log says why too
  }
}

}  // namespace scrawlx
