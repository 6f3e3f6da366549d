# lorvans_add_test(NAME [XVFB] SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [TIMEOUT s]
#                  [CASES name ... [PREFIX p]])
# One QtTest executable, registered with CTest, run on Qt's offscreen platform, or with
# XVFB on the xcb platform of an X server of its own (xvfb-run picks a free display) with
# a window manager on it (scripts/with-wm), as a desktop has.
# With CASES the program holds several test classes (tests/support/TestMain.h): each case
# is a CTest entry of its own, <PREFIX>_<case> (PREFIX: NAME without "_tests"), that runs
# `NAME <case>` in a process (and with XVFB on a display) of its own.
function(lorvans_add_test name)
  cmake_parse_arguments(T "XVFB" "TIMEOUT;PREFIX" "SOURCES;LIBS;LABELS;CASES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  # Its moc sources are included by the test sources; what moc leaves for mocs_compilation.cpp
  # is nothing, which loading a precompiled header would make cost half a second.
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  # Test code needs no speed, only line numbers in a backtrace: -Og -g1 compiles it about a
  # quarter faster than -O2 -g. The code under test keeps the build's own flags.
  if(CMAKE_BUILD_TYPE MATCHES "RelWithDebInfo|Release")
    target_compile_options(${name} PRIVATE -Og -g1)
  endif()
  set(platform offscreen)
  set(prefix)
  if(T_XVFB)
    set(platform xcb)
    set(prefix xvfb-run -a -s "-screen 0 1400x900x24" "${CMAKE_SOURCE_DIR}/scripts/with-wm")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Instrumented code runs a few times slower.
  if(LORVANS_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  if(T_CASES)
    set(area "${T_PREFIX}")
    if(NOT area)
      string(REGEX REPLACE "_tests$" "" area "${name}")
    endif()
    set(entries)
    foreach(case IN LISTS T_CASES)
      add_test(NAME ${area}_${case} COMMAND ${prefix} $<TARGET_FILE:${name}> ${case})
      list(APPEND entries ${area}_${case})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${prefix} $<TARGET_FILE:${name}>)
    set(entries ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    # Nothing listens on the discard port: a screen that asks the server without a
    # test server of its own fails fast instead of reaching the real platform.
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};LORVANS_TEST_BIN=${CMAKE_BINARY_DIR};LORVANS_SERVER=http://127.0.0.1:9;LORVANS_TILES=http://127.0.0.1:9;LORVANS_NOMINATIM=http://127.0.0.1:9;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/tests/xdg-cache;LORVANS_MEDIA_MODULE=${CMAKE_BINARY_DIR}/bin/data/lorvans_media.so"
    LABELS "${T_LABELS}")
endfunction()
