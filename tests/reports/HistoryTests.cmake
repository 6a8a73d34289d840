set(HISTORY_TESTS HistoryStatementsTest.cpp)
