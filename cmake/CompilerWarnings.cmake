# scratchwell_warnings(target): the project's warning set, as errors in CI builds.
option(SCRATCHWELL_WERROR "Treat warnings as errors" ON)

function(scratchwell_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wformat=2)
  if(SCRATCHWELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
