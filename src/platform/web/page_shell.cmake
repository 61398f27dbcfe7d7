# The page's markup with its bundled script inlined: one file, nothing to
# fetch. Run as cmake -DSHELL=page.html -DSCRIPT=bundle.js -DOUT=shell.html -P.
file(READ ${SCRIPT} page_script)
if(page_script MATCHES "</script")
  message(FATAL_ERROR "${SCRIPT} holds </script, which would end the page's script early")
endif()
file(READ ${SHELL} page_shell)
string(REPLACE "@PAGE_SCRIPT@" "${page_script}" page_shell "${page_shell}")
file(WRITE ${OUT} "${page_shell}")
