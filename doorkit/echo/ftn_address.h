#pragma once
// A board's address in a FidoNet-technology network, ZONE:NET/NODE[.POINT],
// as echomail carries it in MSGID and origin lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace doorkit {

struct FtnAddress {
  uint16_t Zone = 0, Net = 0, Node = 0, Point = 0;
  bool operator==(const FtnAddress&) const = default;
};

// "Z:N/F" or "Z:N/F.P" exactly (decimal numbers to 65535, a zone of 1 or
// more); an "@domain" after it is allowed and dropped. Empty otherwise.
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);

// "Z:N/F", with ".P" for a point.
std::string FtnAddressText(const FtnAddress& address);

}  // namespace doorkit
