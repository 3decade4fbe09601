# Installs the shipped files of one folder (language files, report templates) beside the programs
# without undoing a venue's work: a file is copied only where it is missing, or where it is still
# exactly the one shipped before (so a newer shipped version replaces it). A file edited in place
# (a designed template, a changed translation) is kept and reported.
#
#   cmake -DSRC=<shipped folder> -DDEST=<programs' folder>/<name> -P install-shipped.cmake
#
# DEST/.shipped records, per file, the checksum of the version last installed there.
if(NOT SRC OR NOT DEST)
  message(FATAL_ERROR "install-shipped: SRC and DEST are required")
endif()

set(manifest "${DEST}/.shipped")
set(known "")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+) (.+)$")
      set("shipped_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
      list(APPEND known "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

file(MAKE_DIRECTORY "${DEST}")
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*")
list(SORT files)
set(out "")
foreach(rel IN LISTS files)
  set(from "${SRC}/${rel}")
  set(to "${DEST}/${rel}")
  file(SHA256 "${from}" new)
  set(recorded "${new}")
  if(NOT EXISTS "${to}")
    get_filename_component(dir "${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${from}" "${to}")
  else()
    file(SHA256 "${to}" here)
    if(here STREQUAL new)
      # Already the shipped version.
    elseif(DEFINED "shipped_${rel}" AND here STREQUAL "${shipped_${rel}}")
      # Untouched since it was shipped: the newer version replaces it.
      file(COPY_FILE "${from}" "${to}")
    else()
      # Edited here (or of unknown origin): the venue's version stays.
      message(STATUS "Kept ${to}: it was changed here (the shipped version is ${from})")
      if(DEFINED "shipped_${rel}")
        set(recorded "${shipped_${rel}}")
      else()
        set(recorded "")
      endif()
    endif()
  endif()
  if(NOT recorded STREQUAL "")
    string(APPEND out "${recorded} ${rel}\n")
  endif()
endforeach()
file(WRITE "${manifest}" "${out}")
