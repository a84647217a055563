#pragma once
// The JAM area inside the kit, beside jam_area.h: the checksum its index
// and headers are keyed by. Not installed.
#include <cstdint>
#include <string_view>

namespace doorkit {

// The CRC-32 the format uses: of the bytes lower-cased, not inverted.
uint32_t JamCrc(std::string_view bytes);

}  // namespace doorkit
