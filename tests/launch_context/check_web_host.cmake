# Runs the configure-time check of QEL_WEB_HOST on one value: cmake -DVALUE=... -P this file.
# The check ends the script with an error for a value that cannot be a host.
include(${SOURCE_DIR}/cmake/QelWebHost.cmake)
qel_check_web_host("${VALUE}")
