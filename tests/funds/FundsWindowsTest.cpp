#include "funds/FundsWindows.h"

#include <gtest/gtest.h>
