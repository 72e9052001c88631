cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes against the direction of the layers:
#   model <- formats <- shell (and editors) <- cli, ui <- app
# A layer may include its own files and those of the layers below it; cli and
# ui do not include each other; nothing below ui includes Qt.
# Run with -DSOURCE_DIR=<the src folder>.
set(rank_model 0)
set(rank_formats 1)
set(rank_shell 2)
set(rank_editors 2)
set(rank_cli 3)
set(rank_ui 3)
set(rank_app 4)
set(core_layers model formats shell editors)

set(found "")
foreach(layer model formats shell editors cli ui app)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp"
       "${SOURCE_DIR}/${layer}/*.inc")
  foreach(f ${files})
    get_filename_component(dir "${f}" DIRECTORY)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
      if(line MATCHES "include[ \t]*<")
        if(layer IN_LIST core_layers AND target MATCHES "^(Q[A-Za-z]|qt)")
          list(APPEND found "${f}: Qt in the core: ${target}")
        endif()
        continue()
      endif()
      # The folder the include names: next to the file when it is there,
      # otherwise from the source root.
      if(EXISTS "${dir}/${target}")
        get_filename_component(resolved "${dir}/${target}" ABSOLUTE)
        file(RELATIVE_PATH relative "${SOURCE_DIR}" "${resolved}")
      else()
        set(relative "${target}")
      endif()
      string(REGEX MATCH "^[^/]+" other "${relative}")
      if(NOT DEFINED rank_${other} OR other STREQUAL layer)
        continue()
      endif()
      if(rank_${other} GREATER rank_${layer} OR
         (rank_${other} EQUAL rank_${layer} AND NOT other MATCHES "^(shell|editors)$"))
        list(APPEND found "${f}: ${layer} includes ${other}: ${target}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "Includes against the layers:\n${report}")
endif()
