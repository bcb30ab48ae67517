# The table generator refuses a table with a faulty row, naming the file and
# the row's line, and writes nothing; each case is a table of two rows, the
# second with one fault. Run by CTest with PYTHON, GENERATOR, WORK_DIR and
# MANUFACTURERS (the real manufacturer table) defined.
cmake_minimum_required(VERSION 3.25)

set(header "pattern\tname\tfamily\tdecode\tvalue\tchecksum\tgm_audit_class\tsources")
set(good "F0 7E ?? 09 01 F7\tGM System On\tUniversal\t\t\t\treset-gm\tU1")
set(ids_header "id\tid_bytes\tname\tgroup\tnote\tsource")

# name | second pattern row | what the message must say
set(pattern_cases
  "bad token|F0 4G ..\tX\tF\t\t\t\tunknown\tU1|bad pattern token"
  "open in the middle|F0 41 .. 12\tX\tF\t\t\t\tunknown\tU1|may only end a pattern"
  "no status|41 10 ..\tX\tF\t\t\t\tunknown\tU1|starts with F0 or F7"
  "value past the fixed bytes|F0 41 ..\tX\tF\t\t {5}\t\tunknown\tU1|past the pattern's fixed bytes"
  "bad choice|F0 41 ?? ..\tX\tF\t\t{2: 1=one}\t\tunknown\tU1|bad choice"
  "unknown checksum|F0 41 ..\tX\tF\t\t\tcasio\tunknown\tU1|unknown checksum kind"
  "no source|F0 41 ..\tX\tF\t\t\t\tunknown\t|a name and a source"
  "never matches|F0 7E 7F 09 01 F7\tX\tF\t\t\t\tunknown\tU1|never matches: row 2"
  "missing field|F0 41 ..\tX\tF|fields, not 8")

function(expect_refusal what patterns ids expected)
  file(WRITE ${WORK_DIR}/patterns.tsv "${patterns}")
  file(WRITE ${WORK_DIR}/ids.tsv "${ids}")
  file(REMOVE ${WORK_DIR}/out.cpp)
  execute_process(COMMAND ${PYTHON} ${GENERATOR} ${WORK_DIR}/patterns.tsv ${WORK_DIR}/ids.tsv
    ${WORK_DIR}/out.cpp RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
  if(result EQUAL 0)
    message(SEND_ERROR "${what}: the generator accepted the table")
  elseif(NOT errors MATCHES "${expected}")
    message(SEND_ERROR "${what}: expected \"${expected}\", got: ${errors}")
  elseif(EXISTS ${WORK_DIR}/out.cpp)
    message(SEND_ERROR "${what}: the generator wrote its output all the same")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${MANUFACTURERS} real_ids)
foreach(case IN LISTS pattern_cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 what)
  list(GET parts 1 row)
  list(GET parts 2 expected)
  string(REPLACE "\\t" "\t" row "${row}")
  expect_refusal("${what}" "${header}\n${good}\n${row}\n" "${real_ids}"
    "patterns.tsv:3: .*${expected}")
endforeach()

set(one_id "41\t1\tRoland Corporation\tJapanese\t\tM1")
expect_refusal("an ID twice" "${header}\n${good}\n"
  "${ids_header}\n${one_id}\n${one_id}\n" "ids.tsv:3: ID 41 is listed twice")
expect_refusal("a three-byte ID said to be one byte" "${header}\n${good}\n"
  "${ids_header}\n00 20 33\t1\tAccess\tEuropean\t\tM1\n" "ids.tsv:2: id_bytes does not fit")

# The real tables pass.
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${PATTERNS} ${MANUFACTURERS} ${WORK_DIR}/out.cpp
  RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(SEND_ERROR "the real tables: ${errors}")
endif()
