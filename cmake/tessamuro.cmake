# Shared CMake helpers: one test executable per folder of tests/.

include(GoogleTest)

# What the sanitizers are told in every test: leaks are checked, and a report
# prints its whole stack, with file and line, before it stops the program.
# The symbolizer is the compiler's own (an older one misreads its line tables).
file(REAL_PATH "${CMAKE_CXX_COMPILER}" tm_compilateur)
get_filename_component(tm_outils_compilateur "${tm_compilateur}" DIRECTORY)
find_program(TM_LLVM_SYMBOLIZER llvm-symbolizer HINTS "${tm_outils_compilateur}" NO_DEFAULT_PATH)
find_program(TM_LLVM_SYMBOLIZER llvm-symbolizer)
set(tm_options_sanitizers "")
if(TM_LLVM_SYMBOLIZER)
  set(tm_options_sanitizers ":external_symbolizer_path=${TM_LLVM_SYMBOLIZER}")
endif()
# Leaks of other projects' libraries are named in the suppression file.
find_program(TM_ENV env REQUIRED)
set(tm_environnement_sanitizers "ASAN_OPTIONS=detect_leaks=1${tm_options_sanitizers}"
                                "UBSAN_OPTIONS=print_stacktrace=1${tm_options_sanitizers}"
                                "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0")

# tm_sans_dwarf(<target>): links the program without its debugging information
# when TESSAMURO_TESTS_SANS_DWARF is on; sanitizer builds keep it, as their
# reports need the line numbers.
function(tm_sans_dwarf cible)
  if(TESSAMURO_TESTS_SANS_DWARF AND NOT TESSAMURO_SANITIZE)
    target_link_options(${cible} PRIVATE -Wl,--strip-debug)
  endif()
endfunction()

# tm_dossier_de_tests(<folder relative to tests/> LIBS <targets...> [MAIN <target>])
# Builds test_<folder with _ for /> from every .cpp directly in the folder and
# registers each test case with CTest. Widget tests run on the offscreen platform.
function(tm_dossier_de_tests dossier)
  cmake_parse_arguments(TM "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dossier}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" nom "test_${dossier}")
  add_executable(${nom} ${sources})
  target_link_libraries(${nom} PRIVATE ${TM_LIBS})
  tm_sans_dwarf(${nom})
  target_compile_definitions(${nom} PRIVATE
    TM_SOURCES="${CMAKE_SOURCE_DIR}"
    TM_CORPUS="${TESSAMURO_CORPUS}"
    TM_SORTIES_TESTS="${CMAKE_BINARY_DIR}/sorties-tests"
    TM_BINAIRES="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  # The environment reaches each test through env(1): handed to
  # gtest_discover_tests as a list-valued property, it is cut at its
  # semicolons into pairs of property names and values, and the sanitizers'
  # options, the suppressions and the time-out are lost.
  set_property(TARGET ${nom} PROPERTY CROSSCOMPILING_EMULATOR
               ${TM_ENV} QT_QPA_PLATFORM=offscreen ${tm_environnement_sanitizers})
  gtest_discover_tests(${nom}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()
