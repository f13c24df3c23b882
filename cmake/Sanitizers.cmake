# SPDX-License-Identifier: GPL-3.0-or-later
# With SCRATCHWELL_SANITIZE every target is built with ASan and UBSan, and any
# UBSan report aborts the process so that the test that caused it fails.
if(SCRATCHWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
