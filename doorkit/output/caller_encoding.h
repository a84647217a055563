#pragma once
// The character set of the caller's terminal, which the caller's text
// follows: code page 437 as the door writes it, or UTF-8.

namespace doorkit {

// The character set of the caller's terminal: asked at the start of the
// call (Auto), or given by --encoding.
enum class CallerEncoding { Auto, Cp437, Utf8 };

}  // namespace doorkit
