# Compiler settings, and the two kinds of target that the folders declare.

if(MSVC)
    add_compile_options(/utf-8 /W4 /WX)
else()
    # Rows are built with designated initializers that name only the fields that matter.
    add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
endif()

if(TESKAR_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()

if(TESKAR_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()
find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# teskar_library(NAME [PUBLIC lib...] [PRIVATE lib...])
# Makes the library teskar_NAME of the files in the current folder (not of its subfolders).
# The form x.ui is included as "ui_x.h".
function(teskar_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
    file(GLOB forms CONFIGURE_DEPENDS *.ui)
    add_library(teskar_${name} STATIC ${sources})
    set_target_properties(teskar_${name} PROPERTIES AUTOMOC ON)
    target_include_directories(teskar_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(teskar_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    if(forms)
        qt5_wrap_ui(form_headers ${forms})
        set_source_files_properties(${form_headers} PROPERTIES SKIP_AUTOGEN ON)
        target_sources(teskar_${name} PRIVATE ${form_headers})
        target_include_directories(teskar_${name} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
    endif()
endfunction()

# teskar_test(NAME lib...)
# Makes the test program tests/NAME_test of the files in the current folder. CTest runs each test in its own process.
function(teskar_test name)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h)
    add_executable(${name}_test ${sources})
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_test PRIVATE ${ARGN} teskar_test_support)
    gtest_discover_tests(${name}_test TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
