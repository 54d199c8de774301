# Run by cpack once the Debian package is made (CPACK_POST_BUILD_SCRIPTS).
foreach(deb ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND sh ${CPACK_HOF_PACKAGING}/omit-shared-dirs.sh ${deb} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "omit-shared-dirs.sh failed on ${deb}")
  endif()
endforeach()
