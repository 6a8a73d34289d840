set(AGING_SOURCES
    Aging.h Aging.cpp AmountInWords.h AmountInWords.cpp AccountStatement.h AccountStatement.cpp
    StatementWindow.h StatementWindow.cpp AgingWindow.h AgingWindow.cpp AgingWindows.h AgingWindows.cpp)
