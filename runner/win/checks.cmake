# Included by runner/CMakeLists.txt in a Linux build: when MinGW-w64 and Wine are
# installed (scripts/setup installs them), CTest builds the Windows side of the host
# (runner/win/) with MinGW and runs its checks under Wine. A compile error in the
# Windows layer or a broken resource script fails host_windows_build; a wrong
# answer fails host_windows.
find_program(LORVANS_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(LORVANS_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres)
find_program(LORVANS_WINE64 NAMES wine64 PATHS /usr/lib/wine)
find_program(LORVANS_XVFB_RUN NAMES xvfb-run)

if(LORVANS_MINGW_CXX AND LORVANS_MINGW_WINDRES AND LORVANS_WINE64 AND LORVANS_XVFB_RUN)
  set(windows_dir "${CMAKE_BINARY_DIR}/windows")
  add_test(NAME host_windows_build
           COMMAND "${CMAKE_CURRENT_LIST_DIR}/run-checks" build "${windows_dir}")
  add_test(NAME host_windows
           COMMAND "${CMAKE_CURRENT_LIST_DIR}/run-checks" test "${windows_dir}")
  set_tests_properties(host_windows_build PROPERTIES
    FIXTURES_SETUP windows_build TIMEOUT 600 LABELS "host;windows" COST 20)
  # The first run makes the Wine prefix (some 25 s); later runs take about 10 s.
  set_tests_properties(host_windows PROPERTIES
    FIXTURES_REQUIRED windows_build TIMEOUT 240 LABELS "host;windows"
    ENVIRONMENT "WINE=${LORVANS_WINE64}")
else()
  message(STATUS "Windows layer checks skipped: MinGW-w64, Wine or xvfb-run missing (scripts/setup installs them)")
endif()
