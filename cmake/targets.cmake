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
