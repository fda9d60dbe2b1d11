# kovalen-batch: the batch program on the kovalen87 engine (IEEE double, 160
# pulses). cairo, nlohmann-json and threads are its own: the interactive
# programs link none of them. PkgConfig is found before this file is included.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-svg cairo-pdf cairo-png)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

file(GLOB KOVALEN_BATCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/batch/*.cpp)
list(REMOVE_ITEM KOVALEN_BATCH_SOURCES ${CMAKE_SOURCE_DIR}/batch/main.cpp)
add_library(kovbatch STATIC ${KOVALEN_BATCH_SOURCES})
target_link_libraries(kovbatch PUBLIC kovengine87 PkgConfig::CAIRO nlohmann_json::nlohmann_json Threads::Threads)

add_executable(kovalen-batch ${CMAKE_SOURCE_DIR}/batch/main.cpp)
target_link_libraries(kovalen-batch PRIVATE kovbatch)

file(GLOB KOVALEN_BATCH_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/batch/*.cpp)
add_executable(kovalen-batch_tests ${KOVALEN_BATCH_TESTS})
target_link_libraries(kovalen-batch_tests PRIVATE kovbatch GTest::gtest GTest::gtest_main)
target_compile_definitions(kovalen-batch_tests PRIVATE
  KOVALEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KOVALEN_BATCH="$<TARGET_FILE:kovalen-batch>")
set(KOVALEN_BATCH_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/batch/lsan.supp")
gtest_discover_tests(kovalen-batch_tests TEST_PREFIX "kovalen-batch." DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${KOVALEN_BATCH_TEST_ENV}")

# Sessions of the real program: kovalen-batch beside kovalen87 in tmux.
file(GLOB KOVALEN_BATCH_E2E CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/batch/*.sh)
foreach(script ${KOVALEN_BATCH_E2E})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME kovalen-batch.e2e.${name}
    COMMAND bash ${script} $<TARGET_FILE:kovalen-batch> $<TARGET_FILE:kovalen87>)
  set_tests_properties(kovalen-batch.e2e.${name} PROPERTIES TIMEOUT 300 LABELS e2e SKIP_RETURN_CODE 77
    ENVIRONMENT "${KOVALEN_BATCH_TEST_ENV}")
endforeach()

# The pool's time per sweep point on 1, 2, 4, 8 and all cores
# (bench/batch_sweep.py adds the whole-process runs and nec2c).
if(KOVALEN_BENCH)
  add_executable(batch_scaling ${CMAKE_SOURCE_DIR}/bench/batch_scaling.cpp)
  target_include_directories(batch_scaling PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(batch_scaling PRIVATE kovbatch)
endif()
