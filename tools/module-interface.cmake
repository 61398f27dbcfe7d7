# Writes OUTPUT, the header that names the module interface of a build: a
# hash of the compiler (COMPILER) and of every header in HEADERS (a list
# separated by "|"), each by its name below ROOT and its contents. A display
# module and the program compare it when the module is loaded, so that a
# module of another build is refused instead of called wrongly. The file is
# written only when the hash changes, so that nothing is compiled again for
# nothing.
#   cmake -DOUTPUT=... -DROOT=... -DHEADERS=a.h|b.h -DCOMPILER=... -P module-interface.cmake
string(REPLACE "|" ";" headers "${HEADERS}")
list(SORT headers)
set(text "${COMPILER}\n")
foreach(header IN LISTS headers)
  file(RELATIVE_PATH name "${ROOT}" "${header}")
  file(SHA256 "${header}" hash)
  string(APPEND text "${name} ${hash}\n")
endforeach()
string(SHA256 id "${text}")
string(SUBSTRING "${id}" 0 32 id)
set(content "// Made by tools/module-interface.cmake from the core headers the modules use: what the
// program and its display modules must agree on (presenter_module.h).
#pragma once
#define VARN_MODULE_INTERFACE \"${id}\"
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
