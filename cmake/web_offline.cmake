# Writes the service worker of the web build (cmake -P): DIR is the ready
# folder, TEMPLATE the worker's source, FILES the names it keeps. The cache is
# named after a hash of those files, so each build has a cache of its own.
set(hashes "")
set(list "'./'")
foreach(name ${FILES})
  file(SHA256 ${DIR}/${name} hash)
  string(APPEND hashes "${name}:${hash}\n")
  string(APPEND list ", '${name}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} worker)
string(REPLACE "@ZARN_WEB_VERSION@" "${version}" worker "${worker}")
string(REPLACE "@ZARN_WEB_FILES@" "${list}" worker "${worker}")
file(WRITE ${DIR}/sw.js.new "${worker}")
file(RENAME ${DIR}/sw.js.new ${DIR}/sw.js)
