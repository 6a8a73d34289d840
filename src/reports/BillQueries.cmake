set(BILL_QUERY_SOURCES BillQueryWindows.cpp)
