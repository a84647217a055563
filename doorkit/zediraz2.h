#pragma once
// The door kit: everything a door program needs, in one include.
#include "doorkit/call/call_clock.h"
#include "doorkit/call/caller_stream.h"
#include "doorkit/call/chat_shell.h"
#include "doorkit/call/door.h"
#include "doorkit/call/door_call.h"
#include "doorkit/call/key_input.h"
#include "doorkit/call/open_close.h"
#include "doorkit/call/status_line.h"
#include "doorkit/call/watchdogs.h"
#include "doorkit/output/local_text.h"
#include "doorkit/output/output_path.h"
#include "doorkit/prompts/line_editor.h"
