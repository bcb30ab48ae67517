# kelvaro_library_headers(<target> <name> [FILES <header>...])
#
# Lets <target>, and the targets that link it, include the headers of the
# folder that defines it as "<name>/<header>" ("midifile/smf_layout.h",
# "bench/fuzz/fuzz_harness.h"); no other target sees them. Each library has an
# include folder of its own in the build tree, holding only a symbolic link
# <name> to its source folder, or with FILES links to those headers alone
# (where one folder holds more than one library). A source that includes a
# header of a library its target does not link then fails to compile.
#
# Where the file system makes no symbolic links (Windows without the right to
# make them), the folder above the source folder is used instead: the build
# works, but an undeclared include is caught only by a build elsewhere.
function(kelvaro_library_headers target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES")
  set(source_dir ${CMAKE_CURRENT_SOURCE_DIR})
  # Names are plain folder names ("midifile", "bench/fuzz"), safe in a pattern.
  if(NOT source_dir MATCHES "^(.*)/${name}$")
    message(FATAL_ERROR "${target}: headers named \"${name}/...\" must be in a folder ${name}/, not ${source_dir}")
  endif()
  set(source_parent ${CMAKE_MATCH_1})

  set(include_dir ${PROJECT_BINARY_DIR}/include/${target})
  # Links an earlier configure made, which may name headers no longer listed.
  # The links themselves are removed, never what they point to.
  file(GLOB_RECURSE earlier LIST_DIRECTORIES true ${include_dir}/*)
  foreach(path IN LISTS earlier)
    if(IS_SYMLINK ${path})
      file(REMOVE ${path})
    endif()
  endforeach()

  set(linked TRUE)
  if(arg_FILES)
    foreach(header IN LISTS arg_FILES)
      cmake_path(GET header PARENT_PATH header_dir)
      file(MAKE_DIRECTORY ${include_dir}/${name}/${header_dir})
      file(CREATE_LINK ${source_dir}/${header} ${include_dir}/${name}/${header} RESULT result SYMBOLIC)
      if(NOT result EQUAL 0)
        set(linked FALSE)
      endif()
    endforeach()
  else()
    cmake_path(GET name PARENT_PATH name_parent)
    file(MAKE_DIRECTORY ${include_dir}/${name_parent})
    file(CREATE_LINK ${source_dir} ${include_dir}/${name} RESULT result SYMBOLIC)
    if(NOT result EQUAL 0)
      set(linked FALSE)
    endif()
  endif()

  if(linked)
    set(visible_dir ${include_dir})
  else()
    set(visible_dir ${source_parent})
    get_property(told GLOBAL PROPERTY kelvaro_told_no_header_links)
    if(NOT told)
      message(WARNING "No symbolic links could be made in ${PROJECT_BINARY_DIR}/include: "
        "the libraries' headers are visible to every target of this build, so an include of a "
        "library that is not linked is not caught here.")
      set_property(GLOBAL PROPERTY kelvaro_told_no_header_links TRUE)
    endif()
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${visible_dir})
  else()
    target_include_directories(${target} PUBLIC ${visible_dir})
  endif()
endfunction()
