# Writes the page's service worker from web/service-worker.js: the files it
# keeps, and a version made of their contents.
#   cmake -DPAGE=FOLDER -DFILES=A,B,... -DTEMPLATE=web/service-worker.js -P web/service_worker.cmake
string(REPLACE "," ";" files "${FILES}")
set(contents "")
set(quoted "")
foreach(file IN LISTS files)
  file(SHA256 "${PAGE}/${file}" hash)
  string(APPEND contents "${hash} ${file}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 PAGE_VERSION "${contents}")
string(SUBSTRING "${PAGE_VERSION}" 0 16 PAGE_VERSION)
list(JOIN quoted ", " PAGE_FILES)
configure_file("${TEMPLATE}" "${PAGE}/service-worker.js" @ONLY)
