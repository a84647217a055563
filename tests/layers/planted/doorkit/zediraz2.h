#pragma once
// The planted kit's one include.
#include "doorkit/call/watch.h"
