# sea_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [ALONE ...])
# One library per folder; the folder's parent directory is on the include path so that
# headers are included as "element/CMElement.h", "archive/CArchive.h" and so on.
# The sources are compiled together in batches of SEA_LIBRARY_BATCH_SIZE, for the same reason as
# the tests' batches (most of a source's compile time is the headers); the files listed after
# ALONE have file-local helpers named like another file's of the library and are compiled alone.
# These are CMake's own batches, not the tests' kind: AUTOMOC still sees the sources.
set(SEA_LIBRARY_BATCH_SIZE 8 CACHE STRING "Sources of one library compiled together (1: each alone)")
function(sea_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;ALONE" ${ARGN})
  # Shared, so that every run-time class of a library registers itself when the library loads.
  add_library(${target} SHARED ${ARG_SOURCES})
  if(SEA_LIBRARY_BATCH_SIZE GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SEA_LIBRARY_BATCH_SIZE})
    # GCC warns about file-local types once their file is included by another (see the tests').
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    if(ARG_ALONE)
      set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
  target_include_directories(${target} PUBLIC ${parent})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # A library's own functions (its calls, vtables and function pointers) are bound when it is
  # linked, not looked up through every loaded library at each start of a program: a model
  # program starts once per calculation item.
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
endfunction()

# sea_add_test(<name> SOURCES ... LIBS ... [MAIN widgets|gl] [ALONE ...] [PARTS <part>=<filter> ...]):
# one GoogleTest executable, one CTest entry. MAIN links a shared test main of tests/support (one
# application object, offscreen or on xcb for OpenGL) in place of GoogleTest's own. With PARTS the
# executable's cases are split into CTest entries <name>_<part>, each running the cases its
# GoogleTest filter selects, so that long cases run side by side; the filters must cover every case
# once (the entries' properties are set on each, as on <name>).
# The test files of one executable are compiled together in batches: each would otherwise parse
# the same Qt, GoogleTest and library headers again, most of a test file's compile time. Helpers in
# a test file's anonymous namespace therefore need names of their own within the executable; the
# files listed after ALONE (helpers named like another file's) are compiled alone.
set(SEA_TEST_BATCH_SIZE 8 CACHE STRING "Test files of one test program compiled together (1: each alone)")
function(sea_add_test name)
  if(NOT SEA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;LIBS;ALONE;PARTS" ${ARGN})
  sea_batch_test_sources(sources ${name} "${ARG_ALONE}" ${ARG_SOURCES})
  add_executable(${name} ${sources})
  if(ARG_MAIN)
    set(main sea_test_main_${ARG_MAIN})
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main})
  # Tests find the committed sample files (examples/) through this.
  target_compile_definitions(${name} PRIVATE SEA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(NOT ARG_PARTS)
    add_test(NAME ${name} COMMAND ${name})
    set(entries ${name})
  else()
    set(entries "")
    foreach(part IN LISTS ARG_PARTS)
      string(FIND "${part}" "=" at)
      string(SUBSTRING "${part}" 0 ${at} suffix)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${part}" ${at} -1 filter)
      add_test(NAME ${name}_${suffix} COMMAND ${name} --gtest_filter=${filter})
      list(APPEND entries ${name}_${suffix})
    endforeach()
  endif()
  set_tests_properties(${entries} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SEA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
  # The entries of the executable, for properties set after this call.
  set(${name}_TESTS ${entries} PARENT_SCOPE)
endfunction()

# sea_batch_test_sources(<out> <name> <alone> sources...)
# Writes one source per batch of SEA_TEST_BATCH_SIZE test files (but those of the list <alone>),
# including each by a path relative to the batch source: CMake's own UNITY_BUILD writes absolute
# paths, which a compiler cache shared between checkouts in other folders would never match.
# Sets <out> to the sources to compile.
function(sea_batch_test_sources out name alone)
  set(alone_paths "")
  foreach(source IN LISTS alone)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND alone_paths ${path})
  endforeach()
  set(result "")
  set(batch "")
  set(members "")
  set(count 0)
  set(index 0)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT path MATCHES "\\.cpp$" OR path IN_LIST alone_paths OR SEA_TEST_BATCH_SIZE LESS_EQUAL 1)
      list(APPEND result ${path})
      continue()
    endif()
    file(RELATIVE_PATH relative ${folder} ${path})
    string(APPEND batch "#include \"${relative}\"\n")
    list(APPEND members ${path})
    math(EXPR count "${count} + 1")
    if(count EQUAL SEA_TEST_BATCH_SIZE)
      file(CONFIGURE OUTPUT ${folder}/batch_${index}.cpp CONTENT "${batch}" @ONLY)
      list(APPEND result ${folder}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(batch "")
      set(members "")
      set(count 0)
    endif()
  endforeach()
  # A last batch of one file is that file.
  if(count EQUAL 1)
    list(APPEND result ${members})
  elseif(count GREATER 1)
    file(CONFIGURE OUTPUT ${folder}/batch_${index}.cpp CONTENT "${batch}" @ONLY)
    list(APPEND result ${folder}/batch_${index}.cpp)
  endif()
  # Test fixtures in anonymous namespaces are fine in a test file of their own; GCC warns about
  # them once that file is included by another.
  set(batches ${result})
  list(FILTER batches INCLUDE REGEX "_batches/batch_[0-9]+\\.cpp$")
  if(batches AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# sea_test_uses_x(<test>): the test gives a user's input through the X server
# (tests/support/SeaXInput.h): it runs on the xcb platform, on a virtual X server of its own
# (scripts/tests/own-x-server.sh: the input of two such tests must never meet on one server), and
# links the X client and XTest libraries, which the programs themselves never use.
function(sea_test_uses_x name)
  if(NOT TARGET ${name})
    return()
  endif()
  find_package(X11 REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  if(NOT TARGET X11::Xtst)
    message(FATAL_ERROR "XTest is missing (Debian package libxtst-dev, scripts/install-deps.sh)")
  endif()
  # The close boxes are found where tests/support/SeaUserInput.h finds them (QtTest's headers).
  target_link_libraries(${name} PRIVATE X11::X11 X11::Xtst Qt6::Test)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/tests/own-x-server.sh)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb;SEA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# sea_test_uses_window_manager(<test>): the X test runs under a window manager on its own server
# (openbox, as users have one): where windows land when mapped again is the window manager's.
function(sea_test_uses_window_manager name)
  if(NOT TEST ${name})
    return()
  endif()
  find_program(SEA_OPENBOX openbox)
  if(NOT SEA_OPENBOX)
    message(FATAL_ERROR "openbox is missing (Debian package openbox, scripts/install-deps.sh)")
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "SEA_X_WINDOW_MANAGER=${SEA_OPENBOX}")
endfunction()

# sea_test_watches_the_main_thread(<test>...): the tests hold the programs to a bound on how long
# their main thread may go without handling events (framework/CZoMainThreadWatch), a bound set
# for the build's pace on a machine the test has to itself. They run alone: beside the tests that
# calculate with the model program as a server per processor (each itself a pool of threads per
# processor), the machine ran four to five times as many threads as it has processors, and the
# programs' peers (the X server, their own threads) were slowed by as much.
function(sea_test_watches_the_main_thread)
  foreach(name IN LISTS ARGN)
    if(TEST ${name})
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
