set(BILL_QUERY_SOURCES
    BillQueryWindows.cpp
    BillStatements.h BillStatements.cpp
    MovementStatements.h MovementStatements.cpp
    JournalLists.h JournalLists.cpp
    Tzhangdanchaxun.h Tzhangdanchaxun.cpp
    Tzhichubaobiao.h Tzhichubaobiao.cpp)
