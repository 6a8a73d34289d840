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
# the test server that QANDREL_TEST_SERVER names. Each run is split into a few shards, each one process running its
# share of the tests (GoogleTest's own sharding): starting a process per test cost more than most tests.
set(QANDREL_TEST_SHARDS 3 CACHE STRING "Processes each test suite's run is split into")
function(qandrel_test_suite name)
    cmake_parse_arguments(ARG "SERVER" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE qandrel_testsupport ${ARG_LINKS})
    set(environment "QT_QPA_PLATFORM=offscreen" "QANDREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
    set(kinds file)
    if(ARG_SERVER)
        list(APPEND kinds server)
    endif()
    math(EXPR last_shard "${QANDREL_TEST_SHARDS} - 1")
    foreach(kind IN LISTS kinds)
        set(prefix ${name})
        set(arguments --gtest_brief=1)
        set(labels ${name})
        if(kind STREQUAL "server")
            set(prefix ${name}.server)
            list(APPEND arguments --qandrel-ledger=server)
            list(APPEND labels server)
        endif()
        foreach(shard RANGE ${last_shard})
            add_test(NAME ${prefix}.shard${shard} COMMAND ${name} ${arguments})
            set_tests_properties(${prefix}.shard${shard} PROPERTIES
                LABELS "${labels}" TIMEOUT 1200
                ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${QANDREL_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
        endforeach()
    endforeach()
endfunction()
