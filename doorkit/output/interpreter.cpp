// Placeholder: plain bytes and control characters only, until the full
// state machine lands.
#include "doorkit/output/interpreter.h"

namespace doorkit {

void InterpreterReset(Interpreter& term) {
  term.Escape = EscapeState::Normal;
  term.Music = MusicState::None;
  term.Avatar = AvatarState::None;
}

void LocalInterpret(LocalScreen& s, Interpreter& /*term*/, uint8_t b) {
  switch (b) {
    case 12: s.Attribute = 3; LocalClearWindow(s); break;
    case 13: LocalCarriageReturn(s); break;
    case 10: LocalLineFeed(s); break;
    case 8: LocalBackspace(s); break;
    case 9: LocalTab(s); break;
    default: LocalPutChar(s, b); break;
  }
}

void AvatarRepeatPattern(LocalScreen&, Interpreter&, const std::string&, int) {}

}  // namespace doorkit
