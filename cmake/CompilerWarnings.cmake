# SPDX-License-Identifier: GPL-3.0-or-later
# scratchwell_warnings(target): the project's warning set. With SCRATCHWELL_WERROR (on in
# scripts/test.sh and CI) warnings are errors; off by default, so that a newer compiler's new
# warning never breaks a user's or a distribution's build.
option(SCRATCHWELL_WERROR "Treat warnings as errors" OFF)

function(scratchwell_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough -Wformat=2)
  if(SCRATCHWELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
