#include "reports/ReportWindows.h"

#include <gtest/gtest.h>
