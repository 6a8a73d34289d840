set(AGING_TESTS AgingTestSupport.h AmountInWordsTest.cpp AgingTest.cpp AgingWindowTest.cpp)
