# Fails when a file the packages ship names a made-up address: the reserved
# example domains stand for "fill this in", which a user must never see.
# FILES: ;-separated paths.
foreach(file IN LISTS FILES)
  file(READ ${file} text)
  string(REGEX MATCH "[A-Za-z0-9.-]*example\\.(org|com|net)[^<\" \n]*" found "${text}")
  if(found)
    message(FATAL_ERROR "${file} names the placeholder ${found}")
  endif()
endforeach()
