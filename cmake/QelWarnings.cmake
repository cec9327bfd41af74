# Warnings are on for the project's own targets; third-party headers come in as SYSTEM. They
# become errors only with QEL_WERROR, which the project's own builds (scripts/build.sh, CI) set:
# a user's build with another compiler or build type must not stop at a new warning.
option(QEL_WERROR "Turn the project's compiler warnings into errors" OFF)

function(qel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2)
  if(QEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
