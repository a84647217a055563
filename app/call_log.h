#pragma once
// The call log (--log=PATH): one line a call, appended in one write so that
// every node can share the file. The local date and time, then key=value
// words: node, caller, via, end, posts, seconds, and for an error its
// message.
#include <string>
#include <string_view>

#include "app/app.h"
#include "doorkit/door.h"

namespace scrawlx {

// The log's word for how the call ended.
std::string_view EndWord(doorkit::DoorEnd end);
// How the caller reached the door: socket, stdio, connect, serial or local.
std::string_view CallVia(const CallSetup& setup);

// The line after the timestamp.
std::string CallLogWords(const App& app, std::string_view end, std::string_view message);

// Writes the call's line once, when there is a log; a log that cannot be
// written costs one line on standard error, never the call.
void WriteCallLog(App& app, std::string_view end, std::string_view message = {});

// Makes DoorClose write the call's line with its reason.
void LogCallEnd(App& app, doorkit::Door& door);

}  // namespace scrawlx
