#pragma once
// Direct local output: text written at the hardware cursor in an attribute
// of its own, never through the terminal interpreter and never to the
// caller. Start-up screens, fatal errors and the door's status bar use it,
// through the writes of doorkit/call/local_console.h.
// CR and LF move the cursor; every other byte is shown as its glyph.

namespace doorkit {

// Where and in what colour the direct local output writes.
struct LocalText {
  int Attribute = 7;
  int WindowTop = 1;  // rows that a line end past the bottom scrolls
  int WindowBottom = 25;
};

// Sets the output's colours.
void LocalTextColour(LocalText& out, int foreground, int background);
// Sets the output's foreground, keeping its background.
void LocalTextForeground(LocalText& out, int foreground);

}  // namespace doorkit
