set(AGING_TESTS AgingTestSupport.h AmountInWordsTest.cpp AgingTest.cpp AgingAsOfTest.cpp AgingWindowTest.cpp OverviewTest.cpp)
