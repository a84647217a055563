#pragma once
#include "doorkit/call/watch.h"
