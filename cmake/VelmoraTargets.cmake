# Helpers that keep the layering real.
#
# Every core subsystem is its own static library (velmora_<subsystem>), so a
# subsystem builds and tests without the others.  Core libraries get a guard
# include folder ahead of Qt's: any QtGui/QtWidgets/QtPrintSupport header
# pulled into core stops the build with an #error.

set(VELMORA_CORE_GUARD_DIR ${CMAKE_BINARY_DIR}/core_guard)
foreach(_mod QtGui QtWidgets QtPrintSupport)
  string(TOLOWER ${_mod} _lower)
  file(WRITE ${VELMORA_CORE_GUARD_DIR}/${_mod}/${_lower}global.h
       "#error \"src/core must stay headless: ${_mod} is not allowed here\"\n")
endforeach()

# velmora_core_library(<subsystem> DEPENDS <other velmora_ targets / Qt targets>)
function(velmora_core_library subsystem)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.h)
  set(_target velmora_${subsystem})
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(NOT _sources)
    # A subsystem with no code yet: an empty interface keeps the graph whole.
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${_target} INTERFACE Qt6::Core ${ARG_DEPENDS})
    return()
  endif()
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.h)
  # Core sees src/ whole, so the layer rule is checked here: no window header.
  foreach(_file IN LISTS _sources _headers)
    file(STRINGS ${_file} _window_includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"gui/")
    if(_window_includes)
      message(FATAL_ERROR "${_file}: src/core must not include windows: ${_window_includes}")
    endif()
  endforeach()
  add_library(${_target} STATIC ${_sources} ${_headers})
  target_include_directories(${_target} BEFORE PRIVATE ${VELMORA_CORE_GUARD_DIR})
  target_include_directories(${_target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${_target} PUBLIC Qt6::Core ${ARG_DEPENDS})
endfunction()

# velmora_core_test(<subsystem> DEPENDS ... [ENGINES] [PG_FILTER <gtest filter>]):
# one GoogleTest executable per folder tests/core/<subsystem>, linked to core
# only.  ENGINES registers the suite a second time, as "pg.<Suite>.<Test>",
# with VELMORA_TEST_ENGINE=postgresql: those runs use the PostgreSQL server
# named by the PGHOST/PGPORT/PGUSER/PGDATABASE that ctest runs with (scripts/test
# starts one).  PG_FILTER (implies ENGINES) registers only the matching tests,
# e.g. "RoomBills*:Cabins*".  Every fixture makes its own schema, so the two
# runs need no lock between them.
function(velmora_core_test subsystem)
  cmake_parse_arguments(ARG "ENGINES" "PG_FILTER" "DEPENDS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_core_test(${subsystem}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${subsystem}/*.h)
  if(NOT _sources)
    return()
  endif()
  set(_target test_${subsystem})
  add_executable(${_target} ${_sources} ${CMAKE_CURRENT_SOURCE_DIR}/support/testmain.cpp)
  target_include_directories(${_target} BEFORE PRIVATE ${VELMORA_CORE_GUARD_DIR})
  target_include_directories(${_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  target_compile_definitions(${_target} PRIVATE
      VELMORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/data/fixtures"
      VELMORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # One property value per ENVIRONMENT*: gtest_discover_tests flattens a
  # ";"-separated value into separate arguments.
  gtest_discover_tests(${_target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                  ENVIRONMENT_MODIFICATION "VELMORA_TEST_ENGINE=unset:")
  if(ARG_ENGINES OR ARG_PG_FILTER)
    set(_filter)
    if(ARG_PG_FILTER)
      set(_filter TEST_FILTER "${ARG_PG_FILTER}")
    endif()
    gtest_discover_tests(${_target} DISCOVERY_TIMEOUT 60 TEST_PREFIX "pg." ${_filter}
                         TEST_LIST ${_target}_PG_TESTS
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                    ENVIRONMENT_MODIFICATION "VELMORA_TEST_ENGINE=set:postgresql")
  endif()
endfunction()

# velmora_gui_test(<file.cpp>): one QtTest executable per file in tests/gui.
function(velmora_gui_test source)
  get_filename_component(_name ${source} NAME_WE)
  set(_target guitest_${_name})
  add_executable(${_target} ${source})
  target_link_libraries(${_target} PRIVATE velmora_gui Qt6::Test)
  target_compile_definitions(${_target} PRIVATE
      VELMORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/data/fixtures"
      VELMORA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME gui.${_name} COMMAND ${_target})
  set_tests_properties(gui.${_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
