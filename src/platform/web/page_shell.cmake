# The page's markup with its bundled script and the calculation's worker
# inlined: one file, nothing to fetch. Run as
# cmake -DSHELL=page.html -DSCRIPT=bundle.js -DWORKER=worker.js -DOUT=shell.html -P.
file(READ ${SCRIPT} page_script)
if(page_script MATCHES "</script")
  message(FATAL_ERROR "${SCRIPT} holds </script, which would end the page's script early")
endif()
# The worker is the text of a script element that is never run as one: the
# markup's parser ends it at </script and treats <!-- in it specially.
file(READ ${WORKER} worker_script)
string(TOLOWER "${worker_script}" worker_lower)
if(worker_lower MATCHES "</script|<!--" OR worker_script MATCHES "{{{ SCRIPT }}}")
  message(FATAL_ERROR "${WORKER} holds </script, <!-- or the shell's marker, which the page cannot carry")
endif()
# emscripten reads the shell through its preprocessor, to which a line that
# starts with # is a directive.
if(page_script MATCHES "\n[ \t]*#")
  message(FATAL_ERROR "${SCRIPT} holds a line that starts with #, which emscripten would take for a directive")
endif()
file(READ ${SHELL} page_shell)
string(REPLACE "@SOLVER_WORKER@" "${worker_script}" page_shell "${page_shell}")
string(REPLACE "@PAGE_SCRIPT@" "${page_script}" page_shell "${page_shell}")
file(WRITE ${OUT} "${page_shell}")
