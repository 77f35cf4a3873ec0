# Warnings are errors for every target of the project.
add_library(kel_options INTERFACE)
target_compile_options(kel_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers)

set(KEL_SANITIZERS address,undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC's "undefined" lacks the float-to-integer overflow check that clang's has.
  string(APPEND KEL_SANITIZERS ",float-cast-overflow")
endif()

if(KEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KEL_FUZZ needs clang (CXX=clang++): libFuzzer comes with it")
  endif()
  # Every library gets coverage feedback; only the fuzz targets link libFuzzer's main.
  # clang 14 cannot emit the function-type check for coroutine bodies in this mode
  # ("Cannot represent a difference across sections"), so that one check is left out.
  target_compile_options(kel_options INTERFACE -fsanitize=fuzzer-no-link,${KEL_SANITIZERS}
                                               -fno-sanitize=function -fno-omit-frame-pointer
                                               -fno-sanitize-recover=all)
  target_link_options(kel_options INTERFACE -fsanitize=fuzzer-no-link,${KEL_SANITIZERS})
elseif(KEL_SANITIZE)
  target_compile_options(kel_options INTERFACE -fsanitize=${KEL_SANITIZERS} -fno-omit-frame-pointer
                                               -fno-sanitize-recover=all)
  target_link_options(kel_options INTERFACE -fsanitize=${KEL_SANITIZERS})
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
