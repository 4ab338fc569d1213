include(GoogleTest)

# Sets `variable` to every .cpp file in and below the current folder.
function(collect_sources variable)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# add_subdirectory for every folder in the current one that has a CMakeLists.txt.
function(add_subdirectories)
  file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# add_platform_library(name [PUBLIC library...] [PRIVATE library...])
# Builds the current folder into a shared library. Linking `name` gives only its face, the include/ folder.
# Linking `name_standin` also gives the stand-in's own headers, as "name/header.h": never for anything in src/.
function(add_platform_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  collect_sources(sources)
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC include PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})

  add_library(${name}_standin INTERFACE)
  target_include_directories(${name}_standin INTERFACE ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name}_standin INTERFACE ${name})
endfunction()

# add_tests(name [THREADED] LINK library...)
# Builds the current folder into a test program. Each test runs in a process of its own, with the pinned fonts.
# THREADED tests run under ThreadSanitizer too.
function(add_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "" "LINK")
  collect_sources(sources)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${arg_LINK} test_support GTest::gmock_main)
  set(label plain)
  if(arg_THREADED)
    set(label threaded)
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${label} ENVIRONMENT FONTCONFIG_FILE=${TEST_FONTS_CONF})
endfunction()

# add_bench(name LINK library...)
# Builds name.cpp into a program that ./bench runs; the name ends in _bench.
function(add_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK")
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LINK} bench_support)
  add_dependencies(benchmarks ${name})
endfunction()
