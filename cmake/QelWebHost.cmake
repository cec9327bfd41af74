# The maker's web host is a build setting. It must be a plain host name (or an IPv4 address),
# optionally followed by ":" and a port, so that "https://" + host + "/app" is a valid address.
function(qel_check_web_host value)
  set(label "[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?")
  if(NOT value MATCHES "^${label}(\\.${label})*(:[0-9]+)?$")
    message(FATAL_ERROR "QEL_WEB_HOST='${value}' is not a host: expected a name such as "
      "'norvela.com' or 'app.example.org:8443' (letters, digits, '-' and '.', optionally ':port')")
  endif()
  if(value MATCHES ":([0-9]+)$")
    if(CMAKE_MATCH_1 GREATER 65535 OR CMAKE_MATCH_1 EQUAL 0)
      message(FATAL_ERROR "QEL_WEB_HOST='${value}': the port must be between 1 and 65535")
    endif()
  endif()
endfunction()
