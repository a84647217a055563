#pragma once
// Trimming of blanks from the door's texts, and texts made fit for messages:
// the kit's, under the door's own names.
#include "doorkit/call/message_text.h"

namespace scrawlx {

using doorkit::CleanMessage;
using doorkit::Trim;

}  // namespace scrawlx
