# What every library of this project carries with it, so it holds wherever
# the folder is built: as part of this tree or added by another project.
#
# fftbench_library(<target> [EXACT])
#   Include root: the repository's folder, so every project include reads
#   "folder/file.h"; nothing wider is public.
#   EXACT: the target's results are specified to the last rounding step, so
#   it and everything that compiles its headers is built without contraction
#   into FMA and without fast-math (x87 long double is the extended format).
function(fftbench_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXACT" "" "")
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(arg_EXACT)
    target_compile_options(${target} PUBLIC $<BUILD_INTERFACE:-ffp-contract=off -fno-fast-math>)
  endif()
endfunction()

# fftbench_precompile(<target> STD|CORE|WIDGETS)
#   Most of a target's compile time is spent parsing the same Qt, standard
#   library and GoogleTest headers in every source; a precompiled header per
#   target parses them once. STD: the standard library; CORE: also Qt Core;
#   WIDGETS: also Qt Gui and Widgets; TEST (test programs only, see
#   fftbench_test): also QtTest. The headers are only parsed ahead: a source
#   still includes what it uses.
#   The first target of a kind builds the header and the others reuse it;
#   the compiler takes a header only where the macros it sees are defined
#   alike, and Qt Svg marks the targets that link it, which no header reads,
#   so that mark is undefined.
set(FFTBENCH_PCH_STD
  <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <span> <string>
  <string_view> <vector>)
set(FFTBENCH_PCH_CORE ${FFTBENCH_PCH_STD} <QByteArray> <QList> <QObject> <QString> <QStringList>)
set(FFTBENCH_PCH_WIDGETS ${FFTBENCH_PCH_CORE}
  <QApplication> <QColor> <QFont> <QImage> <QPainter> <QPen> <QWidget>)
set(FFTBENCH_PCH_TEST ${FFTBENCH_PCH_WIDGETS} <QtTest/QTest>)
function(fftbench_precompile target kind)
  fftbench_share_precompiled(${target} LIBRARY_${kind} ${FFTBENCH_PCH_${kind}})
endfunction()

function(fftbench_share_precompiled target key)
  target_compile_options(${target} PRIVATE -UQT_SVG_LIB)
  get_property(donor GLOBAL PROPERTY FFTBENCH_PCH_DONOR_${key})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY FFTBENCH_PCH_DONOR_${key} ${target})
  endif()
endfunction()

