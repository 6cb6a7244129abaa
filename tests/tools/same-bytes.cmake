# Runs COMMAND (a list), which writes OUTPUT, and fails unless OUTPUT's
# SHA-256 is DIGEST.
#   cmake -DCOMMAND=<program;args> -DOUTPUT=<file> -DDIGEST=<sha256> -P same-bytes.cmake
cmake_path(GET OUTPUT PARENT_PATH folder)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} failed (${status}): ${errors}")
endif()
file(SHA256 ${OUTPUT} written)
if(NOT written STREQUAL DIGEST)
  file(SIZE ${OUTPUT} size)
  message(FATAL_ERROR "${OUTPUT} (${size} bytes) has SHA-256 ${written}, not ${DIGEST}")
endif()
