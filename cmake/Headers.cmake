# Each library exposes only its own headers: its folder of src/, seen through an
# include directory of its own in the build tree that holds nothing else, so
# that a target sees the headers of the libraries it links and no others. A
# layer that includes a header of a layer it does not link (one above it) does
# not build.

# Sets variable to the include directory that shows src/folder, and no other
# folder, as "folder/...".
function(quillmere_header_directory variable folder)
  set(root ${PROJECT_BINARY_DIR}/headers/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${variable} ${root} PARENT_SCOPE)
endfunction()

# Gives target the headers of src/folder: PUBLIC for a library, PRIVATE for a program.
function(quillmere_headers target scope folder)
  quillmere_header_directory(root ${folder})
  target_include_directories(${target} ${scope} ${root})
endfunction()
