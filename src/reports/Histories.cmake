set(HISTORY_SOURCES
    HistoryWindows.cpp
    HistoryStatements.h HistoryStatements.cpp CashBookStatements.h CashBookStatements.cpp
    RecordGone.h Reversal.h Reversal.cpp CashBookDeletion.h CashBookDeletion.cpp
    Tlishijilu.h Tlishijilu.cpp Tshouzhibaobiao.h Tshouzhibaobiao.cpp
    Tcaozuorizhi.h Tcaozuorizhi.cpp)
