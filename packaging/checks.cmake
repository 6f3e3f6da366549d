# Included by cmake/Packaging.cmake in a build with tests: when the Debian tools are there
# (scripts/setup installs them), CTest packages this tree's install and checks the package
# (packaging/run-checks; some 5 s, most of it lintian).
set(package_tools dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli compare identify readelf)
set(missing_tools)
foreach(tool IN LISTS package_tools)
  find_program(LORVANS_TOOL_${tool} ${tool})
  if(NOT LORVANS_TOOL_${tool})
    list(APPEND missing_tools ${tool})
  endif()
endforeach()
if(missing_tools)
  message(STATUS "Package checks skipped: ${missing_tools} missing (scripts/setup installs them)")
else()
  add_test(NAME package_checks COMMAND "${CMAKE_CURRENT_LIST_DIR}/run-checks" "${CMAKE_BINARY_DIR}")
  set_tests_properties(package_checks PROPERTIES LABELS package TIMEOUT 300 COST 5
    ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND}")
endif()
