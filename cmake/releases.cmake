# SPDX-License-Identifier: GPL-3.0-or-later
# The releases as CHANGELOG.md tells them: a heading "## VERSION - YYYY-MM-DD"
# per version, newest first, and below it "- " items (continued on lines
# indented by two spaces). From it come the AppStream release list and the
# Debian changelog of the packages, so that the version told to users is the
# one number of project(). Sets:
#   TAPELOOM_APPSTREAM_RELEASES  <release> elements, for the metainfo
#   TAPELOOM_DEBIAN_CHANGELOG    the changelog in Debian's format
# and defines tapeloom_write_if_changed(PATH CONTENT).

set(TAPELOOM_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TAPELOOM_CHANGELOG_FILE})
set(TAPELOOM_PACKAGE_MAINTAINER "Tapeloom developers <tapeloom@loomworks.org>" CACHE STRING
    "Maintainer named in the Debian packages and their changelog")

# Writes only when the content differs, so that what depends on the file is
# not rebuilt at every configure.
function(tapeloom_write_if_changed path content)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${path} "${content}")
  endif()
endfunction()

# RFC 2822 date (midnight UTC) of an ISO date, as Debian's changelog wants it.
function(tapeloom_rfc2822_date variable year month day)
  # Sakamoto's method: 0 is Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET day_names ${weekday} day_name)
  list(GET month_names ${m} month_name)
  set(${variable} "${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# One item as a Debian changelog entry: "  * " and words wrapped at 80 columns.
function(tapeloom_debian_item variable text)
  string(REPLACE " " ";" words "${text}")
  set(result "  *")
  set(line_length 3)
  foreach(word IN LISTS words)
    string(REPLACE "@SEMICOLON@" ";" word "${word}")
    string(LENGTH "${word}" word_length)
    math(EXPR next "${line_length} + 1 + ${word_length}")
    if(next GREATER 80 AND line_length GREATER 4)
      string(APPEND result "\n    ${word}")
      math(EXPR line_length "4 + ${word_length}")
    else()
      string(APPEND result " ${word}")
      set(line_length ${next})
    endif()
  endforeach()
  set(${variable} "${result}\n" PARENT_SCOPE)
endfunction()

# Ends the version being read: its AppStream element and Debian entry.
macro(tapeloom_finish_release)
  if(NOT release_version STREQUAL "")
    if(NOT release_item STREQUAL "")
      list(APPEND release_items "${release_item}")
    endif()
    string(APPEND TAPELOOM_APPSTREAM_RELEASES
           "    <release version=\"${release_version}\" date=\"${release_date}\">\n"
           "      <description>\n        <ul>\n")
    string(APPEND TAPELOOM_DEBIAN_CHANGELOG
           "tapeloom (${release_version}) unstable; urgency=medium\n\n")
    foreach(item IN LISTS release_items)
      string(REPLACE "`" "" plain "${item}")
      string(REPLACE "&" "&amp;" xml "${plain}")
      string(REPLACE "<" "&lt;" xml "${xml}")
      string(REPLACE ">" "&gt;" xml "${xml}")
      string(APPEND TAPELOOM_APPSTREAM_RELEASES "          <li>${xml}</li>\n")
      tapeloom_debian_item(entry "${item}")
      string(APPEND TAPELOOM_DEBIAN_CHANGELOG "${entry}")
    endforeach()
    string(APPEND TAPELOOM_APPSTREAM_RELEASES "        </ul>\n      </description>\n    </release>\n")
    tapeloom_rfc2822_date(rfc_date ${release_year} ${release_month} ${release_day})
    string(APPEND TAPELOOM_DEBIAN_CHANGELOG
           "\n -- ${TAPELOOM_PACKAGE_MAINTAINER}  ${rfc_date}\n\n")
  endif()
  set(release_items "")
  set(release_item "")
endmacro()

file(READ ${TAPELOOM_CHANGELOG_FILE} changelog_text)
# Characters that CMake's lists treat specially stand in for themselves
# until the texts are made.
string(REPLACE ";" "@SEMICOLON@" changelog_text "${changelog_text}")
string(REPLACE "[" "@OPEN_BRACKET@" changelog_text "${changelog_text}")
string(REPLACE "]" "@CLOSE_BRACKET@" changelog_text "${changelog_text}")
string(REPLACE "\\" "@BACKSLASH@" changelog_text "${changelog_text}")
string(REPLACE "\n" ";" changelog_lines "${changelog_text}")

set(TAPELOOM_APPSTREAM_RELEASES "")
set(TAPELOOM_DEBIAN_CHANGELOG "")
set(release_version "")
set(release_versions "")
set(release_items "")
set(release_item "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    tapeloom_finish_release()
    set(release_version ${CMAKE_MATCH_1})
    set(release_year ${CMAKE_MATCH_2})
    set(release_date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    # Without a leading zero, for the arithmetic of the weekday.
    math(EXPR release_month "${CMAKE_MATCH_3}")
    math(EXPR release_day "${CMAKE_MATCH_4}")
    list(APPEND release_versions ${release_version})
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "CHANGELOG.md: a version heading is \"## VERSION - YYYY-MM-DD\": ${line}")
  elseif(NOT release_version STREQUAL "" AND line MATCHES "^- (.*)$")
    if(NOT release_item STREQUAL "")
      list(APPEND release_items "${release_item}")
    endif()
    set(release_item "${CMAKE_MATCH_1}")
  elseif(NOT release_item STREQUAL "" AND line MATCHES "^  +(.*)$")
    string(APPEND release_item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
tapeloom_finish_release()

foreach(variable TAPELOOM_APPSTREAM_RELEASES TAPELOOM_DEBIAN_CHANGELOG)
  string(REPLACE "@SEMICOLON@" ";" ${variable} "${${variable}}")
  string(REPLACE "@OPEN_BRACKET@" "[" ${variable} "${${variable}}")
  string(REPLACE "@CLOSE_BRACKET@" "]" ${variable} "${${variable}}")
  string(REPLACE "@BACKSLASH@" "\\" ${variable} "${${variable}}")
endforeach()

set(newest_release none)
if(release_versions)
  list(GET release_versions 0 newest_release)
endif()
if(NOT newest_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project's version is ${PROJECT_VERSION}, but the newest entry of "
          "CHANGELOG.md is ${newest_release}: tell users what ${PROJECT_VERSION} gives them there.")
endif()
