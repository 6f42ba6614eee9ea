# The page's index.html with its style sheet, its script and the program's first screen written
# into it: a browser then draws the first screen from the one file it reads first, without
# waiting for any other.
#   cmake -DTEMPLATE=index.html -DSTYLE=page.css -DSCRIPT=page.js [-DFIRST_SCREEN=first_screen.js]
#         -DOUTPUT=index.html -P page_index.cmake

# The contents of `file`, which must not close the element it goes into early.
function(read_inner file element out)
  file(READ ${file} text)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</${element}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds </${element}, which would end its element in the page early")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${TEMPLATE} page)
# The page's own lines without their indentation, and the script of its head without its
# comments: nothing in it keeps the spaces at a line's start.
string(REGEX REPLACE "\n[ \t]+" "\n" page "${page}")
string(REGEX REPLACE "\n//[^\n]*" "" page "${page}")
function(put placeholder text)
  string(FIND "${page}" "${placeholder}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no ${placeholder}")
  endif()
  string(REPLACE "${placeholder}" "${text}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

read_inner(${STYLE} style style)
# The style sheet without its comments and the spaces that separate nothing: a tenth less to
# download. (Spaces inside a selector or a value stay, but after a property's colon: they can
# mean something there.)
string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" "" style "${style}")
string(REGEX REPLACE "[ \t\r\n]+" " " style "${style}")
string(REGEX REPLACE " ?([{};,]) ?" "\\1" style "${style}")
string(REPLACE ": " ":" style "${style}")
read_inner(${SCRIPT} script script)
set(first_screen "")
if(FIRST_SCREEN)
  read_inner(${FIRST_SCREEN} script first_screen)
  set(first_screen "<script>${first_screen}</script>")
endif()
put("<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>")
put("<script src=\"page.js\"></script>" "<script>${script}</script>")
put("<!-- the first screen -->" "${first_screen}")
file(WRITE ${OUTPUT} "${page}")
