set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# Designated initialisers leave fields out on purpose, and g++ 12 reports -Wrestrict inside std::string itself.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow=local -Woverloaded-virtual -Wsuggest-override -Werror
                    -Wno-missing-field-initializers -Wno-restrict -fno-semantic-interposition)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
  add_link_options(-fuse-ld=mold)
endif()
