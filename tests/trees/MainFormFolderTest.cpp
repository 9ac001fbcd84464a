#include "MainFormFixture.h"