# fftbench_test(<target> [PCH STD|CORE|TEST])
#   A test program. Its own sources are compiled at -O0: the code under test
#   keeps its build's optimisation, while the tests' own code is assertions
#   and reference loops, whose compile time optimised far exceeds what it saves
#   when they run. The flags exact results need still come with the
#   libraries (fftbench_library). PCH: precompiled headers of that kind
#   (fftbench_precompile's, with GoogleTest), worth it for a program of
#   several sources only: building the header costs about three sources. The
#   first program of a kind builds the header and the others of that kind
#   reuse it, as fftbench_precompile's do; Qt Test defines each program's
#   own folders, which no test here reads (no QFINDTESTDATA), so they are
#   undefined too.
function(fftbench_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PCH" "")
  target_compile_options(${target} PRIVATE -O0)
  # No test source declares a QObject or includes a form, so Qt's code
  # generators would only scan them and compile an empty unit.
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  if(NOT arg_PCH)
    return()
  endif()
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  fftbench_share_precompiled(${target} TEST_${arg_PCH} ${FFTBENCH_PCH_${arg_PCH}} <gtest/gtest.h>)
  # A program of several sources compiles them six to a unit: each unit pays
  # for loading the precompiled header and instantiating GoogleTest's
  # templates, which for most test sources is more than their own code. In
  # one unit a helper of one source meets the others': a second constant,
  # type or function of the same parameters is a compile error, and an
  # overload, which is not, is what scripts/check-test-names.sh refuses.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                             UNITY_BUILD_BATCH_SIZE 6)
endfunction()

# fftbench_unity(<target>)
#   Compiles the target's sources eight to a unit (CMake's unity builds):
#   about half the compile time of a library whose sources share most of
#   their headers. In one unit a helper of one source meets the others', so
#   a library that takes this keeps its helpers' names apart (a second
#   definition is a compile error) and is tested as built. Sources that pick
#   an instruction set for their own functions keep their own unit: the
#   choice must not reach the sources beside them.
function(fftbench_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE)
    # Sources made at build time do not exist yet; none picks an instruction set.
    get_source_file_property(generated "${source}" GENERATED)
    if(path MATCHES "\\.cpp$" AND NOT generated)
      file(STRINGS "${path}" picks REGEX "pragma GCC target|__attribute__\\(\\(target")
      if(picks)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# fftbench_sanitized_twin(<library>)
#   With FFTBENCH_SANITIZED_TESTS, a second library <library>_sanitized
#   built from the same sources under AddressSanitizer and
#   UndefinedBehaviorSanitizer at -O1, linked to the twins of the libraries
#   of ours it links. Call it after the library's own links are stated.
#   Sanitizing in the release tree, rather than in a second tree, lets a test
#   program's objects be compiled once and linked twice
#   (fftbench_sanitized_test): the tests' own sources were never
#   instrumented, so a second tree compiled them again for nothing.
set(FFTBENCH_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
                            -fno-sanitize-recover=undefined)

# The twin of each library of ours in <items>, in <out>.
function(fftbench_twin_names out)
  get_property(twinned GLOBAL PROPERTY FFTBENCH_TWINNED_LIBRARIES)
  set(mapped)
  foreach(item IN LISTS ARGN)
    foreach(lib IN LISTS twinned)
      if(item STREQUAL lib OR item STREQUAL "$<BUILD_INTERFACE:${lib}>"
         OR item STREQUAL "$<LINK_ONLY:${lib}>")
        string(REPLACE "${lib}" "${lib}_sanitized" item "${item}")
        break()
      endif()
    endforeach()
    list(APPEND mapped "${item}")
  endforeach()
  set(${out} "${mapped}" PARENT_SCOPE)
endfunction()

function(fftbench_sanitized_twin target)
  if(NOT FFTBENCH_SANITIZED_TESTS)
    return()
  endif()
  set(twin ${target}_sanitized)
  get_target_property(type ${target} TYPE)
  string(REPLACE "_LIBRARY" "" type "${type}")
  get_target_property(sources ${target} SOURCES)
  add_library(${twin} ${type} ${sources})
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_OPTIONS
                   INTERFACE_COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FEATURES
                   INTERFACE_COMPILE_FEATURES PRECOMPILE_HEADERS)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      fftbench_twin_names(value ${value})
      set_property(TARGET ${twin} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  target_compile_options(${twin} PRIVATE -O1 -g1 ${FFTBENCH_SANITIZE_FLAGS})
  # A twin is built only to run the library's tests under the sanitizers, so
  # its sources are compiled a few at a time in one unit each (the
  # instrumented build took a fifth of the test command's time), in the same
  # units as the library's where the library has them (fftbench_unity).
  fftbench_unity(${twin})
  target_link_options(${twin} INTERFACE -fsanitize=address,undefined)
  set_property(GLOBAL APPEND PROPERTY FFTBENCH_TWINNED_LIBRARIES ${target})
endfunction()

# fftbench_sanitized_test(<test> [SHARDS <n>] [ONE_PROCESS <name>])
#   With FFTBENCH_SANITIZED_TESTS, the test program <test> linked a second
#   time, from the same objects, against the sanitized twins, as
#   <test>_sanitized. Its tests run as <n> ctest entries (default 1),
#   Sanitized.<test>.<i>of<n>, each one GoogleTest shard of the program:
#   under the sanitizers a program takes 0.2-0.3 s to start, more than most
#   of its tests, so a process per test spent more time starting than
#   testing. A failing entry's output names the test that failed; to run one
#   test, give the program --gtest_filter.
#   ONE_PROCESS: the whole program as one entry <name> instead, started
#   among the first (its suite is among the longest).
function(fftbench_sanitized_test target)
  if(NOT FFTBENCH_SANITIZED_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ONE_PROCESS;SHARDS" "")
  set(twin ${target}_sanitized)
  add_executable(${twin} $<TARGET_OBJECTS:${target}>)
  set_target_properties(${twin} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  get_target_property(links ${target} LINK_LIBRARIES)
  fftbench_twin_names(links ${links})
  target_link_libraries(${twin} PRIVATE ${links})
  if(arg_ONE_PROCESS)
    add_test(NAME ${arg_ONE_PROCESS} COMMAND ${twin})
    set_tests_properties(${arg_ONE_PROCESS} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                                                       TIMEOUT 300 COST ${FFTBENCH_LONG_TEST_COST})
    return()
  endif()
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name Sanitized.${target}.${number}of${arg_SHARDS})
    add_test(NAME ${name} COMMAND ${twin})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${index}"
      TIMEOUT 300)
  endforeach()
endfunction()
