# Warnings are errors for every target of the project.
add_library(kel_options INTERFACE)
target_compile_options(kel_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(KEL_SANITIZE)
  target_compile_options(kel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(kel_options INTERFACE -fsanitize=address,undefined)
endif()
if(KEL_SANITIZE_THREAD)
  if(KEL_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer does not combine with AddressSanitizer: choose one")
  endif()
  # GCC 12 sees uninitialised reads in the instrumented standard containers that are not there.
  target_compile_options(kel_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer
                                               -Wno-error=maybe-uninitialized)
  target_link_options(kel_options INTERFACE -fsanitize=thread)
endif()
