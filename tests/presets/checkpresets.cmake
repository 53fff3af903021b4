# Run by ctest as a script: CMakePresets.json offers a build of the program
# fftbench itself under AddressSanitizer and UndefinedBehaviorSanitizer (the
# asan preset), in a tree of its own, with the sanitizer flags the sanitized
# tests use, and a build preset that builds the program.
#
# Inputs: PRESETS (the file), SANITIZE_FLAGS (FFTBENCH_SANITIZE_FLAGS).
cmake_minimum_required(VERSION 3.25)
file(READ ${PRESETS} json)

# The member of array (a JSON text) whose "name" is name, in outVar; fails
# when there is none.
function(named_member array name outVar)
  string(JSON count LENGTH "${array}")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON member GET "${array}" ${i})
    string(JSON memberName GET "${member}" name)
    if(memberName STREQUAL name)
      set(${outVar} "${member}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${PRESETS}: no preset named \"${name}\"")
endfunction()

string(JSON configures GET "${json}" configurePresets)
named_member("${configures}" asan asan)

# A tree of its own: no other configure preset writes there.
string(JSON asanDir GET "${asan}" binaryDir)
string(JSON count LENGTH "${configures}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON other GET "${configures}" ${i})
  string(JSON otherName GET "${other}" name)
  string(JSON otherDir ERROR_VARIABLE noDir GET "${other}" binaryDir)
  if(NOT otherName STREQUAL "asan" AND otherDir STREQUAL asanDir)
    message(FATAL_ERROR "the asan preset builds in ${asanDir}, as ${otherName} does")
  endif()
endforeach()

# Every program it builds is compiled and linked under both sanitizers.
string(JSON cxxFlags GET "${asan}" cacheVariables CMAKE_CXX_FLAGS)
separate_arguments(cxxFlags UNIX_COMMAND "${cxxFlags}")
foreach(flag IN LISTS SANITIZE_FLAGS)
  if(NOT flag IN_LIST cxxFlags)
    message(FATAL_ERROR "the asan preset's CMAKE_CXX_FLAGS lack ${flag}: ${cxxFlags}")
  endif()
endforeach()
string(JSON linkFlags GET "${asan}" cacheVariables CMAKE_EXE_LINKER_FLAGS)
if(NOT linkFlags MATCHES "(^| )-fsanitize=address,undefined( |$)")
  message(FATAL_ERROR "the asan preset does not link with -fsanitize=address,undefined: ${linkFlags}")
endif()

# The build preset of that tree builds the program.
string(JSON builds GET "${json}" buildPresets)
named_member("${builds}" asan asanBuild)
string(JSON configurePreset GET "${asanBuild}" configurePreset)
string(JSON targets GET "${asanBuild}" targets)
if(NOT configurePreset STREQUAL "asan" OR NOT targets MATCHES "\"fftbench\"")
  message(FATAL_ERROR "the asan build preset does not build fftbench in the asan tree: ${asanBuild}")
endif()
