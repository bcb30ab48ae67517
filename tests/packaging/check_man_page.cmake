# The manual page against the program's own --help: every option --help
# names appears in the page (written as roff has it, "\-\-json"), and the
# page speaks of the windows' parts that --help does not cover.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${PROGRAM}" --help
  RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help gave ${result}: ${errors}")
endif()
file(READ "${PAGE}" page)

# Long options anywhere in the help, and short ones where options are listed
# ("  -r, --recursive").
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
string(REGEX MATCHALL "\n  -[a-zA-Z]," short "${help}")
foreach(option IN LISTS short)
  string(REGEX REPLACE "[\n ,]" "" option "${option}")
  list(APPEND options "${option}")
endforeach()
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} options found in --help: ${options}")
endif()

set(failures)
foreach(option IN LISTS options)
  string(REPLACE "-" "\\-" written "${option}")
  # Whole words: "\-r" must not be found inside "\-\-report".
  string(REGEX REPLACE "([\\\\.+*?^$()|[])" "\\\\\\1" pattern "${written}")
  if(NOT page MATCHES "(^|[^-a-z])${pattern}([^-a-z]|$)")
    list(APPEND failures "option ${option} is not in the page")
  endif()
endforeach()

# What only the page tells.
foreach(topic "Encoding" "Automatic" "Write new file?" "Lyrics" "Open" "==> PATH <=="
    "All MIDI files" "standard input" "Windows-1252" "Check for General MIDI...")
  string(FIND "${page}" "${topic}" at)
  if(at EQUAL -1)
    list(APPEND failures "the page does not speak of '${topic}'")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${PAGE}:\n  ${text}")
endif()
message(STATUS "${PAGE}: all ${count} options of --help (${options})")
