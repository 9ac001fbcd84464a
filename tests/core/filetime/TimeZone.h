#pragma once

// The window tests include the time-zone helpers by this name.
#include "tests/support/TimeZone.h"
