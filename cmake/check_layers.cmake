# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes against the direction of the layers:
#   model <- formats <- shell <- editors <- ui <- app; cli and thumbnailer over shell
# A layer may include its own files and those of the layers it is built on,
# listed here; cli and ui do not include each other, nor does cli include
# editors; nothing below ui includes Qt.
# Run with -DSOURCE_DIR=<the src folder>.
set(below_model "")
set(below_formats model)
set(below_shell formats model)
set(below_editors shell formats model)
set(below_cli shell formats model)
set(below_thumbnailer shell formats model)
set(below_ui editors shell formats model)
set(below_app ui editors shell formats model)
set(layers model formats shell editors cli thumbnailer ui app)
set(core_layers model formats shell editors)

set(found "")
foreach(layer ${layers})
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp"
       "${SOURCE_DIR}/${layer}/*.inc")
  foreach(f ${files})
    get_filename_component(dir "${f}" DIRECTORY)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${f}")
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
      if(line MATCHES "include[ \t]*<")
        if(layer IN_LIST core_layers AND target MATCHES "^(Q[A-Za-z]|qt)")
          list(APPEND found "${shown}: Qt in the core: ${target}")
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
      if(NOT other IN_LIST layers OR other STREQUAL layer)
        continue()
      endif()
      if(NOT other IN_LIST below_${layer})
        list(APPEND found "${shown}: ${layer} includes ${other}: ${target}")
      endif()
    endforeach()
  endforeach()
endforeach()
# One finding a line, unwrapped, so that a reader (or a test) can match it.
if(found)
  list(JOIN found "\n" report)
  message(NOTICE "Includes against the layers in ${SOURCE_DIR}:\n${report}")
  list(LENGTH found count)
  message(FATAL_ERROR "${count} includes against the layers")
endif()
