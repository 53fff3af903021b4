# What every library of this project carries with it, so it holds wherever
# the folder is built: as part of this tree or added by another project.
#
# fftbench_library(<target> [EXACT])
#   Include root: the repository's folder, so every project include reads
#   "folder/file.h"; nothing wider is public. In a sanitizer build the
#   library's own sources are instrumented.
#   EXACT: the target's results are specified to the last rounding step, so
#   it and everything that compiles its headers is built without contraction
#   into FMA and without fast-math (x87 long double is the extended format).
function(fftbench_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXACT" "" "")
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${FFTBENCH_SANITIZE_FLAGS})
  if(arg_EXACT)
    target_compile_options(${target} PUBLIC $<BUILD_INTERFACE:-ffp-contract=off -fno-fast-math>)
  endif()
endfunction()

# fftbench_precompile(<target> STD|CORE|WIDGETS|TEST)
#   Most of a target's compile time is spent parsing the same Qt, standard
#   library and GoogleTest headers in every source; a precompiled header per
#   target parses them once. STD: the standard library; CORE: also Qt Core;
#   WIDGETS: also Qt Gui and Widgets; TEST: also GoogleTest and QtTest. The
#   headers are only parsed ahead: a source still includes what it uses.
set(FFTBENCH_PCH_STD
  <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <span> <string>
  <string_view> <vector>)
set(FFTBENCH_PCH_CORE ${FFTBENCH_PCH_STD} <QByteArray> <QList> <QObject> <QString> <QStringList>)
set(FFTBENCH_PCH_WIDGETS ${FFTBENCH_PCH_CORE}
  <QApplication> <QColor> <QFont> <QImage> <QPainter> <QPen> <QWidget>)
set(FFTBENCH_PCH_TEST ${FFTBENCH_PCH_WIDGETS} <QtTest/QTest> <gtest/gtest.h>)
function(fftbench_precompile target kind)
  target_precompile_headers(${target} PRIVATE ${FFTBENCH_PCH_${kind}})
endfunction()

# fftbench_test(<target> [PCH STD|CORE|TEST])
#   A test program. Its own sources are compiled at -O1: the code under test
#   keeps its build's optimisation, while the tests' own code is assertions
#   and reference loops, whose compile time at -O3 far exceeds what -O3 saves
#   when they run. The flags exact results need still come with the
#   libraries (fftbench_library). PCH: precompiled headers of that kind
#   (fftbench_precompile's, TEST with GoogleTest), worth it for a program of
#   several sources only: building the header costs about three sources.
function(fftbench_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PCH" "")
  if(arg_PCH STREQUAL "TEST")
    fftbench_precompile(${target} TEST)
  elseif(arg_PCH)
    target_precompile_headers(${target} PRIVATE ${FFTBENCH_PCH_${arg_PCH}} <gtest/gtest.h>)
  endif()
  target_compile_options(${target} PRIVATE -O1)
endfunction()
