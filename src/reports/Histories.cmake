set(HISTORY_SOURCES HistoryWindows.cpp)
