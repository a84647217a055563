/*
 * Returns either the given text or its UTF-8 form, held in the door's one buffer.
 */
#include "doorkit/output/caller_text.h"

#include "doorkit/output/output_parts_internal.h"
#include "platform/cp437_utf8.h"

namespace doorkit {

std::string_view ForCaller(DoorOutput& door, std::string_view text) {
  if (!CallerSpeaksUtf8(door)) return text;
  // On false the text goes back unconverted.
  if (!platform::Cp437ToUtf8Text(text, OutputOf(door).CallerText)) return text;
  return OutputOf(door).CallerText;
}

}  // namespace doorkit
