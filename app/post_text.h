#pragma once
// What callers write reaches the screens of every later caller, so a post
// is cleaned before it is stored, and so is every wall line before it is
// shown: no control byte (a form feed, a bell, an AVATAR code, an escape)
// survives. Bytes 128 to 255, the PC's art characters, stay.
#include <string>
#include <string_view>

namespace scrawlx {

// `text` without its bytes below 32 and byte 127.
std::string WithoutControlBytes(std::string_view text);

// The text a post stores: control bytes removed, lower case, blanks
// trimmed at both ends; empty when nothing is left to store.
std::string CleanPost(std::string_view typed);

}  // namespace scrawlx
