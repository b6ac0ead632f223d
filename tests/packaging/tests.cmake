# What reaches people: the installed files (cmake --install into a scratch prefix) and the
# capture farm (two local workers against a single capture), each checked by a script.
if(TARGET quorvinal)
  add_test(NAME Packaging.InstalledDemoIsComplete
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install-test.sh ${PROJECT_BINARY_DIR}
            ${QUORVINAL_VERSION_FILE} ${CMAKE_CURRENT_BINARY_DIR}/installed)
  add_test(NAME CaptureFarm.JoinedCaptureEqualsASingleCapture
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/capture-farm-test.sh $<TARGET_FILE:quorvinal>
            ${PROJECT_SOURCE_DIR}/scripts/capture-farm.sh ${CMAKE_CURRENT_BINARY_DIR}/capture-farm)
  set_tests_properties(Packaging.InstalledDemoIsComplete CaptureFarm.JoinedCaptureEqualsASingleCapture
    PROPERTIES TIMEOUT 900)
endif()
