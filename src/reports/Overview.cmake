set(OVERVIEW_SOURCES
    Overview.h Overview.cpp OverviewChart.h OverviewChart.cpp OverviewWindow.h OverviewWindow.cpp)
