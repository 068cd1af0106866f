# Fills the program's Font folder from installed, freely licensed fonts:
#   cmake -DFONT_DIR=<bin>/Font -DFONT_MAP="<name>=<source>|..." -P copy_fonts.cmake
# A source that is not installed leaves its file out; the program then uses substitutes.
file(MAKE_DIRECTORY "${FONT_DIR}")
string(REPLACE "|" ";" FONT_MAP "${FONT_MAP}")
foreach(pair IN LISTS FONT_MAP)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 source)
  if(EXISTS "${source}")
    file(COPY_FILE "${source}" "${FONT_DIR}/${name}" ONLY_IF_DIFFERENT)
  else()
    message(STATUS "font source ${source} not installed; ${name} left out")
  endif()
endforeach()
