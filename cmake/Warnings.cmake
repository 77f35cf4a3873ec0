# Warnings are errors for every target of the project.
add_library(kel_options INTERFACE)
target_compile_options(kel_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(KEL_SANITIZE)
  target_compile_options(kel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(kel_options INTERFACE -fsanitize=address,undefined)
endif()
