# Fills the program's Font folder from installed, freely licensed fonts:
#   cmake -DFONT_DIR=<bin>/Font -DFONT_MAP="<name>=<source>|..." -P copy_fonts.cmake
# A source that is not installed leaves its file out; the program then uses substitutes.
# With FONT_LINK_FROM (the folder the files will be found in once installed) each file is a
# relative symbolic link to its source instead of a copy.
file(MAKE_DIRECTORY "${FONT_DIR}")
string(REPLACE "|" ";" FONT_MAP "${FONT_MAP}")
foreach(pair IN LISTS FONT_MAP)
  string(FIND "${pair}" "=" eq)
  string(SUBSTRING "${pair}" 0 ${eq} name)
  math(EXPR from "${eq} + 1")
  string(SUBSTRING "${pair}" ${from} -1 source)
  if(NOT EXISTS "${source}")
    message(STATUS "font source ${source} not installed; ${name} left out")
  elseif(DEFINED FONT_LINK_FROM)
    file(RELATIVE_PATH target "${FONT_LINK_FROM}" "${source}")
    file(REMOVE "${FONT_DIR}/${name}")
    file(CREATE_LINK "${target}" "${FONT_DIR}/${name}" SYMBOLIC)
    message(STATUS "Installing: ${FONT_DIR}/${name} -> ${target}")
  else()
    file(COPY_FILE "${source}" "${FONT_DIR}/${name}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
