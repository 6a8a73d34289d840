# One static library per source folder; the folder's CMakeLists names what it links. A file of the folder that
# includes a header of a folder the library does not link (directly or through a lower layer) fails the build:
# every source file in the folder is checked, whichever list or target_sources call brought it in.
function(qandrel_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})

    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(reachable ${folder})
    foreach(link IN LISTS ARG_LINKS)
        if(TARGET ${link})
            get_target_property(lower ${link} QANDREL_FOLDERS)
            if(lower)
                list(APPEND reachable ${lower})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES reachable)
    set_target_properties(${name} PROPERTIES QANDREL_FOLDERS "${reachable}")

    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    string(REPLACE ";" "|" sources_arg "${sources}")
    string(REPLACE ";" "|" reachable_arg "${reachable}")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}.layers")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} "-DSOURCES=${sources_arg}" "-DREACHABLE=${reachable_arg}"
                "-DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src" "-DLIBRARY=${name}" "-DSTAMP=${stamp}"
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
        DEPENDS ${sources} "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
        COMMENT "Checking the includes of ${name} against its layers"
        VERBATIM)
    add_custom_target(${name}_layers DEPENDS "${stamp}")
    add_dependencies(${name} ${name}_layers)
endfunction()

# One GoogleTest executable per tested folder, run by ctest on the offscreen platform. With SERVER its tests
# run a second time ("<name>.server.", label "server", argument --qandrel-ledger=server) on a server ledger of
# the test server that QANDREL_TEST_SERVER names.
function(qandrel_test_suite name)
    cmake_parse_arguments(ARG "SERVER" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE qandrel_testsupport ${ARG_LINKS})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${name}."
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QANDREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
                   TIMEOUT 300)
    if(ARG_SERVER)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            TEST_PREFIX "${name}.server."
            DISCOVERY_TIMEOUT 60
            EXTRA_ARGS --qandrel-ledger=server
            PROPERTIES LABELS server TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
