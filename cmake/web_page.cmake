# Writes the web build's index.html (cmake -P): SOURCE is the page folder,
# DIR the ready folder. The style, the code and the files the title needs
# (as hexadecimal text) go into the page, so the title is drawn from it alone.
file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/page.css css)
file(READ ${SOURCE}/page.js js)
string(REPLACE "@ZARN_PAGE_CSS@" "${css}" page "${page}")
foreach(name glyphs.bin monitor.dat 001.scr 001.sci)
  file(READ ${DIR}/${name} hex HEX)
  string(REPLACE "@ZARN_HEX_${name}@" "${hex}" page "${page}")
endforeach()
# Last: the code's own text is not searched for the names above.
string(REPLACE "@ZARN_PAGE_JS@" "${js}" page "${page}")
file(WRITE ${DIR}/index.html.new "${page}")
file(RENAME ${DIR}/index.html.new ${DIR}/index.html)
