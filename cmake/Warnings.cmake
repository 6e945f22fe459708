# Warnings for the project's own targets (not for third-party headers, which come in as SYSTEM).
function(crumple_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(CRUMPLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
