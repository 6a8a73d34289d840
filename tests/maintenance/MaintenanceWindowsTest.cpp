#include "maintenance/MaintenanceWindows.h"

#include <gtest/gtest.h>
