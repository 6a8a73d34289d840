set(HISTORY_TESTS HistoryStatementsTest.cpp ReversalTest.cpp TlishijiluTest.cpp TshouzhibaobiaoTest.cpp TcaozuorizhiTest.cpp)
