# Makes one manual page from a program's --help with help2man, gzipped.
# cmake -DPROGRAM=path -DNAME=name -DDESCRIPTION=text -DVERSION=x.y.z
#       -DHELP2MAN=path -DGZIP=path -DOUTPUT=page.1.gz [-DHELP_OPTION=--help-all]
#       [-DINCLUDE=page.h2m] -P man_page.cmake
#
# INCLUDE is a help2man include file with the sections --help cannot give (FILES,
# ENVIRONMENT, EXAMPLES).
#
# HELP_OPTION (default --help) is the option whose output the page is made from: a program
# with subcommands prints every command with its options for it.
#
# The page carries the project's version (the package's), so it does not rest on
# the wording of the program's own --version. A program that prints its usage
# only on standard error still gets a page.

if(NOT HELP_OPTION)
  set(HELP_OPTION --help)
endif()

# Windowed programs answer --help without a display.
set(ENV{QT_QPA_PLATFORM} offscreen)
# Keep the build's own page date stable between rebuilds of the same sources.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
  if(git_result EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()

execute_process(COMMAND ${PROGRAM} ${HELP_OPTION}
  RESULT_VARIABLE help_result OUTPUT_VARIABLE help_out ERROR_VARIABLE help_err TIMEOUT 60)
if(help_out STREQUAL "" AND help_err STREQUAL "")
  message(FATAL_ERROR "${NAME} ${HELP_OPTION} printed nothing (result ${help_result}): no manual page")
endif()
set(stderr_option)
set(include_option)
if(INCLUDE)
  set(include_option --include=${INCLUDE})
endif()
if(NOT help_result EQUAL 0 OR help_out STREQUAL "")
  message(WARNING "${NAME} ${HELP_OPTION} exited with ${help_result}"
    " and printed its usage on standard error: the page is made from that")
  set(stderr_option --no-discard-stderr)
endif()

get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
execute_process(
  COMMAND ${HELP2MAN} --no-info ${stderr_option} ${include_option} --help-option=${HELP_OPTION} --section=1
    --locale=C.UTF-8 --name=${DESCRIPTION} --version-string=${NAME}\ ${VERSION}
    --source=VN480-TH\ Controller\ ${VERSION} --manual=User\ Commands
    --output=${page} ${PROGRAM}
  RESULT_VARIABLE result ERROR_VARIABLE error TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${NAME}: ${error}")
endif()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${GZIP} -9n ${page} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}")
endif()
