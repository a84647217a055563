#pragma once
// The caller behind a board that waits for the door to connect back to it
// on HOST:PORT: a TCP connection the door opens itself.
#include <memory>
#include <string>

#include "platform/stream_socket.h"

namespace platform {

// Connects to `host`:`port`, trying each address the name has, each for at
// most `timeoutMs`; none when no address takes the connection, or when a
// stop signal came first.
std::unique_ptr<SocketStream> ConnectTcp(const std::string& host, int port,
                                         int timeoutMs = 10000);

}  // namespace platform
