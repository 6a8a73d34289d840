set(BILL_QUERY_SOURCES
    BillQueryWindows.cpp
    DateRange.h
    BillStatements.h BillStatements.cpp
    MovementStatements.h MovementStatements.cpp
    FilterLists.h FilterLists.cpp
    WindowLook.h WindowLook.cpp
    Tzhangdanchaxun.h Tzhangdanchaxun.cpp
    Tzhichubaobiao.h Tzhichubaobiao.cpp)
