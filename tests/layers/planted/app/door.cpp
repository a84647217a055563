#include "doorkit/call/status.h"
