# lorvans_add_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [TIMEOUT s])
# One QtTest executable, registered with CTest, run on Qt's offscreen platform.
function(lorvans_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    # Nothing listens on the discard port: a screen that asks the server without a
    # test server of its own fails fast instead of reaching the real platform.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LORVANS_TEST_BIN=${CMAKE_BINARY_DIR};LORVANS_SERVER=http://127.0.0.1:9;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/tests/xdg-cache;LORVANS_MEDIA_MODULE=${CMAKE_BINARY_DIR}/bin/data/lorvans_media.so"
    LABELS "${T_LABELS}")
endfunction()
