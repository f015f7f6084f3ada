# Shrinks the page's script, emscripten's glue, with Debian's terser: the
# names inside its functions are shortened and the code compressed, while
# the names at its top level, which the page and the game's own script
# snippets reach, stay as they are. A failure leaves no script behind, so
# the next build links the game again rather than keep it unshrunk.
#   cmake -DTERSER=/usr/bin/terser -DSCRIPT=page/pyoko.js -P web/minify_script.cmake
# Debian's node modules, which a node that did not come from Debian does not
# look for by itself.
set(node_path "/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH})
  string(APPEND node_path ":$ENV{NODE_PATH}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "NODE_PATH=${node_path}"
    ${TERSER} ${SCRIPT} --compress --mangle -o ${SCRIPT}.min
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${SCRIPT} ${SCRIPT}.min)
  message(FATAL_ERROR "terser could not shrink ${SCRIPT}")
endif()
file(RENAME ${SCRIPT}.min ${SCRIPT})
