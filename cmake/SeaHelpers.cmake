# sea_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library per folder; the folder's parent directory is on the include path so that
# headers are included as "element/CMElement.h", "archive/CArchive.h" and so on.
function(sea_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  # Shared, so that every run-time class of a library registers itself when the library loads.
  add_library(${target} SHARED ${ARG_SOURCES})
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${target} PUBLIC ${parent})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # A library's own functions (its calls, vtables and function pointers) are bound when it is
  # linked, not looked up through every loaded library at each start of a program: a model
  # program starts once per calculation item.
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
endfunction()

# sea_add_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, one CTest entry.
function(sea_add_test name)
  if(NOT SEA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # Tests find the committed sample files (examples/) through this.
  target_compile_definitions(${name} PRIVATE SEA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SEA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()
