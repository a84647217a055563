#include "doorkit/call/watch.h"

#include "doorkit/call/status.h"
