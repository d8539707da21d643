# Writes OUT, a header defining PAGIVOX_REVISION: the abbreviated git commit of SOURCE_DIR, with
# "-modified" when tracked files differ from it, or "" outside a git checkout. Run on every build;
# the header is rewritten only when the revision changes, so nothing is rebuilt otherwise.
# Usage: cmake -DSOURCE_DIR=… -DOUT=… -P Revision.cmake
set(revision "")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(result EQUAL 0 AND head)
    set(revision ${head})
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE result ERROR_QUIET)
    if(result EQUAL 0 AND changes)
      string(APPEND revision "-modified")
    endif()
  endif()
endif()
set(text "#pragma once\n#define PAGIVOX_REVISION \"${revision}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
