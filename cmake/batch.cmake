# kovalen-batch: the batch program on the kovalen87 engine (IEEE double, 160
# pulses). nlohmann-json and threads are its own: the interactive programs
# link none of them. Its plots are drawn by the plotting library
# kovalen-plot.so, which alone links cairo and is loaded only when a plot is
# asked for. PkgConfig is found before this file is included.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-svg cairo-pdf cairo-png)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

# The plotting library: every file that draws with cairo, and the ticks the
# program places too. Only its entry is exported. It is installed in a
# folder of its own under lib, which ldconfig does not search: it is no
# library for other programs.
set(KOVALEN_PLOT_SOURCES ${CMAKE_SOURCE_DIR}/batch/chart.cpp ${CMAKE_SOURCE_DIR}/batch/picture3d.cpp
  ${CMAKE_SOURCE_DIR}/batch/plot_library_entry.cpp)
add_library(kovalen-plot MODULE ${KOVALEN_PLOT_SOURCES} ${CMAKE_SOURCE_DIR}/batch/ticks.cpp)
set_target_properties(kovalen-plot PROPERTIES PREFIX "" SUFFIX ".so" CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_include_directories(kovalen-plot PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kovalen-plot PRIVATE ${KOVALEN_FLAGS})
target_compile_definitions(kovalen-plot PRIVATE ${KOVALEN_DEFS})
target_link_libraries(kovalen-plot PRIVATE PkgConfig::CAIRO)
target_link_options(kovalen-plot PRIVATE -Wl,--no-undefined)
install(TARGETS kovalen-plot LIBRARY DESTINATION lib/kovalen/plugins)

# The 3-D view page's script, compiled in as a string; a change to it
# configures the build again.
set(KOVALEN_VIEW_SCRIPT ${CMAKE_SOURCE_DIR}/batch/view_page.js)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVALEN_VIEW_SCRIPT})
file(READ ${KOVALEN_VIEW_SCRIPT} KOVALEN_VIEW_SCRIPT_TEXT)
configure_file(${CMAKE_SOURCE_DIR}/cmake/view_page_script.cpp.in ${CMAKE_BINARY_DIR}/generated/view_page_script.cpp @ONLY)

file(GLOB KOVALEN_BATCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/batch/*.cpp)
list(REMOVE_ITEM KOVALEN_BATCH_SOURCES ${CMAKE_SOURCE_DIR}/batch/main.cpp ${KOVALEN_PLOT_SOURCES})
add_library(kovbatch STATIC ${KOVALEN_BATCH_SOURCES} ${CMAKE_BINARY_DIR}/generated/view_page_script.cpp)
target_link_libraries(kovbatch PUBLIC kovengine87 nlohmann_json::nlohmann_json Threads::Threads ${CMAKE_DL_LIBS})

add_executable(kovalen-batch ${CMAKE_SOURCE_DIR}/batch/main.cpp)
target_link_libraries(kovalen-batch PRIVATE kovbatch)
add_dependencies(kovalen-batch kovalen-plot)

# Start-up: resolving libstdc++'s symbols took a small run's dynamic loader
# more than half a millisecond, longer than nec2c's whole run; linked in, the
# C++ library needs no symbol looked up. The plotting library carries its
# own copy, hidden (its interface passes only types of this build, and it
# allocates and frees with malloc like the program). The sanitizers want the
# shared one.
if(NOT KOVALEN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_link_options(kovalen-batch PRIVATE -static-libstdc++ -static-libgcc)
  target_link_options(kovalen-plot PRIVATE -static-libstdc++ -static-libgcc -Wl,--exclude-libs,ALL)
endif()

file(GLOB KOVALEN_BATCH_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/batch/*.cpp)
add_executable(kovalen-batch_tests ${KOVALEN_BATCH_TESTS})
# libpng reads back the pixels of a chart in the tests.
target_link_libraries(kovalen-batch_tests PRIVATE kovbatch GTest::gtest GTest::gtest_main PNG::PNG)
add_dependencies(kovalen-batch_tests kovalen-plot)
target_compile_definitions(kovalen-batch_tests PRIVATE
  KOVALEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KOVALEN_BATCH="$<TARGET_FILE:kovalen-batch>")
set(KOVALEN_BATCH_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/batch/lsan.supp")
gtest_discover_tests(kovalen-batch_tests TEST_PREFIX "kovalen-batch." DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${KOVALEN_BATCH_TEST_ENV}")

# Sessions of the real program: kovalen-batch beside kovalen87 in tmux.
# Those of large problems (a name with "large") also have the label large:
# the release build runs them, the Debug and sanitizer builds leave them out
# (the bits stage compares an unoptimised build's large problems instead).
file(GLOB KOVALEN_BATCH_E2E CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/batch/*.sh)
foreach(script ${KOVALEN_BATCH_E2E})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME kovalen-batch.e2e.${name}
    COMMAND bash ${script} $<TARGET_FILE:kovalen-batch> $<TARGET_FILE:kovalen87>)
  set(labels e2e)
  if(name MATCHES "large")
    list(APPEND labels large)
  endif()
  set_tests_properties(kovalen-batch.e2e.${name} PROPERTIES TIMEOUT 300 LABELS "${labels}" SKIP_RETURN_CODE 77
    ENVIRONMENT "${KOVALEN_BATCH_TEST_ENV}")
endforeach()

# The pool's time per sweep point on 1, 2, 4, 8 and all cores
# (bench/batch_sweep.py adds the whole-process runs and nec2c).
if(KOVALEN_BENCH)
  add_executable(batch_scaling ${CMAKE_SOURCE_DIR}/bench/batch_scaling.cpp)
  target_include_directories(batch_scaling PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(batch_scaling PRIVATE kovbatch)
endif()

# The 3-D view's page of a synthetic model, for its size and load time
# (bench/view_load.py).
if(KOVALEN_BENCH)
  add_executable(view_page ${CMAKE_SOURCE_DIR}/bench/view_page.cpp)
  target_link_libraries(view_page PRIVATE kovbatch)
endif()
