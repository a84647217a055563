// Placeholder until the chat and the shell land: the keys do nothing.
#include "doorkit/call/chat_shell.h"

namespace doorkit {

void SysopChat(Door&) {}
void SysopShell(Door&) {}

}  // namespace doorkit
