/*
 * Turns a post into a JAM message, and a stored message back into a short text for the wall.
 * Reading decodes the text from its declared charset to CP437 first and cleans out screen codes
 * after, so the cleaner works on one byte per character. The tear and origin lines that
 * EchoMessage adds are among those LineFromMessage takes out again. No state is kept between
 * calls.
 */
#include "doorkit/echo/echo_lines.h"

#include <cstdio>
#include <vector>

#include "doorkit/echo/echo_lines_internal.h"
#include "doorkit/echo/ftn_address_internal.h"
#include "platform/cp437_utf8.h"

namespace doorkit {
namespace {

// EchoWallLine shortens a board's name no further than this; a shorter name stays whole.
constexpr size_t BoardLeastColumns = 8;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string Cut(std::string text, size_t most) {
  if (text.size() > most) text.resize(most);
  return text;
}

// The text of the CHRS kludge: a subfield of its own or a line of the text.
std::string Charset(const JamMessage& m) {
  for (const JamSubfield& f : m.Fields)
    if (f.Id == JamKludge && (StartsWith(f.Data, "CHRS:") || StartsWith(f.Data, "CHARSET:")))
      return f.Data.substr(f.Data.find(':') + 1);
  // Looks at the first such line only, and takes what follows its six-byte mark up to the carriage
  // return.
  for (size_t at = m.Text.find("\x01" "CHRS:"); at != std::string::npos;) {
    size_t end = m.Text.find('\r', at);
    return m.Text.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
  }
  return {};
}

// A character that has no CP437 byte is dropped, not replaced.
void AppendCode(std::string& out, char32_t code) {
  if (code < 128) {
    out += static_cast<char>(code);
  } else if (int byte = platform::Cp437HighByte(code); byte >= 0) {
    out += static_cast<char>(byte);
  }
}

// The board's name from an origin line's text: what stands before its
// last bracketed address.
std::string OriginBoard(std::string_view origin) {
  size_t open = origin.rfind('(');
  // Brackets are cut off only when OriginAddress finds an address; otherwise they stay in the
  // name. The blank left before the bracket goes later, in CleanEchoText.
  if (open != std::string_view::npos && OriginAddress(origin)) origin = origin.substr(0, open);
  return std::string(origin);
}

}  // namespace

JamMessage EchoMessage(const EchoPost& post) {
  JamMessage m;
  const std::string address = FtnAddressText(post.Address);
  // Eight hex digits and the closing null: serial 255 becomes "000000ff".
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x", static_cast<unsigned>(post.Serial));
  // Local without JamSent is what IsOwnMessage recognises as a post from here.
  m.Attribute = JamLocal | JamTypeEcho;
  m.DateWritten = m.DateProcessed = post.DateWritten;
  m.Fields = {
      {JamOriginAddress, address},
      {JamSender, Cut(post.Writer, FtnNameBytes)},
      {JamReceiver, "All"},
      {JamSubject, std::string(EchoSubject)},
      {JamMsgId, address + " " + serial},
      {JamPid, post.Program},
      {JamKludge, "CHRS: CP437 2"},
  };
  // The origin line keeps to its length: the board's name gives way.
  const std::string tail = " (" + address + ")";
  const std::string lead = " * Origin: ";
  // The lead takes 11 bytes and the tail 3 more than the address, so a 9-byte address leaves
  // FtnOriginBytes less 23 for the board. The comparison keeps the unsigned subtraction from
  // wrapping round.
  size_t room = FtnOriginBytes > lead.size() + tail.size() ? FtnOriginBytes - lead.size() - tail.size() : 0;
  m.Text = post.Text + "\r--- " + post.Program + "\r" + lead + Cut(post.Board, room) + tail + "\r";
  return m;
}

std::optional<EchoLine> LineFromMessage(const JamMessage& m) {
  const std::string chrs = Charset(m);
  auto clean = [&](std::string_view text) { return CleanEchoText(DecodeToCp437(text, chrs)); };
  EchoLine line;
  // Cut after decoding, so the limit counts CP437 bytes and cannot split a UTF-8 sequence.
  line.Writer = Cut(clean(m.Field(JamSender)), FtnNameBytes);
  line.MsgId = m.Field(JamMsgId);
  std::string text;
  std::string_view rest = m.Text;
  while (!rest.empty()) {
    size_t end = rest.find_first_of("\r\n");
    std::string_view l = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // Control lines, SEEN-BY lines and the tear line are not part of what the writer said.
    if (StartsWith(l, "\x01") || StartsWith(l, "SEEN-BY:") || l == "---" || StartsWith(l, "--- ")) continue;
    if (StartsWith(l, " * Origin: ")) {
      line.Board = clean(OriginBoard(l.substr(11)));
      continue;
    }
    // Line ends become blanks so that words on two lines stay apart; CleanEchoText folds the extra
    // ones, including those from the empty piece between "\r" and "\n".
    text += ' ';
    text += l;
  }
  line.Text = clean(text);
  // Without a usable origin line the sender's address stands in for the board: the origin address
  // field first, then the MSGID.
  if (line.Board.empty()) {
    std::optional<FtnAddress> from = ParseFtnAddress(m.Field(JamOriginAddress));
    if (!from) from = MsgIdAddress(line.MsgId);
    if (from) line.Board = FtnAddressText(*from);
  }
  if (line.Text.empty()) return std::nullopt;
  return line;
}

bool IsOwnMessage(const JamMessage& m, const FtnAddress& own) {
  // A local message not yet marked sent counts as ours whatever address it carries; otherwise the
  // MSGID's address decides, and the origin address field only when the MSGID gives none.
  if ((m.Attribute & JamLocal) && !(m.Attribute & JamSent)) return true;
  std::optional<FtnAddress> from = MsgIdAddress(m.Field(JamMsgId));
  if (!from) from = ParseFtnAddress(m.Field(JamOriginAddress));
  return from && *from == own;
}

std::string DecodeToCp437(std::string_view text, std::string_view chrs) {
  size_t start = chrs.find_first_not_of(' ');
  std::string name = start == std::string_view::npos ? std::string() : Upper(chrs.substr(start));
  // Only the first word counts: " utf-8 4" is read as "UTF-8". An unknown or missing name leaves
  // the text unchanged.
  name = name.substr(0, name.find(' '));
  std::string out;
  out.reserve(text.size());
  if (name == "UTF-8" || name == "UTF8") {
    platform::Utf8Decoder decoder;
    for (char c : text) {
      int32_t code = decoder.Take(static_cast<uint8_t>(c));
      if (code != platform::Utf8Decoder::None) AppendCode(out, static_cast<char32_t>(code));
    }
    return out;
  }
  if (name == "LATIN-1" || name == "LATIN1" || name == "ISO-8859-1" || name == "8859-1") {
    for (char c : text) {
      auto b = static_cast<uint8_t>(c);
      if (b < 0x80 || b >= 0xA0) AppendCode(out, b);  // 0x80 to 0x9F are controls
    }
    return out;
  }
  return std::string(text);
}

std::string CleanEchoText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b == 0x1B) {  // ESC [ parameters final, or ESC and one byte
      if (i + 1 < text.size() && text[i + 1] == '[') {
        // For ESC "[1;33m" the index passes "1;33" and stops on the "m", which the loop's own step
        // then skips.
        i += 2;
        while (i < text.size() && static_cast<uint8_t>(text[i]) >= 0x20 && static_cast<uint8_t>(text[i]) < 0x40) ++i;
      } else {
        ++i;
      }
      continue;
    }
    if (b == 0x16) {  // AVATAR: ^V, its command, and the command's bytes
      uint8_t command = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
      // Command 1 has one byte after it and command 8 has two; they must go too, or they would
      // show up as text.
      i += 1 + (command == 1 ? 1 : command == 8 ? 2 : 0);
      continue;
    }
    if (b == 0x19) {  // AVATAR's repeat: ^Y, the character, the count
      i += 2;
      continue;
    }
    if (b < 32 || b == 127) b = ' ';
    // Control bytes are blanks by now, so this folds them with real ones and drops those at the
    // start.
    if (b == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += static_cast<char>(b);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string EchoWallLine(const EchoLine& line, size_t columns) {
  std::string board = line.Board, text = line.Text;
  auto suffix = [&] { return " - (" + line.Writer + (board.empty() ? "" : "@" + board) + ")"; };
  size_t over = text.size() + suffix().size();
  // The board's name gives way before the text. With 40 columns, a 30-byte text, a 3-byte writer
  // and a 12-byte board, the total is 51; the board drops to 8, the tail to 17, and the text is
  // then cut to 23.
  if (over > columns && board.size() > BoardLeastColumns)
    board.resize(std::max(BoardLeastColumns, board.size() - std::min(board.size(), over - columns)));
  std::string tail = suffix();
  if (text.size() + tail.size() > columns) {
    text.resize(columns > tail.size() ? columns - tail.size() : 0);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  return text + tail;
}

}  // namespace doorkit
