#pragma once
// FTN addresses inside the kit, beside ftn_address.h: the addresses a
// message's lines carry. Not installed.
#include <optional>
#include <string_view>

#include "doorkit/echo/ftn_address.h"

namespace doorkit {

// The address at the start of a MSGID ("1:2/3.4@net 1a2b3c4d"), or in the
// last brackets of an origin line ("... (1:2/3)"); empty when none.
std::optional<FtnAddress> MsgIdAddress(std::string_view msgid);
std::optional<FtnAddress> OriginAddress(std::string_view origin);

}  // namespace doorkit
